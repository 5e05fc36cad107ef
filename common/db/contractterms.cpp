/*
 * Works out from a contract's stored terms when it ends, renews, needs notice and is due for
 * reminders, and writes to the database what an ended term brings about. Rows selected with
 * TermColumns become Terms through termsAt, and datesOn turns Terms and a day into dates without
 * touching the database. advanceEndedTerms runs that calculation over the ended contracts inside
 * one transaction, storing change records, new end dates and the status for ended terms. Reminder
 * days come separately from ReminderDays, which falls back from the contract to its classes and
 * then the installation.
 */
#include "common/db/contractterms.h"

#include "common/db/contractcolumns.h"
#include "common/db/dailynumber.h"
#include "common/db/database.h"
#include "common/db/recordkinds.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <vector>

namespace contractterms {
namespace {

const char *const DateFormat = "yyyy-MM-dd";

QString dateText(const QDate &date)
{
    return date.toString(QLatin1String(DateFormat));
}

QDate dateOf(const QString &text)
{
    return QDate::fromString(text, QLatin1String(DateFormat));
}

QDate shiftedMonths(const QDate &date, int months)
{
    const QDate moved = date.addMonths(months);  // a shorter month ends the move on its last day
    // Keeps month-end terms at month end over several moves: 31 January 2026 goes to 28 February
    // and from there to 31 March, where addMonths alone would stay on the 28th.
    if (date.day() == date.daysInMonth())
        return QDate(moved.year(), moved.month(), moved.daysInMonth());
    return moved;
}

bool allDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The next change number of the day; one typed out of line (not four digits at the end, or
// taken) is stepped over as the editors do.
QString nextChangeNumber(Database &db, const QDate &today)
{
    const RecordKindDef &kind = recordkinds::of(RecordKind::Change);
    const QString table = QLatin1String(kind.table), column = QLatin1String(kind.numberColumn),
                  prefix = QLatin1String(kind.numberPrefix);
    // Stays empty when the day's serials are used up, which is told apart from a number only after
    // the fallbacks below.
    std::optional<QString> number;
    try {
        number = dailynumber::next(db, table, column, prefix, today);
    } catch (const dailynumber::NotASerial &) {
        // Serial 0 is only a starting point: the search begins after it, so the first candidate is
        // 0001.
        number = dailynumber::nextFree(db, table, column, dailynumber::format(prefix, today, 0));
    }
    // the table and column come from the record kinds
    if (number && db.count(QStringLiteral("select count(*) from %1 where %2=?").arg(table, column), {*number}) > 0)
        number = dailynumber::nextFree(db, table, column, *number);
    // The exception leaves advanceEndedTerms before its commit, so the renewals already written in
    // that run are undone too.
    if (!number)
        throw DbError(DbError::Kind::Statement, QStringLiteral("今天的合同变更编号已用完，合同不能自动续约。"));
    return *number;
}

// A renewal is a change of the end date, written as the change editor writes one; it took effect
// on the first day of the new term.
void writeRenewal(Database &db, const QString &contract, const Renewal &renewal, const QDate &today,
                  const QString &enteredBy)
{
    // The number is looked up afresh for each record, after the previous insert of the same
    // transaction, so a contract with several missed terms gets a different number for each.
    db.exec(QStringLiteral("insert into htbgqk (htbh, bgbh, bgxm, bgq, bgh, bgrq, bgsm, lrr, lrrq) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {contract, nextChangeNumber(db, today), QString::fromUtf8(contractColumn("end_date").title),
             dateText(renewal.from), dateText(renewal.to), dateText(renewal.from.addDays(1)),
             QStringLiteral("自动续约第%1次，合同期延至%2").arg(renewal.number).arg(dateText(renewal.to)), enteredBy,
             dateText(today)});
}

struct Stored
{
    qint64 id;
    QString contract;
    Terms terms;
    QString handled;  // dqcl
};

// The contracts whose term ended before today and that may renew or, with a status to take, have
// not taken it for this end: more than need it (datesOn decides), but not every contract that ever
// ended, which would all be locked on each run.
std::vector<Stored> endedBefore(Database &db, const QDate &today, bool statusToTake)
{
    // Dates are compared as text, which agrees with the calendar because yyyy-MM-dd puts the year
    // first. An empty end date would sort before every day, so it is excluded explicitly.
    QString select = QStringLiteral("select id, htbh, dqcl, %1 from pactinfo where end_date<>'' and end_date<? and "
                                    "((%2)")
                         .arg(QLatin1String(TermColumns), QLatin1String(RenewsAgainCondition));
    // dqcl holds the end date for which the status was last taken; while it equals end_date, a
    // contract that cannot renew is left out.
    select += statusToTake ? QStringLiteral(" or dqcl<>end_date) order by id") : QStringLiteral(") order by id");
    QSqlQuery rows = db.exec(db.dialect().forUpdate(select), {dateText(today)});
    // The rows are copied out in full before the caller starts updating the same table. Columns 0
    // to 2 are id, htbh and dqcl, so the terms start at 3.
    std::vector<Stored> found;
    while (rows.next())
        found.push_back(
            {rows.value(0).toLongLong(), rows.value(1).toString(), termsAt(rows, 3), rows.value(2).toString()});
    return found;
}

}  // namespace

// termsAt reads these columns by position, so their order here and its offsets must change
// together.
const char *const TermColumns = "end_date, zdxy, xyzq, xyzqdw, kxycs, yxycs, tzq, tzqdw";
// Must agree with renewsAgain, or due contracts would not be selected. It does not look at the
// unit: a row with an unknown one is selected, but periodOf gives it no period and datesOn does
// not renew it.
const char *const RenewsAgainCondition = "zdxy=1 and xyzq>0 and (kxycs<=0 or yxycs<kxycs)";

Terms termsAt(const QSqlQuery &row, int first)
{
    Terms t;
    // Text that is not a yyyy-MM-dd date gives an invalid end, for which datesOn computes nothing.
    t.end = dateOf(row.value(first).toString());
    t.autoRenew = row.value(first + 1).toInt() == 1;
    t.renewal = periodOf(row.value(first + 2).toInt(), row.value(first + 3).toString());
    t.renewalsAllowed = row.value(first + 4).toInt();
    t.renewalsDone = row.value(first + 5).toInt();
    t.notice = periodOf(row.value(first + 6).toInt(), row.value(first + 7).toString());
    return t;
}

std::optional<Unit> unitFromText(const QString &text)
{
    for (const Unit unit : {Unit::Day, Unit::Month, Unit::Year}) {
        if (text.trimmed() == unitText(unit))
            return unit;
    }
    return std::nullopt;
}

QString unitText(Unit unit)
{
    switch (unit) {
    case Unit::Day:
        return QStringLiteral("天");
    case Unit::Month:
        return QStringLiteral("月");
    case Unit::Year:
        return QStringLiteral("年");
    }
    return {};
}

Period periodOf(int count, const QString &unit)
{
    // An unknown unit drops the whole period rather than falling back to a default one, so its
    // count has no effect.
    const std::optional<Unit> known = unitFromText(unit);
    if (count <= 0 || !known)
        return {};
    return {count, *known};
}

QStringList unitTexts(const QList<Unit> &units)
{
    QStringList texts;
    for (const Unit unit : units)
        texts << unitText(unit);
    return texts;
}

std::optional<int> countFromText(const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return 0;
    bool whole = false;
    const int count = typed.toInt(&whole);
    // Text too large for an int fails the conversion and is refused like any other text that is
    // not a number.
    return whole && count >= 0 ? std::optional<int>(count) : std::nullopt;
}

QDate shifted(const QDate &date, const Period &period, int times)
{
    const int count = period.count * times;
    switch (period.unit) {
    case Unit::Day:
        return date.addDays(count);
    case Unit::Month:
        return shiftedMonths(date, count);
    case Unit::Year:
        // Years go through the month rule as well, so 28 February 2027 plus one year is 29
        // February 2028.
        return shiftedMonths(date, 12 * count);
    }
    return date;
}

std::optional<QList<int>> parseOffsets(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,，、\\s]+"));
    QList<int> days;
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
        // Only the digits 0 to 9 pass, so signs are refused, and at most four of them, so toInt
        // cannot overflow: "0030" is 30, "00030" is refused.
        if (!allDigits(part) || part.size() > 4)
            return std::nullopt;
        const int day = part.toInt();
        if (day > MaxOffset)
            return std::nullopt;
        // Repeats are dropped silently: "30，7 90、7" gives 90, 30, 7.
        if (!days.contains(day))
            days << day;
    }
    std::sort(days.begin(), days.end(), std::greater<>());
    return days;
}

