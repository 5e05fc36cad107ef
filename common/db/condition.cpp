/*
 * Collects SQL conditions in m_parts and their values in m_values for where() to join. Question
 * marks are matched by position, so a method that adds a condition must add its values in the same
 * order and number.
 */
#include "common/db/condition.h"

#include "common/db/dialect.h"
#include "common/text/trim.h"

void Condition::addText(const QString &column, const QString &text, bool exact)
{
    const QString value = trimBlanks(text);
    if (value.isEmpty())
        return;
    m_parts << (exact ? column + QStringLiteral("=?") : m_dialect.likeCondition(column));
    m_values << (exact ? value : Dialect::containsPattern(value));
}

void Condition::addEqual(const QString &column, const QVariant &value)
{
    m_parts << column + QStringLiteral("=?");
    m_values << value;
}

// The parentheses keep the alternatives together, since "and" binds tighter than "or" in SQL.
void Condition::addAnyOf(const QString &column, const QVariantList &values)
{
    QStringList each;
    for (const QVariant &value : values) {
        each << column + QStringLiteral("=?");
        m_values << value;
    }
    m_parts << u'(' + each.join(QStringLiteral(" or ")) + u')';
}

void Condition::addDateRange(const QString &column, const QDate &from, const QDate &to)
{
    m_parts << column + QStringLiteral(" between ? and ?");
    m_values << from.toString(QStringLiteral("yyyy-MM-dd")) << to.toString(QStringLiteral("yyyy-MM-dd"));
}

QString Condition::where() const
{
    return m_parts.isEmpty() ? QString() : QStringLiteral(" where ") + m_parts.join(QStringLiteral(" and "));
}
