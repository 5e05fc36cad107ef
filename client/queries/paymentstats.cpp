/*
 * Builds the SQL of four payment views and describes the window of each. A View picks a Shape, and
 * search() assembles the statement from it, joining contracts to their payment records; list() is
 * the same search with at most a condition on the payment type. The window's callbacks return to
 * these two functions, so buttons and dialog produce rows with the same fields. The grid columns,
 * the row colour and the criteria all rely on names that the Shape selects or the statement joins.
 */
#include "client/queries/paymentstats.h"

#include "common/db/dataset.h"

namespace paymentstats {

namespace {

// Whether groupBy is null decides the whole statement in search(): with it come the sums, the plan
// join and the grouping, without it just the ordered records.
struct Shape
{
    const char *columns;  // besides the sums
    const char *groupBy;  // nullptr: the records one by one, newest first
};

// A summary repeats its columns word for word in groupBy, since SQL wants each selected column
// that is not summed to be grouped. A column added to one text must go into the other too. As the
// contract amount is among them, contracts of one salesperson with amounts 100 and 200 give two
// rows, not one.
Shape shapeOf(View view)
{
    switch (view) {
    case View::Detail:
        return {"pactinfo.htmc,pactinfo.htfl,pactinfo.htje,pactinfo.money_type,pactinfo.sfklx,sfkjl.*", nullptr};
    case View::ByContract:
        return {"pactinfo.htmc,pactinfo.htfl,pactinfo.htje,pactinfo.money_type,pactinfo.sfklx,sfkjl.htbh",
                "pactinfo.htmc,pactinfo.htfl,pactinfo.htje,pactinfo.money_type,pactinfo.sfklx,sfkjl.htbh"};
    case View::ByPartners:
        return {"pactinfo.htjf,pactinfo.htyf,pactinfo.htje,pactinfo.money_type,pactinfo.htfl,pactinfo.sfklx",
                "pactinfo.htjf,pactinfo.htyf,pactinfo.htje,pactinfo.money_type,pactinfo.htfl,pactinfo.sfklx"};
    case View::BySalesperson:
        break;
    }
    return {"pactinfo.ywy,pactinfo.htfl,pactinfo.htje,pactinfo.money_type,pactinfo.sfklx",
            "pactinfo.ywy,pactinfo.htfl,pactinfo.htje,pactinfo.money_type,pactinfo.sfklx"};
}

// The contract amount is used outside sum(), which works because each Shape with sums groups by
// it. For an amount of 1000 with payments of 300 and 200, sjzje is 500 and sqje is 500; payments
// of 1200 would make sqje -200.
const char *const Sums = ",sum(sfkjl.sjje) as sjzje,(pactinfo.htje-sum(sfkjl.sjje)) as sqje,"
                         "sum(sfkjl.fpje) as fpzje,(pactinfo.htje-sum(sfkjl.fpje)) as wkpje";

// A contract's plan against what it was paid, once per contract: on its first payment record only.
// What was paid settles the plan up to its sum (the instalments take every payment, oldest due
// first, until all are settled).
const char *const PlanSums = ",coalesce(sum(jh.jhje),0) as jhje,coalesce(sum(jh.jhsfje),0) as jhsfje,"
                             "coalesce(sum(jh.jhje),0)-coalesce(sum(jh.jhsfje),0) as jhwsje";
// Joining on the lowest payment id keeps the plan from being multiplied by the number of payments.
// With a plan of 1000 and payments 4 (300) and 7 (500), paid is 800 and sid is 4: record 4 carries
// 1000 and 800, record 7 carries nulls, and the sums stay 1000 and 800. The case holds the paid
// part between 0 and the plan, so 1200 paid counts as 1000. A contract without a plan has no row
// here, and coalesce turns its nulls into 0.
const char *const PlanJoin =
    " left join (select h.jhje, s.sid, case when s.paid<=0 then 0 when s.paid<h.jhje then s.paid else h.jhje end "
    "as jhsfje from (select htbh, sum(je) as jhje from htfkjh group by htbh) h join (select htbh, sum(sjje) as paid, "
    "min(id) as sid from sfkjl group by htbh) s on s.htbh=h.htbh) jh on jh.sid=sfkjl.id";

}  // namespace

// Works on a copy, so the caller's condition keeps its content. The fixed join condition goes in
// before where() is read; without it the two tables would be paired row by row in every
// combination. PlanJoin has to follow sfkjl directly, because its on clause refers to that table.
BoundQuery search(View view, const Condition &condition)
{
    const Shape shape = shapeOf(view);
    Condition joined = condition;
    joined.addFixed(QStringLiteral("pactinfo.htbh=sfkjl.htbh"));
    QString sql = QStringLiteral("select ") + QLatin1String(shape.columns) +
        (shape.groupBy ? QLatin1String(Sums) + QLatin1String(PlanSums) : QString()) +
        QStringLiteral(" from pactinfo,sfkjl") + (shape.groupBy ? QLatin1String(PlanJoin) : QLatin1String()) +
        joined.where();
    // The summaries get no order by, so their row order is up to the database.
    sql += shape.groupBy ? QStringLiteral(" group by ") + QLatin1String(shape.groupBy)
                         : QStringLiteral(" order by sfkjl.id desc");
    return {sql, joined.values()};
}

// For Type::All the condition stays empty and search() adds just the join.
BoundQuery list(View view, Type type, const Dialect &dialect)
{
    Condition condition(dialect);
    if (type != Type::All)
        condition.addEqual(QStringLiteral("pactinfo.sfklx"),
                           type == Type::Receipts ? QStringLiteral("收款") : QStringLiteral("付款"));
    return search(view, condition);
}

namespace {

using namespace queryview;
using Control = Criterion::Control;
using F = DataGrid::Footer;

// The sums of a summary, after its own columns.
QList<DataGrid::Column> withSums(QList<DataGrid::Column> columns)
{
    // The summed fields must match the aliases in Sums and PlanSums. Callers pass two or more
    // columns of their own, because withTotals takes over the footers of the first two; with
    // fewer, the total of htje would be lost.
    columns << contractColumn("htje", F::Sum) << contractColumn("money_type") << column("sjzje", "实际金额", F::Sum)
            << column("sqje", "所欠金额", F::Sum) << column("fpzje", "发票金额", F::Sum)
            << column("wkpje", "未开票金额", F::Sum) << column("jhje", "计划金额", F::Sum)
            << column("jhsfje", "计划已收/付", F::Sum) << column("jhwsje", "计划未收/付", F::Sum);
    return withTotals(columns);
}

// Each field must be in the select list of the same view's Shape. The detail gives htje no total,
// since a contract's amount is repeated on each of its payment records.
QList<DataGrid::Column> columnsOf(View view)
{
    switch (view) {
    case View::Detail:
        return withTotals({contractColumn("htbh"), contractColumn("htmc"), contractColumn("htfl"),
                           contractColumn("htje"), contractColumn("money_type"), column("sfbh", "收付编号"),
                           column("fpje", "发票金额", F::Sum), column("sjje", "实际金额", F::Sum),
                           column("jsfs", "结算方式"), column("sfrq", "收付日期"), column("bz", "备注"),
                           column("lrr", "录入人"), column("lrrq", "录入日期"), column("xgr", "修改人"),
                           column("xgrq", "修改日期")});
    case View::ByContract:
        return withSums({contractColumn("htbh"), contractColumn("htmc"), contractColumn("htfl")});
    case View::ByPartners:
        return withSums({contractColumn("htjf"), contractColumn("htyf"), contractColumn("htfl")});
    case View::BySalesperson:
        break;
    }
    return withSums({contractColumn("ywy"), contractColumn("htfl")});
}

// The detail's search filters on the record's settlement method and date and its remark; the
// summaries' on the contract's settlement method and signing date.
std::vector<Criterion> criteriaOf(View view)
{
    // Besides the wording of two labels, this switches the settlement method between the record's
    // own and the contract's.
    const bool detail = view == View::Detail;
    std::vector<Criterion> criteria = {
        {Control::Text, "合同编号：", "Edthtbh", "sfkjl.htbh"},
        {Control::Text, "合同名称：", "Edthtmc", "pactinfo.htmc"},
        {Control::List, "合同分类：", "Cmbhtfl", "pactinfo.htfl", "htfl", Completes},
        {Control::List, "货币类型：", "Cmbmoney_type", "pactinfo.money_type", "money_type"},
        {Control::List, "合同状态：", "Cmbhtzt", "pactinfo.htzt", "htzt"},
        {Control::Archive, "是否归档：", "Cmbsfgd", "pactinfo.htsfgd"},
        {Control::List, "所属项目：", "Cmbssxm", "pactinfo.ssxm", "ssxm", Completes},
        {Control::List, "结算方式：", "Cmbjsfs", detail ? "sfkjl.jsfs" : "pactinfo.jsfs", "jsfs"},
        {Control::List, "责任部门：", "Cmbzrbm", "pactinfo.zrbm", "zrbm", Completes},
        {Control::List, "责 任 人：", "Cmbzrr", "pactinfo.zrr", "zrr", Completes},
        {Control::List, "业 务 员：", "Cmbywy", "pactinfo.ywy", "ywy", Completes},
        {Control::List, detail ? "甲方单位：" : "合同甲方：", "Cmbjfdw", "pactinfo.htjf", "htjf", Completes},
        {Control::List, detail ? "乙方单位：" : "合同乙方：", "Cmbyfdw", "pactinfo.htyf", "htyf", Completes},
        {Control::PaymentType, "收付类型：", "Cmbsflx", "pactinfo.sfklx"},
    };
    if (detail) {
        criteria.push_back({Control::Text, "备    注：", "Edtbz", "sfkjl.bz"});
        criteria.push_back({Control::Dates, "收付日期：", "Check1", "sfkjl.sfrq", nullptr, false, "DTP1", "DTP2"});
    } else {
        criteria.push_back(
            {Control::Dates, "合同签订日期：", "Check1", "pactinfo.htqdrq", nullptr, false, "DTP1", "DTP2"});
    }
    return criteria;
}

struct Window
{
    const char *window, *caption, *action, *permission, *layout, *noExport, *noPrint;
};

// Indexed by the number of the View, so the rows must keep the order of that enum.
const Window Windows[] = {
    {"Tfrmhtsfkmxtj", "合同收付款明细统计", "Menu_Httj_htsfkmx", "tj_htsfkmx", "htsfkmxinfo",
     "没有要导出的合同收付款明细数据！", "没有要打印的合同收付款明细数据！"},
    {"Tfrmhtsfkhztj", "合同收付款汇总统计", "Menu_Httj_htsfkhz", "tj_htsfkhz", "htsfkhzinfo",
     "表格内没有要导出的合同收付款汇总(按合同编号)数据！", "没有要打印的合同收付款汇总(按合同编号)数据！"},
    {"Tfrmwldwsfkhztj", "往来单位收付款汇总统计", "Menu_Httj_wldwhz", "tj_wldwsfkhz", "wldwsfkhzinfo",
     "表格内没有要导出的往来单位收付款汇总数据！", "没有要打印的往来单位收付款汇总数据！"},
    {"Tfrmywysfkhztj", "业务员业绩汇总", "Menu_Httj_ywyhz", "tj_ywysfkhz", "ywysfkhzinfo",
     "表格内没有要导出的业务员业绩汇总数据！", "没有要打印的业务员业绩汇总数据！"},
};

// The button's number is cast to Type, which ties the order of the three buttons to that enum. The
// lambdas capture the view by value and so stay valid after this function returns.
QueryView viewOf(View view)
{
    const Window &w = Windows[int(view)];
    return {w.window,
            w.caption,
            w.action,
            w.permission,
            w.layout,
            w.noExport,
            w.noPrint,
            columnsOf(view),
            {{"Rdo_All", "全部"}, {"Rdo_SK", "收款"}, {"Rdo_FK", "付款"}},
            [view](int filter, const Dialect &dialect) { return list(view, Type(filter), dialect); },
            [](const Dataset &list, int row) {
                // Relies on sfklx being in every Shape, even though no grid column shows it.
                return list.value(row, QStringLiteral("sfklx")).toString() == QStringLiteral("收款") ? QColor(Qt::red)
                                                                                                     : QColor();
            },
            view == View::Detail ? "Tfrmhtsfkmxtj_search" : "Tfrmhtsfkhztj_search",
            criteriaOf(view),
            [view](const Condition &condition) { return search(view, condition); }};
}

}  // namespace

// The array is filled on the first call in the order of View, whose number is the index. The views
// live until the program ends, so callers may keep their addresses.
const QueryView &of(View view)
{
    static const QueryView views[] = {viewOf(View::Detail), viewOf(View::ByContract), viewOf(View::ByPartners),
                                      viewOf(View::BySalesperson)};
    return views[int(view)];
}

}  // namespace paymentstats
