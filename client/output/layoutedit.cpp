/*
 * Edits a layout as plain text: regular expressions locate bands and cells, and the text around
 * them stays as it was. An edit finds a band by kind and dataset, cuts its single table row into
 * cell strings, lets a callback rearrange them and splices them back into a copy of the layout.
 * The rows band decides which columns exist. The header band follows a move or removal only when
 * it has as many cells, while a new column is added to it regardless of the count.
 */
#include "client/output/layoutedit.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextDocumentFragment>

#include <cmath>
#include <functional>
#include <vector>

namespace layoutedit {
namespace {

// Percent of the list's width that a new column takes; the others shrink to the remaining 90
// percent.
constexpr int NewColumnPercent = 10;
const QString Rows = QStringLiteral("rows");
const QString Header = QStringLiteral("header");

struct Band
{
    QString kind;
    QString dataset;  // its own, else the report's
    // Offsets into the layout text the band was found in; they no longer hold once that text
    // changes before or inside the band.
    qsizetype contentStart = -1;
    qsizetype contentEnd = -1;  // where "</band>" starts
};

struct Cell
{
    // The range includes the cell's own tags, while `attributes` and `content` are only the parts
    // inside them.
    qsizetype start;
    qsizetype end;
    QString attributes;
    QString content;
};

// The name must follow the start or white space, so "kind" does not match inside "data-kind". Only
// double-quoted values are found; a missing attribute gives an empty string.
QString attribute(const QString &attributes, const QString &name)
{
    const QRegularExpression re(QStringLiteral(R"re((?:^|\s)%1\s*=\s*"([^"]*)")re").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(attributes).captured(1);
}

std::vector<Band> bandsOf(const QString &layout)
{
    const QString reportDataset = attribute(
        QRegularExpression(QStringLiteral("<report\\b([^>]*)>")).match(layout).captured(1), QStringLiteral("dataset"));
    const QRegularExpression band(QStringLiteral("<band\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    std::vector<Band> bands;
    for (auto it = band.globalMatch(layout); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype end = layout.indexOf(QLatin1String("</band>"), m.capturedEnd(), Qt::CaseInsensitive);
        // A band that is never closed ends the scan, but the bands before it still count.
        if (end < 0)
            break;
        const QString own = attribute(m.captured(1), QStringLiteral("dataset"));
        // The kind is lower-cased here because findBand() compares it exactly with the lower-case
        // constants.
        bands.push_back({attribute(m.captured(1), QStringLiteral("kind")).toLower(),
                         own.isEmpty() ? reportDataset : own, m.capturedEnd(), end});
    }
    return bands;
}

std::optional<Band> findBand(const QString &layout, const QString &kind, const QString &dataset)
{
    for (const Band &band : bandsOf(layout))
        if (band.kind == kind && band.dataset.compare(dataset, Qt::CaseInsensitive) == 0)
            return band;
    return std::nullopt;
}

const QRegularExpression &cellPattern()
{
    // The lazy content stops at the nearest closing tag, and the dot also takes line breaks, so a
    // cell may run over several lines.
    static const QRegularExpression cell(QStringLiteral(R"(<td\b([^>]*)>(.*?)</td>)"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    return cell;
}

// The cells of the band's one table row, placed in the layout's text.
std::vector<Cell> cellsOf(const QString &layout, const Band &band)
{
    const QString text = layout.mid(band.contentStart, band.contentEnd - band.contentStart);
    // A band with no table row or with several counts as having no cells, which the callers treat
    // as not being a list.
    if (text.count(QRegularExpression(QStringLiteral("<tr\\b"), QRegularExpression::CaseInsensitiveOption)) != 1)
        return {};
    std::vector<Cell> cells;
    for (auto it = cellPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Matches count from the band's start; adding contentStart turns them into positions in
        // the whole layout.
        cells.push_back(
            {band.contentStart + m.capturedStart(), band.contentStart + m.capturedEnd(), m.captured(1), m.captured(2)});
    }
    return cells;
}

const QRegularExpression &widthPattern()
{
    static const QRegularExpression width(QStringLiteral(R"re(width\s*=\s*"(\d+(?:\.\d+)?)%")re"),
                                          QRegularExpression::CaseInsensitiveOption);
    return width;
}

// Gives 0 for a cell without a percent width, since the empty capture converts to 0.
double widthOf(const QString &cell)
{
    return widthPattern().match(cell).captured(1).toDouble();
}

QString withWidth(QString cell, double percent)
{
    // Rounds to one decimal, so 33.333 is written as 33.3. A cell without a percent width comes
    // back unchanged, as there is nothing to replace.
    return cell.replace(widthPattern(), QStringLiteral("width=\"%1%\"").arg(std::round(percent * 10) / 10));
}

QString plainText(const QString &html)
{
    // Going through a document fragment drops the tags and decodes entities; simplified() then
    // joins wrapped lines with single spaces.
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

// Hands the texts of the band's cells ("<td …>…</td>") to `edit`, which may reorder, add and
// remove them, and writes them back. False when the layout has no such band of one row.
bool editCells(QString &layout, const QString &kind, const QString &dataset,
               const std::function<void(QStringList &cells)> &edit)
{
    const auto band = findBand(layout, kind, dataset);
    const std::vector<Cell> cells = band ? cellsOf(layout, *band) : std::vector<Cell>{};
    if (cells.empty())
        return false;
    QStringList texts;
    for (const Cell &c : cells)
        texts << layout.mid(c.start, c.end - c.start);
    // The text between the first two cells, such as a line break and indentation, is reused
    // between all cells when they are joined again.
    const QString between = cells.size() > 1 ? layout.mid(cells[0].end, cells[1].start - cells[0].end) : QString();
    edit(texts);
    // One replacement from the first cell's start to the last cell's end, so no offset has to be
    // corrected for cells that changed length.
    layout.replace(cells.front().start, cells.back().end - cells.front().start, texts.join(between));
    return true;
}

// A new cell dressed like `last`, holding `content` in place of the old cell's text: "<b>合同编号</b>"
// keeps its dressing around the new title.
QString cellLike(const QString &last, const QString &content)
{
    const QRegularExpressionMatch m = cellPattern().match(last);
    QString inner = m.captured(2);
    const QString old = inner.remove(QRegularExpression(QStringLiteral("<[^>]*>"))).trimmed();
    QString dressed = m.captured(2);
    // An empty search text would make replace() insert the content around every character, so an
    // empty cell simply takes the content.
    if (old.isEmpty())
        dressed = content;
    else
        dressed.replace(old, content);
    return withWidth(QStringLiteral("<td%1>%2</td>").arg(m.captured(1), dressed), NewColumnPercent);
}

// Widths of 60 and 40 become 54 and 36, and the new cell's 10 brings the sum back to 100. The list
// must not be empty, which editCells() ensures.
void appendColumn(QStringList &cells, const QString &content)
{
    const QString last = cells.back();
    for (QString &c : cells)
        c = withWidth(c, widthOf(c) * (100 - NewColumnPercent) / 100);
    cells << cellLike(last, content);
}

// The rows band's cell count, and whether the header band has as many (then it moves alike).
int columnCount(const QString &layout, const QString &dataset, bool *headerMatches)
{
    const auto rows = findBand(layout, Rows, dataset);
    const auto header = findBand(layout, Header, dataset);
    // Stays 0 when the band is missing or is not a single row, so the callers' range checks then
    // refuse every index.
    const int count = rows ? int(cellsOf(layout, *rows).size()) : 0;
    *headerMatches = header && int(cellsOf(layout, *header).size()) == count;
    return count;
}

// The second edit searches its band again in the changed text, so a header that grew or shrank
// does no harm. `edit` can run twice and must not carry anything over from the first run.
QString editColumns(const QString &layout, const QString &dataset, bool headerMatches,
                    const std::function<void(QStringList &cells)> &edit)
{
    QString result = layout;
    if (headerMatches)
        editCells(result, Header, dataset, edit);
    editCells(result, Rows, dataset, edit);
    return result;
}

}  // namespace

QList<Column> columns(const QString &layout)
{
    QList<Column> result;
    for (const Band &band : bandsOf(layout)) {
        if (band.kind != Rows)
            continue;
        const std::vector<Cell> cells = cellsOf(layout, band);
        const auto header = findBand(layout, Header, band.dataset);
        std::vector<Cell> titles = header ? cellsOf(layout, *header) : std::vector<Cell>{};
        // Titles that do not pair up one to one with the cells cannot be matched by index, so the
        // cells' own texts stand in.
        if (titles.size() != cells.size())
            titles = cells;
        for (size_t i = 0; i < cells.size(); ++i)
            result.push_back({band.dataset, int(i), plainText(titles[i].content)});
    }
    return result;
}

std::optional<QString> addColumn(const QString &layout, const QString &dataset, const QString &field,
                                 const QString &title)
{
    QString result = layout;
    // The rows band goes first because it decides success; a list without a header band still gets
    // its column.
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
    // Both places are checked because QList::move() needs valid indexes. Moving column 0 to the
    // left asks for -1 and ends here.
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
        double total = 0;
        for (const QString &c : cells)
            total += widthOf(c);
        // The remaining widths grow by total / rest: 50, 30 and 20 without the 20 become 62.5 and
        // 37.5. Header and rows each use their own widths, and the test for 0 avoids a division by
        // zero when no other cell has a width.
        const double rest = total - widthOf(cells[index]);
        cells.removeAt(index);
        for (QString &c : cells)
            c = withWidth(c, rest > 0 ? widthOf(c) * total / rest : 0);
    });
}

}  // namespace layoutedit
