/*
 * Reads the first worksheet of an .xlsx package into a Sheet of texts. Parts are found by
 * following relations: from the package to the workbook, and from there to the worksheet, the
 * shared strings and the styles. Strings and styles are loaded before the cells, because a cell
 * holds only positions in those lists. SheetReader then turns each cell into text and puts it into
 * a CellGrid, which builds the result.
 */
#include "client/output/xlsxsheet.h"

#include "client/output/sheet.h"
#include "client/output/workbookcells.h"
#include "common/text/sheetstring.h"
#include "common/text/zipparts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QXmlStreamReader>

#include <optional>

using namespace workbookcells;

namespace {

// A reading loop stops at a parse error just as at the end of the document, so this has to follow
// it; otherwise a cut-off part would pass as a short one.
void checkParsed(const QXmlStreamReader &xml)
{
    if (xml.hasError())
        failDamaged();
}

QString attribute(const QXmlStreamReader &xml, QLatin1String name)
{
    return xml.attributes().value(name).toString();
}

struct Relation
{
    // A URI compared by its ending, since the standard's strict and transitional forms differ in
    // what comes before.
    QString type;
    QString target;  // the part's full name inside the package
};

// The relations of `part` (its .rels beside it in _rels/), targets made full names.
QHash<QString, Relation> relations(const ZipParts &zip, const QString &part)
{
    // For xl/workbook.xml the folder is xl/ and the part read is xl/_rels/workbook.xml.rels; an
    // empty name gives _rels/.rels, the relations of the package itself.
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/')) + 1;
    const QString folder = part.left(slash);
    QHash<QString, Relation> found;
    const auto xml = zip.part(folder + QStringLiteral("_rels/") + part.mid(slash) + QStringLiteral(".rels"));
    if (!xml)
        return found;
    QXmlStreamReader r(*xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != QLatin1String("Relationship"))
            continue;
        const QString target = attribute(r, QLatin1String("Target"));
        // A leading slash counts from the package root; otherwise the target is relative to the
        // part's folder, so worksheets/sheet1.xml under xl/ becomes xl/worksheets/sheet1.xml.
        const QString full = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QDir::cleanPath(folder + target);
        found.insert(attribute(r, QLatin1String("Id")), {attribute(r, QLatin1String("Type")), full});
    }
    checkParsed(r);
    return found;
}

// Hash order is arbitrary, so this suits kinds of part that occur once; worksheets are looked up
// by id instead.
QString relatedOfType(const QHash<QString, Relation> &related, QLatin1String typeEnd)
{
    for (const Relation &relation : related)
        if (relation.type.endsWith(typeEnd))
            return relation.target;
    return QString();
}

std::optional<QByteArray> relatedPart(const ZipParts &zip, const QHash<QString, Relation> &related,
                                      QLatin1String typeEnd)
{
    const QString name = relatedOfType(related, typeEnd);
    return name.isEmpty() ? std::nullopt : zip.part(name);
}

QStringList sharedStrings(const std::optional<QByteArray> &xml)
{
    QStringList strings;
    if (!xml)
        return strings;
    QXmlStreamReader r(*xml);
    // Each si adds one entry, even an empty one, because cells refer to strings by position.
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("si"))
            strings << sheetStringText(r);
    checkParsed(r);
    return strings;
}

// The kind of number each cell style shows, by style index.
QList<NumberKind> styleKinds(const std::optional<QByteArray> &xml)
{
    QHash<int, QString> codes;
    QList<int> formats;
    if (xml) {
        QXmlStreamReader r(*xml);
        bool cellStyles = false;
        while (!r.atEnd()) {
            r.readNext();
            // xf elements also stand under cellStyleXfs, which cells do not index, so the flag is
            // on only inside cellXfs.
            if (r.name() == QLatin1String("cellXfs"))
                cellStyles = r.isStartElement();
            if (!r.isStartElement())
                continue;
            if (r.name() == QLatin1String("numFmt"))
                codes.insert(attribute(r, QLatin1String("numFmtId")).toInt(),
                             attribute(r, QLatin1String("formatCode")));
            else if (cellStyles && r.name() == QLatin1String("xf"))
                formats << attribute(r, QLatin1String("numFmtId")).toInt();
        }
        checkParsed(r);
    }
    QList<NumberKind> kinds;
    for (int id : formats)
        kinds << formatKind(id, codes);
    return kinds;
}

struct Workbook
{
    QString firstSheet;
    bool from1904 = false;
};

Workbook workbook(const ZipParts &zip, const QString &name)
{
    const auto xml = zip.part(name);
    if (!xml)
        throw WorkbookError(QStringLiteral("文件不是Excel工作簿"));
    const QHash<QString, Relation> related = relations(zip, name);
    Workbook book;
    QXmlStreamReader r(*xml);
    // Stops at the first worksheet, so date1904 counts only from a workbookPr before it, where the
    // format puts it.
    while (!r.atEnd() && book.firstSheet.isEmpty()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("workbookPr")) {
            const QString flag = attribute(r, QLatin1String("date1904"));
            book.from1904 = flag == QLatin1String("1") || flag == QLatin1String("true");
        } else if (r.name() == QLatin1String("sheet")) {
            // r:id, whatever the namespace's prefix
            Relation sheet;
            for (const QXmlStreamAttribute &a : r.attributes())
                if (a.name() == QLatin1String("id"))
                    sheet = related.value(a.value().toString());
            if (sheet.target.isEmpty())
                failDamaged();
            // a chart sheet before it holds no cells
            if (sheet.type.endsWith(QLatin1String("/worksheet")))
                book.firstSheet = sheet.target;
        }
    }
    checkParsed(r);
    return book;
}

