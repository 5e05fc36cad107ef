/*
 * Lays the visible columns and rows of a grid out on pages, then paints a page or lists its texts
 * with their rectangles. Column widths are measured at the largest size, the paper, size and
 * column groups are fitted from them, and rows are cut into pages at the fitted size. That size is
 * shared state which the fonts read, so a step run out of order would measure with the wrong one.
 * Painting and listing walk a page through the same function, which keeps their positions equal.
 */
#include "client/output/gridpages.h"

#include "client/output/plaintextlayout.h"

#include "client/foundation/datagrid.h"
#include "common/db/dialect.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QPageSize>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

constexpr qreal LargestSize = 10;  // points: the grid at its most readable
constexpr qreal SmallestSize = 7;  // and the least it may be made to fit the page
constexpr qreal Padding = 2.5;
constexpr qreal TitleSize = 13;
// A long text wraps at about this many characters' width rather than widen its column further.
constexpr int WidestText = 24;
constexpr int WrapFlags = Qt::TextWordWrap;

QPageLayout defaultPage(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(10, 12, 10, 12), QPageLayout::Millimeter);
}

qreal bodyWidth(const QPageLayout &page)
{
    return page.paintRect(QPageLayout::Point).width();
}

// The font at the painter's scale: painters of this engine work in points.
QFont inPoints(QFont font, const QPainter &painter)
{
    // Drawing scales a font's point size by the device's dpi over 72. The inverse factor cancels
    // that: at 96 dpi a size of 10 becomes 7.5 points, which draws at 10 units, as measured.
    font.setPointSizeF(font.pointSizeF() * 72 / painter.device()->logicalDpiY());
    return font;
}

}  // namespace

GridPages::GridPages(const DataGrid &grid, QString title)
    : m_grid(grid), m_title(std::move(title)), m_page(defaultPage(QPageLayout::Portrait))
{
    layOut();  // the paper it chooses is asked for first
}

// Defined here because destroying m_text needs the full PlainTextLayout type, which the header
// only declares.
GridPages::~GridPages() = default;

void GridPages::setPageLayout(const QPageLayout &layout)
{
    m_page = layout;
    // Both flags are set before layOut(): the first keeps fit() from replacing the paper, the
    // second makes layOut() run again instead of returning at once.
    m_paperChosen = true;
    m_laidOut = false;
    layOut();
}

// Uses the current m_size, so the same call gives 10 points while columns are measured and the
// fitted size after fit().
QFont GridPages::font(bool bold) const
{
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(m_size);
    f.setBold(bold);
    return f;
}

QString GridPages::cellText(int row, const Column &c) const
{
    const QModelIndex index = m_grid.view()->model()->index(row, c.logical);
    if (c.checkBox)
        return index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("是") : QStringLiteral("否");
    return index.data(Qt::DisplayRole).toString().remove(u'\r');
}

// Each column as wide as its widest value (a long text up to WidestText characters) and as the
// longest word of its title, at the largest size.
void GridPages::measureColumns()
{
    m_columns.clear();
    const QTableView *view = m_grid.view();
    const QHeaderView *header = view->horizontalHeader();
    const QAbstractItemModel *model = view->model();
    const QList<DataGrid::Column> &columns = m_grid.columns();
    // An earlier fit may have left a smaller size, and font() reads it: natural widths are taken
    // at the largest.
    m_size = LargestSize;
    const QFontMetricsF metrics(font(), &PlainTextLayout::pointDevice()),
        bold(font(true), &PlainTextLayout::pointDevice());
    const qreal widestText = WidestText * metrics.horizontalAdvance(QChar(0x4e2d));
    // Goes by visual position, so the pages follow the order on screen; hidden columns and those
    // beyond the grid's own list are left out.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (view->isColumnHidden(logical) || logical >= columns.size())
            continue;
        const DataGrid::Column &gc = columns[logical];
        Column c{logical, logical, model->headerData(logical, Qt::Horizontal).toString(),
                 Dialect::isMoneyColumn(gc.field), gc.checkBox};
        // the title wraps in its cell, but not inside a word of up to four characters
        qreal widest = std::min(bold.horizontalAdvance(c.title), bold.horizontalAdvance(c.title.left(4)));
        // only the longest texts can be the widest: measure those
        int longest = 0;
        // Length filters before the costlier measuring: once a text of 10 characters was seen, one
        // of 9 is still measured and one of 8 is skipped.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = cellText(row, c);
            if (text.size() + 1 < longest)
                continue;
            longest = std::max(longest, int(text.size()));
            // A text wider than the cap counts as the cap and is not kept as c.widest, because it
            // will wrap. c.widest stays empty when no value within the cap is wider than the
            // title's share.
            const qreal width = metrics.horizontalAdvance(text);
            if (width > widest && width <= widestText)
                c.widest = text;
            widest = std::max(widest, std::min(width, widestText));
        }
        widest = std::max(widest, metrics.horizontalAdvance(m_grid.footerText(c.position)));
        c.natural = widest + 2 * Padding;
        m_columns.push_back(c);
    }
}

