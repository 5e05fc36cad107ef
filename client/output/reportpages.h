#pragma once
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

// A text on a page and where it stands, in points from the paper's top-left corner.
struct ReportText
{
    QString text;
    QRectF rect;
};

// The pages of a laid-out report, painted one at a time: the preview paints only the pages in
// view, the printer and the PDF writer paint them in turn.
class ReportPages
{
public:
    virtual ~ReportPages() = default;

    // Paper size, orientation and margins.
    virtual QPageLayout pageLayout() const = 0;
    // Lays the pages out again on other paper (page setup).
    virtual void setPageLayout(const QPageLayout &layout) = 0;
    virtual int pageCount() = 0;
    // Paints page `index` (from 0) in points (1/72 inch), origin at the paper's top-left corner;
    // the caller scales the painter to its device.
    virtual void paintPage(QPainter &painter, int index) = 0;
    // The texts of page `index` in reading order, for finding: each cell of a list row, each
    // paragraph or table cell of the other bands.
    virtual std::vector<ReportText> pageTexts(int index) = 0;
};
