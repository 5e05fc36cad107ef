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

QString Condition::where() const
{
    return m_parts.isEmpty() ? QString() : QStringLiteral(" where ") + m_parts.join(QStringLiteral(" and "));
}
