#pragma once
#include "client/foundation/datagrid.h"
#include "common/db/boundquery.h"

#include <QColor>

#include <functional>
#include <vector>

class Condition;
class Dataset;
class Dialect;

// One criterion of a search dialog: a text field, a pick list, a date range with its box, or a
// list of fixed choices whose "全部" stands for every choice.
struct Criterion
{
    enum class Control {
        Text,
        List,
        Dates,
        Archive,      // 全部 / 已归档 / 未归档 on the archive flag
        PaymentType,  // 全部 / 收款 / 付款, any other text matched whole
    };
    Control control;
    const char *label;
    const char *name;    // objectName of the field, list or check box
    const char *column;  // qualified with its table
    // List: the contract field whose name list it offers ("htfl", "zrr"), or fixed items after "|"
    const char *items = nullptr;
    bool completes = false;                     // List: initials typed are completed from that name list
    const char *from = nullptr, *to = nullptr;  // Dates: the two pickers
};

// A list window over the whole register: its grid, its filter buttons, the search dialog that
// replaces the list, and its report layout. The follow-up record queries and the payment
// statistics are each one of these.
struct QueryView
{
    const char *window;  // objectName, "Tfrmhtzxqkinfo"
    const char *caption;
    const char *action;  // the main window's menu item
    const char *permission;
    const char *layout;  // report layout base name
    const char *noExport, *noPrint;
    QList<DataGrid::Column> columns;
    // The filter buttons (objectName, text); the first lists everything.
    std::vector<std::pair<const char *, const char *>> filters;
    std::function<BoundQuery(int filter, const Dialect &)> list;
    std::function<QColor(const Dataset &, int row)> rowColour;
    const char *searchWindow;
    std::vector<Criterion> criteria;
    // The list narrowed to a search's condition (an empty one: all of it).
    std::function<BoundQuery(const Condition &)> search;
};

namespace queryview {

DataGrid::Column column(const char *field, const char *title, DataGrid::Footer footer = DataGrid::Footer::None);
// A contract column under the register's title for it.
DataGrid::Column contractColumn(const char *field, DataGrid::Footer footer = DataGrid::Footer::None);
// The first column's footer says "合计：", the second counts the rows.
QList<DataGrid::Column> withTotals(QList<DataGrid::Column> columns);

// A pick list's initials are completed from its names.
constexpr bool Completes = true;

// Every list window of the statistics menu, in its order.
std::vector<const QueryView *> all();

}  // namespace queryview
