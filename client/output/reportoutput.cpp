#include "client/output/reportoutput.h"

#include "client/output/reportpages.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace reportoutput {
namespace {

// Every device shows the pages at 72 dots per inch, so a font's point size means points on the
// page as the painter's units do; the PDF's coordinates and the printer's are not rounded to dots.
constexpr int PointsPerInch = 72;

// Pages paint in paper coordinates, margins included, so the device gets the paper without
// margins of its own.
QPageLayout wholePaper(const QPageLayout &layout)
{
    QPageLayout paper = layout;
    paper.setMinimumMargins(QMarginsF());
    paper.setMargins(QMarginsF());
    return paper;
}

// The indexes (from 0) of the pages in `chosen` (numbered from 1; all when empty).
QList<int> chosenPages(int count, const QPageRanges &chosen)
{
    QList<int> indexes;
    for (int i = 0; i < count; ++i)
        if (chosen.isEmpty() || chosen.contains(i + 1))
            indexes << i;
    return indexes;
}

// The pages chosen on a paged device, one device page each; false when the device fails or
// `progress` stops the work.
bool paintChosen(QPagedPaintDevice &device, ReportPages &pages, const QPageRanges &chosen, const Progress &progress)
{
    const QList<int> indexes = chosenPages(pages.pageCount(), chosen);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double xScale = device.logicalDpiX() / 72.0;
    const double yScale = device.logicalDpiY() / 72.0;
    for (int done = 0; done < indexes.size(); ++done) {
        if (done > 0 && !device.newPage())
            return false;
        paintScaled(painter, pages, indexes[done], xScale, yScale);
        if (progress && !progress(done + 1, int(indexes.size()))) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}

}  // namespace

void paintScaled(QPainter &painter, ReportPages &pages, int index, double xScale, double yScale)
{
    painter.save();
    painter.scale(xScale, yScale);
    pages.paintPage(painter, index);
    painter.restore();
}

QImage renderPage(ReportPages &pages, int index, double pixelsPerPoint, double devicePixelRatio)
{
    const QSizeF points = pages.pageLayout().fullRect(QPageLayout::Point).size();
    const double scale = pixelsPerPoint * devicePixelRatio;
    QImage image(std::max(1, int(std::lround(points.width() * scale))),
                 std::max(1, int(std::lround(points.height() * scale))), QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMeter = int(std::lround(PointsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The image's painter already works in device-independent pixels.
    paintScaled(painter, pages, index, pixelsPerPoint, pixelsPerPoint);
    return image;
}

bool writePdf(ReportPages &pages, const QString &file, const QString &title, const Progress &progress)
{
    bool stopped = false;
    const Progress watched = [&](int done, int total) {
        stopped = progress && !progress(done, total);
        return !stopped;
    };
    bool written = false;
    {
        QPdfWriter writer(file);
        writer.setResolution(PointsPerInch);
        writer.setTitle(title.isEmpty() ? QFileInfo(file).completeBaseName() : title);
        writer.setCreator(QStringLiteral("pact"));
        written =
            writer.setPageLayout(wholePaper(pages.pageLayout())) && paintChosen(writer, pages, QPageRanges(), watched);
    }
    // A stopped PDF is only part of the report; a file that could not be opened is left alone.
    if (stopped)
        QFile::remove(file);
    return written;
}

void print(ReportPages &pages, QPrinter &printer, const Progress &progress)
{
    printer.setResolution(PointsPerInch);
    printer.setPageLayout(pages.pageLayout());
    // After the layout, which would otherwise bring its margins back into the painter's origin.
    printer.setFullPage(true);
    paintChosen(printer, pages, printer.pageRanges(), progress);
}

}  // namespace reportoutput
