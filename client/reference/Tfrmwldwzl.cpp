/*
 * Shows the partner register on one dataset, m_list, which feeds the grid and is also what the
 * editor, deletion, printing and picking work on. The class tree, the search form and the refresh
 * button each replace its rows through openList, which remembers the query so that an import can
 * show the same view again. Commands that change data ask for the operator's permission first, and
 * those that need a row go through listHasRows. In Pick mode the choose button is enabled, and
 * choosing closes the window with the partner's name and contact.
 */
#include "client/reference/Tfrmwldwzl.h"

#include "client/foundation/classtree.h"
#include "client/foundation/datagrid.h"
#include "client/foundation/datamodule.h"
#include "client/foundation/permission.h"
#include "client/output/dbgridtoexcel.h"
#include "client/output/reportdata.h"
#include "client/output/reportpreview.h"
#include "client/reference/Tfrmwldw_in_excel.h"
#include "client/reference/Tfrmwldwzl_add.h"
#include "client/reference/Tfrmwldwzl_search.h"
#include "client/reference/partners.h"
#include "common/db/treedefs.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmwldwzl.h"

#include <QTableView>
#include <QToolButton>
#include <QTreeWidgetItem>

namespace {

// The titles hold UTF-8 text and have to be read with fromUtf8; the field names are plain Latin-1.
struct ListColumn
{
    const char *field;
    const char *title;
    int width;
};
// The order here is the order in the grid. setUpGrid puts the total's label under the first entry
// and the count under the second, by position, so reordering these two moves the footer to other
// columns.
const ListColumn Columns[] = {
    {"dwbh", "单位编号", 90},  {"dwmc", "单位名称", 200}, {"flmc", "单位分类", 100}, {"lxr", "联系人", 70},
    {"lxdh", "联系电话", 100}, {"lxcz", "传真", 100},     {"mobile", "手机", 100},   {"lxdz", "联系地址", 200},
    {"dzyj", "电子邮件", 120}, {"yzbm", "邮政编码", 70},  {"khyh", "开户银行", 150}, {"yhzh", "银行帐号", 150},
    {"sh", "税号", 130},       {"gsfr", "公司法人", 70},  {"bz", "备注", 200},
};

}  // namespace

std::optional<Tfrmwldwzl::Pick> Tfrmwldwzl::pick(QWidget *parent, TDM &dm)
{
    // The window lives on the stack and chosen returns a copy, so the pick outlives it.
    Tfrmwldwzl window(dm, parent, Mode::Pick);
    window.exec();
    return window.chosen();
}

Tfrmwldwzl::Tfrmwldwzl(TDM &dm, QWidget *parent, Mode mode)
    : QDialog(parent), ui(new Ui::Tfrmwldwzl), m_dm(dm), m_mode(mode), m_list(&dm.db(), QStringLiteral("wldwzl")),
      m_export(new TDBGridToExcel(this))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui->Splitter1->setStretchFactor(1, 1);
    for (QToolButton *button : ui->ToolBar1->findChildren<QToolButton *>())
        button->setAutoRaise(true);
    // This enabled state also decides what a double click does: rowDoubleClicked picks when the
    // button is enabled and opens the editor otherwise.
    ui->TBtnChoice->setEnabled(m_mode == Mode::Pick);
    setUpGrid();
    // Has to come before the tree is filled: the selection made by filling reaches classChanged,
    // and so opens the list, only once the signal is connected.
    connectButtons();
    // filling the tree selects its root, which lists every partner
    guarded(this, [this] { classtree::fill(ui->TreeView1, m_dm.db(), treeDef(Tree::PartnerClasses)); });
    // The list is still closed when filling failed before a node was selected or when that first
    // query failed, so it is tried once more here.
    if (!m_list.isOpen())
        openList(QLatin1String(partners::AllPartners));
}

Tfrmwldwzl::~Tfrmwldwzl() = default;

