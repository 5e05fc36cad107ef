#pragma once
#include <QDate>

#include <functional>
#include <vector>

class Database;

// The kinds of data the initialisation window deletes, some by a range of days.
namespace dataclear {

struct Kind
{
    const char *box;      // objectName of its check box
    const char *caption;  // the check box's text, trailing blanks included
    const char *pickers;  // objectName of its date pickers without the "1" / "2"; nullptr: no range
    const char *table;
    const char *dateColumn;  // nullptr: not by date
    const char *fixed;       // a condition every deleted row meets too; nullptr: none
};

// In the order they are deleted.
const std::vector<Kind> &kinds();

// A kind to delete, with its days (both included) when it has a range.
struct Choice
{
    const Kind *kind;
    QDate from;
    QDate to;
};

// Deletes the chosen kinds, in the order of kinds(), in one transaction; cleared contracts take
// their files and history along; `done` hears how many kinds have gone after each. Any failure
// undoes all of them and is thrown on (DbError).
void clear(Database &db, std::vector<Choice> chosen, const std::function<void(int)> &done = {});

}  // namespace dataclear
