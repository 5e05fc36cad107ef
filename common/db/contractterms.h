#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
class QSqlQuery;

// A contract's terms: whether it renews by itself and for how long, by when notice must be given,
// and when to remind of both. Every date is computed here, from what the contract stores, each
// time it is needed; nothing derived is kept, so an edited setting counts at once.
namespace contractterms {

// What a new installation reminds at: days before a term's end and before its notice date.
constexpr const char *DefaultOffsets = "90,60,30,7";

enum class Unit { Day, Month, Year };

struct Period
{
    int count = 0;  // 0: none
    Unit unit = Unit::Month;

    bool isSet() const { return count > 0; }
};

// The stored text of a unit: "天", "月", "年"; nothing for any other text.
std::optional<Unit> unitFromText(const QString &text);
QString unitText(Unit unit);
// A stored count and unit; no period when the count is not positive or the unit unknown.
Period periodOf(int count, const QString &unit);
// The units each period is given in: a renewal in months or years, a notice in days or months.
inline const QList<Unit> RenewalUnits{Unit::Month, Unit::Year};
inline const QList<Unit> NoticeUnits{Unit::Day, Unit::Month};
QStringList unitTexts(const QList<Unit> &units);
// A count as typed (a period's length, renewals): empty is 0; nothing for what is not a whole
// number from 0.
std::optional<int> countFromText(const QString &text);

// `date` moved by `times` periods (negative: back). A month keeps the day of the month, or ends on
// the month's last day when that is shorter (31 January + 1 month = 28/29 February); a date on its
// month's last day moves to the last day of the month it reaches (30 April + 1 month = 31 May).
QDate shifted(const QDate &date, const Period &period, int times = 1);

// Reminder days as stored, "90,60,30,7" (also with "，", "、" or blanks between): the days, the
// largest first, each once; nothing when a part is not a whole number from 0 to MaxOffset. The
// empty text names no days.
constexpr int MaxOffset = 3660;
std::optional<QList<int>> parseOffsets(const QString &text);
// What an operator is told when the days `what` names are not valid.
QString offsetsRefusal(const QString &what);
// The stored form: "90,60,30,7".
QString offsetsText(const QList<int> &days);
// The days of the first text that names any (the contract's, its classes', the installation's); a
// text that is not valid names none.
QList<int> firstOffsets(const QStringList &texts);

// What a contract stores of its terms.
struct Terms
{
    QDate end;  // the current term's last day; invalid: no end date, nothing is computed
    bool autoRenew = false;
    Period renewal;           // the length of each further term
    int renewalsAllowed = 0;  // 0: no limit
    int renewalsDone = 0;
    Period notice;       // before the end
    QList<int> offsets;  // reminder days
};

// Whether a term follows the current one, after `done` renewals.
bool renewsAgain(const Terms &terms, int done);

enum class Before { End, Notice };

struct Reminder
{
    QDate date;
    int days;  // before the end or the notice date
    Before before;

    bool operator==(const Reminder &other) const
    {
        return date == other.date && days == other.days && before == other.before;
    }
};

// One move of the end date: the term that ended on `from` renewed to end on `to`.
struct Renewal
{
    QDate from;
    QDate to;
    int number;  // the contract's renewals with this one
};

// The terms as they stand on a day.
struct Dates
{
    QDate end;                  // the current term's last day
    QDate notice;               // the last day to give notice; invalid without a notice period
    QDate nextEnd;              // the following term's last day; invalid when none follows
    QList<Renewal> renewals;    // the renewals due by then, not yet stored, in order
    int renewalsDone = 0;       // with those
    bool ended = false;         // the last term ended before the day
    QList<Reminder> reminders;  // of the current term, by date
};

// `terms` on `today`: a term that ended before today is followed by the next while renewals are
// left, as often as needed. Nothing (an invalid end) without an end date.
Dates datesOn(const Terms &terms, const QDate &today);

// The stored terms' columns, for a select of one's own: end_date, zdxy, xyzq, xyzqdw, kxycs, yxycs,
// tzq, tzqdw.
extern const char *const TermColumns;
// The SQL of renewsAgain on pactinfo's columns, after the renewals it has done.
extern const char *const RenewsAgainCondition;
// The terms of a row selected with TermColumns from column `first` on, without reminder days.
Terms termsAt(const QSqlQuery &row, int first);

// A contract's terms as stored, with the reminder days that apply to it: its own, else its class's
// or the nearest class's above it, else the installation's. Nothing (no end) for an unknown
// contract. Throws DbError.
Terms termsOf(Database &db, const QString &contract);
// The reminder days of contracts by their own text and their class, as termsOf finds them: their
// own, else their class's or the nearest class's above it, else the installation's. The classes and
// the installation's days are read once, for as many contracts as asked. Throws DbError.
class ReminderDays
{
public:
    explicit ReminderDays(Database &db);
    QList<int> of(const QString &own, const QString &className);

private:
    struct Class
    {
        qint64 parent;
        QString days;
    };
    // A tree that loops ends where it meets itself.
    QStringList classDays(const QString &className) const;

    QHash<qint64, Class> m_classes;
    QHash<QString, qint64> m_byName;
    QString m_installation;
    QHash<QString, QList<int>> m_found;
};

// The reminder days a contract of `className` takes when it names none of its own: its class's or
// the nearest class's above it, else the installation's. Throws DbError.
QList<int> inheritedOffsets(Database &db, const QString &className);

// What the ending of terms did.
struct Advanced
{
    int renewals = 0;  // change records written
    int contractsRenewed = 0;
    int contractsEnded = 0;  // that took the installation's status
};

// Every contract whose term ended before `today` moves on: one with renewals left to its next
// term (again, for terms missed since), with one change record of its end date per term written in
// `enteredBy`'s name; one without takes the installation's status for ended terms, once for each
// end date. One transaction; running it again changes nothing. Throws DbError.
Advanced advanceEndedTerms(Database &db, const QDate &today, const QString &enteredBy = {});

}  // namespace contractterms
