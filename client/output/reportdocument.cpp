/*
 * Lays a report out over pages with its data, then paints a page or tells its texts. The
 * constructor binds the layout's fields to datasets once and gathers the problems. Page layout is
 * lazy: whatever needs pages first runs layOut, which files the bands on pages as runs of a band,
 * its rows and a height. Runs hold no text, so measuring and painting both make it through
 * valueText and must agree, or lines miss the room kept for them. Plain rows take a quick path
 * through PlainTextLayout; other bands go through QTextDocument as HTML.
 */
#include "client/output/reportdocument.h"

#include "client/output/plaintextlayout.h"

#include "client/output/reportformat.h"
#include "common/db/dataset.h"
#include "common/db/money.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// Taken off both sides of a cell: a column 100 points wide leaves 96 for its text.
constexpr qreal CellPadding = 2;                          // as the table a bare row is put into
const QString WidestPageNumber = QStringLiteral("9999");  // stands in for page numbers while measuring

// The font that paints `font`'s point size in the painter's units (points, scaled to the device).
QFont fontInPoints(const QFont &font, const QPainter &painter)
{
    // QPainter scales a point size by the device's dpi over 72, so that is undone here: 12 points
    // at 96 dpi become 9, which paint as 12 units. The font needs a point size; one set in pixels
    // reports -1.
    QFont f = font;
    f.setPointSizeF(font.pointSizeF() * 72 / painter.device()->logicalDpiY());
    return f;
}

// HTML folds every run of blanks into one, the ideographic space too: the spaces a signature
// line leaves to write the year, month and day in would go. Runs of them keep their width.
QString keptSpaces(const QString &literal)
{
    // The literal is markup already, so the span goes in unescaped. Static, so the expression is
    // compiled once, not for each literal.
    static const QRegularExpression ideographic(QStringLiteral("(\\x{3000}+)"));
    if (!literal.contains(QChar(0x3000)))
        return literal;
    QString out = literal;
    out.replace(ideographic, QStringLiteral("<span style=\"white-space:pre\">\\1</span>"));
    return out;
}

// An empty field of a contract's text: a line to write on, `width` characters wide (8 unless said).
QString blankToFill(const QString &width)
{
    // "12" gives 12 characters and "100" is cut to 40; a width that is no number, or not above
    // zero, gives 8.
    bool ok = false;
    const int n = width.toInt(&ok);
    return QStringLiteral("<span style=\"white-space:pre; text-decoration:underline\">%1</span>")
        .arg(QString(ok && n > 0 ? std::min(n, 40) : 8, QChar(0x3000)));
}

// The kinds that make up a list. bind reports a missing dataset for these even if no field of
// theirs names it.
bool isRepeated(ReportBand::Kind kind)
{
    return kind == ReportBand::Header || kind == ReportBand::Rows || kind == ReportBand::Empty ||
        kind == ReportBand::Summary;
}

}  // namespace

// Members are initialized in the order the class declares them, so m_layout must be declared
// before m_page and m_text, and m_text before m_widestChar.
ReportDocument::ReportDocument(ReportLayout layout, const ReportData &data)
    : m_layout(std::move(layout)), m_data(data), m_page(m_layout.pageLayout()),
      m_text(std::make_unique<PlainTextLayout>(m_layout.font())), m_widestChar(m_text->widestCharacter())
{
    m_problems = m_layout.problems();
    bind();
    // One missing dataset is reported by the band and again by each field that uses it, with the
    // same text and line; a list band with three such fields gives four equal messages, of which
    // one stays.
    m_problems.removeDuplicates();
}

// Defined here, where PlainTextLayout is a complete type, as deleting it through m_text requires.
ReportDocument::~ReportDocument() = default;

// Only marks the pages stale; the next call that needs them lays out again. The bindings stay, as
// they do not depend on the paper.
void ReportDocument::setPageLayout(const QPageLayout &layout)
{
    m_page = layout;
    m_laidOut = false;
}

// At least 1, even for a layout without bands, since layOut opens the first page before it places
// anything.
int ReportDocument::pageCount()
{
    layOut();
    return int(m_pages.size());
}

// Null when the data has no such dataset; callers test for it and treat it like a list without
// rows.
const Dataset *ReportDocument::datasetOf(const ReportBand &band) const
{
    return m_data.dataset(m_layout.datasetOf(band));
}

// m_bound gets one entry per band in the layout's order, so a band's index serves for both m_bound
// and m_layout.bands().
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

