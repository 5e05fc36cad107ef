/*
 * Holds the fixed descriptions of the contract's pick lists and derives window texts and SQL from
 * them. The table is built on first use and then shared by reference, so callers can keep a
 * reference to an entry. The helpers take an entry and put its subject into a Chinese sentence, or
 * its table and column names into a statement. They touch no database themselves.
 */
#include "common/db/codelists.h"

#include <QString>

#include <algorithm>

// One entry per list, its fields in the order CodeListDef declares them.
// clang-format off
namespace {

using Enter = CodeListDef::Enter;

// The entries are filled by position, and most neighbouring fields are plain strings, so two
// swapped texts would still compile. A field added to CodeListDef needs its value at the same
// place in each entry.
std::vector<CodeListDef> definitions()
{
    // The name column and the contract's column can differ, as with xsmc and htxs or moneytype and
    // money_type, so one cannot stand for the other. ContractStatus alone has no selection and
    // therefore nullptr as its editor target. Starter names are split at spaces, so a single name
    // cannot contain one; the department and the two lists of people start empty.
    return {
        {CodeList::ContractStatus, "htztset", "htzt", "htzt", false, false, "base_htzt_set", "Menu_base_htzxqkset",
         "Tfrmhtztset", "Tfrmhtztset_add", nullptr, "合同状态设置", "合同状态", "合同状态", "Edthtzt", "合同状态：",
         "请填写合同状态！", "合同状态名称中不能出现引号！",
         "Zt_Count", "合同状态重复，请检查！", "合同状态重复，请检查！", "提示", "提醒", "提示", Enter::Nothing,
         "未执行 执行中 已完成 已终止"},
        {CodeList::ContractForm, "htxsset", "xsmc", "htxs", false, true, "base_htxs_set", "Menu_base_htxs",
         "Tfrmhtxs_set", "Tfrmhtxs_set_add", "Cmbhtxs", "合同形式设置", "合同形式名称", "合同形式", "Edthtxsmc",
         "合同形式名称：", "请填写合同形式名称！", "合同形式名称中不能出现引号！",
         "Xs_Count", "该合同形式名称重复！请检查。", "该合同形式名称重复！请检查。", "提示", "提醒", "提醒", Enter::Nothing,
         "书面合同 电子合同 口头合同"},
        {CodeList::ExecutionMethod, "htzxfsset", "htzxfs", "htzxfs", false, true, "base_zxfs_set", "Menu_base_zxfsset",
         "Tfrmzxfs_set", "Tfrmzxfs_set_add", "Cmbzxfs", "执行方式设置", "合同执行方式", "合同执行方式", "Edthtzxfs",
         "合同执行方式：", "请填写合同执行方式名称！", "合同执行方式名称中不能出现引号！",
         "Fs_Sum", "所填写的这个合同执行方式名称已经存在！", "该合同执行方式名称重复，请检查！", "提醒", "提醒", "提醒",
         Enter::Nothing, "一次性执行 分期执行 长期执行"},
        {CodeList::SettlementMethod, "jsfsset", "jsfs", "jsfs", false, true, "base_jsfs_set", "Menu_base_jsfsset",
         "Tfrmjsfs_set", "Tfrmjsfs_set_add", "Cmbjsfs", "结算方式设置", "结算方式", "结算方式", "Edtjsfs", "结算方式：",
         "请填写结算方式名称！", "结算方式名称中不能出现引号！",
         "Fs_Count", "结算方式名称重复！请检查。", "结算方式名称重复！请检查。", "提示", "提醒", "提醒", Enter::ToSave,
         "现金 转账 支票 银行汇票 电汇"},
        {CodeList::Currency, "moneytypeset", "moneytype", "money_type", false, true, "base_moneytype_set", "Menu_base_moneyset",
         "Tfrmmoneytype_set", "Tfrmmoneytype_set_add", "Cmbmoneytype", "货币类型设置", "货币类型", "货币类型",
         "Edtmoneytype", "货币类型名称：", "请填写货币类型名称！", "货币类型名称中不能出现引号！",
         "dw_sum", "添加的货币类型名称重复！", "所修改的货币类型名称重复！", "提醒", "提醒", "提醒", Enter::Nothing,
         "人民币 美元 欧元 港币 日元"},
        {CodeList::Department, "departset", "departname", "zrbm", true, true, "base_zrbm_set", "Menu_base_departset",
         "Tfrmdepartset", "Tfrmdepartset_add", "Cmbzrbm", "责任部门设置", "部门名称", "责任部门", "Edtdeprtname",
         "责任部门名称：", "请填写责任部门名称！", "责任部门名称中不能出现引号！",
         "BM_Sum", "责任部门名称重复，请检查！", "责任部门名称重复，请检查！", "提示", "提醒", "提示", Enter::NextControl,
         ""},
        {CodeList::ResponsiblePerson, "zrrset", "zrr", "zrr", true, true, "base_zrr_set", "Menu_base_zrrset",
         "Tfrmzrr_set", "Tfrmzrr_set_add", "Cmbzrr", "责任人设置", "责任人", "责任人", "Edtzrr", "责 任 人：",
         "请填写责任人！", "责任人姓名中不能出现引号！",
         "Zrr_Count", "责任人重复！请检查。", "责任人重复！请检查。", "提示", "成功", "成功", Enter::NextControl, ""},
        {CodeList::Salesperson, "ywyset", "ywy", "ywy", true, true, "base_ywy_set", "Menu_base_ywyset",
         "Tfrmywy_set", "Tfrmywy_set_add", "Cmbywy", "业务员设置", "业务员", "业务员", "Edtywy", "业 务 员：",
         "请填写业务员姓名！", "业务员姓名中不能出现引号！",
         "Ywy_Count", "业务员重复！请检查。", "业务员重复！请检查。", "提示", "成功", "成功", Enter::NextControl, ""},
    };
}

}  // namespace
// clang-format on

