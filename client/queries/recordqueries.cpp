#include "client/queries/recordqueries.h"

#include "common/db/dialect.h"

namespace recordqueries {

namespace {

using Control = Criterion::Control;

DataGrid::Column column(const char *field, const char *title, DataGrid::Footer footer = DataGrid::Footer::None)
{
    DataGrid::Column c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.footer = footer;
    return c;
}

// Every window's columns: number ("合计：") and name (the count), then its own, then the stamps.
QList<DataGrid::Column> columns(QList<DataGrid::Column> own)
{
    DataGrid::Column number = column("htbh", "合同编号", DataGrid::Footer::Text);
    number.footerText = QStringLiteral("合计：");
    QList<DataGrid::Column> all{number, column("htmc", "合同名称", DataGrid::Footer::Count)};
    all << own;
    all << column("lrr", "录入人") << column("lrrq", "录入日期") << column("xgr", "修改人") << column("xgrq", "修改日期");
    return all;
}

const char *const Classes = "select htfl_name from htfl where pid>=0 order by id";
const char *const Departments = "select departname from departset order by id";
const char *const People = "select zrr from zrrset order by id";
const char *const Partners = "select dwmc from wldwzl order by id";

// The criteria every window starts with.
std::vector<Criterion> common(const char *numberColumn, bool withDepartment)
{
    std::vector<Criterion> criteria = {
        {Control::Text, "合同编号：", "Edthtbh", numberColumn},
        {Control::Text, "合同名称：", "Edthtmc", "pactinfo.htmc"},
        {Control::List, "合同分类：", "Cmbhtfl", "pactinfo.htfl", Classes, "htfl"},
    };
    if (withDepartment)
        criteria.push_back({Control::List, "责任部门：", "Cmbzrbm", "pactinfo.zrbm", Departments, "departset"});
    return criteria;
}

std::vector<Criterion> with(std::vector<Criterion> first, std::initializer_list<Criterion> more)
{
    first.insert(first.end(), more);
    return first;
}

std::vector<Definition> definitions()
{
    using F = DataGrid::Footer;
    return {
        {Kind::Execution, "Tfrmhtzxqkinfo", "合同执行情况查询", "Menu_Httj_htzxqk", "tj_htzxqk", "htzxqk",
         "pactinfo.htfl,pactinfo.htzt,", "Tfrmhtzxqkinfo_search", "htzxqkinfo", "没有要导出的合同执行情况数据！",
         "没有要打印的合同执行情况数据！",
         columns({column("htfl", "合同分类"), column("htzt", "合同状态"), column("rq", "执行日期"),
                  column("zxjd", "执行进度"), column("zrr", "执行责任人"), column("htzxqksm", "合同执行情况说明")}),
         with(common("htzxqk.htbh", false),
              {{Control::List, "合同状态：", "Cmbhtzt", "pactinfo.htzt", "select htzt from htztset order by id"},
               {Control::List, "所属项目：", "Cmbssxm", "pactinfo.ssxm",
                "select xm_name from xmgl where pid>=0 order by id", "xmgl"},
               {Control::List, "结算方式：", "Cmbjsfs", "pactinfo.jsfs", "select jsfs from jsfsset order by id"},
               {Control::List, "责任部门：", "Cmbzrbm", "pactinfo.zrbm", Departments, "departset"},
               {Control::Text, "执行进度：", "Edtzxjd", "htzxqk.zxjd"},
               {Control::List, "执行责任人：", "Cmbzrr", "htzxqk.zrr", People, "zrrset"},
               {Control::List, "甲方单位：", "Cmbjfdw", "pactinfo.htjf", Partners, "wldwzl"},
               {Control::List, "乙方单位：", "Cmbyfdw", "pactinfo.htyf", Partners, "wldwzl"},
               {Control::Text, "执行情况说明：", "Edtzxqksm", "htzxqk.htzxqksm"},
               {Control::Dates, "执行日期：", "Check1", "htzxqk.rq", nullptr, nullptr, "DTP1", "DTP2"}})},
        {Kind::Change, "Tfrmhtbgqkinfo", "合同变更情况查询", "Menu_Httj_htbgqk", "tj_htbgqk", "htbgqk", "",
         "Tfrmhtbgqkinfo_search", "htbgqkinfo", "没有要导出的合同变更情况数据！", "没有要打印的合同变更情况数据！",
         columns({column("bgxm", "变更项目"), column("bgbh", "变更编号"), column("bgrq", "变更日期"),
                  column("bgq", "变更前"), column("bgh", "变更后"), column("bgsm", "变更说明"), column("sqr", "申请人"),
                  column("sqrq", "申请日期"), column("pzr", "批准人"), column("pzrq", "批准日期"), column("bz", "备注")}),
         with(common("htbgqk.htbh", true),
              {{Control::List, "变更项目：", "Cmbbgxm", "htbgqk.bgxm",
                "|合同名称 合同分类 所属项目 合同形式 执行方式 收付类型 结算方式 货币类型 合同金额 责任部门 责任人 "
                "合同标的 签订日期 开始日期 结束日期 合同甲方 合同乙方 合同主要内容"},
               {Control::Text, "变 更 前：", "Edtbgq", "htbgqk.bgq"},
               {Control::Text, "变 更 后：", "Edtbgh", "htbgqk.bgh"},
               {Control::Text, "变更说明：", "Edtbgsm", "htbgqk.bgsm"},
               {Control::List, "申 请 人：", "Cmbsqr", "htbgqk.sqr", People},
               {Control::List, "批 准 人：", "Cmbpzr", "htbgqk.pzr", People},
               {Control::Text, "备    注：", "Edtbz", "htbgqk.bz"},
               {Control::Dates, "变更日期：", "Check_bgrq", "htbgqk.bgrq", nullptr, nullptr, "DTP1_bgrq", "DTP2_bgrq"},
               {Control::Dates, "申请日期：", "Check_sqrq", "htbgqk.sqrq", nullptr, nullptr, "DTP1_sqrq", "DTP2_sqrq"},
               {Control::Dates, "批准日期：", "Check_pzrq", "htbgqk.pzrq", nullptr, nullptr, "DTP1_pzrq",
                "DTP2_pzrq"}})},
        {Kind::Breach, "Tfrmhtwyqkinfo", "合同违约情况查询", "Menu_Httj_htwyqk", "tj_htwyqk", "htwyqk", "",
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
               {Control::Dates, "违约开始日期：", "Check_Start", "htwyqk.wyksrq", nullptr, nullptr, "DTP1_Start",
                "DTP2_Start"},
               {Control::Dates, "违约结束日期：", "Check_End", "htwyqk.wyjsrq", nullptr, nullptr, "DTP1_End",
                "DTP2_End"}})},
        {Kind::Claim, "Tfrmhtspqkinfo", "合同索赔情况查询", "Menu_Httj_htspqk", "tj_htspqk", "htspqk", "",
         "Tfrmhtspqkinfo_search", "htspqkinfo", "没有要导出的合同索赔情况数据！", "没有要打印的合同索赔情况数据！",
         columns({column("spbh", "索赔编号"), column("sprq", "索赔日期"), column("spyj", "索赔依据"),
                  column("spfs", "索赔方式"), column("spje", "索赔金额", F::Sum), column("spyy", "索赔原因"),
                  column("bz", "备注")}),
         with(common("htspqk.htbh", true),
              {{Control::Text, "索赔依据：", "Edtspyj", "htspqk.spyj"},
               {Control::Text, "索赔方式：", "Edtspfs", "htspqk.spfs"},
               {Control::Text, "索赔原因：", "Edtspyy", "htspqk.spyy"},
               {Control::Text, "备    注：", "Edtbz", "htspqk.bz"},
               {Control::Dates, "索赔日期：", "Check1", "htspqk.sprq", nullptr, nullptr, "DTP1", "DTP2"}})},
    };
}

QString select(const Definition &def)
{
    const QString table = QLatin1String(def.table);
    return QStringLiteral("select pactinfo.htmc,pactinfo.htsfgd,%1%2.* from pactinfo,%2")
        .arg(QLatin1String(def.contractColumns), table);
}

Query ordered(const Definition &def, Condition condition)
{
    const QString table = QLatin1String(def.table);
    condition.addFixed(QStringLiteral("pactinfo.htbh=%1.htbh").arg(table));
    return {select(def) + condition.where() + QStringLiteral(" order by %1.id desc").arg(table), condition.values()};
}

}  // namespace

const std::vector<Definition> &all()
{
    static const std::vector<Definition> definitions = recordqueries::definitions();
    return definitions;
}

const Definition &of(Kind kind)
{
    return all()[size_t(kind)];
}

Query list(const Definition &def, Archive archive, const Dialect &dialect)
{
    Condition condition(dialect);
    if (archive != Archive::All)
        condition.addEqual(QStringLiteral("pactinfo.htsfgd"), archive == Archive::Archived ? 1 : 0);
    return ordered(def, condition);
}

Query search(const Definition &def, const Condition &condition)
{
    return ordered(def, condition);
}

}  // namespace recordqueries
