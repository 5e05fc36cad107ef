#pragma once
#include "client/tools/Tfrmybqhinfo_add.h"
#include "common/db/boundquery.h"
#include "common/db/dataset.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmybqhinfo;
}
class TDM;

// The postcode and area-code lookup: every city in the order the database returns them, searched
// by one field, added, modified and deleted by the operators themselves (no permission asked).
class Tfrmybqhinfo : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmybqhinfo(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmybqhinfo() override;

    Dataset &list() { return m_list; }

private:
    void setUpGrid();
    void connectControls();
    void openList(const BoundQuery &query);
    // False, after saying the refusal, when the list has no rows.
    bool hasRows(const QString &refusal);
    void search();
    void add();
    void modify();
    void remove();
    void openEditor(Tfrmybqhinfo_add::Mode mode);

    std::unique_ptr<Ui::Tfrmybqhinfo> ui;
    TDM &m_dm;
    Dataset m_list;
};
