#pragma once
#include <QString>

class DataGrid;
class QPrinter;
class QWidget;

// Prints a grid as it is shown: its visible columns fitted to the page width, the page header
// text centred above a line, the column titles in bold, cell text in its own colour.
namespace gridprinter {

// Lays the grid out on the printer's pages.
void render(QPrinter *printer, const DataGrid *grid, const QString &pageTitle);
// The print preview, from which the user prints or saves a PDF.
void preview(QWidget *parent, const DataGrid *grid, const QString &pageTitle);

}  // namespace gridprinter
