#include "client/output/reportoutput.h"

#include "client/output/reportpages.h"

#include <QFileInfo>
#include <QImage>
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

// The pages in `chosen` (numbered from 1; all when empty) on a paged device, one device page each.
bool paintChosen(QPagedPaintDevice &device, ReportPages &pages, const QPageRanges &chosen)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double xScale = device.logicalDpiX() / 72.0;
    const double yScale = device.logicalDpiY() / 72.0;
    const int count = pages.pageCount();
    bool first = true;
    for (int i = 0; i < count; ++i) {
        if (!chosen.isEmpty() && !chosen.contains(i + 1))
            continue;
        if (!first && !device.newPage())
            return false;
        paintScaled(painter, pages, i, xScale, yScale);
        first = false;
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

bool writePdf(ReportPages &pages, const QString &file, const QString &title)
{
    QPdfWriter writer(file);
    writer.setResolution(PointsPerInch);
    writer.setTitle(title.isEmpty() ? QFileInfo(file).completeBaseName() : title);
    writer.setCreator(QStringLiteral("pact"));
    if (!writer.setPageLayout(wholePaper(pages.pageLayout())))
        return false;
    return paintChosen(writer, pages, QPageRanges());
}

void print(ReportPages &pages, QPrinter &printer)
{
    printer.setResolution(PointsPerInch);
    printer.setPageLayout(pages.pageLayout());
    // After the layout, which would otherwise bring its margins back into the painter's origin.
    printer.setFullPage(true);
    paintChosen(printer, pages, printer.pageRanges());
}

}  // namespace reportoutput
