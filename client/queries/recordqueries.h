#pragma once
#include "client/queries/queryview.h"
#include "common/db/boundquery.h"
#include "common/db/condition.h"
#include "common/db/recordkinds.h"

#include <vector>

class Dialect;

// The four windows that list one kind of follow-up record over the whole register, joined with
// the contract's name and archive flag; records of unarchived contracts in red.
namespace recordqueries {

// Of every kind but the payments, which have statistics of their own.
const std::vector<QueryView> &all();
const QueryView &of(RecordKind kind);

// The filter buttons, in their order.
enum class Archive { All, NotArchived, Archived };

// Every record of the kind, newest first; only those of unarchived or archived contracts.
BoundQuery list(RecordKind kind, Archive archive, const Dialect &dialect);
// The records matching a search's condition, newest first.
BoundQuery search(RecordKind kind, const Condition &condition);

}  // namespace recordqueries
