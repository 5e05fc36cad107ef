/*
 * Runs a list window from its QueryView, which supplies the caption, columns, row colours,
 * filters, messages and report layout. The filter buttons and the search dialog both end in
 * openList, which opens their query into the one dataset m_list. The grid shows that dataset, and
 * export, print and the layout designer work from it, so they act on whatever was opened last. The
 * constructor builds the filter buttons and opens filter 0 before the window is shown.
 */
#include "client/queries/QueryWindow.h"

#include "client/foundation/datamodule.h"
#include "client/output/dbgridtoexcel.h"
#include "client/output/reportdata.h"
#include "client/output/reportdesigner.h"
#include "client/output/reportlayout.h"
#include "client/output/reportpreview.h"
#include "client/queries/QuerySearch.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_QueryWindow.h"

#include <QRadioButton>

QueryWindow::QueryWindow(TDM &dm, const QueryView &view, QWidget *parent)
    : QDialog(parent), ui(new Ui::QueryWindow), m_dm(dm), m_view(view), m_export(new TDBGridToExcel(this))
{
    ui->setupUi(this);
    setObjectName(QLatin1String(m_view.window));
    setWindowTitle(QString::fromUtf8(m_view.caption));
    // Bound once: later queries are opened into the same m_list, so the grid is never given
    // another dataset.
    ui->DBGridEh1->setDataset(&m_list);
    ui->DBGridEh1->setColumns(m_view.columns);
    ui->DBGridEh1->setRowColour(m_view.rowColour);
    connect(ui->TBtnSearch, &QPushButton::clicked, this, &QueryWindow::search);
    connect(ui->TBtnRefresh, &QPushButton::clicked, this, [this] {
        // setChecked does not emit clicked, so the button's own handler stays silent and the list
        // has to be opened explicitly.
        m_filters.first()->setChecked(true);
        showFilter(0);
    });
    connect(ui->TBtnExport, &QPushButton::clicked, this, &QueryWindow::exportList);
    connect(ui->TBtnPrint, &QPushButton::clicked, this, &QueryWindow::print);
    connect(ui->TBtnReportSet, &QPushButton::clicked, this, &QueryWindow::designLayout);
    connect(ui->TBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    addFilters();
    showFilter(0);
}

void QueryWindow::addFilters()
{
    for (const auto &[name, text] : m_view.filters) {
        auto *button = new QRadioButton(QString::fromUtf8(text), this);
        button->setObjectName(QLatin1String(name));
        // Taken before the button is appended, so it equals the filter's position in the view: 0
        // for the first, 1 for the second.
        const int filter = int(m_filters.size());
        connect(button, &QRadioButton::clicked, this, [this, filter] { showFilter(filter); });
        ui->toolLayout->addWidget(button);
        m_filters << button;
    }
    m_filters.first()->setChecked(true);
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
QueryWindow::~QueryWindow() = default;

void QueryWindow::openList(const BoundQuery &query)
{
    guarded(this, [&] {
        const BusyCursor busy;
        m_list.setDatabase(&m_dm.db());
        m_list.open(query.sql, query.values);
    });
}

void QueryWindow::showFilter(int filter)
{
    openList(m_view.list(filter, m_dm.db().dialect()));
}

// A search's list stands until a filter or 刷新 is chosen; the filter buttons do not narrow it.
void QueryWindow::search()
{
    QuerySearch dialog(m_dm, m_view, this);
    // A cancelled search leaves the current list untouched.
    if (dialog.exec() == QDialog::Accepted)
        openList(dialog.query());
}

void QueryWindow::exportList()
{
    if (!m_list.isOpen() || m_list.isEmpty()) {
        Msg::information(this, QString::fromUtf8(m_view.noExport));
        return;
    }
    guarded(this, [this] { m_export->ExportGrid(ui->DBGridEh1); });
}

namespace {

// The list under the name the layouts use, with the company's name.
void fill(ReportData &data, const Dataset &list, Database &db)
{
    // Passed by pointer, so the list must outlive the report data; both callers pass the member
    // m_list and a local ReportData.
    data.setDataset(QStringLiteral("RMDBDataSet1"), &list);
    data.setValue(QStringLiteral("company"), db.scalar(QStringLiteral("select gs_name from baseset")).toString());
}

}  // namespace

void QueryWindow::print()
{
    if (!m_list.isOpen() || m_list.isEmpty()) {
        Msg::information(this, QString::fromUtf8(m_view.noPrint));
        return;
    }
    guarded(this, [this] {
        ReportData printed;
        fill(printed, m_list, m_dm.db());
        ReportPreview::showLayout(this, QLatin1String(m_view.layout), printed, windowTitle());
    });
}

void QueryWindow::designLayout()
{
    // Has no check for rows, unlike print, so a layout can be edited while the list is empty.
    guarded(this, [this] {
        ReportData printed;
        fill(printed, m_list, m_dm.db());
        ReportDesigner::edit(this, ReportLayout::installedFile(QLatin1String(m_view.layout)), printed);
    });
}
