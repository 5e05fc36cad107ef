/*
 * Counts contracts per value of a chosen column and shows the result as a pie, bars and a table. A
 * change of row, date or combo box leads to analyse, which turns criteria() into a query, opens it
 * into m_groups and hands the groups to showGroups. m_query and m_dimension keep that analysis, so
 * the table page can run the same query again and the export can name its column. Each successful
 * analysis fills both charts, but the table only while its page is in front.
 */
#include "client/queries/Tfrmhttjfx.h"

#include "client/foundation/datamodule.h"
#include "client/output/dbgridtoexcel.h"
#include "client/queries/countchart.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/dateedit.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/guarded.h"
#include "common/widgets/leaving.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmhttjfx.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QTreeWidgetItem>

#include <algorithm>

using namespace countanalysis;

namespace {

// Tab index of the table; savePicture relies on the pie being page 0.
constexpr int TablePage = 2;

// What the legend and the marks show for a group.
QString markText(const Group &group)
{
    // A group labelled "A" with 12 contracts gives "A 12".
    return group.label + u' ' + QString::number(group.count);
}

QString itemOf(int dimension)
{
    return QString::fromUtf8(dimensions().at(dimension).item);
}

}  // namespace

Tfrmhttjfx::Tfrmhttjfx(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmhttjfx), m_dm(dm), m_export(new TDBGridToExcel(this))
{
    ui->setupUi(this);
    // Added in the order of dimensions(), so a row number in the list is also the index of its
    // dimension.
    for (const Dimension &dimension : dimensions())
        ui->ListBox->addItem(QString::fromUtf8(dimension.item));
    ui->DBChart1->setKind(CountChart::Kind::Pie);
    ui->DBChart2->setKind(CountChart::Kind::Bars);
    // Read once, so that both default dates come from the same day even around midnight.
    const QDate today = QDate::currentDate();
    ui->DTStartDate->setDate(defaultStart(today));
    ui->DTEndDate->setDate(today);
    ui->PageControl1->setCurrentIndex(0);
    // pageChanged is not connected yet, so the button state for the first page is set by hand.
    ui->ExcelBtn->setEnabled(false);
    EnterMovesFocus::chain({ui->DTStartDate, ui->DTEndDate, ui->ListBox});

    // The keys run it when they change the row; a click (also on the row already chosen) runs it
    // once, on the release.
    connect(ui->ListBox, &QListWidget::currentRowChanged, this, [this] {
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            analyse();
    });
    // Mouse events of an item view arrive at its viewport, so a filter on the list itself would
    // not see the release.
    ui->ListBox->viewport()->installEventFilter(this);
    connect(ui->Cmbsflx, &QComboBox::currentIndexChanged, this, &Tfrmhttjfx::analyse);
    connect(ui->Cmbsfgd, &QComboBox::currentIndexChanged, this, &Tfrmhttjfx::analyse);
    whenLeft(ui->DTStartDate, [this] { analyse(); });
    whenLeft(ui->DTEndDate, [this] { analyse(); });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &Tfrmhttjfx::pageChanged);
    connect(ui->CmdExport, &QPushButton::clicked, this, &Tfrmhttjfx::savePicture);
    connect(ui->ExcelBtn, &QPushButton::clicked, this, &Tfrmhttjfx::exportTable);
    connect(ui->ExitBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Comes after the connections on purpose: moving from no row to row 0 emits currentRowChanged,
    // which runs the first analysis.
    ui->ListBox->setCurrentRow(0);
}

Tfrmhttjfx::~Tfrmhttjfx() = default;

void Tfrmhttjfx::open(TDM &dm, QWidget *parent)
{
    qint64 contracts = 0;
    // Without this return a failed count would leave contracts at 0 and be reported as an empty
    // register.
    if (!guarded(parent, [&] { contracts = dm.db().count(QStringLiteral("select count(*) from pactinfo")); }))
        return;
    if (contracts == 0) {
        Msg::warning(parent, QStringLiteral("还没有可统计的合同数据！"), QStringLiteral("提醒"));
        return;
    }
    Tfrmhttjfx(dm, parent).exec();
}

bool Tfrmhttjfx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ListBox->viewport() && event->type() == QEvent::MouseButtonRelease)
        analyse();
    // The release is passed on, so the list still handles the click in its usual way.
    return QDialog::eventFilter(watched, event);
}

Criteria Tfrmhttjfx::criteria() const
{
    Criteria criteria;
    // Uses the member, not the list's row, so analyse has to set m_dimension before it calls this.
    criteria.dimension = m_dimension;
    criteria.from = ui->DTStartDate->date();
    criteria.to = ui->DTEndDate->date();
    const QString all = QStringLiteral("全部");
    // The entry 全部 leaves the field as Criteria initialises it; only another choice is copied in.
    if (const QString payType = ui->Cmbsflx->currentText().trimmed(); payType != all)
        criteria.payType = payType;
    // Two outcomes only: 已归档 means archived, and whatever else is not 全部 means unarchived.
    if (const QString archive = ui->Cmbsfgd->currentText(); archive != all)
        criteria.archive = archive == QStringLiteral("已归档") ? Archive::Archived : Archive::Unarchived;
    return criteria;
}

