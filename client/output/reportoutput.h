#pragma once
#include <QString>

#include <functional>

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

// Told after each page (pages done, pages in all); false stops the work.
using Progress = std::function<bool(int done, int total)>;

// Writes every page to a PDF on the pages' paper; false when the file cannot be written or the
// work was stopped, which leaves no file.
bool writePdf(ReportPages &pages, const QString &file, const QString &title = QString(),
              const Progress &progress = Progress());

// Prints on the pages' paper, only the pages the printer's page ranges name (all when none).
void print(ReportPages &pages, QPrinter &printer, const Progress &progress = Progress());

}  // namespace reportoutput
