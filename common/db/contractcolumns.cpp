#include "common/db/contractcolumns.h"

// clang-format off
const std::vector<ContractColumn> &contractColumns()
{
    static const std::vector<ContractColumn> columns = {
        {"htbh", "合同编号", 130},      {"htmc", "合同名称", 200},     {"htfl", "合同分类", 100},
        {"sfklx", "收付类型", 70},      {"htje", "合同金额", 100},     {"money_type", "货币类型", 70},
        {"jsfs", "结算方式", 80},       {"htqdrq", "签订日期", 85},    {"htzt", "合同状态", 80},
        {"ssxm", "所属项目", 100},      {"htxs", "合同形式", 80},      {"htzxfs", "执行方式", 80},
        {"zrbm", "责任部门", 100},      {"zrr", "责任人", 70},         {"htbd", "合同标的", 150},
        {"start_date", "开始日期", 85}, {"end_date", "结束日期", 85},  {"htjf", "合同甲方", 180},
        {"htjf_fzr", "甲方负责人", 80}, {"htyf", "合同乙方", 180},     {"htyf_fzr", "乙方负责人", 80},
        {"htzynr", "合同主要内容", 200}, {"htycqk", "合同异常情况", 200}, {"dzhtlj", "电子合同路径", 200},
        {"swhtwz", "实物合同位置", 120}, {"htsfgd", "合同归档", 60},    {"ywy", "业务员", 70},
        {"htlrrq", "录入日期", 85},     {"lrr", "录入人", 70},         {"xgr", "修改人", 70},
        {"htxgrq", "修改日期", 85},     {"bz", "备注", 150},           {"zdy1", "自定义1", 100},
        {"zdy2", "自定义2", 100},       {"zdy3", "自定义3", 100},      {"zdy4", "自定义4", 100},
        {"zdy5", "自定义5", 100},       {"zdy6", "自定义6", 100},
    };
    return columns;
}
// clang-format on
