#pragma once
#include "common/db/boundquery.h"
#include "common/db/dataset.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmtzsjtx;
}
class TDBGridToExcel;
class TDM;

// The notices of the office: every notice newest first or a search's, added, changed and
// deleted here, exported and printed. The caller has checked the operator's permission and
// shows it with exec().
class Tfrmtzsjtx : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmtzsjtx(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmtzsjtx() override;

    Dataset &list() { return m_list; }

private:
    void connectButtons();
    void openList(const BoundQuery &query);
    // False, after saying the refusal, when the list has no rows.
    bool hasRows(const QString &refusal);
    void add();
    void modify();
    void remove();
    void search();
    void exportList();
    void print();

    std::unique_ptr<Ui::Tfrmtzsjtx> ui;
    TDM &m_dm;
    Dataset m_list;
    TDBGridToExcel *m_export;
};