// Looks names up once, so that making text needs only indexes. A Bound keeps the address of its
// segment, so the layout's bands must not change while the document lives. Whatever is not found
// is reported and keeps a null dataset or a negative field, which valueText checks.
ReportDocument::BoundTemplate ReportDocument::bindTemplate(const ReportTemplate &t, const ReportBand &band)
{
    BoundTemplate bound;
    for (const ReportSegment &s : t) {
        Bound b{&s, nullptr, -1, false};
        if (s.kind == ReportSegment::Field || s.kind == ReportSegment::Sum || s.kind == ReportSegment::Count) {
            const QString name = s.dataset.isEmpty() ? m_layout.datasetOf(band) : s.dataset;
            b.dataset = m_data.dataset(name);
            // A field of the band's own dataset moves with the row being printed; one from another
            // dataset is read from its first row. In a rows band over "lines", a field of "head"
            // thus repeats the same value.
            b.followsRow = b.dataset && b.dataset == datasetOf(band);
            if (!b.dataset)
                m_problems << QStringLiteral("数据集“%1”不存在（第 %2 行）").arg(name).arg(band.line);
            else if (s.kind != ReportSegment::Count && (b.field = b.dataset->fieldIndex(s.field)) < 0)
                m_problems << QStringLiteral("字段“%1.%2”不存在（第 %3 行）").arg(name, s.field).arg(band.line);
            // The format's "amount" parameter names the field that holds the currency of this
            // amount.
            if (const std::optional<QString> currency = reportformat::parameterIn(s.format, QStringLiteral("amount")))
                bindCurrency(b, *currency, name, band);
        } else if (s.kind == ReportSegment::Value && !m_data.hasValue(s.text)) {
            m_problems << QStringLiteral("命名值“%1”没有提供（第 %2 行）").arg(s.text).arg(band.line);
        }
        bound.push_back(b);
    }
    return bound;
}

// "head.currency" names a field of dataset "head"; "currency" alone is looked up in the amount's
// own dataset. If the lookup fails, the problem is noted and the amount prints in its segment's
// format instead.
void ReportDocument::bindCurrency(Bound &b, const QString &currency, const QString &dataset, const ReportBand &band)
{
    const int dot = int(currency.indexOf(u'.'));
    const QString datasetName = dot < 0 ? dataset : currency.left(dot);
    // Without a dot indexOf gave -1, so this takes the text from 0, the whole of it.
    const QString field = currency.mid(dot + 1);
    b.currencyDataset = m_data.dataset(datasetName);
    if (!b.currencyDataset || (b.currency = b.currencyDataset->fieldIndex(field)) < 0)
        m_problems << QStringLiteral("字段“%1.%2”不存在（第 %3 行）").arg(datasetName, field).arg(band.line);
}

// An amount in the currency the layout names for it.
QString ReportDocument::inCurrency(const Bound &b, const QVariant &amount, const Instance &in) const
{
    // Money reads the amount from its plain text; a value that does not parse as money falls back
    // to the segment's format.
    const std::optional<Money> money = Money::parse(reportformat::apply(amount, QStringLiteral("plain")));
    if (!money)
        return reportformat::apply(amount, b.segment->format);
    // The currency comes from the row being printed only if its dataset is the band's own, else
    // from the first row. A summary is placed with row 0, so a total there takes the first row's
    // currency.
    const int row = b.currencyDataset == datasetOf(m_layout.bands()[size_t(in.band)]) ? in.row : 0;
    // A dataset too short for the row gives an empty currency text instead of a read past its end.
    const QVariant currency = b.currencyDataset->count() > row ? b.currencyDataset->value(row, b.currency) : QVariant();
    return reportformat::amountInCurrency(*money, currency.toString());
}

