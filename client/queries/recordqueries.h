#pragma once
#include "client/foundation/datagrid.h"
#include "common/db/condition.h"

#include <QString>
#include <QVariantList>

#include <vector>

class Dialect;

// The four windows that list one kind of follow-up record over the whole register, joined with
// the contract's name and archive flag: one definition each, read by one window and one search
// dialog.
namespace recordqueries {

enum class Kind { Execution, Change, Breach, Claim };

// One criterion of a search dialog: a text field, a pick list, or a date range with its box.
struct Criterion
{
    enum class Control { Text, List, Dates };
    Control control;
    const char *label;
    const char *name;    // objectName of the field, list or check box
    const char *column;  // qualified with its table
    const char *items = nullptr;  // List: the query of its items, or fixed items after "|"
    const char *lookup = nullptr;  // List: the table completed from initials
    const char *from = nullptr, *to = nullptr;  // Dates: the two pickers
};

struct Definition
{
    Kind kind;
    const char *window;  // objectName, "Tfrmhtzxqkinfo"
    const char *caption;
    const char *action;  // the main window's menu item
    const char *permission;
    const char *table;
    const char *contractColumns;  // of pactinfo, besides htmc and htsfgd
    const char *searchWindow;
    const char *layout;  // report layout base name
    const char *noExport, *noPrint;
    QList<DataGrid::Column> columns;
    std::vector<Criterion> criteria;
};

const std::vector<Definition> &all();
const Definition &of(Kind kind);

enum class Archive { All, NotArchived, Archived };

struct Query
{
    QString sql;
    QVariantList values;
};

// Every record of the kind, newest first; only those of unarchived or archived contracts.
Query list(const Definition &def, Archive archive, const Dialect &dialect);
// The records matching a search's condition, newest first.
Query search(const Definition &def, const Condition &condition);

}  // namespace recordqueries
