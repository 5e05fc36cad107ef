#pragma once
#include "client/queries/queryview.h"
#include "common/db/boundquery.h"

#include <QDate>

class Condition;
class Dialect;

// The window that lists the instalments of every contract's payment plan with what was paid and
// what is owed; overdue ones in red.
namespace instalmentqueries {

const QueryView &view();

// The filter buttons, in their order.
enum class Filter { All, Overdue, DueIn7Days, DueIn30Days, DueIn90Days };

BoundQuery list(Filter filter, const Dialect &dialect, const QDate &today);
// Every instalment matching a search's condition on the columns of pactinfo and htfkjh.
BoundQuery search(const Condition &condition, const QDate &today);

}  // namespace instalmentqueries
