/*
 * Holds the contract register's columns in two static tables and answers lookups over them by
 * field, by title and by quick search order. registerColumns() joins the two tables once into a
 * third list, which the field lookup scans, while the quick search reads the first table alone.
 * The lists are function-local statics, built at first use and not changed afterwards, so the
 * pointers and references handed out stay valid while the program runs.
 */
#include "common/db/contractcolumns.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr FieldKind Text = FieldKind::Text;
constexpr FieldKind Money = FieldKind::Money;
constexpr FieldKind Date = FieldKind::Date;
constexpr FieldKind Bit = FieldKind::Bit;
constexpr bool NoSort = false;

}  // namespace

// clang-format off
const std::vector<ContractColumn> &contractColumns()
{
    // Values fill the struct's members in order, so a row with a footer must spell out sortable
    // and searchTitle before it. A row's position and its searchOrder are independent: ywy stands
    // after htsfgd in the grid but has 15, between zrr (14) and htbd (16). Keep the positive
    // numbers distinct, since std::sort does not promise an order for equal ones.
    static const std::vector<ContractColumn> columns = {
        {"htbh", "合同编号", 130, Text, 1, true, nullptr, FooterKind::FixedText, "合同合计："},
        {"htmc", "合同名称", 200, Text, 2, true, nullptr, FooterKind::Count},
        {"htfl", "合同分类", 100, Text, 3},
        {"sfklx", "收付类型", 70, Text, 4},
        {"htje", "合同金额", 100, Money, 5, true, nullptr, FooterKind::Sum},
        {"money_type", "货币类型", 70, Text, 6},
        {"jsfs", "结算方式", 80, Text, 7},
        {"htqdrq", "签订日期", 85, Date, 8},
        {"htzt", "合同状态", 80, Text, 9},
        {"ssxm", "所属项目", 100, Text, 10},
        {"htxs", "合同形式", 80, Text, 11},
        {"htzxfs", "执行方式", 80, Text, 12},
        {"zrbm", "责任部门", 100, Text, 13},
        {"zrr", "责任人", 70, Text, 14},
        {"htbd", "合同标的", 150, Text, 16},
        {"start_date", "开始日期", 85, Date, 17},
        {"end_date", "结束日期", 85, Date, 18},
        {"htjf", "合同甲方", 180, Text, 19},
        {"htjf_fzr", "甲方负责人", 80, Text, 20},
        {"htyf", "合同乙方", 180, Text, 21},
        {"htyf_fzr", "乙方负责人", 80, Text, 22},
        {"htzynr", "合同主要内容", 200, Text, 23, NoSort},
        {"htycqk", "合同异常情况", 200, Text, 24, NoSort},
        {"dzhtlj", "电子合同路径", 200, Text, 25},
        {"swhtwz", "实物合同位置", 120, Text, 26},
        {"htsfgd", "合同归档", 60, Bit, 27, true, "合同是否归档"},
        {"ywy", "业务员", 70, Text, 15},
        {"htlrrq", "录入日期", 85, Date, 28},
        {"lrr", "录入人", 70, Text, 29},
        {"xgr", "修改人", 70, Text, 30},
        {"htxgrq", "修改日期", 85, Date, 31},
        {"bz", "备注", 150, Text, 32, NoSort},
        {"zdy1", "自定义1", 100, Text, 0},
        {"zdy2", "自定义2", 100, Text, 0, NoSort},
        {"zdy3", "自定义3", 100, Text, 0, NoSort},
        {"zdy4", "自定义4", 100, Text, 0, NoSort},
        {"zdy5", "自定义5", 100, Text, 0, NoSort},
        {"zdy6", "自定义6", 100, Text, 0, NoSort},
    };
    return columns;
}

// Counts are shown as text until the grid learns numbers.
const std::vector<ContractColumn> &contractTermColumns()
{
    // quickSearchColumns() does not read this list, so a positive searchOrder here would have no
    // effect.
    static const std::vector<ContractColumn> columns = {
        {"zdxy", "自动续约", 60, Bit, 0},
        {"xyzq", "续约周期", 60, Text, 0},
        {"xyzqdw", "续约周期单位", 60, Text, 0},
        {"kxycs", "可续约次数", 70, Text, 0},
        {"yxycs", "已续约次数", 70, Text, 0},
        {"tzq", "通知期", 60, Text, 0},
        {"tzqdw", "通知期单位", 60, Text, 0},
        {"txts", "提醒天数", 100, Text, 0},
        {"dqcl", "到期处理日期", 85, Date, 0},
    };
    return columns;
}
// clang-format on

const std::vector<ContractColumn> &registerColumns()
{
    // The lambda runs once, at the first call. It copies the structs, so a column has another
    // address here than in its own list: compare columns by field, not by pointer.
    static const std::vector<ContractColumn> columns = [] {
        std::vector<ContractColumn> all = contractColumns();
        all.insert(all.end(), contractTermColumns().begin(), contractTermColumns().end());
        return all;
    }();
    return columns;
}

namespace {

// A register column of either list, by its field; nullptr for none.
const ContractColumn *findContractColumn(QLatin1StringView field)
{
    // The approval state is in neither list, so it gets a title and can be looked up without
    // becoming a grid column.
    static const ContractColumn approvalState = {"spzt", "审批状态", 70, FieldKind::Text, 0};
    if (field == QLatin1StringView(approvalState.field))
        return &approvalState;
    for (const ContractColumn &c : registerColumns()) {
        if (field == QLatin1StringView(c.field))
            return &c;
    }
    return nullptr;
}

}  // namespace

QString contractFieldTitle(const QString &field)
{
    // The temporary from toLatin1() lives until the call has returned, and the result points into
    // static data, not into it.
    const ContractColumn *c = findContractColumn(QLatin1StringView(field.toLatin1()));
    return c ? QString::fromUtf8(c->title) : field;
}

const ContractColumn &contractColumn(const char *field)
{
    if (const ContractColumn *c = findContractColumn(QLatin1StringView(field)))
        return *c;
    throw std::out_of_range(std::string("no contract column ") + field);
}

std::vector<const ContractColumn *> quickSearchColumns()
{
    std::vector<const ContractColumn *> offered;
    // The pointers lead into the static list itself, so the caller must not delete them.
    for (const ContractColumn &c : contractColumns()) {
        if (c.searchOrder > 0)
            offered.push_back(&c);
    }
    // The grid's order is not the search's: without this, ywy would come after htsfgd instead of
    // directly after zrr.
    std::sort(offered.begin(), offered.end(),
              [](const ContractColumn *a, const ContractColumn *b) { return a->searchOrder < b->searchOrder; });
    return offered;
}

const char *searchTitleOf(const ContractColumn &column)
{
    // Only htsfgd sets its own: the grid says 合同归档, the quick search 合同是否归档.
    return column.searchTitle ? column.searchTitle : column.title;
}
