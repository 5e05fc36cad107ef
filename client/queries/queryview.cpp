/*
 * Holds the helpers that build grid columns for the list windows, and gathers the finished windows
 * of three namespaces into one list. The windows use the helpers while they are being made; all()
 * then collects pointers to the results.
 */
#include "client/queries/queryview.h"

#include "client/queries/instalmentqueries.h"
#include "client/queries/paymentstats.h"
#include "client/queries/recordqueries.h"
#include "common/db/contractcolumns.h"

#include <QHash>

namespace queryview {

DataGrid::Column column(const char *field, const char *title, DataGrid::Footer footer)
{
    // Numbers, names and parties read whole at the default size.
    static const QHash<QString, int> WideFields = {{"htbh", 140}, {"htmc", 160}, {"sfbh", 140}, {"htjf", 160},
                                                   {"htyf", 160}, {"tzbh", 140}, {"tzmc", 160}, {"tznr", 200}};
    // A field not listed above gets a width of 100.
    return DataGrid::Column::of(field, title, footer, WideFields.value(QLatin1String(field), 100));
}

DataGrid::Column contractColumn(const char *field, DataGrid::Footer footer)
{
    // The leading :: reaches the global contractColumn; without it the name would mean this
    // function.
    return column(field, ::contractColumn(field).title, footer);
}

QList<DataGrid::Column> withTotals(QList<DataGrid::Column> columns)
{
    // The list must hold at least two columns, and footers already set on these two are replaced.
    columns[0].footer = DataGrid::Footer::Text;
    columns[0].footerText = QStringLiteral("合计：");
    columns[1].footer = DataGrid::Footer::Count;
    return columns;
}

// The pointers stay valid because each view lives in a static object of its namespace.
std::vector<const QueryView *> all()
{
    std::vector<const QueryView *> views;
    for (auto view : {paymentstats::View::Detail, paymentstats::View::ByContract, paymentstats::View::ByPartners,
                      paymentstats::View::BySalesperson})
        views.push_back(&paymentstats::of(view));
    views.push_back(&instalmentqueries::view());
    for (const QueryView &view : recordqueries::all())
        views.push_back(&view);
    return views;
}

}  // namespace queryview
