/*
 * Builds and reads numbers made of a prefix, the day and a zero-padded serial. A new number
 * continues from the day's row with the highest id; when that one turns out to be taken, a second
 * search walks upward to the first gap. Both match on the leading text of the column, dash
 * included, and neither writes or reserves anything.
 */
#include "common/db/dailynumber.h"

#include "common/db/database.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace dailynumber {
namespace {

constexpr int SerialDigits = 4;

QString startOf(const QString &prefix, const QDate &day)
{
    return prefix + u'-' + day.toString(QStringLiteral("yyyyMMdd")) + u'-';
}

QString dayOf(const QString &number)
{
    // "HT-20260301-0001" leaves "HT-20260301-", the same text startOf() builds.
    return number.left(number.size() - SerialDigits);
}

// The serial a number ends in: four digits, nothing else.
int serialOf(const QString &number)
{
    const QString tail = number.right(SerialDigits);
    // QChar::isDigit() would also accept digits of other scripts; the size test catches text
    // shorter than four characters.
    const bool digits = tail.size() == SerialDigits &&
        std::all_of(tail.begin(), tail.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits)
        throw NotASerial(tail);
    return tail.toInt();
}

QString withSerial(const QString &day, int serial)
{
    return day + QStringLiteral("%1").arg(serial, SerialDigits, 10, QLatin1Char('0'));
}

}  // namespace

NotASerial::NotASerial(const QString &tail)
    : std::runtime_error(QStringLiteral("“%1”不是有效的整数值").arg(tail).toStdString())
{}

QString format(const QString &prefix, const QDate &day, int serial)
{
    return withSerial(startOf(prefix, day), serial);
}

std::optional<QString> next(Database &db, const QString &table, const QString &column, const QString &prefix,
                            const QDate &day)
{
    const QString start = startOf(prefix, day);
    // the table and column come from the callers' fixed lists
    const QVariant latest =
        db.scalar(QStringLiteral("select %2 from %1 where substr(%2,1,%3)=? order by id desc limit 1")
                      .arg(table, column)
                      .arg(start.size()),
                  {start});
    if (!latest.isValid())
        return withSerial(start, 1);
    // If 0009 was entered first and 0007 after it, this proposes 0008.
    const int serial = serialOf(latest.toString());
    if (serial >= LastSerial)
        return std::nullopt;
    return withSerial(start, serial + 1);
}

std::optional<QString> nextFree(Database &db, const QString &table, const QString &column, const QString &taken)
{
    const QString day = dayOf(taken);
    // The day's numbers are read once, so trying thousands of serials costs no further queries.
    QSet<QString> used;
    QSqlQuery numbers =
        db.exec(QStringLiteral("select %2 from %1 where substr(%2,1,%3)=?").arg(table, column).arg(day.size()), {day});
    while (numbers.next())
        used.insert(numbers.value(0).toString());
    for (int serial = serialOf(taken) + 1; serial <= LastSerial; ++serial) {
        if (!used.contains(withSerial(day, serial)))
            return withSerial(day, serial);
    }
    return std::nullopt;
}

}  // namespace dailynumber
