#include "client/register/recordpanes.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/permission.h"
#include "client/output/dbgridtoexcel.h"
#include "client/output/gridprinter.h"
#include "common/db/database.h"
#include "common/db/dataset.h"
#include "common/db/paymentplan.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace recordpanes {
namespace {

using Column = DataGrid::Column;

Column shown(const char *field, const char *title, int width = 90)
{
    return Column::of(field, title, DataGrid::Footer::None, width);
}

// The first column carries the footer's label.
Column labelled(const char *field, const char *title, const char *label, int width = 110)
{
    // The label takes the footer cell of this column, so a count or sum has to sit in another one.
    Column c = Column::of(field, title, DataGrid::Footer::Text, width);
    c.footerText = QString::fromUtf8(label);
    return c;
}

Column counted(const char *field, const char *title, int width = 110)
{
    return Column::of(field, title, DataGrid::Footer::Count, width);
}

Column summed(const char *field, const char *title)
{
    return Column::of(field, title, DataGrid::Footer::Sum, 90);
}

// Takes a finished column, so it wraps the other helpers: unsorted(counted(...)) keeps the count
// in the footer and only turns sorting off.
Column unsorted(Column c)
{
    c.sortable = false;
    return c;
}

// Who entered and who last changed a record, with the dates; appended to the columns of every pane
// that has a kind.
QList<Column> stamps()
{
    return {shown("lrr", "录入人", 70), shown("lrrq", "录入日期"), shown("xgr", "修改人", 70),
            shown("xgrq", "修改日期")};
}

// A record kind's pane, named and captioned as the kind.
Pane ofKind(RecordKind kind, Pane pane)
{
    const RecordKindDef &def = recordkinds::of(kind);
    pane.kind = kind;
    pane.table = def.table;
    pane.name = def.name;
    pane.caption = def.caption;
    return pane;
}

// The current contract's instalments with what its payments settled of them today.
BoundQuery instalmentsOf(const Dialect &dialect, const QString &contract)
{
    paymentplan::Selection one;
    one.contract = contract;
    return paymentplan::listQuery(dialect, one, QDate::currentDate());
}

std::vector<Pane> definePanes()
{
    return {
        ofKind(RecordKind::Payment,
               {QList<Column>{labelled("htbh", "合同编号", "合计："), counted("sfbh", "收付编号"),
                              shown("jsfs", "结算方式"), summed("fpje", "发票金额"), summed("sjje", "实际金额"),
                              shown("sfrq", "收付日期")} +
                    stamps() + QList<Column>{shown("bz", "备注", 200)},
                "表格内没有要添加收付款记录的合同！", "表格内没有要修改的收付款记录！",
                "表格内没有要删除的收付款记录！", "确实要删除该收付款记录(收付编号：%1)吗？", "sfbh",
                "确实要导出收付款数据到EXCEL文件吗？", "表格内没有要导出的收付款记录！"}),
        ofKind(
            RecordKind::Execution,
            {QList<Column>{labelled("rq", "执行日期", "合计："), unsorted(counted("htzxqksm", "合同执行情况说明", 300)),
                           shown("zxjd", "执行进度"), shown("zrr", "执行责任人")} +
                 stamps(),
             "表格内没有要添加执行情况的合同！", "表格内没有要修改的合同执行情况记录！",
             "表格内没有要删除的合同执行情况记录！", "确实要删除该合同执行情况记录吗？", nullptr,
             "确实要导出合同执行情况数据到EXCEL文件吗？", "表格内没有要导出的合同执行情况记录！"}),
        ofKind(
            RecordKind::Change,
            {QList<Column>{labelled("htbh", "合同编号", "合计："), counted("bgbh", "变更编号"),
                           shown("bgxm", "变更项目"), unsorted(shown("bgq", "变更前", 150)),
                           unsorted(shown("bgh", "变更后", 150)), shown("sqrq", "申请日期"), shown("sqr", "申请人", 70),
                           unsorted(shown("bgsm", "变更说明", 200)), shown("bgrq", "变更日期"),
                           shown("pzr", "批准人", 70), shown("pzrq", "批准日期"), unsorted(shown("bz", "备注", 200))} +
                 stamps(),
             "表格内没有要准备变更的合同！", "表格内没有要修改的合同变更记录！", "表格内没有要删除的合同变更记录！",
             "确实要删除该合同变更记录吗？", nullptr, "确实要导出合同变更数据到EXCEL文件吗？",
             "表格内没有要导出的合同变更记录！"}),
        ofKind(RecordKind::Breach,
               {QList<Column>{labelled("htbh", "合同编号", "合计："), counted("wybh", "违约编号"),
                              shown("dfdsr", "对方当事人", 150), shown("htjd", "合同阶段"), summed("wyje", "违约金额"),
                              shown("wyyy", "违约原因", 150), shown("clcx", "处理程序", 150),
                              unsorted(shown("cljg", "处理结果", 200)), shown("wyksrq", "违约开始日期"),
                              shown("wyjsrq", "违约结束日期"), shown("bz", "备注", 200)} +
                    stamps(),
                "表格内没有要准备违约登记的合同！", "表格内没有要修改的合同违约记录！",
                "表格内没有要删除的合同违约记录！", "确实要删除该合同违约记录吗？", nullptr,
                "确实要导出合同违约数据到EXCEL文件吗？", "表格内没有要导出的合同违约记录！"}),
        ofKind(RecordKind::Claim,
               {QList<Column>{labelled("htbh", "合同编号", "商品合计："), counted("spbh", "索赔编号"),
                              shown("sprq", "索赔日期"), shown("spyj", "索赔依据", 150),
                              unsorted(shown("spyy", "索赔原因", 200)), shown("spfs", "索赔方式"),
                              summed("spje", "索赔金额"), unsorted(shown("bz", "备注", 200))} +
                    stamps(),
                "表格内没有要准备索赔登记的合同！", "表格内没有要修改的合同索赔记录！",
                "表格内没有要删除的合同索赔记录！", "确实要删除该合同索赔记录吗？", nullptr,
                "确实要导出合同索赔数据到EXCEL文件吗？", "表格内没有要导出的合同索赔记录！"}),
        {QList<Column>{labelled("czsj", "修改时间", "合计：", 140), counted("czlx", "操作", 60),
                       shown("zdmc", "项目", 100), unsorted(shown("jz", "原值", 200)),
                       unsorted(shown("xz", "新值", 200)), shown("czy", "操作员", 70), shown("gzz", "工作站", 100)},
         nullptr, nullptr, nullptr, nullptr, nullptr, "确实要导出合同变更历史到EXCEL文件吗？",
         "表格内没有要导出的变更历史！", "表格内没有要打印的变更历史！", std::nullopt, "htls", "htls", "  变更历史  "},
        {QList<Column>{labelled("qc", "期次", "合计：", 60), counted("dqrq", "到期日期", 90), summed("je", "金额"),
                       summed("sfje", "已收/付"), summed("wsje", "未收/付"), shown("ztmc", "状态", 70),
                       shown("yt", "用途", 200), unsorted(shown("bz", "备注", 200))},
         nullptr, nullptr, nullptr, nullptr, nullptr, "确实要导出付款计划到EXCEL文件吗？",
         "表格内没有要导出的付款计划！", "表格内没有要打印的付款计划！", std::nullopt, "htfkjh", "htfkjh",
         "  付款计划  ", &instalmentsOf},
    };
}

}  // namespace

