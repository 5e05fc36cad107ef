/*
 * Answers the partner register's questions straight from the database: which number to propose
 * next, which id a class name has, whether a number is in use, and how the query form's criteria
 * become one bound statement. The functions keep no state between calls, so each answer reflects
 * the tables at that moment. Nothing here reserves a proposed number.
 */
#include "client/reference/partners.h"

#include "common/db/condition.h"
#include "common/db/database.h"
#include "common/db/namelookup.h"
#include "common/db/seed.h"
#include "common/text/trim.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace partners {
namespace {

constexpr int LongestNumber = 10;

QString padded(const QString &digits, int length)
{
    return digits.size() < length ? QString(length - digits.size(), u'0') + digits : digits;
}

}  // namespace

std::optional<QString> nextNumber(Database &db)
{
    // The digit count is needed on both paths, so a missing settings row throws even when partners
    // exist.
    const QVariant length = db.scalar(QStringLiteral("select wldwid_length from baseset"));
    if (!length.isValid())
        throw missingSettingsRow();
    const int digits = length.toInt();
    const QVariant last = db.scalar(QStringLiteral("select dwbh from wldwzl order by id desc limit 1"));
    if (!last.isValid()) {
        // Only a first number is refused for a digit count out of range; later ones cap the count
        // instead.
        if (digits < 1 || digits > LongestNumber)
            return std::nullopt;
        return padded(QStringLiteral("1"), digits);
    }
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    const QString number = trimBlanks(last.toString());
    bool fits = false;
    const qulonglong value = number.toULongLong(&fits);
    // toULongLong alone would accept a leading plus sign, hence the digits-only pattern. The
    // largest value is refused because adding one would wrap to 0.
    if (!whole.match(number).hasMatch() || !fits || value == std::numeric_limits<qulonglong>::max())
        return std::nullopt;
    // With 4 digits, "0099" gives "0100" and "9999" gives "10000", since padding never shortens.
    return padded(QString::number(value + 1), std::min(digits, LongestNumber));
}

qint64 classId(Database &db, const QString &className)
{
    const QString name = trimBlanks(className);
    if (name.isEmpty())
        return 0;
    // No matching row turns into 0 here, the same answer as for a blank name.
    return db.scalar(QStringLiteral("select id from dwfl where fl_name=?"), {name}).toLongLong();
}

bool numberTaken(Database &db, const QString &number)
{
    return db.count(QStringLiteral("select count(*) from wldwzl where dwbh=?"), {number}) > 0;
}

BoundQuery search(Database &db, const QList<Criterion> &criteria, bool exact)
{
    Condition condition(db.dialect());
    for (const Criterion &c : criteria)
        condition.addText(c.column, c.text, exact);
    return {QLatin1String(AllPartners) + condition.where(), condition.values()};
}

std::optional<QString> classMatching(Database &db, const QString &text)
{
    const QString typed = trimBlanks(text);
    if (typed.isEmpty())
        return std::nullopt;
    return namelookup::firstByCodeOrName(db, QStringLiteral("dwfl"), QStringLiteral("fl_name"), typed,
                                         QStringLiteral("fl_name<>?"), {RootClass});
}

}  // namespace partners