// "BC12" → column 54 and row 11, both from 0; false when it is no cell reference.
bool parseReference(const QString &reference, int &row, int &column)
{
    qsizetype i = 0;
    int letters = 0;
    // Base 26 without a zero: B gives 2, then C gives 2 * 26 + 3 = 55, less one below for column
    // 54.
    for (; i < reference.size() && reference[i].isLetter(); ++i)
        letters = letters * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
    bool ok = false;
    const int line = reference.mid(i).toInt(&ok);
    // Failure leaves row and column untouched, which read() needs to count on from the previous
    // cell.
    if (!ok || letters == 0 || i > 3 || line < 1)
        return false;
    row = line - 1;
    column = letters - 1;
    return true;
}

// Turns one worksheet part into a Sheet. The grid is not cleared between reads, so a reader serves
// one sheet; strings and kinds are held by reference and must outlive it.
class SheetReader
{
public:
    SheetReader(const QStringList &strings, const QList<NumberKind> &kinds, bool from1904)
        : m_strings(strings), m_kinds(kinds), m_from1904(from1904)
    {}

    Sheet read(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        int row = -1, column = -1;
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (r.name() == QLatin1String("row")) {
                // rows and cells without a reference follow the one before
                const QString line = attribute(r, QLatin1String("r"));
                // The file counts from 1: a row numbered 5 gives 4 here, and an unnumbered row
                // after it gives 5.
                row = line.isEmpty() ? row + 1 : line.toInt() - 1;
                column = -1;
            } else if (r.name() == QLatin1String("c")) {
                if (!parseReference(attribute(r, QLatin1String("r")), row, column))
                    ++column;
                readCell(r, row, column);
            }
        }
        checkParsed(r);
        return m_grid.sheet();
    }

private:
    void readCell(QXmlStreamReader &r, int row, int column)
    {
        const QString type = attribute(r, QLatin1String("t"));
        // A missing s reads as 0, the first style; an index past the list counts as plain.
        const NumberKind kind = m_kinds.value(attribute(r, QLatin1String("s")).toInt(), NumberKind::Plain);
        QString value;
        bool inlineText = false;
        // Each child has to be consumed whole, or its end tag would end this loop before the cell
        // is finished.
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("v")) {
                value = r.readElementText();
            } else if (r.name() == QLatin1String("is")) {
                value = sheetStringText(r);
                inlineText = true;
            } else {
                r.skipCurrentElement();
            }
        }
        // Inline text bypasses text(), which could take 007 for a number and give 7.
        m_grid.set(row, column, inlineText ? value : text(type, value, kind));
    }

    QString text(const QString &type, const QString &value, NumberKind kind) const
    {
        if (value.isEmpty())  // a cell with a style and no value
            return value;
        if (type == QLatin1String("s"))
            return m_strings.value(value.toInt());
        if (type == QLatin1String("b"))
            return booleanText(value == QLatin1String("1") || value == QLatin1String("true"));
        // From 2024-03-05T14:30:00 a time style takes the 8 characters at 11, 14:30:00, and other
        // styles the first 10, 2024-03-05.
        if (type == QLatin1String("d"))  // an ISO 8601 date and time
            return kind == NumberKind::Time ? value.mid(11, 8) : value.left(10);
        bool number = false;
        const double v = value.toDouble(&number);
        // A formula's text result or an error stays as written, even when it looks like a number.
        if (!number || !(type.isEmpty() || type == QLatin1String("n")))
            return value;
        // In the 1900 system 45000.5 becomes 2023-03-15 in a date style, 12:00:00 in a time style
        // and 45000.5 in a plain one.
        return cellText(v, kind, m_from1904);
    }

    const QStringList &m_strings;
    const QList<NumberKind> &m_kinds;
    const bool m_from1904;
    CellGrid m_grid;
};

Sheet readFirstSheet(const QString &file)
{
    const ZipParts zip(file);
    QString bookName = relatedOfType(relations(zip, QString()), QLatin1String("/officeDocument"));
    // Without such a relation the usual name is tried; workbook() throws when that part is absent
    // too.
    if (bookName.isEmpty())
        bookName = QStringLiteral("xl/workbook.xml");
    const Workbook book = workbook(zip, bookName);
    if (book.firstSheet.isEmpty())
        return Sheet();
    const QHash<QString, Relation> related = relations(zip, bookName);
    const QStringList strings = sharedStrings(relatedPart(zip, related, QLatin1String("/sharedStrings")));
    const QList<NumberKind> kinds = styleKinds(relatedPart(zip, related, QLatin1String("/styles")));
    const auto xml = zip.part(book.firstSheet);
    if (!xml)
        failDamaged();
    return SheetReader(strings, kinds, book.from1904).read(*xml);
}

}  // namespace

Sheet readXlsxFirstSheet(const QString &file)
{
    // The zip reader's own exception becomes a WorkbookError, the one type promised to callers; a
    // WorkbookError from inside passes through unchanged.
    try {
        return readFirstSheet(file);
    } catch (const ZipParts::Damaged &) {
        failDamaged();
    }
}