const std::vector<Pane> &all()
{
    // Built on the first call and constant from then on, so references to its panes stay valid
    // while the tabs work with them.
    static const std::vector<Pane> panes = definePanes();
    return panes;
}

const Pane *paneOf(const char *table)
{
    for (const Pane &pane : all())
        if (qstrcmp(pane.table, table) == 0)
            return &pane;
    return nullptr;
}

QList<Command> commands(const Pane &pane)
{
    // The kind alone decides: panes that have one can be edited, the pane without one is exported
    // and printed.
    if (pane.kind)
        return {Command::Add, Command::Modify, Command::Delete, Command::Export};
    return {Command::Export, Command::Print};
}

QString buttonName(const Pane &pane, Command command)
{
    // Indexed by the value of Command, so the entries must keep the order of that enum here, in
    // buttonCaption() and in permission(). Pane "zxqk" with Modify gives TBtnzxqk_Edit.
    static const char *const suffix[] = {"_Add", "_Edit", "_Delete", "_Export", "_Print"};
    return QStringLiteral("TBtn") + QLatin1String(pane.name) + QLatin1String(suffix[int(command)]);
}

QString buttonCaption(Command command)
{
    static const char *const captions[] = {" 新增  ", " 修改  ", " 删除  ", " 导出  ", " 打印  "};
    return QString::fromUtf8(captions[int(command)]);
}