// The text of one segment, unescaped; measuring, painting and pageTexts all get it here. An
// Instance with a negative page is one being measured.
QString ReportDocument::valueText(const Bound &b, const Instance &in) const
{
    const ReportSegment &s = *b.segment;
    switch (s.kind) {
    case ReportSegment::Literal:
        return s.text;
    case ReportSegment::Field: {
        // The field was not found when binding, which is already among the problems; it prints as
        // nothing.
        if (b.field < 0)
            return {};
        // the row being repeated, else the first row
        const QVariant value = b.dataset->value(b.followsRow ? in.row : 0, b.field);
        if (b.currency >= 0 && !value.isNull())
            return inCurrency(b, value, in);
        return reportformat::apply(value, s.format);
    }
    case ReportSegment::Value:
        return m_data.value(s.text);
    case ReportSegment::Page:
        return in.page < 0 ? WidestPageNumber : QString::number(in.page + 1);
    case ReportSegment::Pages:
        return in.page < 0 ? WidestPageNumber : QString::number(m_pages.size());
    case ReportSegment::Today:
        return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    case ReportSegment::Count:
        return b.dataset ? QString::number(b.dataset->count()) : QStringLiteral("0");
    case ReportSegment::Sum: {
        if (b.field < 0)
            return {};
        // Adds up the whole dataset, not the rows on this page, and is formatted as money unless
        // the layout says otherwise.
        const QVariant total = QVariant::fromValue(b.dataset->sum(b.dataset->fieldNames()[b.field]));
        if (b.currency >= 0)
            return inCurrency(b, total, in);
        return reportformat::apply(total, s.format.isEmpty() ? QStringLiteral("money") : s.format);
    }
    }
    return {};
}

// Joins a band's segments into one piece of markup. Literals are markup and go in as they are;
// values are data, so they are escaped first and their line breaks turned into tags afterwards,
// since the other order would print the tags as text.
QString ReportDocument::html(const Instance &in) const
{
    QString out;
    for (const Bound &b : m_bound[size_t(in.band)].content) {
        if (b.segment->kind == ReportSegment::Literal) {
            out += keptSpaces(b.segment->text);
            continue;
        }
        const QString text = valueText(b, in);
        // With a "fill" parameter, a value that is empty or only blanks becomes a line to write
        // on; without one it leaves nothing.
        const std::optional<QString> fill = reportformat::parameterIn(b.segment->format, QStringLiteral("fill"));
        if (text.trimmed().isEmpty() && fill)
            out += blankToFill(*fill);
        else
            out += text.toHtmlEscaped().replace(u'\n', QLatin1String("<br/>"));
    }
    return out;
}

// The one way a band becomes a document, shared by measuring, slicing, painting and pageTexts so
// that their lines fall in the same places. m_paper must be set before, as its width wraps the
// text. The markup goes in last, when device, font and width are settled.
void ReportDocument::prepare(QTextDocument &doc, const Instance &in) const
{
    doc.documentLayout()->setPaintDevice(const_cast<QPaintDevice *>(&PlainTextLayout::pointDevice()));
    doc.setUseDesignMetrics(true);
    doc.setDefaultFont(m_layout.font());
    doc.setDocumentMargin(0);
    doc.setTextWidth(m_paper.width());
    doc.setHtml(html(in));
}

// Builds a whole document and throws it away, which is slow for long lists; plain rows avoid it
// through plainRowHeight.
qreal ReportDocument::measure(const Instance &in) const
{
    QTextDocument doc;
    prepare(doc, in);
    return doc.size().height();
}

// The height of a row whose cells all fit on one line: with lines of 14 points, 14 + 2 * 2 = 18.
qreal ReportDocument::plainRowHeight() const
{
    return m_text->lineHeight() + 2 * CellPadding;
}

// The height of the cell's text wrapped to its column, or 0 when it fits on one line (the common
// case, told without measuring where the text is surely short enough).
qreal ReportDocument::wrappedHeight(const QString &text, qreal room) const
{
    // The count times the widest character can only overstate the width: 10 characters at 12
    // points are 120, so room for 130 surely holds them. 20 characters might need 240, so those
    // are really broken into lines. `room` is the column without its padding.
    if (text.size() * m_widestChar <= room)
        return 0;
    const size_t lines = m_text->lines(text, room).size();
    return lines > 1 ? qreal(lines) * m_text->lineHeight() : 0;
}

// At most how many characters a cell of the row shows; -1 when that is not known without making
// its text. Texts are stored by their length, which costs nothing to read.
int ReportDocument::lengthBound(size_t cell, const Instance &in) const
{
    // Lengths of the segments add up: a literal of 4 and a text of 6 give 10. A negative
    // textLength means the value is not stored as text, and this number is counted instead.
    constexpr int LongestNumber = 24;  // an amount or a count, with its separators
    int bound = 0;
    for (const Bound &b : m_bound[size_t(in.band)].cells[cell]) {
        const ReportSegment &s = *b.segment;
        if (s.kind == ReportSegment::Literal) {
            // Plain cells are drawn as they are, not as markup, so a literal's length is the
            // length it prints with.
            bound += int(s.text.size());
        } else if (s.kind == ReportSegment::Field && b.field >= 0 && b.currency < 0) {
            const int length = b.dataset->textLength(b.followsRow ? in.row : 0, b.field);
            bound += length >= 0 ? length : LongestNumber;
        } else {
            return -1;
        }
    }
    return bound;
}

