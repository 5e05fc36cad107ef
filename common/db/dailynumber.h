#pragma once
#include <QDate>
#include <QString>

#include <optional>
#include <stdexcept>

class Database;

// The automatic numbers of contracts and their records: a prefix, the day and a serial of four
// digits ("HT-20260301-0001"), continuing from the latest entered number of the day (by id, not
// the highest serial). Only a proposal: the save's duplicate check and the unique index decide.
namespace dailynumber {

constexpr int LastSerial = 9999;

// The latest number of the day does not end in four digits (it was typed so), so no serial
// follows it. The text names what is not a number.
class NotASerial : public std::runtime_error
{
public:
    explicit NotASerial(const QString &tail);
};

// "HT", 2026-03-01 and 1 give "HT-20260301-0001".
QString format(const QString &prefix, const QDate &day, int serial);

// The next number of `column` in `table` for `prefix` ("HT", "SF", …) on `day`; nothing after
// serial 9999. Throws NotASerial when the latest number of the day does not end in a serial.
std::optional<QString> next(Database &db, const QString &table, const QString &column, const QString &prefix,
                            const QDate &day = QDate::currentDate());

// The first number of `taken`'s day after `taken` that no row of `table` has; nothing after serial
// 9999. `taken` is an automatic number.
std::optional<QString> nextFree(Database &db, const QString &table, const QString &column, const QString &taken);

}  // namespace dailynumber
