/*
 * Unpacks the XML parts of a workbook and builds one XlsxSheet from each worksheet part. Number
 * formats and shared strings are read first, because columns and cells refer to them by index. A
 * file that cannot be opened gives an empty list.
 */
#include "tests/support/xlsxreader.h"

#include <QXmlStreamReader>

#include <QFile>

#include <unzip.h>

namespace {

// Through minizip, the library libxlsxwriter writes with: QuaZip carries its own copy of the same
// functions, and both in one program bind libxlsxwriter to the wrong one.
QByteArray entry(unzFile zip, const QString &name)
{
    // The 1 asks for a case-sensitive match. A missing entry comes back empty, which readXlsx
    // takes as the end of the worksheets.
    if (unzLocateFile(zip, name.toUtf8().constData(), 1) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return {};
    QByteArray data;
    char buffer[65536];
    int got = 0;
    while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        data.append(buffer, got);
    unzCloseCurrentFile(zip);
    return data;
}

int rowOf(const QString &reference)
{
    // "BC12" skips two letters and gives 12; without digits the result is 0, which leaves lastRow
    // as it was.
    qsizetype i = 0;
    while (i < reference.size() && reference[i].isLetter())
        ++i;
    return reference.mid(i).toInt();
}

}  // namespace

QList<XlsxSheet> readXlsx(const QString &file)
{
    unzFile zip = unzOpen64(QFile::encodeName(file).constData());
    if (!zip)
        return {};
    QList<int> formats;  // style index → number format id
    QXmlStreamReader styles(entry(zip, QStringLiteral("xl/styles.xml")));
    // cellStyleXfs holds xf elements too; counting those would shift the indices that the style
    // attributes use.
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.isStartElement() && styles.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (styles.isEndElement() && styles.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        else if (inCellXfs && styles.isStartElement() && styles.name() == QLatin1String("xf"))
            formats << styles.attributes().value(QLatin1String("numFmtId")).toInt();
    }
    QStringList shared;
    QXmlStreamReader strings(entry(zip, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        strings.readNext();
        // Each si adds an entry, even without text, so list positions match the indices in the
        // cells. Rich text splits one string over several t elements, which are joined: "Jan" and
        // "uary" give "January".
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            shared << QString();
        else if (strings.isStartElement() && strings.name() == QLatin1String("t"))
            shared.last() += strings.readElementText();
    }
    QList<XlsxSheet> sheets;
    // Worksheet parts are numbered from 1 without gaps. Chart sheets lie in another folder and
    // take no place in the result.
    for (int n = 1;; ++n) {
        const QByteArray xml = entry(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n));
        if (xml.isEmpty())
            break;
        XlsxSheet sheet;
        QXmlStreamReader r(xml);
        // Kept across elements: a cell's value arrives as a later element than the c that names
        // its reference and type.
        QString reference, type;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            const auto a = r.attributes();
            if (r.name() == QLatin1String("col")) {
                // One col element can span columns: min 2, max 4 and style 3 give columns 2, 3 and
                // 4 the fourth format. Without a style attribute the index is 0.
                for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                    sheet.columnFormat[c] = formats.value(a.value(QLatin1String("style")).toInt());
            } else if (r.name() == QLatin1String("c")) {
                reference = a.value(QLatin1String("r")).toString();
                type = a.value(QLatin1String("t")).toString();
                // Counted before any value is seen, so a cell with only a format still extends
                // lastRow.
                sheet.lastRow = std::max(sheet.lastRow, rowOf(reference));
            } else if (r.name() == QLatin1String("v")) {
                const QString v = r.readElementText();
                // For type "s" the value is an index: 5 means the sixth shared string.
                sheet.cells[reference] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
                // A cell without a type is a number by default; dates count as well, being stored
                // as serial numbers.
                sheet.numeric[reference] = type.isEmpty() || type == QLatin1String("n");
            } else if (r.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
                // libxlsxwriter writes texts this way in constant-memory mode, inside the cell and
                // without a v element.
                sheet.cells[reference] = r.readElementText();
                sheet.numeric[reference] = false;
            } else if (r.name() == QLatin1String("mergeCell")) {
                sheet.merges << a.value(QLatin1String("ref")).toString();
            }
        }
        sheets << sheet;
    }
    unzClose(zip);
    return sheets;
}
