#pragma once
#include "client/queries/countanalysis.h"
#include "common/db/boundquery.h"
#include "common/db/dataset.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmhttjfx;
}
class TDBGridToExcel;
class TDM;

// The number of contracts signed in a date range per value of one classification column, as a
// pie chart, a bar chart and a table. The charts are saved as pictures, the table exported.
class Tfrmhttjfx : public QDialog
{
    Q_OBJECT
public:
    Tfrmhttjfx(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmhttjfx() override;

    // What the main window's menu item does: refuses an empty register, otherwise shows the
    // window modally.
    static void open(TDM &dm, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    countanalysis::Criteria criteria() const;
    void analyse();
    void showGroups(const QList<countanalysis::Group> &groups);
    void fillCharts(const QList<countanalysis::Group> &groups);
    void fillTable(const QList<countanalysis::Group> &groups);
    void refreshTable();
    void pageChanged();
    bool onTablePage() const;
    void savePicture();
    void exportTable();

    std::unique_ptr<Ui::Tfrmhttjfx> ui;
    TDM &m_dm;
    BoundQuery m_query;  // the last analysis, run again by the table page
    int m_dimension = 0;
    Dataset m_groups;
    TDBGridToExcel *m_export;
};