// Every cell shows its text whole: the row is as tall as its tallest cell.
qreal ReportDocument::plainRowHeight(const Instance &in) const
{
    // Needs the band's columns from computeColumns. Rows where no cell wraps all get the one
    // standard height, which lets place join them into runs. With 14-point lines, a cell of three
    // lines makes its row 42 + 4 = 46 high.
    const BandBinding &binding = m_bound[size_t(in.band)];
    qreal tallest = 0;
    for (size_t c = 0; c < binding.cells.size(); ++c) {
        const qreal room = binding.columns[c].second - 2 * CellPadding;
        const int bound = lengthBound(c, in);
        if (bound >= 0 && bound * m_widestChar <= room)
            continue;  // surely one line: its text need not be made
        tallest = std::max(tallest, wrappedHeight(plainCellText(c, in), room));
    }
    return tallest > 0 ? tallest + 2 * CellPadding : plainRowHeight();
}

// Columns without a width share what the others leave. Widths of 20, 30, none and none give the
// last two (100 - 50) / 2 = 25 percent each; on 500 points the columns are 100, 150, 125 and 125
// wide. If the given ones reach 100, the rest get nothing.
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
    const qreal share = unsized ? std::max<qreal>(0, 100 - given) / unsized : 0;
    qreal left = m_paper.left();
    for (const ReportCell &c : cells) {
        const qreal w = m_paper.width() * (c.widthPercent > 0 ? c.widthPercent : share) / 100;
        binding.columns.emplace_back(left, w);
        left += w;
    }
}

// Opens an empty page and moves to the top of its body. Repeating a list's titles there is up to
// place.
void ReportDocument::startPage()
{
    m_pages.emplace_back();
    m_y = m_bodyTop;
}

// The heights at which a band can be cut without splitting a line in any column. With lines at
// 0-12 and 12-24 in one column and 0-18 beside them, 12 and 18 each run through a line of the
// other column, so only 24 is a break.
std::vector<qreal> ReportDocument::lineBreaks(const Instance &in) const
{
    QTextDocument doc;
    prepare(doc, in);
    const QAbstractTextDocumentLayout *layout = doc.documentLayout();
    std::vector<std::pair<qreal, qreal>> lines;  // top and bottom of every line, every column's
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // Lines are given relative to their block, so they are moved by its corner to compare
        // across table cells.
        const QPointF at = layout->blockBoundingRect(block).topLeft();
        const QTextLayout *text = block.layout();
        for (int i = 0; text && i < text->lineCount(); ++i) {
            const QRectF line = text->lineAt(i).rect().translated(at);
            lines.emplace_back(line.top(), line.bottom());
        }
    }
    std::vector<qreal> breaks;
    for (const auto &[top, bottom] : lines) {
        const qreal y = bottom;
        // The 0.01 allows for rounding, so that a line ending where the next one starts does not
        // count as cut.
        const bool clear = std::none_of(lines.begin(), lines.end(),
                                        [y](const auto &l) { return l.first < y - 0.01 && l.second > y + 0.01; });
        if (clear)
            breaks.push_back(y);
    }
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    return breaks;
}

// A band taller than a whole page goes on over as many pages as it needs, cut between lines.
void ReportDocument::placeInSlices(const Instance &in, qreal height)
{
    // Say the body is 100 high with 40 left, the band 250 high and breaks come every 15. The first
    // page takes 0-30, the next ones 30-120 and 120-210, the last 210-250. Each pass either moves
    // `offset` on or opens a new page, at whose top a slice is taken whatever fits, so the loop
    // ends.
    const std::vector<qreal> breaks = lineBreaks(in);
    qreal offset = 0;
    while (offset < height - 0.01) {
        if (m_y >= m_bodyBottom - 0.01)
            startPage();
        const qreal room = m_bodyBottom - m_y;
        // the last line break that fits, or the room itself where one line is taller than a page
        qreal end = offset + room;
        const auto fits = std::upper_bound(breaks.begin(), breaks.end(), end + 0.01);
        if (end < height && fits != breaks.begin() && *(fits - 1) > offset + 0.01)
            end = *(fits - 1);
        else if (end < height && m_y > m_bodyTop) {
            startPage();  // not one line fits the rest of this page
            continue;
        }
        end = std::min(end, height);
        // `offset` tells how far down the band this slice starts, and the last flag makes
        // paintPage clip it to its height.
        m_pages.back().push_back({in.band, in.row, 1, m_y, end - offset, offset, true});
        m_y += end - offset;
        offset = end;
    }
}

