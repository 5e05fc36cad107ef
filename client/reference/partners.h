#pragma once
#include "common/db/boundquery.h"
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class Database;

// The partner register's rules without windows: numbering, class look-up, the duplicate check and
// the query form's condition.
namespace partners {

inline const char *const AllPartners = "select * from wldwzl";
inline const QString RootClass = QStringLiteral("往来单位分类");

// The number proposed for a new partner: the most recently entered partner's number plus one,
// padded with zeros to the digit count of the settings; "1" padded when there is none. Nothing
// when that number is not a whole number, or the digit count is outside 1 to 10 for a first one.
std::optional<QString> nextNumber(Database &db);

// The class's id; 0 for a blank or unknown class.
qint64 classId(Database &db, const QString &className);
bool numberTaken(Database &db, const QString &number);

// The query form's criteria, by column, in the order the condition joins them.
struct Criterion
{
    QString column;
    QString text;
};
// Every filled criterion, fuzzy (contains) or exact; all partners when none is filled.
BoundQuery search(Database &db, const QList<Criterion> &criteria, bool exact);

// The first partner class (root excluded) whose name or short code contains `text`: the query
// form's class field.
std::optional<QString> classMatching(Database &db, const QString &text);

}  // namespace partners
