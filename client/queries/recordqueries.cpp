/*
 * Describes four windows of follow-up records in one table and derives both their views and their
 * queries from it. recordList() holds the table, viewOf() turns each entry into a QueryView, and
 * all() keeps these in the same order, so indexOf() serves for both lists. A button or a search
 * dialog calls back into list() or search() with the record's kind; both look up its entry and let
 * ordered() write the SQL. The tables are built on first use and not changed afterwards.
 */
#include "client/queries/recordqueries.h"

#include "common/db/dataset.h"
#include "common/db/dialect.h"

#include <algorithm>

namespace recordqueries {

namespace {

using Control = Criterion::Control;
using namespace queryview;

// Every window's columns: number ("合计：") and name (the count), then its own, then the stamps.
QList<DataGrid::Column> columns(const QList<DataGrid::Column> &own)
{
    // withTotals puts its label and count on these two, so a window's own columns start at the
    // third and keep footers such as the sum of wyje.
    QList<DataGrid::Column> all{contractColumn("htbh"), contractColumn("htmc")};
    all << own;
    all << column("lrr", "录入人") << column("lrrq", "录入日期") << column("xgr", "修改人")
        << column("xgrq", "修改日期");
    return withTotals(all);
}

// What sets the four windows apart.
struct Record
{
    // The key by which indexOf() finds the entry; the first match wins, so a kind should occur
    // once.
    RecordKind kind;
    const char *window;
    const char *caption;
    const char *action;
    const char *permission;
    // Either empty or ending in a comma, because ordered() places it directly before the record
    // table's own columns.
    const char *contractColumns;  // of pactinfo, besides htmc and htsfgd
    const char *searchWindow;
    const char *layout;
    const char *noExport, *noPrint;
    QList<DataGrid::Column> columns;
    std::vector<Criterion> criteria;
};

// The criteria every window starts with.
std::vector<Criterion> common(const char *numberColumn, bool withDepartment)
{
    // The number is searched in the column the caller names, which is the record table's htbh in
    // all four windows. The department is optional because the execution window lists it further
    // down among its own criteria; asking for it here as well would show it twice.
    std::vector<Criterion> criteria = {
        {Control::Text, "合同编号：", "Edthtbh", numberColumn},
        {Control::Text, "合同名称：", "Edthtmc", "pactinfo.htmc"},
        {Control::List, "合同分类：", "Cmbhtfl", "pactinfo.htfl", "htfl", Completes},
    };
    if (withDepartment)
        criteria.push_back({Control::List, "责任部门：", "Cmbzrbm", "pactinfo.zrbm", "zrbm", Completes});
    return criteria;
}

// Takes the first list by value and appends to that copy, so the additional criteria follow the
// common ones in the dialog.
std::vector<Criterion> with(std::vector<Criterion> first, std::initializer_list<Criterion> more)
{
    first.insert(first.end(), more);
    return first;
}

// The order of the entries is the order of the windows in all(). Criteria name the record table
// literally, as in "htwyqk.htjd", so that name must agree with the table recordkinds gives for the
// kind. A list whose items start with "|" brings its own choices, such as the three contract
// stages; the others name a contract field. Lists without Completes, such as "申 请 人：", keep the
// default of no completion from initials.
std::vector<Record> records()
{
    using F = DataGrid::Footer;
    return {
        {RecordKind::Execution, "Tfrmhtzxqkinfo", "合同执行情况查询", "Menu_Httj_htzxqk", "tj_htzxqk",
         "pactinfo.htfl,pactinfo.htzt,", "Tfrmhtzxqkinfo_search", "htzxqkinfo", "没有要导出的合同执行情况数据！",
         "没有要打印的合同执行情况数据！",
         columns({contractColumn("htfl"), contractColumn("htzt"), column("rq", "执行日期"), column("zxjd", "执行进度"),
                  column("zrr", "执行责任人"), column("htzxqksm", "合同执行情况说明")}),
         with(common("htzxqk.htbh", false),
              {{Control::List, "合同状态：", "Cmbhtzt", "pactinfo.htzt", "htzt"},
               {Control::List, "所属项目：", "Cmbssxm", "pactinfo.ssxm", "ssxm", Completes},
               {Control::List, "结算方式：", "Cmbjsfs", "pactinfo.jsfs", "jsfs"},
               {Control::List, "责任部门：", "Cmbzrbm", "pactinfo.zrbm", "zrbm", Completes},
               {Control::Text, "执行进度：", "Edtzxjd", "htzxqk.zxjd"},
               {Control::List, "执行责任人：", "Cmbzrr", "htzxqk.zrr", "zrr", Completes},
               {Control::List, "甲方单位：", "Cmbjfdw", "pactinfo.htjf", "htjf", Completes},
               {Control::List, "乙方单位：", "Cmbyfdw", "pactinfo.htyf", "htyf", Completes},
               {Control::Text, "执行情况说明：", "Edtzxqksm", "htzxqk.htzxqksm"},
               {Control::Dates, "执行日期：", "Check1", "htzxqk.rq", nullptr, false, "DTP1", "DTP2"}})},
        {RecordKind::Change, "Tfrmhtbgqkinfo", "合同变更情况查询", "Menu_Httj_htbgqk", "tj_htbgqk", "",
         "Tfrmhtbgqkinfo_search", "htbgqkinfo", "没有要导出的合同变更情况数据！", "没有要打印的合同变更情况数据！",
         columns({column("bgxm", "变更项目"), column("bgbh", "变更编号"), column("bgrq", "变更日期"),
                  column("bgq", "变更前"), column("bgh", "变更后"), column("bgsm", "变更说明"), column("sqr", "申请人"),
                  column("sqrq", "申请日期"), column("pzr", "批准人"), column("pzrq", "批准日期"),
                  column("bz", "备注")}),
         with(common("htbgqk.htbh", true),
              {{Control::List, "变更项目：", "Cmbbgxm", "htbgqk.bgxm",
                "|合同名称 合同分类 所属项目 合同形式 执行方式 收付类型 结算方式 货币类型 合同金额 责任部门 责任人 "
                "合同标的 签订日期 开始日期 结束日期 合同甲方 合同乙方 合同主要内容"},
               {Control::Text, "变 更 前：", "Edtbgq", "htbgqk.bgq"},
               {Control::Text, "变 更 后：", "Edtbgh", "htbgqk.bgh"},
               {Control::Text, "变更说明：", "Edtbgsm", "htbgqk.bgsm"},
               {Control::List, "申 请 人：", "Cmbsqr", "htbgqk.sqr", "zrr"},
               {Control::List, "批 准 人：", "Cmbpzr", "htbgqk.pzr", "zrr"},
               {Control::Text, "备    注：", "Edtbz", "htbgqk.bz"},
               {Control::Dates, "变更日期：", "Check_bgrq", "htbgqk.bgrq", nullptr, false, "DTP1_bgrq", "DTP2_bgrq"},
               {Control::Dates, "申请日期：", "Check_sqrq", "htbgqk.sqrq", nullptr, false, "DTP1_sqrq", "DTP2_sqrq"},
               {Control::Dates, "批准日期：", "Check_pzrq", "htbgqk.pzrq", nullptr, false, "DTP1_pzrq", "DTP2_pzrq"}})},
        {RecordKind::Breach, "Tfrmhtwyqkinfo", "合同违约情况查询", "Menu_Httj_htwyqk", "tj_htwyqk", "",
         "Tfrmhtwyqkinfo_search", "htwyqkinfo", "没有要导出的合同违约情况数据！", "没有要打印的合同违约情况数据！",
         columns({column("wybh", "违约编号"), column("dfdsr", "对方当事人"), column("htjd", "合同阶段"),
                  column("wyje", "违约金额", F::Sum), column("wyyy", "违约原因"), column("clcx", "处理程序"),
                  column("cljg", "处理结果"), column("wyksrq", "违约开始日期"), column("wyjsrq", "违约结束日期"),
                  column("bz", "备注")}),
         with(common("htwyqk.htbh", true),
              {{Control::Text, "对方当事人：", "Edtdfdsr", "htwyqk.dfdsr"},
               {Control::List, "合同阶段：", "Cmbhtjd", "htwyqk.htjd", "|初期 中期 后期"},
               {Control::Text, "违约原因：", "Edtwyyy", "htwyqk.wyyy"},
               {Control::Text, "处理程序：", "Edtclcx", "htwyqk.clcx"},
               {Control::Text, "处理结果：", "Edtcljg", "htwyqk.cljg"},
               {Control::Text, "备    注：", "Edtbz", "htwyqk.bz"},
               {Control::Dates, "违约开始日期：", "Check_Start", "htwyqk.wyksrq", nullptr, false, "DTP1_Start",
                "DTP2_Start"},
               {Control::Dates, "违约结束日期：", "Check_End", "htwyqk.wyjsrq", nullptr, false, "DTP1_End",
                "DTP2_End"}})},
        {RecordKind::Claim, "Tfrmhtspqkinfo", "合同索赔情况查询", "Menu_Httj_htspqk", "tj_htspqk", "",
         "Tfrmhtspqkinfo_search", "htspqkinfo", "没有要导出的合同索赔情况数据！", "没有要打印的合同索赔情况数据！",
         columns({column("spbh", "索赔编号"), column("sprq", "索赔日期"), column("spyj", "索赔依据"),
                  column("spfs", "索赔方式"), column("spje", "索赔金额", F::Sum), column("spyy", "索赔原因"),
                  column("bz", "备注")}),
         with(common("htspqk.htbh", true),
              {{Control::Text, "索赔依据：", "Edtspyj", "htspqk.spyj"},
               {Control::Text, "索赔方式：", "Edtspfs", "htspqk.spfs"},
               {Control::Text, "索赔原因：", "Edtspyy", "htspqk.spyy"},
               {Control::Text, "备    注：", "Edtbz", "htspqk.bz"},
               {Control::Dates, "索赔日期：", "Check1", "htspqk.sprq", nullptr, false, "DTP1", "DTP2"}})},
    };
}

// Built once and kept until the program ends, so references to its entries, like the one from
// recordOf(), stay valid.
const std::vector<Record> &recordList()
{
    static const std::vector<Record> all = records();
    return all;
}

// Gives the position in recordList(), or the size of the list when no entry has this kind.
size_t indexOf(RecordKind kind)
{
    const std::vector<Record> &all = recordList();
    return size_t(std::find_if(all.begin(), all.end(), [kind](const Record &r) { return r.kind == kind; }) -
                  all.begin());
}

const Record &recordOf(RecordKind kind)
{
    // at() throws std::out_of_range for a kind without an entry, the payments among them, instead
    // of reading past the end.
    return recordList().at(indexOf(kind));
}

// Takes the condition by value, so adding the join leaves the caller's untouched. The join has to
// be added before where() is called, or the contracts would be combined with every record.
BoundQuery ordered(const Record &record, Condition condition)
{
    const QString table = QLatin1String(recordkinds::of(record.kind).table);
    condition.addFixed(QStringLiteral("pactinfo.htbh=%1.htbh").arg(table));
    // The two-argument arg() fills %1 and %2 in one pass. For a table t and no additional columns
    // it gives "select pactinfo.htmc,pactinfo.htsfgd,t.* from pactinfo,t"; the contract number
    // comes with t.*. The condition's text is appended after arg() has run, so a percent sign in
    // it is not taken for a placeholder. Descending id puts the latest record first.
    return {QStringLiteral("select pactinfo.htmc,pactinfo.htsfgd,%1%2.* from pactinfo,%2")
                    .arg(QLatin1String(record.contractColumns), table) +
                condition.where() + QStringLiteral(" order by %1.id desc").arg(table),
            condition.values()};
}

QueryView viewOf(const Record &r)
{
    // Copied so that the callbacks capture the kind alone and do not depend on the life of r.
    const RecordKind kind = r.kind;
    return {r.window,
            r.caption,
            r.action,
            r.permission,
            r.layout,
            r.noExport,
            r.noPrint,
            r.columns,
            {{"Rdo_All", "全部"}, {"Rdo_Wgd", "未归档"}, {"Rdo_Ygd", "已归档"}},
            [kind](int filter, const Dialect &dialect) { return list(kind, Archive(filter), dialect); },
            [](const Dataset &list, int row) {
                // An empty flag also reads as 0, so such a record is coloured like one of an
                // unarchived contract. The field is there because ordered() selects htsfgd for
                // every kind.
                return list.value(row, QStringLiteral("htsfgd")).toInt() == 0 ? QColor(Qt::red) : QColor();
            },
            r.searchWindow,
            r.criteria,
            [kind](const Condition &condition) { return search(kind, condition); }};
}

}  // namespace

const std::vector<QueryView> &all()
{
    // Filled in the order of recordList(), which lets of() use the same index for both. The vector
    // is complete before it is returned and const from then on, so addresses of its views can be
    // kept.
    static const std::vector<QueryView> views = [] {
        std::vector<QueryView> made;
        for (const Record &record : recordList())
            made.push_back(viewOf(record));
        return made;
    }();
    return views;
}

const QueryView &of(RecordKind kind)
{
    // Throws, like recordOf(), for a kind that has no window.
    return all().at(indexOf(kind));
}

BoundQuery list(RecordKind kind, Archive archive, const Dialect &dialect)
{
    // The filter button's number arrives here cast to Archive, so the buttons in viewOf() must
    // keep that order: button 1, "未归档", is NotArchived and asks for htsfgd equal to 0. For All the
    // condition stays empty and ordered() adds just the join.
    Condition condition(dialect);
    if (archive != Archive::All)
        condition.addEqual(QStringLiteral("pactinfo.htsfgd"), archive == Archive::Archived ? 1 : 0);
    return ordered(recordOf(kind), condition);
}

// Uses the same statement as list(), so the results fit the same grid and row colour.
BoundQuery search(RecordKind kind, const Condition &condition)
{
    return ordered(recordOf(kind), condition);
}

}  // namespace recordqueries