// Puts one row of a band at m_y, on a new page if it does not fit. Callers pass the height they
// measured, and bands must come in printing order, as m_y only moves down a page.
void ReportDocument::place(int band, int row, qreal height)
{
    if (height > m_bodyBottom - m_bodyTop && !m_layout.bands()[size_t(band)].isPlainRow()) {
        placeInSlices({band, row, -1}, height);
        return;
    }
    // At the top of a page the band is placed even if it does not fit; a new page would offer no
    // more room and leave an empty one behind.
    if (m_y + height > m_bodyBottom && m_y > m_bodyTop) {
        startPage();
        // A page begun in the middle of a list gets the column titles first. placeBands clears
        // m_repeatHeader where the list ends.
        if (m_repeatHeader >= 0 && m_repeatHeader != band) {
            m_pages.back().push_back({m_repeatHeader, 0, 1, m_y, m_repeatHeaderHeight});
            m_y += m_repeatHeaderHeight;
        }
    }
    std::vector<Run> &runs = m_pages.back();
    // Plain rows of equal height that follow each other become one run: forty single-line rows are
    // one entry, and a wrapped row after them starts another. Other bands are never joined,
    // because paintPage paints just the first row of their runs.
    if (!runs.empty() && runs.back().band == band && runs.back().height == height &&
        runs.back().firstRow + runs.back().rows == row && m_layout.bands()[size_t(band)].isPlainRow())
        ++runs.back().rows;
    else
        runs.push_back({band, row, 1, m_y, height});
    m_y += height;
}

// The first row of the list whose titles `header` is, as it will stand.
qreal ReportDocument::firstRowHeight(int header) const
{
    // Looks on past other bands for the rows of the same dataset; 0 if there are none. The caller
    // makes sure the dataset has a row 0.
    const std::vector<ReportBand> &bands = m_layout.bands();
    const QString dataset = m_layout.datasetOf(bands[size_t(header)]);
    for (int i = header + 1; i < int(bands.size()); ++i) {
        const ReportBand &band = bands[size_t(i)];
        if (band.kind != ReportBand::Rows || m_layout.datasetOf(band) != dataset)
            continue;
        return band.isPlainRow() ? plainRowHeight({i, 0, -1}) : measure({i, 0, -1});
    }
    return 0;
}

// What a text band heads when a list follows it: the list's titles and first row, or the
// band standing in for no rows; 0 when no list follows.
qreal ReportDocument::headedHeight(int text) const
{
    // Only the band right after the text counts, so a heading followed by another text, or by rows
    // without titles, reserves nothing more.
    const std::vector<ReportBand> &bands = m_layout.bands();
    const int next = text + 1;
    if (next >= int(bands.size()))
        return 0;
    const ReportBand &band = bands[size_t(next)];
    const Dataset *ds = datasetOf(band);
    const bool hasRows = ds && !ds->isEmpty();
    if (band.kind == ReportBand::Header && hasRows)
        return measure({next, 0, -1}) + firstRowHeight(next);
    // Without rows the titles are not printed, so the text must stay with the band printed in
    // their stead, sought up to the next text.
    if ((band.kind == ReportBand::Header || band.kind == ReportBand::Empty) && !hasRows) {
        for (int i = next; i < int(bands.size()) && bands[size_t(i)].kind != ReportBand::Text; ++i) {
            if (bands[size_t(i)].kind == ReportBand::Empty &&
                m_layout.datasetOf(bands[size_t(i)]) == m_layout.datasetOf(band))
                return measure({i, 0, -1});
        }
    }
    return 0;
}

// Keeps totals from standing alone on a page. If they would not fit below the last row, that row
// is taken off the page and placed anew on the next. Ending at 690 of 700, totals 20 high take the
// last row over with them.
void ReportDocument::keepWithLastRow(int rowsBand, qreal height)
{
    if (m_y + height <= m_bodyBottom || m_pages.back().empty())
        return;
    std::vector<Run> &runs = m_pages.back();
    Run &last = runs.back();
    // a page with that row alone (or under its titles) would only be moved whole
    const bool alone =
        last.rows == 1 && (runs.size() == 1 || (runs.size() == 2 && runs.front().band == m_repeatHeader));
    if (last.band != rowsBand || alone)
        return;
    // Copied before the run may go: `last` refers into the page's runs and does not outlive
    // pop_back.
    const int row = last.firstRow + last.rows - 1;
    const qreal rowHeight = last.height;
    if (--last.rows == 0)
        runs.pop_back();
    m_y = m_bodyBottom;  // the next place starts a page, with the list's titles
    place(rowsBand, row, rowHeight);
}

