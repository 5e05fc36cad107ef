#pragma once
#include "common/db/boundquery.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class Dialect;

// The notices of the office (table tongzhi): the list, newest first, and its search by one field.
namespace notices {

// Every notice, newest first.
BoundQuery all();

// The values offered for a notice's importance and category; others may be typed.
QStringList importanceLevels();
QStringList categories();

// A field the search offers, and the input it is searched with.
struct SearchField
{
    enum class Input { Text, Importance, Category, Dates };
    const char *title;
    const char *column;
    Input input;
};
// The fields in the order the search lists them.
const std::vector<SearchField> &searchFields();

// The list narrowed by one field. Text is contained (fuzzy) or equal (exact); a blank text lists
// every notice when fuzzy and those without a value when exact. The importance is always matched
// exactly; a date field lies between `from` and `to`, both included.
BoundQuery search(const Dialect &dialect, const SearchField &field, const QString &text, const QDate &from,
                  const QDate &to, bool exact);

}  // namespace notices
