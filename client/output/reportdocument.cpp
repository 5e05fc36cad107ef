/*
 * Fills a report layout with data and spreads its bands over pages, then paints a page or lists
 * its texts. Construction looks up datasets and fields once; the first call that needs pages runs
 * layOut, which takes the room for page headers and footers off the paper, then measures and
 * places the other bands from top to bottom. A page keeps runs of band, row and position, not
 * text, so text is made again when a page is painted, with the page number then known. Coordinates
 * are points from the paper's corner.
 */
#include "client/output/reportdocument.h"

#include "client/output/reportformat.h"
#include "common/db/dataset.h"
#include "common/db/money.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// Must equal the cellpadding that ReportLayout::parse writes around a bare row; otherwise painted
// rows stand out of line with a header band laid out as HTML.
constexpr qreal CellPadding = 2;                          // as the table a bare row is put into
const QString WidestPageNumber = QStringLiteral("9999");  // stands in for page numbers while measuring

// A device of 72 dots per inch: text measured on it is measured in points.
const QPaintDevice &pointDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(72 / 0.0254);
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return image;
}

// The font that paints `font`'s point size in the painter's units (points, scaled to the device).
QFont fontInPoints(const QFont &font, const QPainter &painter)
{
    QFont f = font;
    // On a 600 dpi printer a 10 point font is set to 10 * 72 / 600 = 1.2 points, which the device
    // turns into 10 units again; the painter's scale then makes them points.
    f.setPointSizeF(font.pointSizeF() * 72 / painter.device()->logicalDpiY());
    return f;
}

bool isRepeated(ReportBand::Kind kind)
{
    return kind == ReportBand::Header || kind == ReportBand::Rows || kind == ReportBand::Empty ||
        kind == ReportBand::Summary;
}

}  // namespace

// The page is taken from m_layout, since the parameter has been moved from by then, so m_layout
// must stay declared before m_page. Bindings are made against the members, not the parameters.
ReportDocument::ReportDocument(ReportLayout layout, const ReportData &data)
    : m_layout(std::move(layout)), m_data(data), m_page(m_layout.pageLayout())
{
    m_problems = m_layout.problems();
    bind();
    // A plain row is bound twice, as content and as cells, so a bad field in it is reported twice
    // with the same text.
    m_problems.removeDuplicates();
}

ReportDocument::~ReportDocument() = default;

void ReportDocument::setPageLayout(const QPageLayout &layout)
{
    m_page = layout;
    m_laidOut = false;
}

int ReportDocument::pageCount()
{
    layOut();
    return int(m_pages.size());
}

const Dataset *ReportDocument::datasetOf(const ReportBand &band) const
{
    return m_data.dataset(m_layout.datasetOf(band));
}

void ReportDocument::bind()
{
    for (const ReportBand &band : m_layout.bands()) {
        BandBinding binding;
        binding.content = bindTemplate(band.content, band);
        for (const ReportCell &cell : band.cells)
            binding.cells.push_back(bindTemplate(cell.content, band));
        m_bound.push_back(std::move(binding));
        const QString name = m_layout.datasetOf(band);
        if (isRepeated(band.kind) && !name.isEmpty() && !m_data.dataset(name))
            m_problems << QStringLiteral("数据集“%1”不存在（第 %2 行）").arg(name).arg(band.line);
    }
}

ReportDocument::BoundTemplate ReportDocument::bindTemplate(const ReportTemplate &t, const ReportBand &band)
{
    BoundTemplate bound;
    for (const ReportSegment &s : t) {
        Bound b{&s, nullptr, -1, false};
        if (s.kind == ReportSegment::Field || s.kind == ReportSegment::Sum || s.kind == ReportSegment::Count) {
            const QString name = s.dataset.isEmpty() ? m_layout.datasetOf(band) : s.dataset;
            b.dataset = m_data.dataset(name);
            // Compares the datasets found, not their names, so a placeholder that names the band's
            // own dataset follows the row just like one that names none.
            b.followsRow = b.dataset && b.dataset == datasetOf(band);
            // The condition also stores the field index. A count needs no field and keeps -1, the
            // value by which valueText prints an unknown field as empty.
            if (!b.dataset)
                m_problems << QStringLiteral("数据集“%1”不存在（第 %2 行）").arg(name).arg(band.line);
            else if (s.kind != ReportSegment::Count && (b.field = b.dataset->fieldIndex(s.field)) < 0)
                m_problems << QStringLiteral("字段“%1.%2”不存在（第 %3 行）").arg(name, s.field).arg(band.line);
        } else if (s.kind == ReportSegment::Value && !m_data.hasValue(s.text)) {
            m_problems << QStringLiteral("命名值“%1”没有提供（第 %2 行）").arg(s.text).arg(band.line);
        }
        bound.push_back(b);
    }
    return bound;
}