QString offsetsRefusal(const QString &what)
{
    return QStringLiteral("%1只能填写0到%2之间的整数，用逗号分开，例如“90,60,30,7”！").arg(what).arg(MaxOffset);
}

QString offsetsText(const QList<int> &days)
{
    QStringList parts;
    for (const int day : days)
        parts << QString::number(day);
    return parts.join(u',');
}

QList<int> firstOffsets(const QStringList &texts)
{
    for (const QString &text : texts) {
        const std::optional<QList<int>> days = parseOffsets(text);
        // Invalid and empty texts are both passed over, so a mistyped setting falls through to the
        // next level. "0" does name a day and stops the search.
        if (days && !days->isEmpty())
            return *days;
    }
    return {};
}

bool renewsAgain(const Terms &terms, int done)
{
    // `done` is passed apart from terms.renewalsDone so that datesOn can ask again after each
    // renewal it has counted but not stored.
    return terms.autoRenew && terms.renewal.isSet() && (terms.renewalsAllowed <= 0 || done < terms.renewalsAllowed);
}

Dates datesOn(const Terms &terms, const QDate &today)
{
    Dates d;
    if (!terms.end.isValid())
        return d;
    d.end = terms.end;
    d.renewalsDone = terms.renewalsDone;
    // A term ending today is still running. With an end of 2025-12-31, yearly renewal and today
    // 2027-01-01, the loop renews to 2026-12-31 and again to 2027-12-31; with one renewal allowed
    // it stops at 2026-12-31 and the term has ended. A set period is positive, so the end moves
    // forward on each turn.
    while (d.end < today && renewsAgain(terms, d.renewalsDone)) {
        const QDate next = shifted(d.end, terms.renewal);
        ++d.renewalsDone;
        d.renewals.push_back({d.end, next, d.renewalsDone});
        d.end = next;
    }
    d.ended = d.end < today;
    if (renewsAgain(terms, d.renewalsDone))
        d.nextEnd = shifted(d.end, terms.renewal);
    // Counted from the end reached after the renewals, by the same month-end rule: one month
    // before 28 February 2026 is 31 January.
    if (terms.notice.isSet())
        d.notice = shifted(d.end, terms.notice, -1);
    for (const int days : terms.offsets) {
        d.reminders.push_back({d.end.addDays(-days), days, Before::End});
        if (d.notice.isValid())
            d.reminders.push_back({d.notice.addDays(-days), days, Before::Notice});
    }
    // Reminders falling on the same date keep the order in which they were added.
    std::stable_sort(d.reminders.begin(), d.reminders.end(),
                     [](const Reminder &a, const Reminder &b) { return a.date < b.date; });
    return d;
}

