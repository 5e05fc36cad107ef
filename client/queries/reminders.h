#pragma once
#include "client/foundation/datagrid.h"
#include "common/db/boundquery.h"
#include "common/db/duereminders.h"

#include <QDate>

#include <optional>
#include <vector>

class Database;
class Dataset;

// What falls due soon: contracts starting or ending within the next days, what is still owed on
// those ending, notices whose reminding begins within those days, and notices being reminded
// today. Dates are "yyyy-MM-dd" texts, whose order is the calendar's; both ends are included and
// an empty date is never listed.
namespace reminders {

// In the order of the window's tabs. The last three list what duereminders finds due today.
enum class Page { Starting, Ending, Outstanding, NoticesStarting, NoticesNow, TermEnds, NoticeDates, Instalments };
constexpr int PageCount = 8;

struct PageView
{
    Page page;
    const char *caption;  // the tab's, also the printed page's header
    const char *grid;     // objectName of its grid
    QList<DataGrid::Column> columns;
};
const std::vector<PageView> &pages();

// The page's rows on `today` looking `days` ahead (the notices being reminded ignore `days`); not
// for the pages of reminders due.
BoundQuery query(Page page, const QDate &today, int days);

// The pages of reminders due: the page of a kind, the kind of a page (nothing for the others).
Page pageOf(duereminders::Kind kind);
std::optional<duereminders::Kind> kindOf(Page page);
// The fields of their rows (htbh, htmc, sjrq, ts, zt, fqid, wswfje) and the rows of `due` of the page's
// kind, in that order.
QStringList dueFields();
std::vector<QVariantList> dueRows(Page page, const QList<duereminders::Due> &due);
// What a row of those pages names: its event, for an acknowledgement.
duereminders::Due dueAt(Page page, const Dataset &list, int row);
// "还有30天", "今天", "已过5天".
QString daysText(int days);

// The installation's settings: show the window after login, and the days of warning.
struct Settings
{
    bool alert = false;
    int days = 7;
};
Settings load(Database &db);
void save(Database &db, const Settings &settings);

}  // namespace reminders
