/*
 * Draws a grid view directly onto a printer. preview() opens the dialog, and its paint requests
 * call render(), which reads the view's header, column widths and model afresh on each call. It
 * first fits the visible columns to the page, then fills page after page, repeating the page title
 * and the column titles on each. No layout is kept between calls, and the grid must stay alive
 * while the dialog runs.
 */
#include "client/output/gridprinter.h"

#include "client/foundation/datagrid.h"
#include "common/db/dataset.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QModelIndex>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace gridprinter {
namespace {

struct PrintColumn
{
    // The model's column. The order of the list carries the visual order, so columns the user has
    // moved print where they are shown.
    int logical;
    double width;  // in page units, after fitting
};

}  // namespace

void render(QPrinter *printer, const DataGrid *grid, const QString &pageTitle)
{
    const QTableView *view = grid->view();
    const QAbstractItemModel *model = view->model();
    const QHeaderView *header = view->horizontalHeader();
    QList<PrintColumn> columns;
    double total = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (view->isColumnHidden(logical))
            continue;
        // Still in screen pixels here; the scale is known only after the total.
        columns << PrintColumn{logical, double(view->columnWidth(logical))};
        total += view->columnWidth(logical);
    }
    QPainter painter(printer);
    // Leaves before the division below, since without visible columns the total width would be 0.
    if (columns.isEmpty() || !painter.isActive())
        return;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    // Columns of 100 and 300 pixels on a page 8000 units wide get a scale of 20 and become 2000
    // and 6000 units.
    const double scale = page.width() / total;  // fit to the page width
    for (PrintColumn &c : columns)
        c.width *= scale;

    QFont body(QStringLiteral("宋体"));
    body.setPointSizeF(9);
    QFont bold = body;
    bold.setBold(true);
    QFont titleFont = bold;
    titleFont.setPointSizeF(12);
    // Measured for the printer, not the screen, so that row heights and page height share one
    // unit.
    const QFontMetricsF bodyMetrics(body, printer);
    const double rowHeight = bodyMetrics.height() * 1.5;
    // The half line left over in a one-line row. Wrapped rows get it too, so three lines take
    // about 3.5 line heights.
    const double padding = rowHeight - bodyMetrics.height();
    const double titleHeight = QFontMetricsF(titleFont, printer).height() * 1.8;
    constexpr int CellFlags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWrapAnywhere;
    const auto textAt = [model](int row, const PrintColumn &c) {
        return model->index(row, c.logical).data(Qt::DisplayRole).toString().remove(u'\r');
    };
    // Long texts wrap: the row is as tall as its tallest cell.
    const auto heightOf = [&](int row) {
        double height = rowHeight;
        for (const PrintColumn &c : columns) {
            // Must have the same width as the rectangle the cell is drawn in below, or measuring
            // and drawing would wrap differently.
            const QRectF room(0, 0, c.width - 4, page.height());
            height = std::max(height, bodyMetrics.boundingRect(room, CellFlags, textAt(row, c)).height() + padding);
        }
        return height;
    };

    int row = 0;
    const int rows = model->rowCount();
    // The test comes last so that a grid without rows still prints one page with its titles.
    do {
        double y = 0;
        painter.setFont(titleFont);
        painter.drawText(QRectF(0, y, page.width(), titleHeight), Qt::AlignCenter, pageTitle);
        y += titleHeight;
        painter.drawLine(QPointF(0, y), QPointF(page.width(), y));
        y += rowHeight * 0.3;
        painter.setFont(bold);
        double x = 0;
        for (const PrintColumn &c : columns) {
            painter.drawText(QRectF(x + 2, y, c.width - 4, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                             model->headerData(c.logical, Qt::Horizontal).toString());
            x += c.width;
        }
        y += rowHeight;
        painter.setFont(body);
        const double firstRowTop = y;
        for (; row < rows; ++row) {
            // a row taller than a whole page is cut at the page's foot
            const double height = std::min(heightOf(row), page.height() - firstRowTop);
            // The row that does not fit opens the next page, as `row` is not advanced. The cap
            // above lets the first row of a page pass this test; without it an overlong row would
            // break here on page after page without end.
            if (y + height > page.height())
                break;
            x = 0;
            for (const PrintColumn &c : columns) {
                const QVariant colour = model->index(row, c.logical).data(Qt::ForegroundRole);
                painter.setPen(colour.isValid() ? colour.value<QColor>() : QColor(Qt::black));
                painter.drawText(QRectF(x + 2, y, c.width - 4, height), CellFlags, textAt(row, c));
                x += c.width;
            }
            // The last cell's colour would otherwise carry over to the next page's title and line.
            painter.setPen(Qt::black);
            y += height;
        }
    } while (row < rows && printer->newPage());
}

void preview(QWidget *parent, const DataGrid *grid, const QString &pageTitle)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    // The dialog emits this whenever it needs the pages, also after a change of paper or
    // orientation, so the columns are fitted anew to the page in use.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [grid, pageTitle](QPrinter *target) { render(target, grid, pageTitle); });
    dialog.exec();
}

}  // namespace gridprinter
