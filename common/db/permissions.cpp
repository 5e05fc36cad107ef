/*
 * Holds the list of permissions, with the column, group, caption and new-operator default of each,
 * and tells whether a text names one of the columns. The list is built on the first call of
 * permissions() and shared unchanged from then on. Hand-written rows are joined with rows made
 * from recordkinds::all(), so a new record kind brings its permissions along. The operators code
 * writes and reads these columns in table operator, so an entry added here needs a column of that
 * name there.
 */
#include "common/db/permissions.h"

#include "common/db/recordkinds.h"

#include <QByteArray>

#include <algorithm>
#include <deque>
#include <tuple>

namespace {

// The record kinds' names and captions, made once and kept as long as the list.
const char *kept(const QByteArray &text)
{
    // Permission keeps bare pointers, so the texts behind them must stay in place. Appending to a
    // deque does not move the elements already in it, and being static it outlasts the call that
    // filled it.
    static std::deque<QByteArray> texts;
    return texts.emplace_back(text).constData();
}

// Adding and changing a record is daily work; deleting one is not.
void addRecordEditing(std::vector<Permission> &list)
{
    // Each row holds the command, the ending of its caption and whether a new operator has the
    // permission.
    const std::tuple<RecordCommand, const char *, bool> commands[] = {{RecordCommand::Add, "--新增", true},
                                                                      {RecordCommand::Modify, "--修改", true},
                                                                      {RecordCommand::Delete, "--删除", false}};
    for (const RecordKindDef &kind : recordkinds::all()) {
        // Column and caption are put together at run time and go through kept(); the group is a
        // literal and needs no copy. The loop over commands is the inner one, so the three rows of
        // a kind stay next to each other.
        for (const auto &[command, caption, granted] : commands)
            list.push_back({kept(recordkinds::permission(kind, command)), "合同管理",
                            kept(QByteArray(kind.subject) + caption), granted});
    }
}

void addRecordPrints(std::vector<Permission> &list)
{
    // Takes the pointers from the kind's definition without a copy, so those texts must live as
    // long as this list.
    for (const RecordKindDef &kind : recordkinds::all())
        list.push_back({kind.print.permission, "打印合同", kind.print.caption, true});
}

}  // namespace

// A new operator may do the daily work: enter, change, view and print contracts and their records,
// keep the reference lists and run the statistics. Administration, deleting, data maintenance,
// company data, custom fields and report layouts are left to an administrator to grant.
const std::vector<Permission> &permissions()
{
    // A local static is initialised once, even when several threads call at the same time, and the
    // returned reference stays valid while the program runs.
    static const std::vector<Permission> list = [] {
        // Tables laid out by hand.
        // clang-format off
        std::vector<Permission> all = {
            {"xtgl_modi_pass", "系统管理", "修改口令", true},
            {"xtgl_add_edit_user", "系统管理", "添加或删除操作员", false},
            {"xtgl_setquanxian", "系统管理", "设置操作员权限", false},
            {"xtgl_xtcs", "系统管理", "系统参数", false},
            {"xtgl_tongzhi", "系统管理", "通知管理", false},
            {"xtgl_gridset", "系统管理", "设置表格列属性", false},
            {"xtgl_gridsave", "系统管理", "保存表格的属性", false},
            {"base_wldwzl", "基础数据", "往来单位资料管理", true},
            {"base_wldwzl_add", "基础数据", "往来单位资料管理--新增", true},
            {"base_wldwzl_edit", "基础数据", "往来单位资料管理--修改", true},
            {"base_wldwzl_delete", "基础数据", "往来单位资料管理--删除", false},
            {"base_wldwzl_inexcel", "基础数据", "往来单位资料管理--导入", true},
            {"base_wldwfl", "基础数据", "往来单位分类", true},
            {"base_htfl", "基础数据", "合同分类设置", true},
            {"base_xmgl", "基础数据", "项目管理", true},
            {"base_htzt_set", "基础数据", "合同状态设置", true},
            {"base_htxs_set", "基础数据", "合同形式设置", true},
            {"base_zxfs_set", "基础数据", "执行方式设置", true},
            {"base_jsfs_set", "基础数据", "结算方式设置", true},
            {"base_moneytype_set", "基础数据", "货币类型设置", true},
            {"base_zrbm_set", "基础数据", "责任部门设置", true},
            {"base_zrr_set", "基础数据", "责任人设置", true},
            {"base_ywy_set", "基础数据", "业务员设置", true},
            {"base_gsxx_set", "基础数据", "公司信息修改", false},
            {"base_zdy_set", "基础数据", "自定义字段设置", false},
            {"htgl_addht", "合同管理", "新增合同", true},
            {"htgl_copyaddht", "合同管理", "复制新增", true},
            {"htgl_editht", "合同管理", "修改合同", true},
            {"htgl_deleteht", "合同管理", "删除合同", false},
            {"htgl_viewht", "合同管理", "查看合同", true},
            {"htgl_batchedithtfl", "合同管理", "批量修改合同分类", true},
            {"htgl_batcheditzrbm", "合同管理", "批量修改责任部门", true},
            {"htgl_ht_inexcel", "合同管理", "合同Excel导入", true},
        };
        // Called at this place so the record kinds' rows directly follow the other rows of the
        // group 合同管理.
        addRecordEditing(all);
        all.push_back({"htprint_dqht", "打印合同", "当前合同详单", true});
        // Placed between the hand-written rows of 打印合同, so the group stays in one piece in the
        // list's order.
        addRecordPrints(all);
        all.insert(all.end(), {
            {"htprint_htzlinfo", "打印合同", "合同资料列表", true},
            {"htprint_htys1", "打印合同", "合同样式一", true},
            {"htprint_htys2", "打印合同", "合同样式二", true},
            {"htprint_report_set", "打印合同", "打印报表设计", false},
            {"htprint_export", "打印合同", "导出到Excel", true},
            {"tj_htsl", "统计查询", "合同数量统计分析", true},
            {"tj_htsfkmx", "统计查询", "合同收付款明细统计", true},
            {"tj_htsfkhz", "统计查询", "合同收付款汇总统计", true},
            {"tj_wldwsfkhz", "统计查询", "往来单位收付款汇总统计", true},
            {"tj_ywysfkhz", "统计查询", "业务员业绩汇总", true},
            {"tj_htzxqk", "统计查询", "合同执行情况查询", true},
            {"tj_htbgqk", "统计查询", "合同变更情况查询", true},
            {"tj_htwyqk", "统计查询", "合同违约情况查询", true},
            {"tj_htspqk", "统计查询", "合同索赔情况查询", true},
            {"tj_ht_tongzhi", "统计查询", "合同及通知提醒", true},
            {"sjwh_sjbf", "数据维护", "数据备份", false},
            {"sjwh_sjcsh", "数据维护", "数据初始化", false},
        });
        // clang-format on
        return all;
    }();
    return list;
}

// An exact, case-sensitive comparison with the column names; captions and groups do not count.
// operators::isAllowed puts a column into its SQL text on the strength of this answer, so the
// comparison must not be loosened to partial matches.
bool isPermissionColumn(const QString &column)
{
    const auto &list = permissions();
    return std::any_of(list.begin(), list.end(),
                       [&](const Permission &p) { return column == QLatin1String(p.column); });
}