namespace codelists {

const std::vector<CodeListDef> &all()
{
    // A local static is built once, even when several threads ask first, and lives until the
    // program ends.
    static const std::vector<CodeListDef> lists = definitions();
    return lists;
}

const CodeListDef &of(CodeList list)
{
    // The result is dereferenced without a check, which relies on each CodeList value having an
    // entry in definitions(). A new enumerator needs its entry along with it.
    return *std::find_if(all().begin(), all().end(), [list](const CodeListDef &d) { return d.list == list; });
}

QString addCaption(const CodeListDef &def)
{
    // The subject is Chinese and must be decoded as UTF-8, unlike the table and column names,
    // which are plain ASCII. Currency gives 新增货币类型.
    return QStringLiteral("新增") + QString::fromUtf8(def.subject);
}

QString modifyCaption(const CodeListDef &def)
{
    return QStringLiteral("修改") + QString::fromUtf8(def.subject);
}

QString gridHint(const CodeListDef &def)
{
    // without a selection mode a double-click always modifies
    return def.hasSelection ? QStringLiteral("单击列表头进行排序！")
                            : QStringLiteral("双击进行修改，单击列表头进行排序！");
}

QString deleteQuestion(const CodeListDef &def, const QString &name)
{
    // The name is joined on rather than put in through arg(), so a "%1" typed into a name stays as
    // it is. 现金 in the settlement list gives 确实要删除结算方式〖现金〗吗？
    return QStringLiteral("确实要删除") + QString::fromUtf8(def.subject) + u'〖' + name + QStringLiteral("〗吗？");
}

QString nothingToChoose(const CodeListDef &def)
{
    return QStringLiteral("表格内没有要选择的") + QString::fromUtf8(def.subject) + u'！';
}

QString duplicateCount(const CodeListDef &def)
{
    // Identifiers cannot be bound, so they are put into the text, and they come from the fixed
    // table alone; the typed name stays a bound value. SettlementMethod gives "select count(*) as
    // Fs_Count from jsfsset where jsfs=?". The count takes in every row, so an entry saved under
    // its unchanged name finds itself.
    return QStringLiteral("select count(*) as %1 from %2 where %3=?")
        .arg(QLatin1String(def.countAlias), QLatin1String(def.table), QLatin1String(def.nameColumn));
}

QString listQuery(const CodeListDef &def)
{
    // Selecting every column lets one statement serve the lists with a pyjm column and those
    // without.
    return QStringLiteral("select * from %1 order by id").arg(QLatin1String(def.table));
}

}  // namespace codelists