// Needs a dataset, not null; placeBands calls it only for lists with rows.
void ReportDocument::placeRows(int band, const Dataset *ds)
{
    const bool plain = m_layout.bands()[size_t(band)].isPlainRow();
    for (int row = 0; row < ds->count(); ++row)
        place(band, row, plain ? plainRowHeight({band, row, -1}) : measure({band, row, -1}));
}

// Walks the layout once and lets place fill the pages. A list may span several bands (titles,
// rows, totals), so m_repeatHeader and lastRows carry its state from one to the next, and any band
// that does not belong to it ends them.
void ReportDocument::placeBands()
{
    const std::vector<ReportBand> &bands = m_layout.bands();
    int lastRows = -1;  // the rows band placed last, while its list goes on (its totals may follow)
    for (int i = 0; i < int(bands.size()); ++i) {
        const ReportBand &band = bands[size_t(i)];
        const Dataset *ds = datasetOf(band);
        const bool hasRows = ds && !ds->isEmpty();
        // a list's titles repeat on its rows' pages, and its last row may go over with its totals
        const bool closesList = band.kind == ReportBand::Summary || band.kind == ReportBand::Empty;
        // Rows and the bands that close a list keep its titles; anything else starts something
        // new, whose pages must not repeat them.
        if (band.kind != ReportBand::Rows && !closesList)
            m_repeatHeader = -1;
        if (!closesList)
            lastRows = -1;
        switch (band.kind) {
        case ReportBand::PageHeader:
        case ReportBand::PageFooter:
            break;
        case ReportBand::Header:
            if (hasRows) {
                // keep the column titles with a first row
                const qreal h = measure({i, 0, -1});
                if (m_y + h + firstRowHeight(i) > m_bodyBottom && m_y > m_bodyTop)
                    startPage();
                // m_repeatHeader is set only after the titles themselves are placed, so that they
                // do not come twice on a page they open.
                place(i, 0, h);
                m_repeatHeader = i;
                m_repeatHeaderHeight = h;
            }
            break;
        case ReportBand::Rows:
            if (hasRows)
                placeRows(i, ds);
            lastRows = hasRows ? i : -1;
            break;
        case ReportBand::Empty:
            if (!hasRows)
                place(i, 0, measure({i, 0, -1}));
            break;
        case ReportBand::Summary: {
            const qreal h = measure({i, 0, -1});
            // Only totals of the same dataset pull a row over; a summary of another list just
            // follows.
            if (lastRows >= 0 && m_layout.datasetOf(bands[size_t(lastRows)]) == m_layout.datasetOf(band))
                keepWithLastRow(lastRows, h);
            // Cleared after keepWithLastRow, which needs the titles for the moved row, and before
            // the totals are placed, so that totals going over alone get no column titles.
            m_repeatHeader = -1;
            place(i, 0, h);
            break;
        }
        case ReportBand::Title:
        case ReportBand::Text: {
            // a heading stays with the list it heads
            const qreal h = measure({i, 0, -1});
            // Measured together with what it heads; if both do not fit, the heading opens the new
            // page itself.
            if (m_y + h + headedHeight(i) > m_bodyBottom && m_y > m_bodyTop)
                startPage();
            place(i, 0, h);
            break;
        }
        }
    }
    m_repeatHeader = -1;
}

