#pragma once
#include "client/foundation/datagrid.h"
#include "common/db/boundquery.h"

#include <QDate>

#include <vector>

class Database;

// What falls due soon: contracts starting or ending within the next days, what is still owed on
// those ending, notices whose reminding begins within those days, and notices being reminded
// today. Dates are "yyyy-MM-dd" texts, whose order is the calendar's; both ends are included and
// an empty date is never listed.
namespace reminders {

// In the order of the window's tabs.
enum class Page { Starting, Ending, Outstanding, NoticesStarting, NoticesNow };
constexpr int PageCount = 5;

struct PageView
{
    Page page;
    const char *caption;  // the tab's, also the printed page's header
    const char *grid;     // objectName of its grid
    QList<DataGrid::Column> columns;
};
const std::vector<PageView> &pages();

// The page's rows on `today` looking `days` ahead (the notices being reminded ignore `days`).
BoundQuery query(Page page, const QDate &today, int days);

// The installation's settings: show the window after login, and the days of warning.
struct Settings
{
    bool alert = false;
    int days = 7;
};
Settings load(Database &db);
void save(Database &db, const Settings &settings);

}  // namespace reminders
