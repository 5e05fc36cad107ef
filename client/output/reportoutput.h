#pragma once
#include <QString>

class QImage;
class QPainter;
class QPrinter;
class ReportPages;

// Where a report's pages go: the preview's page images, the printer, a PDF file. All of them
// paint through paintScaled, so a page looks the same everywhere; only the scale differs.
namespace reportoutput {

// Paints page `index` with the painter scaled from points to `xScale`, `yScale` device pixels.
void paintScaled(QPainter &painter, ReportPages &pages, int index, double xScale, double yScale);

// The page on white paper at `pixelsPerPoint` (times `devicePixelRatio` for sharp high-DPI screens).
QImage renderPage(ReportPages &pages, int index, double pixelsPerPoint, double devicePixelRatio = 1.0);

// Writes every page to a PDF on the pages' paper; false when the file cannot be written.
bool writePdf(ReportPages &pages, const QString &file, const QString &title = QString());

// Prints on the pages' paper, only the pages the printer's page ranges name (all when none).
void print(ReportPages &pages, QPrinter &printer);

}  // namespace reportoutput