// Makes the pages unless they are still valid. The order matters: the paper comes first since
// measuring wraps to its width, then page headers and footers, which shrink the body, and the
// column widths, which the row heights need. Only then can bands be placed.
void ReportDocument::layOut()
{
    if (m_laidOut)
        return;
    m_pages.clear();
    m_paper = m_page.paintRect(QPageLayout::Point);
    m_bodyTop = m_paper.top();
    m_bodyBottom = m_paper.bottom();
    const std::vector<ReportBand> &bands = m_layout.bands();
    m_pageBandHeights.assign(bands.size(), 0);
    // The documents kept for repainting were wrapped to the old width.
    m_sameOnEveryPage.clear();  // laid out for the paper's width
    for (int i = 0; i < int(bands.size()); ++i) {
        // Page headers and footers take their room from every page alike: on paper from 0 to 800,
        // a header of 40 and a footer of 30 leave a body from 40 to 770. The heights are kept for
        // paintPage.
        if (bands[size_t(i)].kind == ReportBand::PageHeader)
            m_bodyTop += m_pageBandHeights[size_t(i)] = measure({i, 0, -1});
        else if (bands[size_t(i)].kind == ReportBand::PageFooter)
            m_bodyBottom -= m_pageBandHeights[size_t(i)] = measure({i, 0, -1});
        if (bands[size_t(i)].isPlainRow())
            computeColumns(i);
    }
    m_repeatHeader = -1;
    // After the body is settled, as m_y starts at its top, and before placing, which adds to the
    // last page.
    startPage();
    placeBands();
    m_laidOut = true;
}

// Spreads runs into one rectangle per row, in points on the page. Page headers and footers are not
// among them, as they are not stored as runs; a page out of range gives an empty list.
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

// A band that reads the same on every page (column titles, a letterhead) is laid out once.
bool ReportDocument::readsTheSameOnEveryPage(int band) const
{
    // Rows differ from one to the next, and page numbers from page to page; other fields are read
    // from the same row wherever the band stands.
    if (m_layout.bands()[size_t(band)].kind == ReportBand::Rows)
        return false;
    const BoundTemplate &content = m_bound[size_t(band)].content;
    return std::none_of(content.begin(), content.end(), [](const Bound &b) {
        return b.segment->kind == ReportSegment::Page || b.segment->kind == ReportSegment::Pages;
    });
}

// `top` is where the band, or its slice, starts on the page. A negative `height` paints the band
// whole.
void ReportDocument::paintHtml(QPainter &painter, const Instance &in, qreal top, qreal offset, qreal height) const
{
    QTextDocument own;
    const QTextDocument *laidOut = &own;
    // Kept by band until the next layout, so titles repeated on a hundred pages are parsed once.
    if (in.row == 0 && readsTheSameOnEveryPage(in.band)) {
        std::unique_ptr<QTextDocument> &kept = m_sameOnEveryPage[in.band];
        if (!kept) {
            kept = std::make_unique<QTextDocument>();
            prepare(*kept, in);
        }
        laidOut = kept.get();
    } else {
        prepare(own, in);
    }
    const QTextDocument &doc = *laidOut;
    painter.save();
    // Moves the slice's start to `top`: a slice that begins 120 into its band and stands at 40
    // shifts the document by -80.
    painter.translate(m_paper.left(), top - offset);
    QAbstractTextDocumentLayout::PaintContext context;
    // Without it the text would take the application's palette, which may be light on dark.
    context.palette.setColor(QPalette::Text, Qt::black);
    if (height >= 0) {  // one slice of a band taller than a page
        // Reaches left to the edge of the sheet, so that only the slice's height cuts what is
        // drawn, not the left margin.
        const QRectF slice(-m_paper.left(), offset, m_paper.width() + m_paper.left(), height);
        // The painter's clip cuts the drawing; the context's lets the layout pass over blocks
        // outside the slice.
        painter.setClipRect(slice, Qt::IntersectClip);
        context.clip = slice;
    }
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
}

// Used for measuring as well as painting. A line break in a value becomes a blank, so that a cell
// breaks only where its column makes it wrap.
QString ReportDocument::plainCellText(size_t cell, const Instance &in) const
{
    QString text;
    for (const Bound &b : m_bound[size_t(in.band)].cells[cell])
        text += valueText(b, in);
    return text.replace(u'\n', u' ');
}

// `row` counts within the run, not within the dataset.
QRectF ReportDocument::plainCellRect(const Run &run, int row, size_t cell) const
{
    const auto [left, width] = m_bound[size_t(run.band)].columns[cell];
    return {left, run.top + row * run.height, width, run.height};
}

