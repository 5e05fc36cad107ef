/*
 * Counts contracts per value of one column and prepares what is shown of the result. A dimension
 * is passed around as its index in dimensions(), which gives both the column for query() and the
 * wording for chartTitle(). groupsOf() reads the rows that query() produces.
 */
#include "client/queries/countanalysis.h"

#include "common/db/condition.h"
#include "common/db/dataset.h"

namespace countanalysis {

const QList<Dimension> &dimensions()
{
    static const QList<Dimension> all = {
        {"合同分类", "htfl"},       {"合同形式", "htxs"}, {"执行方式", "htzxfs"}, {"结算方式", "jsfs"},
        {"货币类型", "money_type"}, {"合同状态", "htzt"}, {"所禹项目", "ssxm"},   {"责任部门", "zrbm"},
        {"责任人", "zrr"},          {"业务员", "ywy"},
    };
    return all;
}

BoundQuery query(const Criteria &criteria, const Dialect &dialect)
{
    // A column name cannot be bound as a value, so it is taken from the fixed table and only the
    // criteria are bound.
    const QString column = QLatin1String(dimensions().at(criteria.dimension).column);
    Condition condition(dialect);
    condition.addDateRange(QStringLiteral("htqdrq"), criteria.from, criteria.to);
    if (!criteria.payType.isEmpty())
        condition.addEqual(QStringLiteral("sfklx"), criteria.payType);
    if (criteria.archive != Archive::Any)
        condition.addEqual(QStringLiteral("htsfgd"), criteria.archive == Archive::Archived ? 1 : 0);
    // count(*), not count(column): the contracts without a value are a group of their own size
    return {QStringLiteral("select ") + column + QStringLiteral(",count(*) as SumHtsl from pactinfo") +
                condition.where() + QStringLiteral(" group by ") + column + QStringLiteral(" order by ") + column,
            condition.values()};
}

QList<Group> groupsOf(const Dataset &list)
{
    // The count is found by its alias, but the group's value by position, so the column must stay
    // first in the select.
    const int count = list.fieldIndex(QStringLiteral("SumHtsl"));
    QList<Group> groups;
    for (int r = 0; r < list.count(); ++r)
        groups.append({list.value(r, 0).toString(), list.value(r, count).toLongLong()});
    return groups;
}

QString chartTitle(int dimension)
{
    return QStringLiteral("按") + QString::fromUtf8(dimensions().at(dimension).item) + QStringLiteral("统计合同数量");
}

QDate defaultStart(const QDate &today)
{
    // Qt moves a missing day back: 29 February 2024 gives 28 February 2014.
    return today.addYears(-10);
}

// The ending decides the format: a.PNG is kept as PNG, while a.jpg becomes a.jpg.bmp.
PictureFile pictureFile(const QString &chosen)
{
    if (chosen.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return {chosen, "PNG"};
    if (chosen.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
        return {chosen, "BMP"};
    return {chosen + QStringLiteral(".bmp"), "BMP"};
}

}  // namespace countanalysis