QString gridName(const Pane &pane)
{
    const QString name = QLatin1String(pane.name);
    // Only the first letter is raised: "htbg" gives DBGridEh_Htbg.
    return QStringLiteral("DBGridEh_") + name.left(1).toUpper() + name.mid(1);
}

QByteArray permission(const Pane &pane, Command command)
{
    static const std::optional<RecordCommand> asked[] = {RecordCommand::Add, RecordCommand::Modify,
                                                         RecordCommand::Delete, std::nullopt, std::nullopt};
    const std::optional<RecordCommand> recordCommand = asked[int(command)];
    if (!pane.kind || !recordCommand)
        return {};
    return recordkinds::permission(recordkinds::of(*pane.kind), *recordCommand);
}

QString deleteQuestion(const Pane &pane, const Dataset &records)
{
    const QString question = QString::fromUtf8(pane.deleteQuestion);
    // The number comes from the records' current row, so callers make sure first that there are
    // records.
    return pane.numberField ? question.arg(records.field(QLatin1String(pane.numberField)).toString()) : question;
}

}  // namespace recordpanes

RecordPanes::RecordPanes(TDM &dm, QObject *parent) : QObject(parent), m_dm(dm)
{
    // The datasets start without a database; show() sets it before each opening. They are created
    // in the order of all(), because records() finds them by pane number.
    for (const recordpanes::Pane &pane : recordpanes::all())
        m_records.push_back(new Dataset(nullptr, QLatin1String(pane.table), this));
    m_shown.resize(m_records.size());
}

bool RecordPanes::hasContract() const
{
    const Dataset &list = m_dm.UniQry1();
    return list.isOpen() && !list.isEmpty();
}

std::optional<QString> RecordPanes::currentContract() const
{
    const Dataset &list = m_dm.UniQry1();
    // No value means that no contract is current, which makes show() close the pane. That differs
    // from a contract whose number is an empty text.
    if (!hasContract() || list.currentRow() < 0)
        return std::nullopt;
    return list.field(QStringLiteral("htbh")).toString();
}

void RecordPanes::activate(int pane)
{
    // Set before the read: if show() throws, follow() already works on the newly chosen pane. The
    // read happens even when the contract is unchanged, so changing tabs also refreshes the
    // records.
    m_active = pane;
    show(pane, currentContract());
}

void RecordPanes::follow(bool listChanged)
{
    const Dataset::State state = m_dm.UniQry1().state();
    // Nothing is lost by leaving here: the list's stateChanged signal calls follow() again when
    // the editing ends.
    if (state == Dataset::State::Edit || state == Dataset::State::Insert)
        return;
    const std::optional<QString> contract = currentContract();
    const bool readOnly = !recordpanes::all()[size_t(m_active)].kind;
    // If the list reloads with the same contract current, the payment pane keeps its records,
    // while the history is read again because the change may have added entries. Moving to another
    // row makes the first condition true for both.
    if (contract != m_shown[size_t(m_active)] || (listChanged && readOnly))
        show(m_active, contract);
}