void Tfrmwldwzl::setUpGrid()
{
    QList<DataGrid::Column> columns;
    for (const ListColumn &c : Columns) {
        DataGrid::Column column;
        column.field = QLatin1String(c.field);
        column.title = QString::fromUtf8(c.title);
        column.width = c.width;
        columns.push_back(column);
    }
    columns[0].footer = DataGrid::Footer::Text;
    columns[0].footerText = QStringLiteral("单位合计：");
    columns[1].footer = DataGrid::Footer::Count;
    ui->DBGridEh1->setDataset(&m_list);
    ui->DBGridEh1->setColumns(columns);
    connect(ui->DBGridEh1->view(), &QTableView::doubleClicked, this, &Tfrmwldwzl::rowDoubleClicked);
}

void Tfrmwldwzl::connectButtons()
{
    const auto on = [this](QToolButton *button, void (Tfrmwldwzl::*run)()) {
        connect(button, &QToolButton::clicked, this, run);
    };
    on(ui->TBtnAdd, &Tfrmwldwzl::add);
    on(ui->TBtnModify, &Tfrmwldwzl::modify);
    on(ui->TBtnDelete, &Tfrmwldwzl::remove);
    on(ui->TBtnSearch, &Tfrmwldwzl::search);
    on(ui->TBtnPrint, &Tfrmwldwzl::print);
    on(ui->TBtnExcel, &Tfrmwldwzl::exportList);
    on(ui->TBtnInExcel, &Tfrmwldwzl::importWorkbook);
    on(ui->TBtnChoice, &Tfrmwldwzl::choose);
    connect(ui->TBtnRefresh, &QToolButton::clicked, this, [this] { openList(QLatin1String(partners::AllPartners)); });
    connect(ui->TBtnClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(ui->TreeView1, &QTreeWidget::itemSelectionChanged, this, &Tfrmwldwzl::classChanged);
    connect(ui->Edtsearch, &QLineEdit::textChanged, this, &Tfrmwldwzl::searchClass);
}

void Tfrmwldwzl::openList(const QString &sql, const QVariantList &values)
{
    // Remembered before the query runs, so a query that fails is still the one repeated later.
    // importWorkbook passes m_query's own members by reference; the braces build a copy first, so
    // the values survive the assignment.
    m_query = {sql, values};
    guarded(this, [&] {
        const BusyCursor busy;
        m_list.open(sql, values);
    });
}

// The root lists every partner, another class exactly its own partners (not its subclasses').
void Tfrmwldwzl::classChanged()
{
    const QTreeWidgetItem *node = ui->TreeView1->currentItem();
    if (!node)
        return;
    // A node without a parent is at the top level and stands for the whole register, not for a
    // class id.
    if (!node->parent()) {
        openList(QLatin1String(partners::AllPartners));
        return;
    }
    qint64 classId = 0;
    // The list is reopened only when the lookup succeeded; otherwise the earlier rows stay. For a
    // class with id 7 the query is AllPartners followed by the where clause, with 7 bound to lbid,
    // so AllPartners must end where a where clause can follow directly.
    if (guarded(this, [&] { classId = partners::classId(m_dm.db(), node->text(0)); }))
        openList(QLatin1String(partners::AllPartners) + QStringLiteral(" where lbid=?"), {classId});
}

// Runs on each change of the search text. Making the found node current changes the selection, and
// classChanged then loads its partners. Blank text, text with a quote, or text without a match
// leaves the selection as it is.
void Tfrmwldwzl::searchClass(const QString &text)
{
    if (text.trimmed().isEmpty() || text.contains(u'\''))
        return;
    guarded(this, [&] {
        if (QTreeWidgetItem *found = classtree::find(ui->TreeView1, m_dm.db(), treeDef(Tree::PartnerClasses), text))
            ui->TreeView1->setCurrentItem(found);
    });
}

void Tfrmwldwzl::rowDoubleClicked()
{
    if (ui->TBtnChoice->isEnabled())
        choose();
    else
        modify();
}

// False also covers a list that never opened. After true the callers can read the fields of the
// current row.
bool Tfrmwldwzl::listHasRows(const QString &refusal)
{
    if (m_list.isOpen() && !m_list.isEmpty())
        return true;
    Msg::information(this, refusal);
    return false;
}

void Tfrmwldwzl::add()
{
    if (!permitted(this, m_dm.db(), "base_wldwzl_add"))
        return;
    const QTreeWidgetItem *node = ui->TreeView1->currentItem();
    // The root is no class of its own, so with the root or nothing selected the editor starts with
    // an empty class.
    const QString presetClass = node && node->parent() ? node->text(0) : QString();
    Tfrmwldwzl_add editor(m_dm, m_list, Tfrmwldwzl_add::Mode::Add, this);
    editor.presetClass(presetClass);
    editor.exec();
}

void Tfrmwldwzl::modify()
{
    // Permission comes first, so an operator without it does not also get the message about an
    // empty list.
    if (!permitted(this, m_dm.db(), "base_wldwzl_edit") || !listHasRows(QStringLiteral("没有要修改的往来单位资料！")))
        return;
    Tfrmwldwzl_add editor(m_dm, m_list, Tfrmwldwzl_add::Mode::Modify, this);
    editor.exec();
}

void Tfrmwldwzl::remove()
{
    if (!permitted(this, m_dm.db(), "base_wldwzl_delete") || !listHasRows(QStringLiteral("没有要删除的往来单位资料！")))
        return;
    // Both values go into one arg call, so a partner number that happens to contain %2 is not
    // replaced by the name.
    const QString question =
        QStringLiteral("确实要删除往来单位〖%1〗，《%2》吗？")
            .arg(m_list.field(QStringLiteral("dwbh")).toString(), m_list.field(QStringLiteral("dwmc")).toString());
    if (Msg::question(this, question))
        guarded(this, [this] { m_list.deleteCurrent(); });
}

void Tfrmwldwzl::search()
{
    Tfrmwldwzl_search form(m_dm, this);
    // Cancelling keeps both the rows and the remembered query.
    if (form.exec() == QDialog::Accepted)
        openList(form.query().sql, form.query().values);
}

void Tfrmwldwzl::print()
{
    if (!listHasRows(QStringLiteral("表格内没有要打印的往来单位数据！")))
        return;
    ReportData printed;
    printed.setDataset(QStringLiteral("wldwzl"), &m_list);
    // The count is taken from the same dataset the report prints, so 12 listed partners give a
    // total of 12, whatever class or search is in force.
    printed.setValue(QStringLiteral("Meo_hj"), QStringLiteral("往来单位数量合计：%1").arg(m_list.count()));
    guarded(this, [&] {
        // Read inside the guarded step ahead of the preview, so an error in this query means no
        // preview opens.
        printed.setValue(QStringLiteral("company"),
                         m_dm.db().scalar(QStringLiteral("select gs_name from baseset")).toString());
        ReportPreview::showLayout(this, QStringLiteral("wldwzl"), printed, windowTitle());
    });
}

void Tfrmwldwzl::exportList()
{
    if (!listHasRows(QStringLiteral("表格内没有要导出到EXCEL的往来单位数据！")))
        return;
    guarded(this, [this] { m_export->ExportGrid(ui->DBGridEh1); });
}

void Tfrmwldwzl::importWorkbook()
{
    if (!permitted(this, m_dm.db(), "base_wldwzl_inexcel"))
        return;
    Tfrmwldw_in_excel form(m_dm, this);
    form.exec();
    // Checked once, after the window has closed, because it can take several files. Repeating the
    // remembered query keeps the class or search the operator was looking at; with nothing
    // imported the list is not reloaded.
    if (form.imported() > 0)
        openList(m_query.sql, m_query.values);
}

void Tfrmwldwzl::choose()
{
    if (!listHasRows(QStringLiteral("表格内没有要选择的往来单位！")))
        return;
    // Set before accept, because pick reads it as soon as exec returns. Closing the window any
    // other way leaves it empty.
    m_chosen = Pick{m_list.field(QStringLiteral("dwmc")).toString(), m_list.field(QStringLiteral("lxr")).toString()};
    accept();
}
