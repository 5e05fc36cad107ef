/*
 * Turns the criteria of the combined search into one select on pactinfo. Each filled criterion
 * adds its part to a single Condition, which supplies both the where text and the values bound to
 * it, so the two stay in step.
 */
#include "client/queries/combinedsearch.h"

#include "common/db/condition.h"
#include "common/db/fulltext.h"
#include "common/text/trim.h"

namespace combinedsearch {

BoundQuery build(const Dialect &dialect, const Criteria &criteria)
{
    Condition condition(dialect);
    for (const Text &text : criteria.texts) {
        // Such a column is compared as a whole even when criteria.exact is off.
        if (text.alwaysExact) {
            if (const QString value = trimBlanks(text.value); !value.isEmpty())
                condition.addEqual(text.column, value);
        } else {
            condition.addText(text.column, text.value, criteria.exact);
        }
    }
    // Any non-empty value other than 已归档 selects htsfgd = 0.
    if (!criteria.archived.isEmpty())
        condition.addEqual(QStringLiteral("htsfgd"), criteria.archived == QStringLiteral("已归档") ? 1 : 0);
    for (const DateRange &range : criteria.dates)
        condition.addDateRange(range.column, range.from, range.to);
    if (!trimBlanks(criteria.fileText).isEmpty())
        condition.addBound(fulltext::contractsContaining(dialect, QStringLiteral("htbh"), criteria.fileText));
    return {QStringLiteral("select * from pactinfo") + condition.where(), condition.values()};
}

}  // namespace combinedsearch