void RecordPanes::show(int pane, const std::optional<QString> &contract)
{
    Dataset &list = records(pane);
    m_shown[size_t(pane)].reset();
    if (!contract) {
        list.close();
        return;
    }
    const BusyCursor busy;
    list.setDatabase(&m_dm.db());
    // ordered by id: both engines then show the records in the order they were entered; a
    // read-only pane, the history, shows the newest first
    const recordpanes::Pane &def = recordpanes::all()[size_t(pane)];
    if (def.query) {
        const BoundQuery query = def.query(m_dm.db().dialect(), *contract);
        list.open(query.sql, query.values);
    } else {
        const bool newestFirst = !def.kind;
        list.open(QStringLiteral("select * from %1 where htbh=? order by id%2")
                      .arg(list.table(), newestFirst ? QStringLiteral(" desc") : QString()),
                  {*contract});
    }
    m_shown[size_t(pane)] = contract;
}

RecordPaneTabs::RecordPaneTabs(QWidget *parent) : QTabWidget(parent)
{}

void RecordPaneTabs::setUp(TDM &dm, TDBGridToExcel &exporter)
{
    m_dm = &dm;
    m_exporter = &exporter;
    // Must exist before the loop below, because page() hands its datasets to the grids.
    m_panes = new RecordPanes(dm, this);
    for (int pane = 0; pane < int(recordpanes::all().size()); ++pane)
        addTab(page(pane), QString::fromUtf8(recordpanes::all()[size_t(pane)].caption));
    // Done before currentChanged is connected, so building the tabs reads nothing; the first read
    // is the followList() at the end, for pane 0.
    setCurrentIndex(0);
    connect(this, &QTabWidget::currentChanged, this,
            [this](int pane) { guarded(this, [this, pane] { m_panes->activate(pane); }); });
    // row moves, reloads and edits of the list: follow() reads only when the contract is another
    Dataset &list = dm.UniQry1();
    // Reloads, edits and state changes pass true, so the history is read again even for the same
    // contract. A mere row move passes false and reads only when the contract differs.
    const auto listChanged = [this] { followList(true); };
    connect(&list, &QAbstractItemModel::modelReset, this, listChanged);
    connect(&list, &QAbstractItemModel::dataChanged, this, listChanged);
    connect(&list, &Dataset::currentRowChanged, this, [this] { followList(); });
    connect(&list, &Dataset::stateChanged, this, listChanged);
    followList();
}

QWidget *RecordPaneTabs::page(int pane)
{
    using recordpanes::Command;
    const recordpanes::Pane &def = recordpanes::all()[size_t(pane)];
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(page);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (Command command : recordpanes::commands(def)) {
        QAction *action = bar->addAction(recordpanes::buttonCaption(command));
        action->setObjectName(recordpanes::buttonName(def, command));
        // Pane and command are captured by value, as the loop variable is gone when the button is
        // pressed.
        connect(action, &QAction::triggered, this, [this, pane, command] { run(pane, command); });
        bar->widgetForAction(action)->setFocusPolicy(Qt::TabFocus);  // reached with Tab as well
    }
    auto *grid = new DataGrid(page);
    grid->setObjectName(recordpanes::gridName(def));
    // The grid stays tied to this one dataset; show() reopens the same object for another
    // contract, so the grid needs no new connection.
    grid->setDataset(&m_panes->records(pane));
    grid->setFitsContents(true);
    grid->setColumns(def.columns);
    // only a data row is chosen: the title row sorts
    if (def.kind)
        connect(grid, &DataGrid::rowChosen, this, [this, pane] { run(pane, Command::Modify); });
    layout->addWidget(bar);
    layout->addWidget(grid);
    // Appended in the order of the calls, so setUp() must build the pages in pane order for
    // m_grids[pane] to be the right grid.
    m_grids.push_back(grid);
    return page;
}

void RecordPaneTabs::followList(bool listChanged)
{
    // follow() may throw DbError, and this is called from signal handlers, so it runs inside
    // guarded().
    guarded(this, [this, listChanged] { m_panes->follow(listChanged); });
}

