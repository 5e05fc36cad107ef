/*
 * Finds the first row by id whose pyjm or first requested column contains the text. The
 * single-name form delegates to the row form and unwraps its first value.
 */
#include "common/db/namelookup.h"

#include "common/db/database.h"

#include <QSqlQuery>

namespace namelookup {

std::optional<QString> firstByCodeOrName(Database &db, const QString &table, const QString &nameColumn,
                                         const QString &text, const QString &narrowing, const QVariantList &values)
{
    const auto row = firstRowByCodeOrName(db, table, {nameColumn}, text, narrowing, values);
    // A matching row whose name is NULL still gives a value, an empty text; nullopt means that no
    // row matched.
    return row ? std::optional<QString>(row->first().toString()) : std::nullopt;
}

std::optional<QVariantList> firstRowByCodeOrName(Database &db, const QString &table, const QStringList &columns,
                                                 const QString &text, const QString &narrowing,
                                                 const QVariantList &values)
{
    const Dialect &dialect = db.dialect();
    // The parentheses keep `narrowing` applied to both sides of the "or". `columns` must not be
    // empty, and the table needs a pyjm column.
    const QString sql = QStringLiteral("select %1 from %2 where (%3 or %4)%5 order by id")
                            .arg(columns.join(u','), table, dialect.likeCondition(QStringLiteral("pyjm")),
                                 dialect.likeCondition(columns.first()),
                                 narrowing.isEmpty() ? QString() : QStringLiteral(" and ") + narrowing);
    const QString pattern = Dialect::containsPattern(text);
    // Bound in placeholder order: the two like patterns first, then the values of `narrowing`.
    QSqlQuery query = db.exec(sql, QVariantList{pattern, pattern} + values);
    if (!query.next())
        return std::nullopt;
    QVariantList row;
    for (int c = 0; c < columns.size(); ++c)
        row << query.value(c);
    return row;
}

}  // namespace namelookup