QString ReportDocument::valueText(const Bound &b, const Instance &in) const
{
    const ReportSegment &s = *b.segment;
    switch (s.kind) {
    case ReportSegment::Literal:
        return s.text;
    case ReportSegment::Field: {
        if (b.field < 0)
            return {};
        // the row being repeated, else the first row
        return reportformat::apply(b.dataset->value(b.followsRow ? in.row : 0, b.field), s.format);
    }
    case ReportSegment::Value:
        return m_data.value(s.text);
    case ReportSegment::Page:
        // While measuring, neither the page nor the total is known, so four digits hold the room;
        // page index 0 prints as 1.
        return in.page < 0 ? WidestPageNumber : QString::number(in.page + 1);
    case ReportSegment::Pages:
        return in.page < 0 ? WidestPageNumber : QString::number(m_pages.size());
    case ReportSegment::Today:
        return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    case ReportSegment::Count:
        return b.dataset ? QString::number(b.dataset->count()) : QStringLiteral("0");
    case ReportSegment::Sum:
        if (b.field < 0)
            return {};
        return reportformat::apply(QVariant::fromValue(b.dataset->sum(b.dataset->fieldNames()[b.field])),
                                   s.format.isEmpty() ? QStringLiteral("money") : s.format);
    }
    return {};
}

// Literals are the layout's own markup and go in unchanged. Values are escaped, so a less-than
// sign in the data shows as text instead of opening a tag.
QString ReportDocument::html(const Instance &in) const
{
    QString out;
    for (const Bound &b : m_bound[size_t(in.band)].content) {
        if (b.segment->kind == ReportSegment::Literal)
            out += b.segment->text;
        else
            out += valueText(b, in).toHtmlEscaped().replace(u'\n', QLatin1String("<br/>"));
    }
    return out;
}

// Measuring, painting and listing texts share this setup; if one differed, lines would break
// elsewhere and the stored heights would no longer fit. m_paper must be set before.
void ReportDocument::prepare(QTextDocument &doc, const Instance &in) const
{
    doc.documentLayout()->setPaintDevice(const_cast<QPaintDevice *>(&pointDevice()));
    doc.setUseDesignMetrics(true);
    doc.setDefaultFont(m_layout.font());
    doc.setDocumentMargin(0);
    doc.setTextWidth(m_paper.width());
    doc.setHtml(html(in));
}

qreal ReportDocument::measure(const Instance &in) const
{
    QTextDocument doc;
    prepare(doc, in);
    return doc.size().height();
}

qreal ReportDocument::plainRowHeight() const
{
    return QFontMetricsF(m_layout.font(), &pointDevice()).height() + 2 * CellPadding;
}

void ReportDocument::computeColumns(int band)
{
    BandBinding &binding = m_bound[size_t(band)];
    binding.columns.clear();
    const std::vector<ReportCell> &cells = m_layout.bands()[size_t(band)].cells;
    qreal given = 0;
    int unsized = 0;
    for (const ReportCell &c : cells) {
        given += c.widthPercent;
        unsized += c.widthPercent > 0 ? 0 : 1;
    }
    // Cells without a percentage share what the others leave: beside 50 and 20, two cells at 0 get
    // (100 - 70) / 2 = 15 each. Where the others take 100 or more, the share is 0.
    const qreal share = unsized ? std::max<qreal>(0, 100 - given) / unsized : 0;
    qreal left = m_paper.left();
    for (const ReportCell &c : cells) {
        const qreal w = m_paper.width() * (c.widthPercent > 0 ? c.widthPercent : share) / 100;
        binding.columns.emplace_back(left, w);
        left += w;
    }
}

void ReportDocument::startPage()
{
    m_pages.emplace_back();
    m_y = m_bodyTop;
}

