/*
 * Shows one kind of follow-up record in a grid, filtered by the archive state of the contracts or
 * by a search. The kind picks a definition, which supplies the captions, columns, texts and layout
 * name and from which the queries are built. The filter buttons, the refresh button and the search
 * all replace the rows of a single dataset through open(). Export, print and layout design then
 * use those rows as they stand.
 */
#include "client/queries/RecordQueryWindow.h"

#include "client/foundation/datamodule.h"
#include "client/output/dbgridtoexcel.h"
#include "client/output/reportdata.h"
#include "client/output/reportdesigner.h"
#include "client/output/reportlayout.h"
#include "client/output/reportpreview.h"
#include "client/queries/RecordQuerySearch.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_RecordQueryWindow.h"

using recordqueries::Archive;

RecordQueryWindow::RecordQueryWindow(TDM &dm, recordqueries::Kind kind, QWidget *parent)
    : QDialog(parent), ui(new Ui::RecordQueryWindow), m_dm(dm), m_def(recordqueries::of(kind)),
      m_export(new TDBGridToExcel(this))
{
    ui->setupUi(this);
    setObjectName(QLatin1String(m_def.window));
    setWindowTitle(QString::fromUtf8(m_def.caption));
    ui->DBGridEh1->setDataset(&m_list);
    ui->DBGridEh1->setColumns(m_def.columns);
    // A missing or non-numeric value converts to 0 and so is red too. The invalid QColor() gives a
    // row no colour of its own.
    ui->DBGridEh1->setRowColour([](const Dataset &list, int row) {
        return list.value(row, QStringLiteral("htsfgd")).toInt() == 0 ? QColor(Qt::red) : QColor();
    });
    connect(ui->TBtnSearch, &QPushButton::clicked, this, &RecordQueryWindow::search);
    connect(ui->TBtnRefresh, &QPushButton::clicked, this, [this] {
        // Checking the button in code emits no clicked, so the reload must be asked for
        // separately.
        ui->Rdo_All->setChecked(true);
        showArchive(Archive::All);
    });
    connect(ui->TBtnExport, &QPushButton::clicked, this, &RecordQueryWindow::exportList);
    connect(ui->TBtnPrint, &QPushButton::clicked, this, &RecordQueryWindow::print);
    connect(ui->TBtnReportSet, &QPushButton::clicked, this, &RecordQueryWindow::designLayout);
    connect(ui->TBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    const std::pair<QRadioButton *, Archive> filters[] = {
        {ui->Rdo_All, Archive::All}, {ui->Rdo_Wgd, Archive::NotArchived}, {ui->Rdo_Ygd, Archive::Archived}};
    for (const auto &[button, archive] : filters) {
        // The init capture copies the value: a structured binding cannot be captured by its plain
        // name before C++20, and the lambda outlives the loop.
        connect(button, &QRadioButton::clicked, this, [this, archive = archive] { showArchive(archive); });
    }
    // Loads the first list directly, without a button being clicked.
    showArchive(Archive::All);
}

RecordQueryWindow::~RecordQueryWindow()
{
    // The widgets are children of the window and are deleted with it; this frees just the struct
    // that points to them.
    delete ui;
}

void RecordQueryWindow::open(const recordqueries::Query &query)
{
    guarded(this, [&] {
        const BusyCursor busy;
        m_list.setDatabase(&m_dm.db());
        // The values travel apart from the SQL text, to be bound as parameters.
        m_list.open(query.sql, query.values);
    });
}

void RecordQueryWindow::showArchive(Archive archive)
{
    // The outer guarded() covers the building of the query, which happens before open() is
    // entered; the one inside open() covers only its running.
    guarded(this, [&] { open(recordqueries::list(m_def, archive, m_dm.db().dialect())); });
}

// A search's list stands until a filter or 刷新 is chosen; the filter buttons do not narrow it.
void RecordQueryWindow::search()
{
    RecordQuerySearch dialog(m_dm, m_def, this);
    // After a cancel the present list stays as it is.
    if (dialog.exec() == QDialog::Accepted)
        open(dialog.query());
}

void RecordQueryWindow::exportList()
{
    // After a failed first query the dataset is not open, so that is tested before its rows.
    if (!m_list.isOpen() || m_list.isEmpty()) {
        Msg::information(this, QString::fromUtf8(m_def.noExport));
        return;
    }
    guarded(this, [this] { m_export->ExportGrid(ui->DBGridEh1); });
}

namespace {

// The list under the name the layouts use, with the company's name.
void fill(ReportData &data, const Dataset &list, Database &db)
{
    // Only the address is passed: the list has to live as long as data does.
    data.setDataset(QStringLiteral("RMDBDataSet1"), &list);
    data.setValue(QStringLiteral("company"), db.scalar(QStringLiteral("select gs_name from baseset")).toString());
}

}  // namespace

void RecordQueryWindow::print()
{
    if (!m_list.isOpen() || m_list.isEmpty()) {
        Msg::information(this, QString::fromUtf8(m_def.noPrint));
        return;
    }
    guarded(this, [this] {
        ReportData data;
        fill(data, m_list, m_dm.db());
        ReportPreview::showLayout(this, QLatin1String(m_def.layout), data, windowTitle());
    });
}

void RecordQueryWindow::designLayout()
{
    guarded(this, [this] {
        ReportData data;
        // Works with an empty list too, since a layout can be set up before there are rows to
        // print.
        fill(data, m_list, m_dm.db());
        ReportDesigner::edit(this, ReportLayout::installedFile(QLatin1String(m_def.layout)), data);
    });
}
