/*
 * Runs the notice list window, where every button works on the one dataset m_list that the grid
 * displays. openList() replaces the content of that dataset, either with all notices or with the
 * query a search dialog leaves behind. The editor is handed the same dataset, so nothing is
 * reopened here after it closes. Actions that need a row ask hasRows() first, and work that can
 * fail runs inside guarded().
 */
#include "client/queries/Tfrmtzsjtx.h"

#include "client/foundation/datagrid.h"
#include "client/foundation/datamodule.h"
#include "client/output/dbgridtoexcel.h"
#include "client/output/gridprinter.h"
#include "client/queries/Tfrmtzsjtx_add.h"
#include "client/queries/Tfrmtzsjtx_search.h"
#include "client/queries/notices.h"
#include "client/queries/queryview.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmtzsjtx.h"

#include <QPushButton>
#include <QTableView>

namespace {

// The order here is the column order of the grid; each entry pairs a field of the list with its
// heading.
QList<DataGrid::Column> columns()
{
    using queryview::column;
    return queryview::withTotals({
        column("tzbh", "通知编号"),
        column("tzmc", "通知名称"),
        column("tznr", "通知内容"),
        column("tzry", "通知人员"),
        column("zycd", "重要程度"),
        column("tznb", "通知类别"),
        column("kstx_date", "开始提醒时间"),
        column("jstx_date", "结束提醒时间"),
        column("bz", "备注"),
        column("lrrq", "录入日期"),
        column("lrr", "录入人"),
        column("xgrq", "修改日期"),
        column("xgr", "修改人"),
    });
}

}  // namespace

// m_list starts without a database and gets it in openList(), so the grid can be set up before
// anything is read. m_export is a child of the window, which deletes it.
Tfrmtzsjtx::Tfrmtzsjtx(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmtzsjtx), m_dm(dm), m_list(nullptr, QStringLiteral("tongzhi")),
      m_export(new TDBGridToExcel(this))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui->DBGridEh1->setDataset(&m_list);
    ui->DBGridEh1->setColumns(columns());
    connectButtons();
    openList(notices::all());
}

Tfrmtzsjtx::~Tfrmtzsjtx() = default;

void Tfrmtzsjtx::connectButtons()
{
    // Takes only member functions without arguments; 所有通知 needs a query passed along and is
    // therefore connected by its own lambda.
    const auto on = [this](QPushButton *button, void (Tfrmtzsjtx::*run)()) {
        connect(button, &QPushButton::clicked, this, run);
    };
    on(ui->TBtnAdd_tx, &Tfrmtzsjtx::add);
    on(ui->TBtnEdit_tx, &Tfrmtzsjtx::modify);
    on(ui->TBtnDelete_tx, &Tfrmtzsjtx::remove);
    on(ui->TBtnSearch, &Tfrmtzsjtx::search);
    on(ui->TBtnExport, &Tfrmtzsjtx::exportList);
    on(ui->TBtnPrint, &Tfrmtzsjtx::print);
    connect(ui->TBtnAlltx, &QPushButton::clicked, this, [this] { openList(notices::all()); });
    connect(ui->TBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // only data rows answer a double click; the title row sorts
    connect(ui->DBGridEh1->view(), &QTableView::doubleClicked, this, &Tfrmtzsjtx::modify);
}

void Tfrmtzsjtx::openList(const BoundQuery &query)
{
    guarded(this, [&] {
        const BusyCursor busy;
        m_list.setDatabase(&m_dm.db());
        m_list.open(query.sql, query.values);
    });
}

bool Tfrmtzsjtx::hasRows(const QString &refusal)
{
    // A list that is not open is refused like an empty one, so the callers need no test of their
    // own for it.
    if (m_list.isOpen() && !m_list.isEmpty())
        return true;
    Msg::information(this, refusal);
    return false;
}

// The editors and the search reach the database while they are made.
void Tfrmtzsjtx::add()
{
    // Adding asks for no existing row, unlike the other actions, so it also works on an empty
    // list.
    guarded(this, [this] { Tfrmtzsjtx_add(m_dm, m_list, RecordMode::Add, this).exec(); });
}

void Tfrmtzsjtx::modify()
{
    if (!hasRows(QStringLiteral("表格内没有要修改的通知数据！")))
        return;
    guarded(this, [this] { Tfrmtzsjtx_add(m_dm, m_list, RecordMode::Modify, this).exec(); });
}

void Tfrmtzsjtx::remove()
{
    // The row test stands first, so the operator is not asked to confirm a deletion when there is
    // nothing to delete.
    if (!hasRows(QStringLiteral("表格内没有要删除的通知数据！")) ||
        !Msg::question(this, QStringLiteral("确实要删除当前选中的通知记录吗？")))
        return;
    guarded(this, [this] { m_list.deleteCurrent(); });
}

// A search's list stands until 所有通知 or the next search.
void Tfrmtzsjtx::search()
{
    guarded(this, [this] {
        // The dialog only builds a query and needs the dialect for it, not the database;
        // cancelling leaves the present list as it is.
        Tfrmtzsjtx_search dialog(m_dm.db().dialect(), this);
        if (dialog.exec() == QDialog::Accepted)
            openList(dialog.query());
    });
}

void Tfrmtzsjtx::exportList()
{
    if (!hasRows(QStringLiteral("表格内没有要导出的通知数据！")) ||
        !Msg::question(this, QStringLiteral("确实要导出通知记录到EXCEL文件吗？")))
        return;
    // Export and print are handed the grid rather than the dataset.
    guarded(this, [this] { m_export->ExportGrid(ui->DBGridEh1); });
}

void Tfrmtzsjtx::print()
{
    if (!hasRows(QStringLiteral("表格内没有要打印的通知数据！")))
        return;
    guarded(this, [this] { gridprinter::preview(this, ui->DBGridEh1, QStringLiteral("通知记录")); });
}