void ReportDocument::place(int band, int row, qreal height)
{
    // The second test lets a band higher than the body stand at the top of a page; without it an
    // empty page would come before it.
    if (m_y + height > m_bodyBottom && m_y > m_bodyTop) {
        startPage();
        // Column titles come first on the new page and push the band down. The test against band
        // keeps a header from being repeated above itself.
        if (m_repeatHeader >= 0 && m_repeatHeader != band) {
            m_pages.back().push_back({m_repeatHeader, 0, 1, m_y, m_repeatHeaderHeight});
            m_y += m_repeatHeaderHeight;
        }
    }
    std::vector<Run> &runs = m_pages.back();
    // Joins the next row of a plain band to the last run, so 40 equal rows are one entry. The
    // exact comparison of heights holds because placeRows passes the same value for each plain
    // row. HTML rows stay apart, as paintPage draws only a run's first row for them.
    if (!runs.empty() && runs.back().band == band && runs.back().height == height &&
        runs.back().firstRow + runs.back().rows == row && m_layout.bands()[size_t(band)].isPlainRow())
        ++runs.back().rows;
    else
        runs.push_back({band, row, 1, m_y, height});
    m_y += height;
}

void ReportDocument::placeRows(int band, const Dataset *ds)
{
    const bool plain = m_layout.bands()[size_t(band)].isPlainRow();
    const qreal plainHeight = plainRowHeight();
    for (int row = 0; row < ds->count(); ++row)
        place(band, row, plain ? plainHeight : measure({band, row, -1}));
}

void ReportDocument::placeBands()
{
    const std::vector<ReportBand> &bands = m_layout.bands();
    for (int i = 0; i < int(bands.size()); ++i) {
        const ReportBand &band = bands[size_t(i)];
        const Dataset *ds = datasetOf(band);
        const bool hasRows = ds && !ds->isEmpty();
        switch (band.kind) {
        case ReportBand::PageHeader:
        case ReportBand::PageFooter:
            break;
        case ReportBand::Header:
            if (hasRows) {
                // keep the column titles with a first row
                const qreal h = measure({i, 0, -1});
                // The first row is not measured here: the header's own height stands for it, so a
                // header of 20 points moves on when fewer than 40 are left.
                if (m_y + 2 * h > m_bodyBottom && m_y > m_bodyTop)
                    startPage();
                place(i, 0, h);
                m_repeatHeader = i;
                m_repeatHeaderHeight = h;
            }
            break;
        case ReportBand::Rows:
            if (hasRows)
                placeRows(i, ds);
            // Column titles end with their rows; bands after them would otherwise get the titles
            // on a new page.
            m_repeatHeader = -1;
            break;
        case ReportBand::Empty:
            if (!hasRows)
                place(i, 0, measure({i, 0, -1}));
            break;
        case ReportBand::Title:
        case ReportBand::Summary:
        case ReportBand::Text:
            place(i, 0, measure({i, 0, -1}));
            break;
        }
    }
}

// The order matters: measuring and columns need m_paper, startPage needs the final m_bodyTop, and
// placing needs both bounds of the body. The flag is set last, once the pages are complete.
void ReportDocument::layOut()
{
    if (m_laidOut)
        return;
    m_pages.clear();
    m_paper = m_page.paintRect(QPageLayout::Point);
    m_bodyTop = m_paper.top();
    m_bodyBottom = m_paper.bottom();
    const std::vector<ReportBand> &bands = m_layout.bands();
    for (int i = 0; i < int(bands.size()); ++i) {
        if (bands[size_t(i)].kind == ReportBand::PageHeader)
            m_bodyTop += measure({i, 0, -1});
        else if (bands[size_t(i)].kind == ReportBand::PageFooter)
            m_bodyBottom -= measure({i, 0, -1});
        if (bands[size_t(i)].isPlainRow())
            computeColumns(i);
    }
    // An earlier layout that ended in a header without rows after it leaves its index behind.
    m_repeatHeader = -1;
    startPage();
    placeBands();
    m_laidOut = true;
}

std::vector<ReportDocument::Placement> ReportDocument::placements(int page)
{
    layOut();
    std::vector<Placement> result;
    if (page < 0 || page >= int(m_pages.size()))
        return result;
    for (const Run &run : m_pages[size_t(page)]) {
        for (int r = 0; r < run.rows; ++r)
            result.push_back({run.band, run.firstRow + r,
                              QRectF(m_paper.left(), run.top + r * run.height, m_paper.width(), run.height)});
    }
    return result;
}

void ReportDocument::paintHtml(QPainter &painter, const Instance &in, qreal top) const
{
    QTextDocument doc;
    prepare(doc, in);
    painter.save();
    painter.translate(m_paper.left(), top);
    QAbstractTextDocumentLayout::PaintContext context;
    // Without this the text takes the application's palette, which is light in a dark theme.
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
}

QString ReportDocument::plainCellText(size_t cell, const Instance &in) const
{
    QString text;
    for (const Bound &b : m_bound[size_t(in.band)].cells[cell])
        text += valueText(b, in);
    // The row is one line high, so a line break in the data becomes a space. Nothing is escaped,
    // as the text is drawn as it is and not read as HTML.
    return text.replace(u'\n', u' ');
}

