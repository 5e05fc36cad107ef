#include "common/db/namelookup.h"

#include "common/db/database.h"

namespace namelookup {

std::optional<QString> firstByCodeOrName(Database &db, const QString &table, const QString &nameColumn,
                                         const QString &text, const QString &narrowing, const QVariantList &values)
{
    const Dialect &dialect = db.dialect();
    const QString sql =
        QStringLiteral("select %1 from %2 where (%3 or %4)%5 order by id")
            .arg(nameColumn, table, dialect.likeCondition(QStringLiteral("pyjm")), dialect.likeCondition(nameColumn),
                 narrowing.isEmpty() ? QString() : QStringLiteral(" and ") + narrowing);
    const QString pattern = Dialect::containsPattern(text);
    const QVariant first = db.scalar(sql, QVariantList{pattern, pattern} + values);
    return first.isValid() ? std::optional<QString>(first.toString()) : std::nullopt;
}

}  // namespace namelookup
