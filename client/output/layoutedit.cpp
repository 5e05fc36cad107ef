/*
 * Edits report layouts as text: tags are found by pattern and only the pieces concerned are
 * replaced, so the rest stays as written. Bands are located first, then the cells of a band's
 * single table row, as offsets into the layout; the column functions rewrite those cells and
 * return a new layout, or nothing when the request does not apply. Offsets hold only for the text
 * they were taken from, so edits work from the back or look the band up again. Written texts
 * follow a second path: they are listed with their offsets and later replaced one by one.
 */
#include "client/output/layoutedit.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace layoutedit {
namespace {

constexpr int NewColumnPercent = 10;
const QString Rows = QStringLiteral("rows");
const QString Header = QStringLiteral("header");

struct Band
{
    QString kind;
    QString dataset;  // its own, else the report's
    qsizetype contentStart = -1;
    qsizetype contentEnd = -1;  // where "</band>" starts
};

// start and end enclose the whole cell with both its tags, as offsets into the layout. The two
// strings are copies and do not follow an edit.
struct Cell
{
    qsizetype start;
    qsizetype end;
    QString attributes;
    QString content;
};

// Finds only double-quoted values; the letter case of the name does not matter. The name has to
// follow a space or the start, so asking for kind does not hit data-kind. Empty when absent.
QString attribute(const QString &attributes, const QString &name)
{
    const QRegularExpression re(QStringLiteral(R"re((?:^|\s)%1\s*=\s*"([^"]*)")re").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(attributes).captured(1);
}

std::vector<Band> bandsOf(const QString &layout)
{
    const QString reportDataset = layoutedit::reportDataset(layout);
    const QRegularExpression band(QStringLiteral("<band\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    std::vector<Band> bands;
    for (auto it = band.globalMatch(layout); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A band runs to the first closing tag after it. An unclosed one ends the search, and the
        // bands before it are kept.
        const qsizetype end = layout.indexOf(QLatin1String("</band>"), m.capturedEnd(), Qt::CaseInsensitive);
        if (end < 0)
            break;
        const QString own = attribute(m.captured(1), QStringLiteral("dataset"));
        bands.push_back({attribute(m.captured(1), QStringLiteral("kind")).toLower(),
                         own.isEmpty() ? reportDataset : own, m.capturedEnd(), end});
    }
    return bands;
}

// The first match counts. `kind` must come in lower case, as bandsOf() stores it.
std::optional<Band> findBand(const QString &layout, const QString &kind, const QString &dataset)
{
    for (const Band &band : bandsOf(layout))
        if (band.kind == kind && band.dataset.compare(dataset, Qt::CaseInsensitive) == 0)
            return band;
    return std::nullopt;
}

const QRegularExpression &cellPattern()
{
    // The lazy middle part stops at the first closing tag, and the dot matches line breaks so that
    // a cell may span lines.
    static const QRegularExpression cell(QStringLiteral(R"(<td\b([^>]*)>(.*?)</td>)"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    return cell;
}

// The cells of the band's one table row, placed in the layout's text.
std::vector<Cell> cellsOf(const QString &layout, const Band &band)
{
    const QString text = layout.mid(band.contentStart, band.contentEnd - band.contentStart);
    // Any other number of rows gives no cells, which editCells() reports as false and
    // columnCount() as 0, so such a band is left alone.
    if (text.count(QRegularExpression(QStringLiteral("<tr\\b"), QRegularExpression::CaseInsensitiveOption)) != 1)
        return {};
    std::vector<Cell> cells;
    for (auto it = cellPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        cells.push_back(
            {band.contentStart + m.capturedStart(), band.contentStart + m.capturedEnd(), m.captured(1), m.captured(2)});
    }
    return cells;
}

const QRegularExpression &widthPattern()
{
    // Only percentages count: 12.5% is read, while a cell with a plain number is treated as having
    // no width.
    static const QRegularExpression width(QStringLiteral(R"re(width\s*=\s*"(\d+(?:\.\d+)?)%")re"),
                                          QRegularExpression::CaseInsensitiveOption);
    return width;
}

double widthOf(const QString &cell)
{
    return widthPattern().match(cell).captured(1).toDouble();
}

double rounded(double percent)
{
    return std::round(percent * 10) / 10;
}

// The cell with `percent` as its width, written into its opening tag when it had none.
QString setWidth(const QString &cell, double percent)
{
    // Only the opening tag is searched, so a width inside the cell's content is untouched. The cut
    // is before the closing bracket, so an added attribute lands inside the tag.
    const qsizetype tagEnd = cell.indexOf(u'>');
    QString tag = cell.left(tagEnd);
    const QString width = QStringLiteral("width=\"%1%\"").arg(rounded(percent));
    if (widthPattern().match(tag).hasMatch())
        tag.replace(widthPattern(), width);
    else
        tag += u' ' + width;
    return tag + cell.mid(tagEnd);
}

// A cell that had no width keeps none: it shares what the others leave.
QString withWidth(const QString &cell, double percent)
{
    return widthPattern().match(cell).hasMatch() ? setWidth(cell, percent) : cell;
}

// The widths the cells print at, the ones without a width sharing what the others leave.
QList<double> widthsOf(const std::vector<Cell> &cells)
{
    QList<double> widths;
    double given = 0;
    for (const Cell &c : cells) {
        widths << widthOf(c.attributes);
        given += widths.back();
    }
    // Widths of 40, none, 30 and none leave 30, so the two without get 15 each. If 100 or more is
    // given, they get 0. When every cell has a width, the division is not reached.
    const auto unset = std::count(widths.begin(), widths.end(), 0.0);
    for (double &w : widths)
        if (w == 0)
            w = std::max(0.0, 100 - given) / double(unset);
    return widths;
}

struct Span
{
    qsizetype start;
    qsizetype length;
};

enum class Fields { Skip, AsText };

// The texts between the tags of html[from, to), each without the spaces around it; with
// Fields::Skip the {{…}} split them and are left out.
std::vector<Span> textSpans(const QString &html, qsizetype from, qsizetype to, Fields fields)
{
    std::vector<Span> spans;
    const auto addTrimmed = [&](qsizetype start, qsizetype end) {
        while (start < end && html[start].isSpace())
            ++start;
        while (end > start && html[end - 1].isSpace())
            --end;
        if (end > start)
            spans.push_back({start, end - start});
    };
    const auto addText = [&](qsizetype start, qsizetype end) {
        // From a label, a field and a unit this yields the label and the unit. A field that is not
        // closed swallows the rest of the run.
        while (fields == Fields::Skip && start < end) {
            const qsizetype open = html.indexOf(QLatin1String("{{"), start);
            if (open < 0 || open >= end)
                break;
            addTrimmed(start, open);
            const qsizetype close = html.indexOf(QLatin1String("}}"), open);
            start = close < 0 ? end : std::min(end, close + 2);
        }
        addTrimmed(start, end);
    };
    for (qsizetype pos = from; pos < to;) {
        if (html[pos] == u'<') {
            // A comment may contain a closing bracket, so it is skipped to its own end mark.
            const bool comment = QStringView(html).mid(pos, 4) == QLatin1String("<!--");
            const qsizetype end = comment ? html.indexOf(QLatin1String("-->"), pos) : html.indexOf(u'>', pos);
            if (end < 0 || end >= to)
                break;
            pos = end + (comment ? 3 : 1);
            continue;
        }
        qsizetype next = html.indexOf(u'<', pos);
        if (next < 0 || next > to)
            next = to;
        addText(pos, next);
        pos = next;
    }
    return spans;
}

// Written text as it prints: entities decoded, a run of spaces and line breaks one space.
QString decoded(const QString &written)
{
    static const QRegularExpression entity(QStringLiteral("&(#[xX][0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
    static const QHash<QString, char32_t> named = {{QStringLiteral("lt"), U'<'},    {QStringLiteral("gt"), U'>'},
                                                   {QStringLiteral("amp"), U'&'},   {QStringLiteral("quot"), U'"'},
                                                   {QStringLiteral("apos"), U'\''}, {QStringLiteral("nbsp"), 0xa0}};
    QString text;
    qsizetype last = 0;
    for (auto it = entity.globalMatch(written); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        bool known = true;
        char32_t code = 0;
        if (name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive))
            code = name.mid(2).toUInt(&known, 16);
        else if (name.startsWith(u'#'))
            code = name.mid(1).toUInt(&known);
        else
            code = named.value(name.toLower(), 0);
        text += QStringView(written).mid(last, m.capturedStart() - last);
        // Unknown names, code 0 and numbers too large to convert stay as they were written.
        text += known && code ? QString::fromUcs4(&code, 1) : m.captured(0);
        last = m.capturedEnd();
    }
    text += QStringView(written).mid(last);
    // Runs after the decoding and lists its characters, so a no-break space is kept.
    static const QRegularExpression spaces(QStringLiteral("[ \\t\\r\\n]+"));
    return text.replace(spaces, QStringLiteral(" "));
}

// The cell with `content` in place of its text: "<b>合同编号</b>" keeps its dressing around the
// new text. The cell's first text takes it, the others go; a cell without text gets it bare.
QString withText(const QString &cell, const QString &content)
{
    const QRegularExpressionMatch m = cellPattern().match(cell);
    QString inner = m.captured(2);
    const std::vector<Span> spans = textSpans(inner, 0, inner.size(), Fields::AsText);
    if (spans.empty())
        inner = content;
    // From the back, so that the offsets of the earlier spans stay right. The last step reaches
    // the first span, which gets the content; the others are emptied.
    for (auto s = spans.rbegin(); s != spans.rend(); ++s)
        inner.replace(s->start, s->length, s + 1 == spans.rend() ? content : QString());
    return QStringLiteral("<td%1>%2</td>").arg(m.captured(1), inner);
}

QString plainText(const QString &html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

// Hands the texts of the band's cells ("<td …>…</td>") to `edit`, which may reorder, add and
// remove them, and writes them back. What stood between the cells stays in its place; a new
// cell follows what stood before the last one. False when the layout has no such band of one row.
bool editCells(QString &layout, const QString &kind, const QString &dataset,
               const std::function<void(QStringList &cells)> &edit)
{
    const auto band = findBand(layout, kind, dataset);
    const std::vector<Cell> cells = band ? cellsOf(layout, *band) : std::vector<Cell>{};
    if (cells.empty())
        return false;
    QStringList texts, between;
    for (size_t i = 0; i < cells.size(); ++i) {
        texts << layout.mid(cells[i].start, cells[i].end - cells[i].start);
        if (i > 0)
            between << layout.mid(cells[i - 1].end, cells[i].start - cells[i - 1].end);
    }
    edit(texts);
    QString row = texts.value(0);
    // Three cells have two separators, so a fourth reuses the second; a single cell has none to
    // copy, and a new one follows it directly.
    for (qsizetype i = 1; i < texts.size(); ++i)
        row += (between.isEmpty() ? QString() : between.value(i - 1, between.back())) + texts[i];
    layout.replace(cells.front().start, cells.back().end - cells.front().start, row);
    return true;
}

// Hands each cell of the band's one table row to `rewrite` with its index and writes back what
// it returns, in place: the text between the cells stays as it is.
void rewriteCells(QString &layout, const QString &kind, const QString &dataset,
                  const std::function<QString(int index, const QString &cell)> &rewrite)
{
    const auto band = findBand(layout, kind, dataset);
    const std::vector<Cell> cells = band ? cellsOf(layout, *band) : std::vector<Cell>{};
    // Last cell first: a replacement of another length shifts only the text behind it. Without a
    // matching band the list is empty and nothing changes.
    for (int i = int(cells.size()) - 1; i >= 0; --i) {
        const Cell &c = cells[size_t(i)];
        layout.replace(c.start, c.end - c.start, rewrite(i, layout.mid(c.start, c.end - c.start)));
    }
}

// A new cell dressed like `last`, holding `content` in place of the old cell's text.
QString cellLike(const QString &last, const QString &content)
{
    return withWidth(withText(last, content), NewColumnPercent);
}

void appendColumn(QStringList &cells, const QString &content)
{
    const QString last = cells.back();
    // Makes room by taking a tenth off each given width: 40 and 60 become 36 and 54, and the new
    // cell's 10 completes 100.
    for (QString &c : cells)
        c = withWidth(c, widthOf(c) * (100 - NewColumnPercent) / 100);
    cells << cellLike(last, content);
}

// The rows band's cell count, and whether the header band has as many (then it moves alike).
int columnCount(const QString &layout, const QString &dataset, bool *headerMatches)
{
    const auto rows = findBand(layout, Rows, dataset);
    const auto header = findBand(layout, Header, dataset);
    // 0 for a missing band or one without exactly one row, so the callers' index checks refuse it.
    const int count = rows ? int(cellsOf(layout, *rows).size()) : 0;
    *headerMatches = header && int(cellsOf(layout, *header).size()) == count;
    return count;
}

QString editColumns(const QString &layout, const QString &dataset, bool headerMatches,
                    const std::function<void(QStringList &cells)> &edit)
{
    // `edit` may run twice, once per band, so it must not carry anything over from the first run.
    // Each call finds its band anew, since the header edit may shift the rows band.
    QString result = layout;
    if (headerMatches)
        editCells(result, Header, dataset, edit);
    editCells(result, Rows, dataset, edit);
    return result;
}

}  // namespace

QString reportDataset(const QString &layout)
{
    static const QRegularExpression report(QStringLiteral("<report\\b([^>]*)>"));
    return attribute(report.match(layout).captured(1), QStringLiteral("dataset"));
}

QList<Column> columns(const QString &layout)
{
    QList<Column> result;
    for (const Band &band : bandsOf(layout)) {
        if (band.kind != Rows)
            continue;
        const std::vector<Cell> cells = cellsOf(layout, band);
        const auto header = findBand(layout, Header, band.dataset);
        std::vector<Cell> titles = header ? cellsOf(layout, *header) : std::vector<Cell>{};
        // Titles are matched by position, so a header with another number of cells cannot serve;
        // the texts of the rows' own cells stand in.
        if (titles.size() != cells.size())
            titles = cells;
        const QList<double> widths = widthsOf(cells);
        for (size_t i = 0; i < cells.size(); ++i)
            result.push_back({band.dataset, int(i), plainText(titles[i].content), widths[qsizetype(i)]});
    }
    return result;
}

std::optional<QString> addColumn(const QString &layout, const QString &dataset, const QString &field,
                                 const QString &title)
{
    QString result = layout;
    // The rows band decides whether the column can be added; a missing header band does not stop
    // it. The title is escaped because it becomes markup.
    if (!editCells(result, Rows, dataset,
                   [&](QStringList &cells) { appendColumn(cells, QStringLiteral("{{%1}}").arg(field)); }))
        return std::nullopt;
    editCells(result, Header, dataset, [&](QStringList &cells) { appendColumn(cells, title.toHtmlEscaped()); });
    return result;
}

std::optional<QString> moveColumn(const QString &layout, const QString &dataset, int index, int to)
{
    bool headerMatches = false;
    const int count = columnCount(layout, dataset, &headerMatches);
    // `to` is the index the column has after the move, so it must lie within the present count.
    // Widths travel with their cells.
    if (index < 0 || index >= count || to < 0 || to >= count)
        return std::nullopt;
    return editColumns(layout, dataset, headerMatches, [&](QStringList &cells) { cells.move(index, to); });
}

std::optional<QString> removeColumn(const QString &layout, const QString &dataset, int index)
{
    bool headerMatches = false;
    const int count = columnCount(layout, dataset, &headerMatches);
    if (index < 0 || index >= count || count < 2)
        return std::nullopt;
    return editColumns(layout, dataset, headerMatches, [&](QStringList &cells) {
        // Scales the others up to keep the given total: from 20, 30 and 50, removing the first
        // leaves 80 of 100, and the rest become 37.5 and 62.5. With no widths left to scale, the 0
        // avoids a division by zero.
        double total = 0;
        for (const QString &c : cells)
            total += widthOf(c);
        const double rest = total - widthOf(cells[index]);
        cells.removeAt(index);
        for (QString &c : cells)
            c = withWidth(c, rest > 0 ? widthOf(c) * total / rest : 0);
    });
}

std::optional<QString> resizeColumn(const QString &layout, const QString &dataset, int index, double percent)
{
    bool headerMatches = false;
    const int count = columnCount(layout, dataset, &headerMatches);
    if (index < 0 || index >= count || count < 2)
        return std::nullopt;
    // The count is at least 2 here, so the rows band exists and findBand() has a value.
    const QList<double> widths = widthsOf(cellsOf(layout, *findBand(layout, Rows, dataset)));
    // The neighbour on the right gives or takes the difference, for the last column the one on the
    // left. Their sum is held: of 30 and 20, asking for 35 leaves 15, and the other columns keep
    // their widths.
    const int neighbour = index + 1 < count ? index + 1 : index - 1;
    const double pair = rounded(widths[index] + widths[neighbour]);
    const double own = rounded(percent);
    constexpr double Slack = 1e-9;  // a tenth of a percent is the finest a width is written
    // Both of the pair must keep the minimum; the slack admits a difference that floating point
    // puts just below it.
    if (own < MinColumnPercent - Slack || pair - own < MinColumnPercent - Slack)
        return std::nullopt;
    // Uses setWidth() and not withWidth(): both cells need a written width, even where they shared
    // the remainder before. The header gets the same figures as the rows.
    const auto resize = [&](int i, const QString &cell) {
        return i == index ? setWidth(cell, own) : i == neighbour ? setWidth(cell, pair - own) : cell;
    };
    QString result = layout;
    if (headerMatches)
        rewriteCells(result, Header, dataset, resize);
    rewriteCells(result, Rows, dataset, resize);
    return result;
}

std::optional<QString> retitleColumn(const QString &layout, const QString &dataset, int index, const QString &title)
{
    bool headerMatches = false;
    const int count = columnCount(layout, dataset, &headerMatches);
    // Without a header band of the same count, no title cell can be told to belong to the column.
    if (!headerMatches || index < 0 || index >= count)
        return std::nullopt;
    QString result = layout;
    rewriteCells(result, Header, dataset,
                 [&](int i, const QString &cell) { return i == index ? withText(cell, title.toHtmlEscaped()) : cell; });
    return result;
}

QList<Literal> literals(const QString &layout)
{
    QList<Literal> result;
    for (const Band &band : bandsOf(layout)) {
        // The outer pass takes a whole run as context, the inner one splits it at the fields. The
        // inner works on the layout itself, so s.start can be handed to replaceLiteral().
        for (const Span &run : textSpans(layout, band.contentStart, band.contentEnd, Fields::AsText)) {
            const QString context = decoded(layout.mid(run.start, run.length));
            for (const Span &s : textSpans(layout, run.start, run.start + run.length, Fields::Skip)) {
                const QString written = layout.mid(s.start, s.length);
                const QString text = decoded(written);
                if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
                    result.push_back({band.kind, band.dataset, s.start, written, text, context});
            }
        }
    }
    return result;
}

std::optional<QString> replaceLiteral(const QString &layout, const Literal &literal, const QString &text)
{
    // The text must still stand where literals() found it, else nothing is replaced. A replacement
    // of another length moves the literals behind it, so they have to be listed again.
    if (literal.written.isEmpty() || QStringView(layout).mid(literal.start, literal.written.size()) != literal.written)
        return std::nullopt;
    QString result = layout;
    return result.replace(literal.start, literal.written.size(), text.toHtmlEscaped());
}

// For abcd against abXd the head is 2 and the tail 1: at 2, one character goes and X comes.
Difference difference(const QString &before, const QString &after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    // The tail stops where the head ended in the shorter text. Otherwise aa against aaa would
    // count the same letters twice and give a negative length.
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // Two different characters stored as surrogate pairs can share their first half. Stepping back
    // keeps the pair whole, so the replacement does not cut a character in two; the next check
    // does the same for a shared second half.
    if (head > 0 && head < before.size() && before[head - 1].isHighSurrogate())
        --head;
    if (tail > 0 && before.size() - tail > head && before[before.size() - tail].isLowSurrogate())
        --tail;
    return {head, before.size() - tail - head, after.mid(head, after.size() - tail - head)};
}

}  // namespace layoutedit
