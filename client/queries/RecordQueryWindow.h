#pragma once
#include "client/queries/recordqueries.h"
#include "common/db/dataset.h"

#include <QDialog>

namespace Ui {
class RecordQueryWindow;
}
class TDBGridToExcel;
class TDM;

// One kind of follow-up record over the whole register, newest first: all of them, those of
// unarchived or of archived contracts, or a search's; records of unarchived contracts in red.
// The list is exported, printed through its report layout, and its layout designed.
class RecordQueryWindow : public QDialog
{
    Q_OBJECT
public:
    RecordQueryWindow(TDM &dm, recordqueries::Kind kind, QWidget *parent = nullptr);
    ~RecordQueryWindow() override;

    const Dataset &list() const { return m_list; }

private:
    void open(const recordqueries::Query &query);
    void showArchive(recordqueries::Archive archive);
    void search();
    void exportList();
    void print();
    void designLayout();

    Ui::RecordQueryWindow *ui;
    TDM &m_dm;
    const recordqueries::Definition &m_def;
    Dataset m_list;
    TDBGridToExcel *m_export;
};
