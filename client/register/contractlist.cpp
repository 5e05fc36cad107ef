#include "client/register/contractlist.h"

#include "common/db/contractcolumns.h"
#include "common/db/database.h"
#include "common/db/money.h"

#include <QHash>

namespace contractlist {

const char *const AllContracts = "select * from pactinfo";

namespace {

// title → column of the text fields
const QHash<QString, QString> &keywordColumns()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("合同编号"), QStringLiteral("htbh")},
        {QStringLiteral("合同名称"), QStringLiteral("htmc")},
        {QStringLiteral("合同分类"), QStringLiteral("htfl")},
        {QStringLiteral("收付类型"), QStringLiteral("sfklx")},
        {QStringLiteral("货币类型"), QStringLiteral("money_type")},
        {QStringLiteral("结算方式"), QStringLiteral("jsfs")},
        {QStringLiteral("合同状态"), QStringLiteral("htzt")},
        {QStringLiteral("所属项目"), QStringLiteral("ssxm")},
        {QStringLiteral("合同形式"), QStringLiteral("htxs")},
        {QStringLiteral("执行方式"), QStringLiteral("htzxfs")},
        {QStringLiteral("责任部门"), QStringLiteral("zrbm")},
        {QStringLiteral("责任人"), QStringLiteral("zrr")},
        {QStringLiteral("业务员"), QStringLiteral("ywy")},
        {QStringLiteral("合同标的"), QStringLiteral("htbd")},
        {QStringLiteral("合同甲方"), QStringLiteral("htjf")},
        {QStringLiteral("甲方负责人"), QStringLiteral("htjf_fzr")},
        {QStringLiteral("合同乙方"), QStringLiteral("htyf")},
        {QStringLiteral("乙方负责人"), QStringLiteral("htyf_fzr")},
        {QStringLiteral("合同主要内容"), QStringLiteral("htzynr")},
        {QStringLiteral("合同异常情况"), QStringLiteral("htycqk")},
        {QStringLiteral("电子合同路径"), QStringLiteral("dzhtlj")},
        {QStringLiteral("实物合同位置"), QStringLiteral("swhtwz")},
        {QStringLiteral("录入人"), QStringLiteral("lrr")},
        {QStringLiteral("修改人"), QStringLiteral("xgr")},
        {QStringLiteral("备注"), QStringLiteral("bz")},
    };
    return map;
}

const QHash<QString, QString> &dateColumns()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("签订日期"), QStringLiteral("htqdrq")},
        {QStringLiteral("开始日期"), QStringLiteral("start_date")},
        {QStringLiteral("结束日期"), QStringLiteral("end_date")},
        {QStringLiteral("录入日期"), QStringLiteral("htlrrq")},
        {QStringLiteral("修改日期"), QStringLiteral("htxgrq")},
    };
    return map;
}

struct Lookup
{
    const char *table;
    const char *column;
    bool tree;  // " and pid>=0" binds to the name test only
};

const QHash<QString, Lookup> &lookups()
{
    static const QHash<QString, Lookup> map = {
        {QStringLiteral("业务员"), {"ywyset", "ywy", false}},
        {QStringLiteral("责任人"), {"zrrset", "zrr", false}},
        {QStringLiteral("责任部门"), {"departset", "departname", false}},
        {QStringLiteral("所属项目"), {"xmgl", "xm_name", true}},
        {QStringLiteral("合同分类"), {"htfl", "htfl_name", true}},
        {QStringLiteral("合同甲方"), {"wldwzl", "dwmc", false}},
        {QStringLiteral("合同乙方"), {"wldwzl", "dwmc", false}},
    };
    return map;
}

QString where(const QString &condition)
{
    return QLatin1String(AllContracts) + QStringLiteral(" where ") + condition;
}

}  // namespace

QList<DataGrid::Column> gridColumns()
{
    // title buttons that do not sort: the long texts, the remark and custom fields 2 to 6
    const auto sortable = [](int position) {
        return position != 21 && position != 22 && position != 31 && position < 33;
    };
    QList<DataGrid::Column> columns;
    for (const ContractColumn &c : contractColumns()) {
        DataGrid::Column column;
        column.field = QLatin1String(c.field);
        column.title = QString::fromUtf8(c.title);
        column.width = c.width;
        column.sortable = sortable(int(columns.size()));
        column.checkBox = column.field == QLatin1String("htsfgd");
        columns << column;
    }
    columns[0].footer = DataGrid::Footer::Text;
    columns[0].footerText = QStringLiteral("合同合计：");
    columns[1].footer = DataGrid::Footer::Count;
    columns[4].footer = DataGrid::Footer::Sum;
    return columns;
}

