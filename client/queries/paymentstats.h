#pragma once
#include "client/queries/queryview.h"
#include "common/db/boundquery.h"
#include "common/db/condition.h"

#include <QString>
#include <QVariantList>

class Dialect;

// The payment statistics: every payment record with its contract, and the sums per contract,
// per pair of parties and per salesperson. Only contracts with records take part (inner join);
// the contract amount is a grouping column, counted once per group, never summed.
namespace paymentstats {

enum class View { Detail, ByContract, ByPartners, BySalesperson };
// 收款, 付款 or both, by the contract's receipt/payment type.
enum class Type { All, Receipts, Payments };

BoundQuery list(View view, Type type, const Dialect &dialect);
// The view's rows that meet a search's condition (an empty one: all of them).
BoundQuery search(View view, const Condition &condition);

// The view's window: receipts in red, the filter buttons by type, and its search dialog (the
// detail's own, or the one the three summaries share).
const QueryView &of(View view);

}  // namespace paymentstats