// The orientation, the size and the groups of columns that fit the page width.
void GridPages::fit()
{
    const qreal total = std::accumulate(m_columns.begin(), m_columns.end(), qreal(0),
                                        [](qreal sum, const Column &c) { return sum + c.natural; });
    // Portrait when everything fits its width at the largest size, else landscape. Paper set
    // through setPageLayout() is kept.
    if (!m_paperChosen)
        m_page = defaultPage(total <= bodyWidth(defaultPage(QPageLayout::Portrait)) ? QPageLayout::Portrait
                                                                                    : QPageLayout::Landscape);
    const qreal room = bodyWidth(m_page);
    // Not below 0.7, the smallest size over the largest. With 800 points of room, columns of 1000
    // give 0.8 and so 8 points; columns of 1600 would give 0.5, are held at 0.7 and have to be
    // split into groups.
    qreal scale = total > room ? std::max(SmallestSize / LargestSize, room / total) : 1.0;
    // at the size chosen, as the values will be painted: a value that must not break keeps its
    // width, which may ask for a little less size
    for (int round = 0; round < 3; ++round) {
        // m_size comes first because font() reads it, and m_text must be built at that size before
        // a width is asked of it. When the rounds run out, size, text layout and widths still
        // belong to the same round.
        m_size = LargestSize * scale;
        m_text = std::make_unique<PlainTextLayout>(font());
        qreal used = 0;
        // Glyph widths need not shrink exactly with the size, so the unbroken value is measured
        // again and given one point to spare.
        for (Column &c : m_columns)
            used += c.width = std::max(c.natural * scale, m_text->width(c.widest) + 2 * Padding + 1);
        if (used <= room || scale <= SmallestSize / LargestSize)
            break;
        scale = std::max(SmallestSize / LargestSize, scale * room / used);
    }
    m_groups.clear();
    // groups that fit, each starting with the first column so that a row can be told in each
    std::vector<int> group;
    qreal used = 0;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const qreal w = m_columns[size_t(i)].width;
        // With 500 points of room and widths 100, 200, 150 and 120, the first three make a group
        // of 450, and the fourth goes to a second one beside the repeated first column. The 0.01
        // absorbs rounding. The column that did not fit is added without another check, so each
        // new group takes the list forward even if it is too wide.
        if (!group.empty() && used + w > room + 0.01) {
            m_groups.push_back(group);
            group = {0};
            used = m_columns.front().width;
        }
        group.push_back(i);
        used += w;
    }
    if (!group.empty())
        m_groups.push_back(group);  // each then fills the width (placed)
}

// `width` is the whole cell's, padding included, and so is the height returned. An empty text
// still takes one line, which keeps a row of empty footer cells from collapsing.
qreal GridPages::wrappedHeight(const QString &text, qreal width, const QFont &f) const
{
    const QFontMetricsF metrics(f, &PlainTextLayout::pointDevice());
    const qreal room = width - 2 * Padding;
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= room)
        return metrics.height() + 2 * Padding;
    return metrics.boundingRect(QRectF(0, 0, room, 1e9), WrapFlags, text).height() + 2 * Padding;
}

// The pointers lead into m_columns, so a result must not be kept across measureColumns(), which
// refills it. A cell ends where the next begins, the last one at the right margin.
std::vector<std::pair<const GridPages::Column *, qreal>> GridPages::placed(int group) const
{
    std::vector<std::pair<const Column *, qreal>> result;
    const std::vector<int> &members = m_groups[size_t(group)];
    qreal natural = 0;
    for (int i : members)
        natural += m_columns[size_t(i)].width;
    // Fitted widths of 100 and 300 on 500 points of room stretch by 1.25, putting the second
    // column 125 points from the margin. A group too wide for the page gets a factor below 1 and
    // is squeezed in.
    const qreal stretch = natural > 0 ? bodyWidth(m_page) / natural : 1;  // the group fills the width
    qreal left = m_page.paintRect(QPageLayout::Point).left();
    for (int i : members) {
        result.emplace_back(&m_columns[size_t(i)], left);
        left += m_columns[size_t(i)].width * stretch;
    }
    return result;
}

