#include "common/db/dailynumber.h"

#include "common/db/database.h"

namespace dailynumber {
namespace {

constexpr int SerialDigits = 4;
constexpr int LastSerial = 9999;

}  // namespace

std::optional<QString> next(Database &db, const QString &table, const QString &column, const QString &prefix,
                            const QDate &day)
{
    const QString start = prefix + u'-' + day.toString(QStringLiteral("yyyyMMdd")) + u'-';
    // the table and column come from the callers' fixed lists
    const QVariant latest =
        db.scalar(QStringLiteral("select %2 from %1 where substr(%2,1,%3)=? order by id desc limit 1")
                      .arg(table, column)
                      .arg(start.size()),
                  {start});
    if (!latest.isValid())
        return start + QString(SerialDigits - 1, u'0') + u'1';
    bool isNumber = false;
    const int serial = latest.toString().right(SerialDigits).toInt(&isNumber);
    if (!isNumber || serial < 0 || serial >= LastSerial)
        return std::nullopt;
    return start + QStringLiteral("%1").arg(serial + 1, SerialDigits, 10, QLatin1Char('0'));
}

}  // namespace dailynumber
