#pragma once
#include <QString>

class DataGrid;
class QWidget;

// Prints a grid as it is shown, in the reports' preview: from it the user prints, sets the paper up
// and saves a PDF (the layout on pages is GridPages').
namespace gridprinter {

void preview(QWidget *parent, const DataGrid *grid, const QString &pageTitle);

}  // namespace gridprinter
