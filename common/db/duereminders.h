#pragma once
#include "common/db/contractterms.h"
#include "common/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class Database;

// What is to be reminded on a day: a term's end, its notice date and each instalment of the
// payment plan on each of the contract's reminder days before them and on the day itself; a notice
// date that passed each day until the term ends, an instalment overdue each day until it is paid. Everything is
// computed from what is stored, each time: an edited date or reminder day counts at once. Only an acknowledgement is
// kept, and it names the event's date, so that a date edited afterwards is a new event.
namespace duereminders {

enum class Kind { End, Notice, Instalment };

struct Due
{
    Kind kind;
    QString contract;        // htbh
    QString name;            // htmc
    QDate event;             // the term's end, the notice date, the instalment's due date
    int days = 0;            // to the event: before it positive, 0 on it, passed negative
    qint64 instalment = 0;   // the instalment's id; 0 for the others
    Money outstanding = {};  // what is still owed of the instalment

    bool operator==(const Due &other) const
    {
        return kind == other.kind && contract == other.contract && event == other.event && days == other.days &&
            instalment == other.instalment;
    }
};

// The stored name of a kind, also the reminder's caption: "合同到期", "通知期", "分期付款".
QString kindText(Kind kind);

// The end and notice reminders of terms on `day`, of the current term and the ones that follow
// it while they renew (a reminder of a later term can fall within this one), without the
// contract's number and name. Nothing once the last term ended.
QList<Due> dueOfTerms(const contractterms::Terms &terms, const QDate &day);

// Every contract's reminders on `day` that are not acknowledged, by kind, then event date, then
// contract. A few queries for the whole register. Throws DbError.
QList<Due> dueOn(Database &db, const QDate &day);

// Records that `due`'s event was dealt with: it is not reminded again. Throws DbError.
void acknowledge(Database &db, const Due &due, const QString &by, const QDateTime &at, const QString &note = {});
// Forgets what was dealt with for contracts that no longer exist. Throws DbError.
void dropOrphans(Database &db);

}  // namespace duereminders