// Draws with the painter's font and pen as paintPage has set them.
void ReportDocument::paintPlainRows(QPainter &painter, const Run &run, int page) const
{
    const BandBinding &binding = m_bound[size_t(run.band)];
    const std::vector<ReportCell> &cells = m_layout.bands()[size_t(run.band)].cells;
    for (int r = 0; r < run.rows; ++r) {
        const Instance in{run.band, run.firstRow + r, page};
        // drawText takes the baseline, not the top: in a run at 100 with rows 18 high and an
        // ascent of 11, the third row's is 100 + 36 + 2 + 11 = 149.
        const qreal baseline = run.top + r * run.height + CellPadding + m_text->ascent();
        for (size_t c = 0; c < cells.size(); ++c) {
            const QString text = plainCellText(c, in);
            const qreal left = binding.columns[c].first + CellPadding;
            const qreal room = binding.columns[c].second - 2 * CellPadding;
            // The same test as in wrappedHeight, so that the lines drawn are the lines the row's
            // height was made for.
            const bool oneLine = text.size() * m_widestChar <= room;
            // the lines as measured, each placed by the advances the layout keeps: no laying out
            const std::vector<PlainTextLayout::Line> lines =
                oneLine ? std::vector<PlainTextLayout::Line>{{0, int(text.size())}} : m_text->lines(text, room);
            for (size_t l = 0; l < lines.size(); ++l) {
                const QStringView line = QStringView(text).mid(lines[l].start, lines[l].length);
                qreal x = left;
                if (cells[c].align != Qt::AlignLeft) {
                    const qreal free = room - m_text->width(line);
                    x += cells[c].align == Qt::AlignRight ? free : free / 2;
                }
                painter.drawText(QPointF(x, baseline + qreal(l) * m_text->lineHeight()), line.toString());
            }
        }
    }
}

// Expects a painter whose units are points from the sheet's corner. An index out of range paints
// nothing.
void ReportDocument::paintPage(QPainter &painter, int index)
{
    layOut();
    if (index < 0 || index >= int(m_pages.size()))
        return;
    const std::vector<ReportBand> &bands = m_layout.bands();
    // Page headers stack down from the top of the paper and footers from the end of the body, in
    // the layout's order, over the heights layOut kept for them.
    qreal headerTop = m_paper.top(), footerTop = m_bodyBottom;
    for (int i = 0; i < int(bands.size()); ++i) {
        const Instance in{i, 0, index};
        if (bands[size_t(i)].kind == ReportBand::PageHeader) {
            paintHtml(painter, in, headerTop);
            headerTop += m_pageBandHeights[size_t(i)];
        } else if (bands[size_t(i)].kind == ReportBand::PageFooter) {
            paintHtml(painter, in, footerTop);
            footerTop += m_pageBandHeights[size_t(i)];
        }
    }
    // the rows of plain cells in the layout's font, set once for the page
    painter.save();
    painter.setFont(fontInPoints(m_layout.font(), painter));
    painter.setPen(Qt::black);
    for (const Run &run : m_pages[size_t(index)]) {
        if (bands[size_t(run.band)].isPlainRow())
            paintPlainRows(painter, run, index);
    }
    painter.restore();
    for (const Run &run : m_pages[size_t(index)]) {
        // Only a slice passes its height, and with it the clip.
        if (!bands[size_t(run.band)].isPlainRow())
            paintHtml(painter, {run.band, run.firstRow, index}, run.top, run.offset, run.slice ? run.height : -1);
    }
}

// Lays the band out again to find where its blocks stand, and moves them to the run's place on the
// page.
void ReportDocument::addHtmlTexts(const Run &run, int page, std::vector<ReportText> &texts) const
{
    QTextDocument doc;
    prepare(doc, {run.band, run.firstRow, page});
    const QAbstractTextDocumentLayout *layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        // a slice of a tall band has the blocks that start in it
        const bool inRun = rect.top() >= run.offset - 0.01 && rect.top() < run.offset + run.height - 0.01;
        // A block that runs on into the next slice is told only where it starts, so no text comes
        // twice. Blank blocks are left out.
        if (!block.text().trimmed().isEmpty() && inRun)
            texts.push_back({block.text(), rect.translated(m_paper.left(), run.top - run.offset)});
    }
}

// Follows the runs down the page and plain rows cell by cell, empty cells included. Texts of page
// headers and footers are not part of it.
std::vector<ReportText> ReportDocument::pageTexts(int index)
{
    layOut();
    std::vector<ReportText> texts;
    if (index < 0 || index >= int(m_pages.size()))
        return texts;
    for (const Run &run : m_pages[size_t(index)]) {
        if (!m_layout.bands()[size_t(run.band)].isPlainRow()) {
            addHtmlTexts(run, index, texts);
            continue;
        }
        for (int r = 0; r < run.rows; ++r) {
            for (size_t c = 0; c < m_bound[size_t(run.band)].cells.size(); ++c)
                texts.push_back({plainCellText(c, {run.band, run.firstRow + r, index}), plainCellRect(run, r, c)});
        }
    }
    return texts;
}
