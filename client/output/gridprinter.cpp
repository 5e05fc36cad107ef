/*
 * Lays the grid out as pages and hands them to the report preview under the same title.
 */
#include "client/output/gridprinter.h"

#include "client/output/gridpages.h"
#include "client/output/reportpreview.h"

namespace gridprinter {

void preview(QWidget *parent, const DataGrid *grid, const QString &pageTitle)
{
    GridPages pages(*grid, pageTitle);
    ReportPreview::show(parent, pages, pageTitle);
}

}  // namespace gridprinter