// The dates need no check: a date edit always holds a valid date.
void Tfrmhttjfx::analyse()
{
    // a date being typed is checked when it is left
    if (!ui->DTStartDate->isAcceptable() || !ui->DTEndDate->isAcceptable())
        return;
    // currentRow is -1 when no row is chosen, which becomes dimension 0; row 3 stays 3.
    m_dimension = std::max(0, ui->ListBox->currentRow());
    const QString title = chartTitle(m_dimension);
    ui->DBChart1->setTitle(title);
    ui->DBChart2->setTitle(title);
    ui->ListView1->headerItem()->setText(0, itemOf(m_dimension));
    guarded(this, [this] {
        const BusyCursor busy;
        // Kept as a member because refreshTable opens the same SQL and values again when the table
        // page is entered.
        m_query = query(criteria(), m_dm.db().dialect());
        m_groups.setDatabase(&m_dm.db());
        m_groups.open(m_query.sql, m_query.values);
        showGroups(groupsOf(m_groups));
    });
}

void Tfrmhttjfx::showGroups(const QList<Group> &groups)
{
    fillCharts(groups);
    // A hidden table can be skipped, since pageChanged reloads it as soon as its page is shown.
    if (onTablePage())
        fillTable(groups);
}

void Tfrmhttjfx::fillCharts(const QList<Group> &groups)
{
    QList<CountChart::Mark> marks;
    for (const Group &group : groups)
        marks.push_back({markText(group), group.count});
    ui->DBChart1->setMarks(marks);
    ui->DBChart2->setMarks(marks);
}

void Tfrmhttjfx::fillTable(const QList<Group> &groups)
{
    // Removes the rows but keeps the header, whose first column analyse has already set to the
    // dimension's name.
    ui->ListView1->clear();
    // An item built with the tree as parent adds itself and belongs to the tree, so the pointer
    // need not be kept; clear deletes it.
    for (const Group &group : groups)
        new QTreeWidgetItem(ui->ListView1, {group.label, QString::number(group.count)});
}

// The table shows what the database holds now, not what the charts were drawn from.
void Tfrmhttjfx::refreshTable()
{
    guarded(this, [this] {
        const BusyCursor busy;
        m_groups.setDatabase(&m_dm.db());
        m_groups.open(m_query.sql, m_query.values);
        fillTable(groupsOf(m_groups));
    });
}

bool Tfrmhttjfx::onTablePage() const
{
    return ui->PageControl1->currentIndex() == TablePage;
}

void Tfrmhttjfx::pageChanged()
{
    // Exactly one of the two buttons is enabled: Excel on the table page, the picture on the chart
    // pages.
    const bool table = onTablePage();
    ui->ExcelBtn->setEnabled(table);
    ui->CmdExport->setEnabled(!table);
    if (table)
        refreshTable();
}

void Tfrmhttjfx::savePicture()
{
    // Only pages 0 and 1 matter here, because pageChanged disables the picture button on the table
    // page.
    CountChart *view = ui->PageControl1->currentIndex() == 0 ? ui->DBChart1 : ui->DBChart2;
    const QString chosen =
        FileDialog::saveFileName(this, QStringLiteral("保存图片"), view->title() + QStringLiteral(".bmp"),
                                 QStringLiteral("Bitmaps (*.bmp);;PNG (*.png)"));
    if (chosen.isEmpty())
        return;
    const PictureFile file = pictureFile(chosen);
    // grab renders the chart widget as it stands, so the picture follows its current size. The
    // message names file.name, the path actually written, which pictureFile worked out from the
    // choice.
    if (!view->grab().save(file.name, file.format))
        Msg::error(this, QStringLiteral("图片无法保存：") + QDir::toNativeSeparators(file.name));
}

void Tfrmhttjfx::exportTable()
{
    if (!Msg::question(this, QStringLiteral("确实要导出数据到EXCEL文件吗？"), QStringLiteral("提示")))
        return;
    guarded(this, [this] {
        // The lists run in parallel, first the group column and then the count. The column comes
        // from m_dimension, not from the list's current row, because the row can change without an
        // analysis while a date is half typed.
        m_export->ExportDataSet(
            &m_groups, {QLatin1String(dimensions().at(m_dimension).column), QStringLiteral("SumHtsl")},
            {QStringLiteral("20"), QStringLiteral("14")}, {itemOf(m_dimension), QStringLiteral("该类合同数量")});
    });
}