Terms termsOf(Database &db, const QString &contract)
{
    QSqlQuery row = db.exec(
        QStringLiteral("select txts, htfl, %1 from pactinfo where htbh=?").arg(QLatin1String(TermColumns)), {contract});
    if (!row.next())
        return {};
    Terms terms = termsAt(row, 2);
    // The first two selected columns are the contract's own days and its class, which is why its
    // terms start at column 2.
    terms.offsets = ReminderDays(db).of(row.value(0).toString(), row.value(1).toString());
    return terms;
}

QList<int> inheritedOffsets(Database &db, const QString &className)
{
    return ReminderDays(db).of({}, className);
}

ReminderDays::ReminderDays(Database &db)
{
    QSqlQuery rows = db.exec(QStringLiteral("select id, pid, htfl_name, txts from htfl order by id"));
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        m_classes.insert(id, {rows.value(1).toLongLong(), rows.value(3).toString()});
        // Where several classes share a name, the one with the lowest id answers for it; the
        // others can still be reached as parents by id.
        if (!m_byName.contains(rows.value(2).toString()))
            m_byName.insert(rows.value(2).toString(), id);
    }
    m_installation = db.scalar(QStringLiteral("select mrtxts from baseset")).toString();
}

QList<int> ReminderDays::of(const QString &own, const QString &className)
{
    // The separator keeps different pairs apart: without it, "1" with class "2A" and "12" with
    // class "A" would share a key. Results are kept as long as the object lives, so later edits
    // need a new one.
    const QString key = own + u'\x1f' + className;
    auto found = m_found.find(key);
    if (found == m_found.end())
        found =
            m_found.insert(key, firstOffsets(QStringList{own} + classDays(className) + QStringList{m_installation}));
    return *found;
}

