/*
 * Connects the payment plan queries of paymentplan to a list window. The view is built once from
 * fixed texts, columns and criteria, and its two callbacks supply the queries: a filter button's
 * number becomes a Filter and then a paymentplan::Selection, while a search dialog's Condition is
 * passed on unchanged. Both paths end in paymentplan::listQuery, so the list and the search
 * results have the same source.
 */
#include "client/queries/instalmentqueries.h"

#include "common/db/condition.h"
#include "common/db/dataset.h"
#include "common/db/paymentplan.h"

namespace instalmentqueries {
namespace {

using Control = Criterion::Control;
using namespace queryview;

// Starts from a default Selection and sets at most one field, so All hands on the default
// untouched.
paymentplan::Selection selectionOf(Filter filter)
{
    paymentplan::Selection s;
    switch (filter) {
    case Filter::All:
        break;
    case Filter::Overdue:
        s.overdueOnly = true;
        break;
    case Filter::DueIn7Days:
        s.dueWithinDays = 7;
        break;
    case Filter::DueIn30Days:
        s.dueWithinDays = 30;
        break;
    case Filter::DueIn90Days:
        s.dueWithinDays = 90;
        break;
    }
    return s;
}

// The buttons must stay in the order of Filter, because the list callback casts the button's
// number straight to it: button 2, "7天内到期", becomes DueIn7Days. Both callbacks read the current
// date when they are called, so a window left open past midnight works with the new day.
QueryView made()
{
    using F = DataGrid::Footer;
    return {"Tfrmhtfkjhinfo",
            "付款计划查询",
            "Menu_Httj_htfkjh",
            "tj_htsfkmx",
            "htfkjhinfo",
            "没有要导出的付款计划数据！",
            "没有要打印的付款计划数据！",
            withTotals({contractColumn("htbh"), contractColumn("htmc"), column("qc", "期次"),
                        column("dqrq", "到期日期"), column("je", "金额", F::Sum), column("sfje", "已收/付", F::Sum),
                        column("wsje", "未收/付", F::Sum), column("ztmc", "状态"), column("yt", "用途"),
                        contractColumn("htjf"), contractColumn("htyf"), contractColumn("ywy"), column("bz", "备注")}),
            {{"Rdo_All", "全部"},
             {"Rdo_Overdue", "逾期"},
             {"Rdo_Due7", "7天内到期"},
             {"Rdo_Due30", "30天内到期"},
             {"Rdo_Due90", "90天内到期"}},
            [](int filter, const Dialect &dialect) { return list(Filter(filter), dialect, QDate::currentDate()); },
            [](const Dataset &rows, int row) {
                // Tests the status number in zt, while the grid shows the text in ztmc. The query
                // has to deliver both.
                return rows.value(row, QStringLiteral("zt")).toInt() == int(paymentplan::Status::Overdue)
                    ? QColor(Qt::red)
                    : QColor();
            },
            "Tfrmhtfkjhinfo_search",
            {{Control::Text, "合同编号：", "Edthtbh", "pactinfo.htbh"},
             {Control::Text, "合同名称：", "Edthtmc", "pactinfo.htmc"},
             {Control::List, "甲方单位：", "Cmbjfdw", "pactinfo.htjf", "htjf", Completes},
             {Control::List, "乙方单位：", "Cmbyfdw", "pactinfo.htyf", "htyf", Completes},
             {Control::List, "业 务 员：", "Cmbywy", "pactinfo.ywy", "ywy", Completes},
             {Control::Text, "用    途：", "Edtyt", "htfkjh.yt"},
             {Control::Dates, "到期日期：", "Check1", "htfkjh.dqrq", nullptr, false, "DTP1", "DTP2"}},
            [](const Condition &condition) { return search(condition, QDate::currentDate()); }};
}

}  // namespace

const QueryView &view()
{
    static const QueryView instalments = made();
    return instalments;
}

BoundQuery list(Filter filter, const Dialect &dialect, const QDate &today)
{
    return paymentplan::listQuery(dialect, selectionOf(filter), today);
}

BoundQuery search(const Condition &condition, const QDate &today)
{
    return paymentplan::listQuery({}, today, condition);
}

}  // namespace instalmentqueries
