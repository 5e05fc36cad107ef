#pragma once
#include "common/db/boundquery.h"
#include "common/db/money.h"

#include <QDate>
#include <QList>
#include <QString>

class Database;
class Condition;
class Dialect;

// A contract's plan of instalments (table htfkjh) and how its payments (sfkjl) settle them. A
// payment that names an instalment (sfkjl.jhid) goes to it first, up to its amount; every other
// payment, and what a named instalment could not take, settles the instalments oldest due first.
// Nothing derived is stored: what is paid and owed is computed each time from the records.
namespace paymentplan {

enum class Interval { Monthly, Quarterly };

// One instalment as the plan stores it.
struct Instalment
{
    qint64 id = 0;    // 0: not stored yet
    int number = 0;   // qc, from 1 in the plan's order
    QDate due;        // dqrq
    Money amount;     // je
    QString purpose;  // yt
    QString remark;   // bz

    bool operator==(const Instalment &other) const
    {
        return id == other.id && number == other.number && due == other.due && amount == other.amount &&
            purpose == other.purpose && remark == other.remark;
    }
};

// `count` instalments of `total`, the first due on `firstDue` and each next one a month or a
// quarter later (month ends as contractterms::shifted keeps them: 31 January, 28 February,
// 31 March); whole cents each, the remainder on the last. Nothing for a count below 1, an invalid
// date or a negative total.
QList<Instalment> generate(Money total, int count, const QDate &firstDue, Interval interval);

Money sumOf(const QList<Instalment> &plan);
// How much the plan's sum exceeds the contract amount; zero when it does not.
Money excessOver(const QList<Instalment> &plan, Money contractAmount);
// "付款计划合计超出合同金额 X 元", the excess exact.
QString excessMessage(Money excess);

// In the order the lists show them; the stored value of the query's zt column.
enum class Status { NotDue = 0, Partial = 1, Settled = 2, Overdue = 3 };

// 未到期, 部分, 已收 (已付 for a contract of type 付款, 已收(已付) for one of neither type), 逾期.
QString statusText(Status status, const QString &paymentType);

// An instalment with what its contract's payments settled of it on a day.
struct InstalmentState
{
    Instalment instalment;
    Money paid;
    Money outstanding;
    Status status = Status::NotDue;
    QString statusText;
};

// Which instalments a list shows. Every criterion left empty shows all of them.
struct Selection
{
    QString contract;     // exactly this contract's
    QString partner;      // contracts whose 甲方 or 乙方 contains this
    QString salesperson;  // contracts whose 业务员 contains this
    bool overdueOnly = false;
    int dueWithinDays = -1;  // not settled, due from today to this many days on; -1: any day
};

// The statement of a list of instalments with their contract (htmc, sfklx, htjf, htyf, ywy, htje)
// and the columns id, htbh, qc, dqrq, je, yt, bz, lrr, lrrq, xgr, xgrq, then sfje (paid), wsje
// (outstanding), zt (Status) and ztmc (its text), by contract and then oldest due first. The
// matching is done by the engine in one pass over the selected contracts' records.
BoundQuery listQuery(const Dialect &dialect, const Selection &selection, const QDate &today);
// The same list narrowed further by `filter`, on the columns of pactinfo and htfkjh named with
// their tables (pactinfo.htjf, htfkjh.yt) or on the list's own (l.zt, l.sfje).
BoundQuery listQuery(const Selection &selection, const QDate &today, Condition filter);

// A listed instalment with the contract it belongs to.
struct Listed
{
    QString contract;
    QString contractName;
    QString paymentType;  // sfklx
    QString partyA, partyB, salesperson;
    InstalmentState state;
};

QList<Listed> list(Database &db, const Selection &selection, const QDate &today);
// The contract's instalments oldest due first, as settled by its payments on `today`.
QList<InstalmentState> instalmentsOf(Database &db, const QString &contract, const QDate &today);

// The stored plan of a contract, by instalment number.
QList<Instalment> planOf(Database &db, const QString &contract);

// Who writes a plan, for the stamps.
struct Stamp
{
    QString operatorName;
    QDate day;
};

// Stores `plan` as the contract's whole plan: instalments it no longer holds are deleted, changed
// ones updated (xgr, xgrq), new ones inserted (lrr, lrrq); each numbered by its place. Within the
// caller's transaction when one is open. Throws DbError.
void save(Database &db, const QString &contract, const QList<Instalment> &plan, const Stamp &stamp);

// Deletes the plans of contracts that are gone. Throws DbError.
void dropOrphans(Database &db);

}  // namespace paymentplan