void RecordPaneTabs::run(int pane, recordpanes::Command command)
{
    guarded(this, [this, pane, command] {
        const QByteArray column = recordpanes::permission(recordpanes::all()[size_t(pane)], command);
        // Choosing a row in the grid comes through here too, so it needs the same permission as
        // the modify button.
        if (!column.isEmpty() && !permitted(this, m_dm->db(), column.constData()))
            return;
        switch (command) {
        case recordpanes::Command::Add:
            return add(pane);
        case recordpanes::Command::Modify:
            return modify(pane);
        case recordpanes::Command::Delete:
            return remove(pane);
        case recordpanes::Command::Export:
            return exportRecords(pane);
        case recordpanes::Command::Print:
            return printRecords(pane);
        }
    });
}

bool RecordPaneTabs::hasRecords(int pane, const char *refusal)
{
    const Dataset &records = m_panes->records(pane);
    // A pane is closed while no contract is current and open but empty when the contract has no
    // records; both give the refusal.
    if (records.isOpen() && !records.isEmpty())
        return true;
    Msg::information(this, QString::fromUtf8(refusal));
    return false;
}

void RecordPaneTabs::add(int pane)
{
    const recordpanes::Pane &def = recordpanes::all()[size_t(pane)];
    // Asks the contract list, not the pane's records: a contract without records must be able to
    // get its first one.
    if (!m_panes->hasContract()) {
        Msg::information(this, QString::fromUtf8(def.addRefusal));
        return;
    }
    // Reading the kind without a check relies on commands(), which offers Add only to panes that
    // have one. The same holds for Modify below.
    editRecord(*def.kind, RecordMode::Add, *m_dm, m_panes->records(pane), window());
}

void RecordPaneTabs::modify(int pane)
{
    const recordpanes::Pane &def = recordpanes::all()[size_t(pane)];
    if (hasRecords(pane, def.modifyRefusal))
        editRecord(*def.kind, RecordMode::Modify, *m_dm, m_panes->records(pane), window());
}

// Only the record itself goes: the contract and the other records stay as they are.
void RecordPaneTabs::remove(int pane)
{
    const recordpanes::Pane &def = recordpanes::all()[size_t(pane)];
    Dataset &records = m_panes->records(pane);
    // The order matters: the question may quote a field of the current record, so it is built only
    // once hasRecords() has confirmed there is one.
    if (!hasRecords(pane, def.deleteRefusal) || !Msg::question(this, recordpanes::deleteQuestion(def, records)))
        return;
    // Created after the question, so the hourglass covers only the delete.
    const BusyCursor busy;
    records.deleteCurrent();
}

// No hourglass here: the export asks for the file first, then shows its own progress.
void RecordPaneTabs::exportRecords(int pane)
{
    const recordpanes::Pane &def = recordpanes::all()[size_t(pane)];
    // Only the tab in front is exported: the other panes may still hold the records of a contract
    // shown earlier.
    if (pane != currentIndex() || !hasRecords(pane, def.exportRefusal))
        return;
    if (Msg::question(this, QString::fromUtf8(def.exportQuestion)))
        m_exporter->ExportGrid(m_grids[size_t(pane)]);
}

void RecordPaneTabs::printRecords(int pane)
{
    const recordpanes::Pane &def = recordpanes::all()[size_t(pane)];
    if (pane != currentIndex() || !hasRecords(pane, def.printRefusal))
        return;
    // Taken from the printed records, not from the list, so the heading names the contract these
    // rows belong to. The query selects every field, so htbh is there although the history grid
    // has no column for it.
    const QString contract = m_panes->records(pane).field(QStringLiteral("htbh")).toString();
    // The caption is padded with blanks for the tab and trimmed here: the history of contract H1
    // is headed 合同变更历史（H1）.
    gridprinter::preview(window(), m_grids[size_t(pane)],
                         QStringLiteral("合同%1（%2）").arg(QString::fromUtf8(def.caption).trimmed(), contract));
}
