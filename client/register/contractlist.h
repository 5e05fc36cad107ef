#pragma once
#include "client/foundation/datagrid.h"
#include "common/db/boundquery.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class Database;
struct ContractColumn;

// The contract list's queries, without windows: the quick search of the search bar, the initials
// completion of the keyword, the class filter of the tree and deleting contracts with their records.
namespace contractlist {

extern const char *const AllContracts;

// The main grid's columns before the display settings apply, from the contract fields.
QList<DataGrid::Column> gridColumns();

// The search-bar titles (without the empty first item), in the order of the field list.
QStringList searchTitles();
enum class Panel { Keyword, Amount, Dates, Archive };
// The panel of a search title; the keyword panel for the empty or an unknown title.
Panel panelFor(const QString &title);
// The keyword's hint for the fields whose names complete from initials; empty for the others.
QString keywordHint(const QString &title);

struct Refusal
{
    QString text;
    QString caption;
};

// The search for a keyword in a text field; a keyword with a quote is refused. The keyword means
// its literal text: wildcards in it match themselves.
std::optional<BoundQuery> keywordSearch(Database &db, const QString &title, const QString &keyword, Refusal *refused);
// The amount compared with one of = > < >= <=; an amount that is not money is refused.
std::optional<BoundQuery> amountSearch(const QString &comparison, const QString &amount, Refusal *refused);
BoundQuery dateSearch(const QString &title, const QDate &from, const QDate &to);
BoundQuery archiveSearch(bool archived);
// A node of the class tree: the root lists everything, another node its class exactly.
BoundQuery classFilter(bool root, const QString &className);

// The first name whose short code or name contains the keyword, for the seven fields that have
// such a list; nothing when there is no list or no match.
std::optional<QString> completion(Database &db, const QString &title, const QString &keyword);

// Whether a contract has this number.
bool numberTaken(Database &db, const QString &number);
// Moves every follow-up record and file of contract `from` to contract `to` (the caller's
// transaction holds it together with the contract's own change, which carries its history
// along). Throws DbError.
void moveRecords(Database &db, const QString &from, const QString &to);

// Deletes the contracts, their follow-up records and their files in one transaction. Every number is checked
// first: the first that no longer exists is returned in `missing` and nothing is deleted. A
// contract deleted by another workstation between the check and the delete rolls everything
// back (DbError RowMissing). Throws DbError.
bool deleteContracts(Database &db, const QStringList &numbers, QString *missing);

// The batch edits: the columns they may set.
enum class BatchColumn { Class, Department };
// Sets the column of every numbered contract to `value` in one transaction; contracts deleted
// meanwhile are left out. Throws DbError (nothing is changed then).
void setForAll(Database &db, BatchColumn column, const QString &value, const QStringList &numbers);

}  // namespace contractlist