const QStringList &searchTitles()
{
    static const QStringList titles =
        QStringLiteral(
            "合同编号 合同名称 合同分类 收付类型 合同金额 货币类型 结算方式 签订日期 合同状态 所属项目 合同形式 "
            "执行方式 "
            "责任部门 责任人 业务员 合同标的 开始日期 结束日期 合同甲方 甲方负责人 合同乙方 乙方负责人 合同主要内容 "
            "合同异常情况 电子合同路径 实物合同位置 合同是否归档 录入日期 录入人 修改人 修改日期 备注")
            .split(u' ');
    return titles;
}

Panel panelFor(const QString &title)
{
    if (title == QStringLiteral("合同金额"))
        return Panel::Amount;
    if (dateColumns().contains(title))
        return Panel::Dates;
    if (title == QStringLiteral("合同是否归档"))
        return Panel::Archive;
    return Panel::Keyword;
}

std::optional<Query> keywordSearch(Database &db, const QString &title, const QString &keyword, Refusal *refused)
{
    const QString column = keywordColumns().value(title);
    if (column.isEmpty())
        return std::nullopt;
    if (keyword.contains(u'\'')) {
        *refused = {QStringLiteral("输入的查询条件中不能带有引号！"), QStringLiteral("提示")};
        return std::nullopt;
    }
    return Query{where(column + u' ' + db.dialect().likeOperator() + QStringLiteral(" ?")),
                 {QString(u'%' + keyword + u'%')}};
}

std::optional<Query> amountSearch(const QString &comparison, const QString &amount, Refusal *refused)
{
    static const QStringList comparisons{"=", ">", "<", ">=", "<="};
    const auto value = Money::parse(amount);
    if (!comparisons.contains(comparison) || !value) {
        *refused = {QStringLiteral("输入的不是货币型数据！请检查。"), QStringLiteral("提示")};
        return std::nullopt;
    }
    return Query{where(QStringLiteral("htje") + comparison + u'?'), {QVariant::fromValue(*value)}};
}

Query dateSearch(const QString &title, const QDate &from, const QDate &to)
{
    return {where(dateColumns().value(title) + QStringLiteral(" between ? and ?")),
            {from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))}};
}

Query archiveSearch(bool archived)
{
    return {where(QStringLiteral("htsfgd=?")), {archived ? 1 : 0}};
}

Query classFilter(bool root, const QString &className)
{
    if (root)
        return {QLatin1String(AllContracts), {}};
    return {where(QStringLiteral("htfl=?")), {className}};
}

std::optional<QString> completion(Database &db, const QString &title, const QString &keyword)
{
    const auto lookup = lookups().constFind(title);
    if (lookup == lookups().constEnd() || keyword.isEmpty() || keyword.contains(u'\''))
        return std::nullopt;
    const QString like = db.dialect().likeOperator();
    const QString column = QLatin1String(lookup->column);
    const QString sql =
        QStringLiteral("select %1 from %2 where pyjm %3 ? or %1 %3 ?%4")
            .arg(column, QLatin1String(lookup->table), like, lookup->tree ? QStringLiteral(" and pid>=0") : QString());
    const QString pattern = QString(u'%' + keyword + u'%');
    const QVariant first = db.scalar(sql, {pattern, pattern});
    return first.isValid() ? std::optional<QString>(first.toString()) : std::nullopt;
}

bool deleteContracts(Database &db, const QStringList &numbers, QString *missing)
{
    for (const QString &number : numbers) {
        if (db.count(QStringLiteral("select count(*) as ht_count from pactinfo where htbh=?"), {number}) == 0) {
            *missing = number;
            return false;
        }
    }
    Transaction tx(db);
    for (const QString &number : numbers) {
        for (const char *records : {"htbgqk", "htspqk", "htwyqk", "htzxqk", "sfkjl"})
            db.exec(QStringLiteral("delete from %1 where htbh=?").arg(QLatin1String(records)), {number});
        if (db.exec(QStringLiteral("delete from pactinfo where htbh=?"), {number}).numRowsAffected() == 0)
            throw DbError(DbError::Kind::RowMissing,
                          QStringLiteral("合同编号为：%1 的合同资料不存在，可能已被其它客户端删除！").arg(number));
    }
    tx.commit();
    return true;
}

}  // namespace contractlist