QStringList ReminderDays::classDays(const QString &className) const
{
    QStringList days;
    const auto named = m_byName.constFind(className);
    if (named == m_byName.constEnd())
        return days;
    QSet<qint64> seen;
    // Climbs from the class to its parents, nearest first, until a parent id has no row or a class
    // comes up a second time.
    for (auto node = m_classes.constFind(*named); node != m_classes.constEnd() && !seen.contains(node.key());
         node = m_classes.constFind(node->parent)) {
        seen.insert(node.key());
        days << node->days;
    }
    return days;
}

Advanced advanceEndedTerms(Database &db, const QDate &today, const QString &enteredBy)
{
    Advanced done;
    // A write transaction takes SQLite's write lock before anything is read, so two runs cannot
    // both find the same contract due.
    Transaction tx(db, Transaction::Kind::Write);
    const QString endedStatus = db.scalar(QStringLiteral("select dqzt from baseset")).toString().trimmed();
    for (const Stored &row : endedBefore(db, today, !endedStatus.isEmpty())) {
        // These terms carry no reminder days, so only the renewals, the end and the ended flag
        // matter here.
        const Dates d = datesOn(row.terms, today);
        if (!d.renewals.isEmpty()) {
            for (const Renewal &renewal : d.renewals)
                writeRenewal(db, row.contract, renewal, today, enteredBy);
            // The end and the renewal count must be stored together with the change records: they
            // are what keeps the next run from renewing the same terms again.
            db.exec(QStringLiteral("update pactinfo set end_date=?, yxycs=? where id=?"),
                    {dateText(d.end), d.renewalsDone, row.id});
            done.renewals += int(d.renewals.size());
            ++done.contractsRenewed;
        }
        // Compared with the end after any renewals, so a contract that used its last renewal in
        // this run and has ended again takes the status at once.
        if (d.ended && !endedStatus.isEmpty() && row.handled != dateText(d.end)) {
            // Recording the end in dqcl lets a status changed by hand afterwards stand; a
            // different end date that passes makes the contract due again.
            db.exec(QStringLiteral("update pactinfo set htzt=?, dqcl=? where id=?"),
                    {endedStatus, dateText(d.end), row.id});
            ++done.contractsEnded;
        }
    }
    // An exception before this point destroys the transaction uncommitted, which rolls back the
    // whole run.
    tx.commit();
    return done;
}

}  // namespace contractterms
