#pragma once
#include <QDate>
#include <QString>

#include <optional>

class Database;

// The automatic numbers of contracts and their records: a prefix, the day and a serial of four
// digits ("HT-20260301-0001"), continuing from the latest entered number of the day (by id, not
// the highest serial). Only a proposal: the save's duplicate check and the unique index decide.
namespace dailynumber {

// The next number of `column` in `table` for `prefix` ("HT", "SF", …) on `day`; nothing after
// serial 9999, or when the latest number of the day does not end in a serial.
std::optional<QString> next(Database &db, const QString &table, const QString &column, const QString &prefix,
                            const QDate &day = QDate::currentDate());

}  // namespace dailynumber