qreal GridPages::rowHeight(const std::vector<std::pair<const Column *, qreal>> &cells, int row) const
{
    size_t lines = 1;
    for (size_t i = 0; i < cells.size(); ++i) {
        const qreal right = i + 1 < cells.size() ? cells[i + 1].second : m_page.paintRect(QPageLayout::Point).right();
        // Must equal the inner width paintPage() breaks the lines in, or a text could take more
        // lines than its row has height for.
        const qreal room = right - cells[i].second - 2 * Padding;
        const QString text = cellText(row, *cells[i].first);
        // most texts are surely short enough: no measuring
        if (text.size() * m_text->widestCharacter() > room)
            lines = std::max(lines, m_text->lines(text, room).size());
    }
    return qreal(lines) * m_text->lineHeight() + 2 * Padding;
}

qreal GridPages::headerHeight(int group) const
{
    const std::vector<std::pair<const Column *, qreal>> cells = placed(group);
    qreal height = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const qreal right = i + 1 < cells.size() ? cells[i + 1].second : m_page.paintRect(QPageLayout::Point).right();
        height = std::max(height, wrappedHeight(cells[i].first->title, right - cells[i].second, font(true)));
    }
    return height;
}

qreal GridPages::footerHeight(int group) const
{
    const std::vector<std::pair<const Column *, qreal>> cells = placed(group);
    qreal height = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const qreal right = i + 1 < cells.size() ? cells[i + 1].second : m_page.paintRect(QPageLayout::Point).right();
        height = std::max(
            height, wrappedHeight(m_grid.footerText(cells[i].first->position), right - cells[i].second, font(true)));
    }
    return height;
}

void GridPages::paginate()
{
    m_pages.clear();
    const QRectF body = m_page.paintRect(QPageLayout::Point);
    // eachCell() computes the same heights for title and page number; changed in one place only,
    // rows would run into them or leave a gap.
    const qreal titleHeight =
        QFontMetricsF(QFont(font(true).family(), int(TitleSize)), &PlainTextLayout::pointDevice()).height() * 1.6;
    const qreal footHeight = QFontMetricsF(font(), &PlainTextLayout::pointDevice()).height() * 1.6;
    const qreal top = body.top() + titleHeight, bottom = body.bottom() - footHeight;
    const int rows = m_grid.view()->model()->rowCount();
    // Kept per group because the same row holds other columns, and so other line counts, in each.
    m_rowHeights.assign(m_groups.size(), {});
    for (int group = 0; group < int(m_groups.size()); ++group) {
        std::vector<qreal> &heights = m_rowHeights[size_t(group)];
        const std::vector<std::pair<const Column *, qreal>> cells = placed(group);
        for (int row = 0; row < rows; ++row)
            heights.push_back(rowHeight(cells, row));
        const qreal header = headerHeight(group), footer = footerHeight(group);
        int row = 0;
        do {
            Page page{group, row, 0, false};
            qreal y = top + header;
            // a row taller than a page is cut at its foot: one a page at least
            while (row < rows && (page.rows == 0 || y + heights[size_t(row)] <= bottom)) {
                y += heights[size_t(row)];
                ++row, ++page.rows;
            }
            // With 30 rows and no space left for the footer, the thirtieth is taken back and opens
            // the next page, with the footer below it. A page with one row or none takes the
            // footer regardless: giving its only row away would repeat without end.
            if (row == rows) {
                if (y + footer <= bottom || page.rows <= 1) {
                    page.footer = true;
                } else {  // the footer takes the last row over with it
                    --row, --page.rows;
                }
            }
            m_pages.push_back(page);
        } while (row < rows || !m_pages.back().footer);
    }
}

// Computes once and then answers from the stored result until setPageLayout() clears the flag.
// Later changes to the grid do not move a page break, though cell texts are read afresh on
// painting.
void GridPages::layOut()
{
    if (m_laidOut)
        return;
    measureColumns();
    // Without columns there are no pages, so painting returns at its index check and does not
    // reach m_text, which may be unset.
    if (m_columns.empty()) {
        m_groups.clear();
        m_pages.clear();
    } else {
        fit();
        paginate();
    }
    m_laidOut = true;
}

int GridPages::pageCount()
{
    layOut();
    return int(m_pages.size());
}

qreal GridPages::pointSize()
{
    layOut();
    return m_size;
}

int GridPages::columnGroups()
{
    layOut();
    return int(m_groups.size());
}

