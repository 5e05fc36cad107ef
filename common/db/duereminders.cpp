/*
 * Works out which contract ends, notice dates and instalments call for a reminder on a given day,
 * and records the ones dealt with. dueOn() first loads the handled events as text keys, then
 * collects reminders from contract terms and from instalments, skipping handled keys, and sorts
 * the result. acknowledge() writes the columns those keys are rebuilt from, so both sides must use
 * the same kind texts and date format. dueOfTerms() needs no database and leaves contract and name
 * for its caller to fill in.
 */
#include "common/db/duereminders.h"

#include "common/db/database.h"
#include "common/db/paymentplan.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <tuple>

namespace duereminders {

using contractterms::Terms;

namespace {

// Year first, so that comparing dates as text, as the end_date condition does, follows the
// calendar. The same form goes into the event keys and httxcl.
const char *const DateFormat = "yyyy-MM-dd";

QString dateText(const QDate &date)
{
    return date.toString(QLatin1String(DateFormat));
}

// The reminder days with the day itself, which is always one.
QList<int> withTheDay(QList<int> days)
{
    if (!days.contains(0))
        days << 0;
    return days;
}

// An event's reminders fall on its reminder days before it and on the day itself.
void remindOn(Kind kind, const QDate &event, const QList<int> &days, const QDate &day, QList<Due> &due)
{
    // Positive before the event: on 3 June an event of 10 June gives 7 and is reminded only if 7
    // is among the days.
    const int before = int(day.daysTo(event));
    if (days.contains(before))
        due.push_back({kind, {}, {}, event, before});
}

// An event dealt with, as "kind|contract|date|instalment".
QString eventKey(const QString &kind, const QString &contract, const QString &date, qint64 instalment)
{
    return kind + u'|' + contract + u'|' + date + u'|' + QString::number(instalment);
}

QString eventKey(const Due &due)
{
    return eventKey(kindText(due.kind), due.contract, dateText(due.event), due.instalment);
}

QSet<QString> acknowledged(Database &db)
{
    QSet<QString> keys;
    QSqlQuery rows = db.exec(QStringLiteral("select txlx, htbh, sjrq, fqid from httxcl"));
    while (rows.next()) {
        // A NULL fqid, which acknowledge() writes for events other than instalments, reads as 0
        // here.
        keys.insert(eventKey(rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                             rows.value(3).toLongLong()));
    }
    return keys;
}

// The contracts whose terms may remind on `day`: an end still to come, or renewals left.
void termReminders(Database &db, const QDate &day, contractterms::ReminderDays &days, const QSet<QString> &handled,
                   QList<Due> &due)
{
    QSqlQuery rows =
        db.exec(QStringLiteral("select htbh, htmc, txts, htfl, %1 from pactinfo where end_date<>'' and "
                               "(end_date>=? or (%2))")
                    .arg(QLatin1String(contractterms::TermColumns), QLatin1String(contractterms::RenewsAgainCondition)),
                {dateText(day)});
    while (rows.next()) {
        // The term columns start at index 4, after the four named in the select; a column added
        // before them must move this number.
        Terms terms = contractterms::termsAt(rows, 4);
        terms.offsets = days.of(rows.value(2).toString(), rows.value(3).toString());
        const QString contract = rows.value(0).toString();
        for (Due &found : dueOfTerms(terms, day)) {
            // Filled in before eventKey() is called, since the contract is part of the key.
            found.contract = contract;
            found.name = rows.value(1).toString();
            if (!handled.contains(eventKey(found)))
                due.push_back(std::move(found));
        }
    }
}

// An instalment not settled is reminded on its contract's reminder days before its due date, on
// the day, and each day once it is overdue.
void instalmentReminders(Database &db, const QDate &day, contractterms::ReminderDays &days,
                         const QSet<QString> &handled, QList<Due> &due)
{
    // Read once for the contracts that have instalments, so the loop below needs no query per row.
    QHash<QString, QList<int>> daysOf;
    QSqlQuery contracts = db.exec(QStringLiteral("select htbh, txts, htfl from pactinfo where exists "
                                                 "(select 1 from htfkjh where htfkjh.htbh=pactinfo.htbh)"));
    while (contracts.next())
        daysOf.insert(contracts.value(0).toString(),
                      withTheDay(days.of(contracts.value(1).toString(), contracts.value(2).toString())));
    // what the engine finds settled stays there; joined to the contracts here, PostgreSQL would
    // settle the instalments again for each contract
    const BoundQuery listed = paymentplan::listQuery(db.dialect(), {}, day);
    // The values of the inner query come first because its placeholders stand before the one for
    // zt.
    QSqlQuery rows =
        db.exec(QStringLiteral("select id, htbh, htmc, dqrq, wsje from (%1) listed where zt<>?").arg(listed.sql),
                listed.values + QVariantList{int(paymentplan::Status::Settled)});
    while (rows.next()) {
        const QDate dueDate = QDate::fromString(rows.value(3).toString(), QLatin1String(DateFormat));
        const QString contract = rows.value(1).toString();
        if (!dueDate.isValid())
            continue;
        const int before = int(day.daysTo(dueDate));
        // With days 7 and 0, an instalment due 10 June is reminded on 3 and 10 June, then daily
        // from the 11th, when `before` is negative and this test no longer applies.
        if (before >= 0 && !daysOf.value(contract).contains(before))
            continue;
        // The values follow the order of Due's fields. An open amount that is NULL or not money
        // counts as zero.
        const Due found{Kind::Instalment,
                        contract,
                        rows.value(2).toString(),
                        dueDate,
                        before,
                        rows.value(0).toLongLong(),
                        db.dialect().moneyOf(rows.value(4)).value_or(Money())};
        if (!handled.contains(eventKey(found)))
            due.push_back(found);
    }
}

}  // namespace

// These texts are stored in httxcl and form part of the event key; changing one would bring back
// reminders already acknowledged under the old text.
QString kindText(Kind kind)
{
    switch (kind) {
    case Kind::End:
        return QStringLiteral("合同到期");
    case Kind::Notice:
        return QStringLiteral("通知期");
    case Kind::Instalment:
        return QStringLiteral("分期付款");
    }
    return {};
}

QList<Due> dueOfTerms(const Terms &terms, const QDate &day)
{
    QList<Due> due;
    const contractterms::Dates now = contractterms::datesOn(terms, day);
    if (!now.end.isValid() || now.ended)
        return due;
    const QList<int> days = withTheDay(terms.offsets);
    // a later term's end or notice date beyond every reminder day cannot remind today
    const QDate horizon = day.addDays(*std::max_element(days.begin(), days.end()));
    QDate end = now.end;
    // Walks from the current term through the renewals still to come, as short terms can put
    // several ends within the horizon. `done` is the number of renewals before the term at hand.
    for (int done = now.renewalsDone;; ++done) {
        const QDate notice = terms.notice.isSet() ? contractterms::shifted(end, terms.notice, -1) : QDate();
        // The notice date comes before the end, so when it lies past the horizon the end does too,
        // and later terms can be left out.
        if ((notice.isValid() ? notice : end) > horizon)
            break;
        remindOn(Kind::End, end, days, day, due);
        if (notice.isValid()) {
            remindOn(Kind::Notice, notice, days, day, due);
            // A notice date of 1 June seen on 4 June gives -3. The notice day itself is left to
            // remindOn(), so it is not reported twice.
            if (notice < day)  // the term runs on: told each day until it ends
                due.push_back({Kind::Notice, {}, {}, notice, int(day.daysTo(notice))});
        }
        if (!contractterms::renewsAgain(terms, done))
            break;
        end = contractterms::shifted(end, terms.renewal);
    }
    return due;
}

QList<Due> dueOn(Database &db, const QDate &day)
{
    const QSet<QString> handled = acknowledged(db);
    contractterms::ReminderDays days(db);
    QList<Due> due;
    termReminders(db, day, days, handled, due);
    instalmentReminders(db, day, days, handled, due);
    // Kinds sort in the order their enum declares them, then by date, contract and instalment, so
    // the list does not depend on the order the queries return rows.
    std::sort(due.begin(), due.end(), [](const Due &a, const Due &b) {
        return std::tie(a.kind, a.event, a.contract, a.instalment) <
            std::tie(b.kind, b.event, b.contract, b.instalment);
    });
    return due;
}

void acknowledge(Database &db, const Due &due, const QString &by, const QDateTime &at, const QString &note)
{
    // The day of the reminder is not stored, so one entry silences an overdue instalment on later
    // days too. A renewed term ends on another date, has another key and is reminded anew.
    db.exec(QStringLiteral("insert into httxcl (htbh, txlx, sjrq, fqid, clr, clsj, bz) values (?, ?, ?, ?, ?, ?, ?)"),
            {due.contract, kindText(due.kind), dateText(due.event),
             due.kind == Kind::Instalment ? QVariant(due.instalment) : QVariant(), by, at, note});
}

void dropOrphans(Database &db)
{
    // Entries left behind would match the events of a later contract given the same htbh and hide
    // its reminders.
    db.exec(
        QStringLiteral("delete from httxcl where not exists (select 1 from pactinfo where pactinfo.htbh=httxcl.htbh)"));
}

}  // namespace duereminders
