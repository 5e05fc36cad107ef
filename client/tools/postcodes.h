#pragma once
#include "common/db/boundquery.h"

#include <QString>

#include <vector>

class Database;
class Dialect;

// The cities with their area codes and postcodes (table ybqh), kept by the operators: the list in
// the order the database returns it, its search by one field, and the (province, city) pair that
// may be entered once only.
namespace postcodes {

struct SearchField
{
    const char *title;
    const char *column;
};
// The fields the search offers, in the order of its list.
const std::vector<SearchField> &searchFields();

BoundQuery all();
// The rows whose field contains the text; a blank text lists every row.
BoundQuery search(const Dialect &dialect, const SearchField &field, const QString &text);

// True when a row holds this province and city.
bool taken(Database &db, const QString &province, const QString &city);

}  // namespace postcodes