// Expects a finished layout and a valid index: being const, it cannot lay out itself. Both callers
// see to this first.
template <typename Cell> void GridPages::eachCell(int index, Cell cell) const
{
    const Page &page = m_pages[size_t(index)];
    const QRectF body = m_page.paintRect(QPageLayout::Point);
    const qreal titleHeight =
        QFontMetricsF(QFont(font(true).family(), int(TitleSize)), &PlainTextLayout::pointDevice()).height() * 1.6;
    cell(m_title, QRectF(body.left(), body.top(), body.width(), titleHeight), Qt::AlignCenter, Kind::Title, -1,
         nullptr);
    const std::vector<std::pair<const Column *, qreal>> cells = placed(page.group);
    const auto rectOf = [&](size_t i, qreal y, qreal height) {
        const qreal right = i + 1 < cells.size() ? cells[i + 1].second : body.right();
        return QRectF(cells[i].second, y, right - cells[i].second, height);
    };
    qreal y = body.top() + titleHeight;
    const qreal header = headerHeight(page.group);
    for (size_t i = 0; i < cells.size(); ++i)
        cell(cells[i].first->title, rectOf(i, y, header), Qt::AlignLeft | Qt::AlignVCenter, Kind::Heading, -1,
             cells[i].first);
    y += header;
    for (int row = page.firstRow; row < page.firstRow + page.rows; ++row) {
        // Taken from paginate() instead of measured again, so the rows end where the page break
        // assumed.
        const qreal height = m_rowHeights[size_t(page.group)][size_t(row)];
        for (size_t i = 0; i < cells.size(); ++i)
            cell(cellText(row, *cells[i].first), rectOf(i, y, height),
                 (cells[i].first->money ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop, Kind::Value, row,
                 cells[i].first);
        y += height;
    }
    if (page.footer) {
        const qreal height = footerHeight(page.group);
        for (size_t i = 0; i < cells.size(); ++i)
            cell(m_grid.footerText(cells[i].first->position), rectOf(i, y, height),
                 (cells[i].first->money ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop, Kind::Footer, -1,
                 cells[i].first);
    }
    const qreal footHeight = QFontMetricsF(font(), &PlainTextLayout::pointDevice()).height() * 1.6;
    cell(QStringLiteral("第 %1 页，共 %2 页").arg(index + 1).arg(m_pages.size()),
         QRectF(body.left(), body.bottom() - footHeight, body.width(), footHeight), Qt::AlignCenter, Kind::Number, -1,
         nullptr);
}

void GridPages::paintPage(QPainter &painter, int index)
{
    layOut();
    if (index < 0 || index >= int(m_pages.size()))
        return;
    const QAbstractItemModel *model = m_grid.view()->model();
    painter.save();
    const QFont plain = inPoints(font(), painter), bold = inPoints(font(true), painter);
    QFont title = bold;
    // The title keeps its own size whatever the grid was fitted to, and needs the same conversion
    // as in inPoints().
    title.setPointSizeF(TitleSize * 72 / painter.device()->logicalDpiY());
    eachCell(index, [&](const QString &text, const QRectF &rect, int alignment, Kind kind, int row, const Column *c) {
        const bool boxed = kind == Kind::Heading || kind == Kind::Value || kind == Kind::Footer;
        if (kind == Kind::Heading)
            painter.fillRect(rect, QColor(235, 235, 235));
        if (boxed) {
            painter.setPen(QPen(QColor(150, 150, 150), 0.5));
            painter.drawRect(rect);
        }
        painter.setFont(kind == Kind::Title ? title : kind == Kind::Heading || kind == Kind::Footer ? bold : plain);
        const QVariant shown =
            kind == Kind::Value ? model->index(row, c->logical).data(Qt::ForegroundRole) : QVariant();
        painter.setPen(shown.isValid() ? shown.value<QColor>() : QColor(Qt::black));
        const QRectF inner = rect.adjusted(Padding, Padding, -Padding, -Padding);
        if (kind != Kind::Value) {
            painter.drawText(boxed ? inner : rect, alignment | (boxed ? WrapFlags : 0), text);
            return;
        }
        // the lines as measured, each placed by the advances kept: no laying out a cell
        const bool oneLine = text.size() * m_text->widestCharacter() <= inner.width();
        const std::vector<PlainTextLayout::Line> lines =
            oneLine ? std::vector<PlainTextLayout::Line>{{0, int(text.size())}} : m_text->lines(text, inner.width());
        for (size_t l = 0; l < lines.size(); ++l) {
            const QStringView line = QStringView(text).mid(lines[l].start, lines[l].length);
            // Drawing at a point knows no alignment, so right-aligned amounts are shifted by their
            // own width. The point is on the baseline, hence the ascent added to the top.
            const qreal x = alignment & Qt::AlignRight ? inner.right() - m_text->width(line) : inner.left();
            painter.drawText(QPointF(x, inner.top() + m_text->ascent() + qreal(l) * m_text->lineHeight()),
                             line.toString());
        }
    });
    painter.restore();
}

std::vector<ReportText> GridPages::pageTexts(int index)
{
    layOut();
    std::vector<ReportText> texts;
    if (index < 0 || index >= int(m_pages.size()))
        return texts;
    // Blank texts are left out; the title and page number are included. For grid cells the
    // rectangle is the whole cell, padding included.
    eachCell(index, [&](const QString &text, const QRectF &rect, int, Kind, int, const Column *) {
        if (!text.trimmed().isEmpty())
            texts.push_back({text, rect});
    });
    return texts;
}
