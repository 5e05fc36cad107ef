#pragma once
#include "client/queries/queryview.h"
#include "common/db/boundquery.h"
#include "common/db/dataset.h"

#include <QDialog>
#include <memory>

namespace Ui {
class QueryWindow;
}
class QRadioButton;
class TDBGridToExcel;
class TDM;

// A list over the whole register: everything or one filter's rows, or a search's; rows in the
// view's colours. The list is exported, printed through its report layout, and its layout
// designed.
class QueryWindow : public QDialog
{
    Q_OBJECT
public:
    QueryWindow(TDM &dm, const QueryView &view, QWidget *parent = nullptr);
    ~QueryWindow() override;

    const Dataset &list() const { return m_list; }

private:
    void addFilters();
    void openList(const BoundQuery &query);
    void showFilter(int filter);
    void search();
    void exportList();
    void print();
    void designLayout();

    std::unique_ptr<Ui::QueryWindow> ui;
    TDM &m_dm;
    const QueryView &m_view;
    Dataset m_list;
    TDBGridToExcel *m_export;
    QList<QRadioButton *> m_filters;
};
