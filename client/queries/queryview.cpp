/*
 * Supplies what the statistics windows share: the pick list queries, grid columns with a default
 * width, the totals footer, and the list of all windows. paymentstats and recordqueries build
 * their views from these helpers, and all() gathers the finished views from both.
 */
#include "client/queries/queryview.h"

#include "client/queries/paymentstats.h"
#include "client/queries/recordqueries.h"

#include <QHash>

namespace queryview {

const char *const Classes = "select htfl_name from htfl where pid>=0 order by id";
const char *const Projects = "select xm_name from xmgl where pid>=0 order by id";
const char *const Currencies = "select moneytype from moneytypeset order by id";
const char *const Statuses = "select htzt from htztset order by id";
const char *const Settlements = "select jsfs from jsfsset order by id";
const char *const Departments = "select departname from departset order by id";
const char *const People = "select zrr from zrrset order by id";
const char *const Salespeople = "select ywy from ywyset order by id";
const char *const Partners = "select dwmc from wldwzl order by id";

// The width goes by field name, with 100 for a field not in the table: htmc gets 160, bz 100.
DataGrid::Column column(const char *field, const char *title, DataGrid::Footer footer)
{
    // Numbers, names and parties read whole at the default size.
    static const QHash<QString, int> WideFields = {{"htbh", 140}, {"htmc", 160}, {"sfbh", 140}, {"htjf", 160},
                                                   {"htyf", 160}, {"tzbh", 140}, {"tzmc", 160}, {"tznr", 200}};
    return DataGrid::Column::of(field, title, footer, WideFields.value(QLatin1String(field), 100));
}

// Needs at least two columns, as it writes to the first two without checking and replaces any
// footer they had.
QList<DataGrid::Column> withTotals(QList<DataGrid::Column> columns)
{
    columns[0].footer = DataGrid::Footer::Text;
    columns[0].footerText = QStringLiteral("合计：");
    columns[1].footer = DataGrid::Footer::Count;
    return columns;
}

std::vector<const QueryView *> all()
{
    std::vector<const QueryView *> views;
    for (auto view : {paymentstats::View::Detail, paymentstats::View::ByContract, paymentstats::View::ByPartners,
                      paymentstats::View::BySalesperson})
        views.push_back(&paymentstats::of(view));
    // Bound by reference on purpose: the stored pointers must lead to the static views, not to a
    // loop copy.
    for (const QueryView &view : recordqueries::all())
        views.push_back(&view);
    return views;
}

}  // namespace queryview
