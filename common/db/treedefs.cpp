/*
 * Holds the fixed names, texts and switches of the three classification trees and hands them out
 * by Tree value or all together. The entries are filled by position, and since most fields are
 * plain strings, a text left out or swapped can still compile and land in the wrong field.
 */
#include "common/db/treedefs.h"

// clang-format off
namespace {

// The one tree whose root may be chosen, with an edit permission and with copies of its names to
// rename, in wldwzl.flmc.
const TreeDef PartnerClasses{
    Tree::PartnerClasses, "dwfl", "fl_name", "往来单位分类",
    "Tfrmdwfl", "往来单位分类", "鼠标左键双击选择",
    "查找分类名称：", "输入往来单位名称或名称拼音简码查找",
    "新建分类", "修改分类", "删除分类",
    "往来单位分类栏内数值里不能出现引号，否则无法快速查找定位！",
    "Tfrmdwfl_add", "单位分类名称：", "上级单位分类：", "Edtdwflmc", "Lblflname",
    "新增往来单位分类", "修改往来单位分类",
    "请填写往来单位分类名称！", "往来单位分类名称中不能出现引号！", "所填写的往来单位分类名称已经存在！请检查。",
    "【往来单位分类】为系统默认，不能被修改！", "【往来单位分类】为系统默认，不能被删除！", nullptr,
    "没有要修改的往来单位分类数据！", "没有要删除的往来单位分类数据！",
    "所删除的往来单位分类下还有子分类，不能被删除！", "确实要删除往来单位分类【",
    true, false, "base_wldwfl",
    "wldwzl", "flmc"};

// Here alone the root check comes before the empty-table check.
const TreeDef ContractClasses{
    Tree::ContractClasses, "htfl", "htfl_name", "合同分类",
    "Tfrmhtfl", "合同分类设置", "(双击选择合同分类)",
    "查找合同分类：", "输入合同分类名称或名称拼音简码查找",
    "新建合同分类", "修改合同分类", "删除合同分类",
    "合同分类栏内数值里不能出现引号，否则无法快速查找定位！",
    "Tfrmhtfl_add", "合同分类名称：", "上级合同分类：", "Edthtflmc", "Lblhtflname",
    "新增合同分类名称", "修改合同分类名称",
    "请填写合同分类名称！", "合同分类名称中不能出现引号！", "所填写的合同分类名称已经存在！请检查。",
    "【合同分类】为系统默认，不能被修改！", "【合同分类】为系统默认，不能被删除！", "【合同分类】为系统默认，不能被选择！",
    "没有要修改的合同分类数据！", "没有要删除的合同分类数据！",
    "所删除的合同分类下还有子类别，不能被删除！", "确实要删除合同分类【",
    false, true, nullptr,
    nullptr, nullptr};

const TreeDef Projects{
    Tree::Projects, "xmgl", "xm_name", "项目分类",
    "Tfrmxmgl", "项目管理", "(双击选择项目)",
    "查找项目名称：", "输入项目类别名称或名称拼音简码查找",
    "新建项目名称", "修改项目名称", "删除项目名称",
    "项目名称栏内数值里不能出现引号，否则无法快速查找定位！",
    "Tfrmxmgl_add", "项目分类名称：", "上级项目名称：", "Edtxmflmc", "Lblxmflname",
    "新增项目分类名称", "修改项目分类名称",
    "请填写项目分类名称！", "项目分类名称中不能出现引号！", "所填写的项目分类名称已经存在！请检查。",
    "【项目分类】为系统默认，不能被修改！", "【项目分类】为系统默认，不能被删除！", "【项目分类】为系统默认，不能被选择！",
    "没有要修改的项目分类数据！", "没有要删除的项目分类数据！",
    "所删除的项目分类下还有子类别，不能被删除！", "确实要删除项目分类【",
    true, true, nullptr,
    nullptr, nullptr};

// The order must follow enum Tree, because treeDef uses the enum value as the index:
// Tree::Projects is 2, the third entry.
const std::array<const TreeDef *, 3> All = {&PartnerClasses, &ContractClasses, &Projects};

}  // namespace
// clang-format on

const TreeDef &treeDef(Tree tree)
{
    return *All[static_cast<int>(tree)];
}

const std::array<const TreeDef *, 3> &allTrees()
{
    return All;
}