QRectF ReportDocument::plainCellRect(const Run &run, int row, size_t cell) const
{
    const auto [left, width] = m_bound[size_t(run.band)].columns[cell];
    return {left, run.top + row * run.height, width, run.height};
}

void ReportDocument::paintPlainRows(QPainter &painter, const Run &run, int page) const
{
    const BandBinding &binding = m_bound[size_t(run.band)];
    const std::vector<ReportCell> &cells = m_layout.bands()[size_t(run.band)].cells;
    const QFontMetricsF metrics(m_layout.font(), &pointDevice());
    const qreal widestChar = metrics.maxWidth();
    painter.save();
    painter.setFont(fontInPoints(m_layout.font(), painter));
    painter.setPen(Qt::black);
    for (int r = 0; r < run.rows; ++r) {
        const Instance in{run.band, run.firstRow + r, page};
        // drawText wants the baseline: in a run at 100 with height 16 and ascent 10, the third
        // row's is 100 + 32 + 2 + 10 = 144.
        const qreal baseline = run.top + r * run.height + CellPadding + metrics.ascent();
        for (size_t c = 0; c < cells.size(); ++c) {
            QString text = plainCellText(c, in);
            const qreal room = binding.columns[c].second - 2 * CellPadding;
            // measuring is the costly part: skip it for text that surely fits left-aligned, and
            // measure once for the rest
            qreal width = -1;
            // The first product is an upper bound: 5 characters of at most 12 points need 60, so
            // in a room of 96 they are not measured. The assignment runs only past that bound, and
            // width stays -1 otherwise.
            if (text.size() * widestChar > room && (width = metrics.horizontalAdvance(text)) > room) {
                text = metrics.elidedText(text, Qt::ElideRight, room);
                width = -1;
            }
            qreal x = binding.columns[c].first + CellPadding;
            if (cells[c].align != Qt::AlignLeft) {
                const qreal free = room - (width < 0 ? metrics.horizontalAdvance(text) : width);
                x += cells[c].align == Qt::AlignRight ? free : free / 2;
            }
            painter.drawText(QPointF(x, baseline), text);
        }
    }
    painter.restore();
}

void ReportDocument::paintPage(QPainter &painter, int index)
{
    layOut();
    if (index < 0 || index >= int(m_pages.size()))
        return;
    const std::vector<ReportBand> &bands = m_layout.bands();
    // Footers begin where the body ends, since layOut took their heights off the bottom.
    qreal headerTop = m_paper.top(), footerTop = m_bodyBottom;
    for (int i = 0; i < int(bands.size()); ++i) {
        const Instance in{i, 0, index};
        if (bands[size_t(i)].kind == ReportBand::PageHeader) {
            paintHtml(painter, in, headerTop);
            headerTop += measure(in);
        } else if (bands[size_t(i)].kind == ReportBand::PageFooter) {
            paintHtml(painter, in, footerTop);
            footerTop += measure(in);
        }
    }
    for (const Run &run : m_pages[size_t(index)]) {
        if (bands[size_t(run.band)].isPlainRow())
            paintPlainRows(painter, run, index);
        else
            paintHtml(painter, {run.band, run.firstRow, index}, run.top);
    }
}

void ReportDocument::addHtmlTexts(const Instance &in, qreal top, std::vector<ReportText> &texts) const
{
    QTextDocument doc;
    prepare(doc, in);
    const QAbstractTextDocumentLayout *layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (!block.text().trimmed().isEmpty())
            texts.push_back({block.text(), layout->blockBoundingRect(block).translated(m_paper.left(), top)});
    }
}

// Plain cells give their full text, even where painting shortens it, and blank cells are listed
// too.
std::vector<ReportText> ReportDocument::pageTexts(int index)
{
    layOut();
    std::vector<ReportText> texts;
    if (index < 0 || index >= int(m_pages.size()))
        return texts;
    for (const Run &run : m_pages[size_t(index)]) {
        if (!m_layout.bands()[size_t(run.band)].isPlainRow()) {
            addHtmlTexts({run.band, run.firstRow, index}, run.top, texts);
            continue;
        }
        for (int r = 0; r < run.rows; ++r) {
            for (size_t c = 0; c < m_bound[size_t(run.band)].cells.size(); ++c)
                texts.push_back({plainCellText(c, {run.band, run.firstRow + r, index}), plainCellRect(run, r, c)});
        }
    }
    return texts;
}
