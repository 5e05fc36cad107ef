/*
 * Exercises contract documents made from .docx templates, from the filling of placeholders up to
 * the windows an operator uses. The helpers build small Word packages in memory, and after filling
 * they unpack them again and reduce the XML to runs and table rows that can be compared. The first
 * tests call the filler directly, the next ones go through the database, and the last ones drive
 * windows. Window tests set the file name or answer before the click that asks for it, then look
 * at the messages, files and rows left behind. Tests that change PATH put it back before their
 * first check, because a failed check leaves the slot at once.
 */
#include "client/output/pdfconversion.h"
#include "client/output/reportformat.h"
#include "client/register/Tfrmhtgl_add.h"
#include "client/register/Tfrmhtmb.h"
#include "client/register/Tfrmhtwb.h"
#include "client/register/contractdocument.h"
#include "common/db/contractfiles.h"
#include "common/db/contracttemplates.h"
#include "common/db/dataset.h"
#include "common/text/docxtemplate.h"
#include "common/widgets/filedialog.h"
#include "tests/support/clientfixture.h"
#include "tests/support/pdftext.h"
#include "tests/support/widgets.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <unzip.h>
#include <zip.h>

namespace {

// ---- .docx packages made here

struct Part
{
    // The path inside the package with forward slashes, such as word/document.xml.
    QByteArray name;
    QByteArray bytes;
    bool stored = false;  // kept without compression, as editors keep pictures
};

// Ends the whole run when the file cannot be opened, since a QVERIFY cannot leave a function that
// returns a value.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Packs the parts in the order of the list. The zip library writes to a path, so the package takes
// the way over a temporary directory, which goes when the function returns; the bytes are read
// before that.
QByteArray zipOf(const QList<Part> &parts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("made.docx"));
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    for (const Part &p : parts) {
        zip_fileinfo info{};
        // Method 0 with level 0 stores the bytes as they are; the other parts are deflated.
        // partsOf() reads the method back to tell the two apart.
        zipOpenNewFileInZip64(zip, p.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                              p.stored ? 0 : Z_DEFLATED, p.stored ? 0 : Z_BEST_COMPRESSION, 0);
        zipWriteInFileInZip(zip, p.bytes.constData(), unsigned(p.bytes.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the zip's central directory, so the file must not be read before this.
    zipClose(zip, nullptr);
    return readFile(path);
}

// The parts of a package in their order, unpacked.
QList<Part> partsOf(const QByteArray &docx)
{
    // The counterpart of zipOf(): the bytes go to a temporary file, because the unzip library
    // opens a path too.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("read.docx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(docx) != docx.size())
        qFatal("cannot write");
    // Closed before unzipping, so that buffered bytes are on disk when the library opens the file
    // by its name.
    file.close();
    QList<Part> parts;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return parts;
    // Stepping past the last entry returns something other than UNZ_OK, which ends the loop.
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        char name[512];
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        unzOpenCurrentFile(zip);
        QByteArray bytes;
        char buffer[4096];
        int got = 0;
        // Each call gives at most one buffer, and 0 once the entry is used up; a part of 10000
        // bytes takes three reads with data.
        while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, got);
        unzCloseCurrentFile(zip);
        parts.append({name, bytes, info.compression_method == 0});
    }
    unzClose(zip);
    return parts;
}

// Gives empty bytes when the package has no such part, so a comparison with expected runs fails
// and nothing crashes. Every call unpacks the whole package again.
QByteArray partOf(const QByteArray &docx, const char *name)
{
    for (const Part &p : partsOf(docx)) {
        if (p.name == name)
            return p.bytes;
    }
    return {};
}

// Stands on the root of each part made by wordXml(). No element here uses w14, yet mc:Ignorable
// names that prefix, so a filler that drops unused declarations would leave a document whose root
// refers to an undeclared prefix.
const char *const Namespaces =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" mc:Ignorable="w14")";

// What an editor needs to open the package: the kinds of its parts and how they relate.
const char *const ContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/header1.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>)"
    R"(<Override PartName="/word/styles.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/></Types>)";
// Leads from the package to its main document, which is how an editor finds word/document.xml.
const char *const PackageRelations =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Target="word/document.xml" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"/></Relationships>)";
// The ids are referred to from the document: docx() names rId2 in its headerReference, so an id
// changed here must be changed there as well.
const char *const DocumentRelations =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Target="styles.xml" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"/>)"
    R"(<Relationship Id="rId2" Target="header1.xml" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header"/></Relationships>)";

// The three texts are put in by one call of arg(), which does not look for markers in what it has
// just inserted; a body holding a "%1" of its own stays intact. The body must be ready XML, as it
// is not escaped here.
QByteArray wordXml(const char *root, const QString &body)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                          "\r\n<w:%1 %2>%3</w:%1>")
        .arg(QLatin1String(root), QLatin1String(Namespaces), body)
        .toUtf8();
}

// A run with one look: b, i or u; "" for none.
QString run(const QString &look, const QString &text)
{
    // Only the text is escaped, so a test may write < or & freely; the look becomes an element
    // name and has to be one of the letters named above.
    const QString props = look.isEmpty() ? QString() : QStringLiteral("<w:rPr><w:%1/></w:rPr>").arg(look);
    return QStringLiteral("<w:r>%1<w:t>%2</w:t></w:r>").arg(props, text.toHtmlEscaped());
}

// Takes runs that are XML already and joins them with nothing between, so a placeholder cut in two
// by run() stays adjacent.
QString paragraph(const QStringList &runs)
{
    return QStringLiteral("<w:p>") + runs.join(QString()) + QStringLiteral("</w:p>");
}

// A cell must hold a paragraph, so its text goes into one. runsOf() therefore counts cells as
// paragraphs too, after those that come before the table.
QString cell(const QString &text)
{
    return QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"2000\"/></w:tcPr>") + paragraph({run("b", text)}) +
        QStringLiteral("</w:tc>");
}

// One string per cell; an empty string still makes a cell, which rowsOf() shows as nothing between
// two bars.
QString tableRow(const QStringList &cells)
{
    QString row = QStringLiteral("<w:tr>");
    for (const QString &c : cells)
        row += cell(c);
    return row + QStringLiteral("</w:tr>");
}

// binary, with NULs: its length is the array's, not up to the first NUL
const char PictureBytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR not really a picture \xff\xfe";
// The size without the NUL that ends the literal; the NULs inside stay and would cut the bytes
// short if the length were searched for.
const QByteArray Picture(PictureBytes, sizeof(PictureBytes) - 1);
// Holds no placeholder, so it has to leave the filler byte for byte as it went in.
const QByteArray Styles = wordXml("styles", R"(<w:style w:styleId="a"><w:name w:val="Normal"/></w:style>)");

// A whole package around the given body and header. The section properties have to be the last
// child of the body, so they are added after the caller's XML. The picture is marked as stored to
// show that the filler keeps the way a part was packed.
QByteArray docx(const QString &body, const QString &header = paragraph({run("", "页眉")}))
{
    const QString section = QStringLiteral(R"(<w:sectPr><w:headerReference w:type="default" r:id="rId2"/></w:sectPr>)");
    return zipOf({{"[Content_Types].xml", ContentTypes},
                  {"_rels/.rels", PackageRelations},
                  {"word/_rels/document.xml.rels", DocumentRelations},
                  {"word/document.xml", wordXml("document", "<w:body>" + body + section + "</w:body>")},
                  {"word/header1.xml", wordXml("hdr", header)},
                  {"word/styles.xml", Styles},
                  {"word/media/image1.png", Picture, true}});
}

// ---- what Word would show

// The runs of every paragraph, each as "look:text" with a line break as "\n".
QList<QStringList> runsOf(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    QList<QStringList> paragraphs;
    // Both are cleared at the start of a run and written out at its end, so a run with two line
    // breaks is still one entry.
    QString look, text;
    while (!reader.atEnd()) {
        reader.readNext();
        // The name comes without its prefix, so w:p is matched as p.
        const QStringView name = reader.name();
        if (reader.isStartElement() && name == u"p")
            paragraphs.append(QStringList());
        else if (reader.isStartElement() && name == u"r")
            look.clear(), text.clear();
        else if (reader.isStartElement() && (name == u"b" || name == u"i" || name == u"u"))
            look += name.toString();
        else if (reader.isStartElement() && name == u"t")
            text += reader.readElementText();
        else if (reader.isStartElement() && name == u"br")
            text += u'\n';
        else if (reader.isEndElement() && name == u"r")
            paragraphs.last() << look + u':' + text;
    }
    // Broken XML only gives a warning here; the paragraphs read up to that point are returned, and
    // the caller's comparison shows the difference.
    if (reader.hasError())
        qWarning("not XML: %s", qPrintable(reader.errorString()));
    return paragraphs;
}

// Cuts each run at its first colon. A look has only the letters b, i and u, so that colon is
// always the separator, and colons in the text survive: "u:a:b" gives "a:b".
QString textOf(const QStringList &runs)
{
    QString text;
    for (const QString &r : runs)
        text += r.mid(r.indexOf(u':') + 1);
    return text;
}

// The table rows, their cells' texts joined by "|".
QStringList rowsOf(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    QStringList rows;
    QStringList cells;
    // Keeps the text of paragraphs outside the table from being added to a cell, or to a list of
    // cells that is still empty.
    bool inCell = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"tr")
            cells.clear();
        else if (reader.isStartElement() && reader.name() == u"tc")
            cells << QString(), inCell = true;
        else if (reader.isEndElement() && reader.name() == u"tc")
            inCell = false;
        else if (inCell && reader.isStartElement() && reader.name() == u"t")
            cells.last() += reader.readElementText();
        else if (reader.isEndElement() && reader.name() == u"tr")
            rows << cells.join(u'|');
    }
    return rows;
}

// Values picked to cause trouble: a name with markup characters and quotes that must be escaped in
// the XML, and a remark with a Windows line end that must become a single break. The amount is
// ready text, which the filler puts in as it stands.
docxtemplate::Values sampleValues()
{
    docxtemplate::Values v;
    v.fields = {{"合同编号", "HT-1"},
                {"合同名称", R"(采购<设备>&"服务")"},
                {"备注", "第一行\r\n第二行"},
                {"合同金额", "12345.60"}};
    return v;
}

// Records numbered from 1, each derived from its number: record 3 has 序号 3, the date 2026-03-03
// and the amount 300.00. Different values in each make a swapped or doubled record visible.
QList<docxtemplate::Record> payments(int count)
{
    QList<docxtemplate::Record> records;
    for (int i = 1; i <= count; ++i)
        records.append({{"序号", QString::number(i)},
                        {"收付日期", QStringLiteral("2026-03-%1").arg(i, 2, 10, QLatin1Char('0'))},
                        {"实际金额", QStringLiteral("%1.00").arg(i * 100)}});
    return records;
}

// ---- the database

void addContract(Database &db, const QString &number, const char *amount, const QString &contractClass = {})
{
    // The row that the tests below read back: 1 in htsfgd has to come out as 是, zdy1 is the custom
    // field one test renames, and htzynr has a line break. The amount is parsed unchecked, so it
    // must be valid.
    db.exec(
        "insert into pactinfo (htbh, htmc, htje, htqdrq, htsfgd, zdy1, htfl, htzynr) values (?, ?, ?, ?, ?, ?, ?, ?)",
        {number, QStringLiteral("设备采购"), QVariant::fromValue(*Money::parse(QString::fromLatin1(amount))),
         "2026-03-01", 1, QStringLiteral("王工"), contractClass, QStringLiteral("交货\n验收")});
}

// The date is passed as ISO text, and fpje gets a Money of zero and not null. The tests add
// payments out of date order on purpose.
void addPayment(Database &db, const QString &contract, const char *number, const char *date, const char *amount)
{
    db.exec("insert into sfkjl (htbh, sfbh, sfrq, sjje, fpje) values (?, ?, ?, ?, ?)",
            {contract, number, date, QVariant::fromValue(*Money::parse(QString::fromLatin1(amount))),
             QVariant::fromValue(Money())});
}

// Returns the id, by which a test finds the template after renaming it. A DbError is let through,
// so failureOf() can be put around the call.
qint64 addTemplate(Database &db, const QString &name, const QString &contractClass, const QByteArray &bytes)
{
    contracttemplates::Template t;
    t.name = name;
    t.contractClass = contractClass;
    t.fileName = name + QStringLiteral(".docx");
    t.addedBy = QStringLiteral("张三");
    return contracttemplates::add(db, t, bytes);
}

// Keeps the order of the list, since the order is what the tests compare.
QStringList namesOf(const QList<contracttemplates::Template> &templates)
{
    QStringList names;
    for (const auto &t : templates)
        names << t.name;
    return names;
}

// Gives the kind of the DbError that the work throws. Work that goes through without one ends the
// whole run, as there would be no kind to return; other exceptions pass on to the caller.
DbError::Kind failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const DbError &e) {
        return e.kind();
    }
    qFatal("no DbError");
}

// A template with a bit of everything the contract gives.
QByteArray contractTemplate()
{
    // The first placeholder is split over two looks, the third paragraph asks for a field that
    // does not exist, and the header has a placeholder of its own. Tests below count on that
    // unknown field, both for the warning and for its text in the PDF.
    return docx(paragraph({run("b", "{{合同编"), run("i", "号}}")}) +
                    paragraph({run("", "金额：{{合同金额}}（{{合同金额大写}}）签订：{{签订日期}}")}) +
                    paragraph({run("", "{{没有的字段}}")}) + "<w:tbl>" +
                    tableRow({"{{收付款记录.序号}}", "{{收付款记录.收付日期}}", "{{收付款记录.实际金额}}"}) +
                    "</w:tbl>",
                paragraph({run("u", "合同编号：{{合同编号}}")}));
}

}  // namespace

class TestTemplates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and every data row; taking the shown messages
    // here keeps those of one test out of the next one's count.
    void init()
    {
        Msg::setAnswerUnasked(true);
        Msg::takeShown();
    }

    // The value goes into the run where the placeholder starts, with that run's look; the runs it
    // spilled over into keep theirs and lose only the placeholder's text.
    void fillsPlaceholdersSplitAcrossRuns_data()
    {
        QTest::addColumn<QStringList>("runs");  // look, text, look, text, …
        QTest::addColumn<QStringList>("expected");
        // The placeholder begins in the bold run, so HT-1 is bold; the italic run is left empty
        // but not removed, and the underlined one keeps its full stop.
        QTest::newRow("three runs, three looks") << QStringList{"b", "合同号：{{合同", "i", "编", "u", "号}}。"}
                                                 << QStringList{"b:合同号：HT-1", "i:", "u:。"};
        // Even the two opening braces lie in different runs, so the search must work on the
        // paragraph's joined text and not run by run.
        QTest::newRow("braces apart") << QStringList{"b", "{", "i", "{合同编号}", "u", "}末"}
                                      << QStringList{"b:HT-1", "i:", "u:末"};
        // Blanks inside the braces do not count, and the value must be escaped when written to
        // read back the same.
        QTest::newRow("two in one run, markup in the value")
            << QStringList{"b", "{{合同编号}}与{{ 合同名称 }}"} << QStringList{R"(b:HT-1与采购<设备>&"服务")"};
        // Both placeholders start in the bold run, so both values land there, the second right
        // after the first.
        QTest::newRow("one ends where the next begins")
            << QStringList{"b", "{{合同编号}}{{合同", "i", "名称}}"} << QStringList{R"(b:HT-1采购<设备>&"服务")", "i:"};
        // The "\r\n" of the value has to become one break element, not two and not a raw
        // character.
        QTest::newRow("line breaks of a value")
            << QStringList{"u", "备注：{{备注}}"} << QStringList{"u:备注：第一行\n第二行"};
        // Single braces and an opening pair that is never closed are ordinary text and stay.
        QTest::newRow("no placeholder") << QStringList{"b", "{合同编号}", "", " {{ "}
                                        << QStringList{"b:{合同编号}", ": {{ "};
    }
    void fillsPlaceholdersSplitAcrossRuns()
    {
        QFETCH(QStringList, runs);
        QStringList xmlRuns;
        // The list holds pairs of look and text, hence the step of two.
        for (qsizetype i = 0; i + 1 < runs.size(); i += 2)
            xmlRuns << run(runs[i], runs[i + 1]);
        const docxtemplate::Result result = docxtemplate::fill(docx(paragraph(xmlRuns)), sampleValues());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.unknown, QStringList());
        const QList<QStringList> paragraphs = runsOf(partOf(result.document, "word/document.xml"));
        // Must hold before first() is called. The header's paragraph is not counted, as it lies in
        // another part.
        QCOMPARE(paragraphs.size(), 1);
        QTEST(paragraphs.first(), "expected");
    }

    // A row with placeholders of a list is there once per record, in their order; the rows around
    // it stay once.
    void repeatsTableRowPerRecord_data()
    {
        QTest::addColumn<int>("records");
        QTest::newRow("none: the row goes") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }
    void repeatsTableRowPerRecord()
    {
        QFETCH(int, records);
        // The last cell of the middle row mixes a field of the record with one of the contract, so
        // a repeated row has to look up both.
        const QString table = "<w:tbl>" + tableRow({"序号", "日期", "金额"}) +
            tableRow({"{{收付款记录.序号}}", "{{收付款记录.收付日期}}", "{{收付款记录.实际金额}}（{{合同编号}}）"}) +
            tableRow({"合计", "", "{{合同金额}}"}) + "</w:tbl>";
        docxtemplate::Values values = sampleValues();
        // The list is given even when it has no records: a known but empty list removes the row,
        // and its placeholders are not reported as unknown.
        values.lists.insert("收付款记录", payments(records));
        const docxtemplate::Result result = docxtemplate::fill(docx(table), values);
        QCOMPARE(result.unknown, QStringList());
        QStringList expected{"序号|日期|金额"};
        // The first arg() fills both places of %1, the second the amount: for 2 this gives
        // "2|2026-03-02|200.00（HT-1）". One digit is enough for the day as long as there are fewer
        // than ten records.
        for (int i = 1; i <= records; ++i)
            expected << QStringLiteral("%1|2026-03-0%1|%2.00（HT-1）").arg(i).arg(i * 100);
        expected << "合计||12345.60";
        QCOMPARE(rowsOf(partOf(result.document, "word/document.xml")), expected);
    }

    // Nothing is guessed: what no value is known for stays as the editor wrote it, and is named.
    void leavesUnknownPlaceholdersAndReportsThem()
    {
        docxtemplate::Values values = sampleValues();
        values.lists.insert("收付款记录", payments(2));
        // Three ways to be unknown: a field that does not exist, split over two runs; a field of a
        // list outside any table, where there is no row to repeat; and a wrong field name within a
        // list that does exist.
        const QString body = paragraph({run("b", "{{没有"), run("i", "的字段}}"), run("", "{{合同编号}}")}) +
            paragraph({run("", "{{收付款记录.收付日期}}")}) + "<w:tbl>" +
            tableRow({"{{收付款记录.序号}}", "{{收付款记录.不存在}}"}) + "</w:tbl>";
        const docxtemplate::Result result = docxtemplate::fill(docx(body), values);
        // The names come in the order of the document, each once: the wrong field stands in both
        // repeated rows but is listed a single time.
        QCOMPARE(result.unknown, (QStringList{"没有的字段", "收付款记录.收付日期", "收付款记录.不存在"}));
        const QByteArray xml = partOf(result.document, "word/document.xml");
        const QList<QStringList> paragraphs = runsOf(xml);
        // The unknown placeholder keeps its split and both looks, while the known one beside it in
        // the same paragraph is still filled.
        QCOMPARE(paragraphs.at(0), (QStringList{"b:{{没有", "i:的字段}}", ":HT-1"}));
        QCOMPARE(textOf(paragraphs.at(1)), QStringLiteral("{{收付款记录.收付日期}}"));
        // One wrong field does not stop the row from being repeated or its other cell from being
        // filled.
        QCOMPARE(rowsOf(xml), (QStringList{"1|{{收付款记录.不存在}}", "2|{{收付款记录.不存在}}"}));
    }

    // Headers are filled as the body is; every part that holds no text comes out as it went in,
    // in the same order, pictures still stored; the XML keeps its declarations.
    void fillsHeadersAndKeepsTheRestOfThePackage()
    {
        // The only placeholder is in the header and split there; the body has plain text.
        const QByteArray original =
            docx(paragraph({run("", "正文")}), paragraph({run("u", "编号：{{合同"), run("b", "编号}}")}));
        const docxtemplate::Result result = docxtemplate::fill(original, sampleValues());
        QCOMPARE(runsOf(partOf(result.document, "word/header1.xml")).value(0), (QStringList{"u:编号：HT-1", "b:"}));
        const QList<Part> before = partsOf(original), after = partsOf(result.document);
        // Equal sizes are checked first, because the loop below uses one index for both lists.
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            QCOMPARE(after[i].name, before[i].name);
            QCOMPARE(after[i].stored, before[i].stored);
            if (!after[i].name.startsWith("word/header") && after[i].name != "word/document.xml")
                QCOMPARE(after[i].bytes, before[i].bytes);
        }
        // Looks at the raw bytes, since a reader would accept the XML even without these
        // declarations and the loss would go unseen.
        const QByteArray xml = partOf(result.document, "word/document.xml");
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
        QVERIFY(xml.contains("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""));
        QVERIFY(xml.contains("mc:Ignorable=\"w14\""));
    }

    void refusesWhatIsNoTemplate_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isDocx");
        // Starts with the signature of a zip entry, so looking at the first bytes alone would take
        // it for a package.
        QTest::newRow("not a zip") << QByteArray("PK\x03\x04 and then nothing") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("a zip without a document") << zipOf({{"word/styles.xml", Styles}}) << false;
        // isDocx() goes by the package having its document part, while fill() has to read the XML
        // as well; so this one counts as a .docx and is still refused.
        QTest::newRow("a document that is no XML")
            << zipOf({{"word/document.xml", "<w:document><w:body></w:document>"}}) << true;
        // A hundred thousand open elements: code that recurses once per level could run out of
        // stack, so this has to end in an error.
        QTest::newRow("nested deeper than any editor")
            << zipOf({{"word/document.xml",
                       QByteArray("<w:r>").repeated(100000) + QByteArray("</w:r>").repeated(100000)}})
            << true;
    }
    void refusesWhatIsNoTemplate()
    {
        // A refusal has two sides: a message to show and no bytes that a caller might write to a
        // file.
        QFETCH(QByteArray, bytes);
        const docxtemplate::Result result = docxtemplate::fill(bytes, sampleValues());
        QVERIFY(!result.error.isEmpty());
        QVERIFY(result.document.isEmpty());
        QTEST(docxtemplate::isDocx(bytes), "isDocx");
    }

    // The contract as the grid shows it: renamed custom fields by their names, money with two
    // decimals and in capitals, bits as 是/否, its payments by date.
    void fillsWithTheContract_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("yuan and jiao") << "12345.6";
        QTest::newRow("whole") << "100";
        QTest::newRow("fen only") << "0.05";
    }
    void fillsWithTheContract()
    {
        QFETCH(QString, amount);
        TestDatabase t;
        Database &db = t.db();
        addContract(db, "HT-1", amount.toLatin1().constData());
        // The later payment is added first, so 序号 1 for SF-1 below shows that the order comes from
        // the date and not from the order of insertion.
        addPayment(db, "HT-1", "SF-2", "2026-04-01", "2000.5");
        addPayment(db, "HT-1", "SF-1", "2026-03-15", "100");
        // After the renaming, the new name and 自定义1 must both lead to the value of zdy1.
        db.exec("update fieldshow set f_name='项目经理' where field='zdy1'");
        const QString body = paragraph({run("",
                                            "{{合同金额}}|{{合同金额大写}}|{{签订日期}}|{{合同归档}}|{{项目经理}}|"
                                            "{{自定义1}}|{{合同主要内容}}")}) +
            "<w:tbl>" + tableRow({"{{收付款记录.序号}}", "{{收付款记录.收付编号}}", "{{收付款记录.实际金额}}"}) +
            "</w:tbl>";
        // The values are read through a second connection, so they come from what the first one
        // has stored.
        const docxtemplate::Result result =
            docxtemplate::fill(docx(body), contractdocument::valuesOf(*t.openAnother(), "HT-1"));
        QCOMPARE(result.unknown, QStringList());
        // The expected text is worked out from the same amount, so the three rows share one check:
        // 100 has to appear as 壹佰元整 in the capitals.
        const Money money = *Money::parse(amount);
        const QByteArray xml = partOf(result.document, "word/document.xml");
        QCOMPARE(textOf(runsOf(xml).value(0)),
                 money.toDisplay() + u'|' + reportformat::capitalAmount(money) +
                     QStringLiteral("|2026-03-01|是|王工|王工|交货\n验收"));
        QCOMPARE(rowsOf(xml), (QStringList{"1|SF-1|100.00", "2|SF-2|2000.50"}));
        // A contract number that does not exist is an error, not a document with empty fields.
        QVERIFY_THROWS_EXCEPTION(DbError, contractdocument::valuesOf(db, "HT-9"));
    }

    // Every name a template may use is on the help page.
    void helpNamesEveryPlaceholder()
    {
        TestDatabase t;
        // HELP_DIR is set by the build, so the page is read from the sources and the test needs no
        // installed help.
        const QString help = QString::fromUtf8(readFile(QStringLiteral(HELP_DIR "/templates.html")));
        const QStringList names = contractdocument::names(t.db());
        // These two make sure that the loop has something to look at, plain names as well as those
        // of the form list.field; an empty list would pass unnoticed.
        QVERIFY(names.contains("合同金额大写"));
        QVERIFY(names.contains("收付款记录.实际金额"));
        for (const QString &name : names)
            QVERIFY2(help.contains(QStringLiteral("{{%1}}").arg(name)), qPrintable(name));
    }

    // Every workstation sees the same templates, those of the contract's class first; a content
    // the contract files share stays as long as a template uses it.
    void keepsTemplatesInTheDatabase()
    {
        TestDatabase t;
        Database &db = t.db();
        // Three templates with only two different contents follow, so that shared bytes can be
        // counted.
        const QByteArray first = docx(paragraph({run("", "甲")})), second = docx(paragraph({run("", "乙")}));
        const qint64 buying = addTemplate(db, "采购模板", "采购合同", first);
        addTemplate(db, "通用模板", "", second);
        addTemplate(db, "销售模板", "销售合同", second);
        const auto other = t.openAnother();
        // Three steps of order: templates of the class asked for, then those without a class, then
        // those of other classes. Reading through another connection stands for another
        // workstation.
        QCOMPARE(namesOf(contracttemplates::list(*other, "销售合同")),
                 (QStringList{"销售模板", "通用模板", "采购模板"}));
        QCOMPARE(namesOf(contracttemplates::list(*other, "采购合同")),
                 (QStringList{"采购模板", "通用模板", "销售模板"}));
        QCOMPARE(contracttemplates::list(*other).first().addedBy, QStringLiteral("张三"));
        QCOMPARE(contracttemplates::content(*other, buying), first);
        // Equal bytes are stored once: two templates use the second content, so there are two rows
        // and not three.
        QCOMPARE(db.count("select count(*) from htwjnr"), qint64(2));
        // The name alone makes a duplicate, even with another class and other bytes; describe()
        // must refuse to rename to a name in use in the same way.
        QCOMPARE(failureOf([&] { addTemplate(db, "采购模板", "", second); }), DbError::Kind::Duplicate);
        QCOMPARE(failureOf([&] { contracttemplates::describe(db, buying, "通用模板", "", ""); }),
                 DbError::Kind::Duplicate);

        contracttemplates::describe(db, buying, "采购模板二", "", "新版");
        // From here on, all three templates use the second content and none uses the first.
        contracttemplates::replaceFile(db, buying, "新.docx", second, "李四");
        contracttemplates::Template changed;
        // Finds the template by its id, as its name and class have just changed and with them
        // perhaps its place in the list.
        for (const contracttemplates::Template &tpl : contracttemplates::list(*other))
            changed = tpl.id == buying ? tpl : changed;
        QCOMPARE(changed.name, QStringLiteral("采购模板二"));
        QCOMPARE(changed.fileName, QStringLiteral("新.docx"));
        QCOMPARE(changed.note, QStringLiteral("新版"));
        QCOMPARE(contracttemplates::content(*other, buying), second);

        // a contract file with the template's bytes goes; the template's content does not
        addContract(db, "HT-1", "1");
        // The contract file has the same bytes as the templates. Removing it and clearing orphans
        // tests that the clearing asks the templates too, and not just the contract files.
        contractfiles::remove(db, contractfiles::add(db, "HT-1", "合同.docx", second, "x").id);
        contractfiles::dropOrphans(db);
        QCOMPARE(contracttemplates::content(*other, buying), second);

        for (const contracttemplates::Template &tpl : contracttemplates::list(db))
            contracttemplates::remove(db, tpl.id);
        // The id is kept from before the removal, so reading and replacing both meet a row that is
        // gone.
        QCOMPARE(failureOf([&] { contracttemplates::content(db, buying); }), DbError::Kind::RowMissing);
        QCOMPARE(failureOf([&] { contracttemplates::replaceFile(db, buying, "a.docx", first, "x"); }),
                 DbError::Kind::RowMissing);
        // With neither a template nor a contract file left to use them, no contents may remain.
        contractfiles::dropOrphans(db);
        QCOMPARE(db.count("select count(*) from htwjnr"), qint64(0));
    }

    // The operator picks a template, names the file, and the document is also a file of the
    // contract; what the template asks for in vain is named.
    void makesTheDocumentAndKeepsItWithTheContract()
    {
        ClientFixture f;
        // The contract's class is that of the second template, so the window has to put 销售模板 first
        // and select it, although it was added last.
        addContract(f.t.db(), "HT-1", "12345.6", "销售合同");
        addTemplate(f.t.db(), "采购模板", "采购合同", docx(paragraph({run("", "不是这个")})));
        addTemplate(f.t.db(), "销售模板", "销售合同", contractTemplate());
        Tfrmhtwb window(*f.dm, "HT-1");
        auto *list = child<QListWidget>(&window, "LstTemplates");
        QCOMPARE(list->count(), 2);
        QVERIFY(list->currentItem()->text().startsWith("销售模板"));
        QVERIFY(child<QLabel>(&window, "LblContract")->text().contains("设备采购"));
        // Switched off so that the outcome is the same with and without LibreOffice on the
        // computer.
        child<QCheckBox>(&window, "ChkPdf")->setChecked(false);
        child<QCheckBox>(&window, "ChkStore")->setChecked(true);
        // Given without an extension: the window has to add .docx, which the file name in the
        // message and on disk confirms.
        FileDialog::setNextFileName(f.dir.filePath("合同文本"));
        click(&window, "BtnMake");

        const QStringList shown = shownTexts();
        // Two messages in this order: the warning that names the field without a value, then the
        // one that names the file made.
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown.first().startsWith("提醒|") && shown.first().contains("没有的字段"), qPrintable(shown.first()));
        QVERIFY(shown.last().contains("合同文本.docx"));
        const QByteArray written = readFile(f.dir.filePath("合同文本.docx"));
        const QByteArray xml = partOf(written, "word/document.xml");
        QCOMPARE(textOf(runsOf(xml).value(0)), QStringLiteral("HT-1"));
        QCOMPARE(rowsOf(xml), QStringList());  // no payments: the row went
        QCOMPARE(textOf(runsOf(partOf(written, "word/header1.xml")).value(0)), QStringLiteral("合同编号：HT-1"));
        const QList<contractfiles::StoredFile> files = contractfiles::list(f.t.db(), "HT-1");
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().name, QStringLiteral("合同文本.docx"));
        // The copy kept with the contract must be the very bytes written to disk, not a second
        // filling.
        QCOMPARE(contractfiles::content(f.t.db(), files.first().id), written);
    }

    // The main list's current contract is the one the document is made for; an empty list has none.
    void opensForTheCurrentContractOfTheList()
    {
        ClientFixture f;
        // The list has not been opened yet and so has no current row; the call must come back with
        // a message and no window.
        Tfrmhtwb::openFor(*f.dm, nullptr);
        QCOMPARE(shownTexts(), QStringList{"提示|表格内没有要生成合同文本的合同！"});
        addContract(f.t.db(), "HT-1", "1");
        addContract(f.t.db(), "HT-2", "2");
        f.dm->UniQry1().open("select * from pactinfo order by htbh");
        // Rows count from 0, so this is HT-2; with the first row, a window that ignored the
        // current one would pass.
        f.dm->UniQry1().setCurrentRow(1);
        QString shown;
        // Set up before openFor(), which does not return until the window is closed. The handler
        // reads the label while the window is there and then rejects it, or the test would wait
        // for ever.
        whenDialogOpens<Tfrmhtwb>(this, [&shown](Tfrmhtwb *window) {
            shown = child<QLabel>(window, "LblContract")->text();
            window->reject();
        });
        Tfrmhtwb::openFor(*f.dm, nullptr);
        QVERIFY2(shown.contains("HT-2"), qPrintable(shown));
    }

    // The contract editor makes the document of the contract it shows, and lists it among the
    // contract's files at once when kept; a contract not yet stored has none to make.
    void editorMakesItsContractsDocument()
    {
        ClientFixture f;
        addContract(f.t.db(), "HT-1", "1");
        addContract(f.t.db(), "HT-2", "2");
        addTemplate(f.t.db(), "模板", "", contractTemplate());
        Dataset &list = f.dm->UniQry1();
        list.open("select * from pactinfo order by htbh");
        list.setCurrentRow(1);
        // Opened on the list's current row, HT-2, which the document must be made for.
        Tfrmhtgl_add editor(*f.dm, list, Tfrmhtgl_add::Mode::Modify);
        QString shown;
        // Runs inside the click below: it makes the document, keeps it with the contract and
        // closes the window, after which the editor goes on. The captured variables live long
        // enough because the click returns only then.
        whenDialogOpens<Tfrmhtwb>(this, [&](Tfrmhtwb *window) {
            shown = child<QLabel>(window, "LblContract")->text();
            child<QCheckBox>(window, "ChkStore")->setChecked(true);
            FileDialog::setNextFileName(f.dir.filePath("文本.docx"));
            click(window, "BtnMake");
            window->reject();
        });
        click(&editor, "BtnFileFromTemplate");
        QVERIFY2(shown.contains("HT-2"), qPrintable(shown));
        QCOMPARE(contractfiles::list(f.t.db(), "HT-2").size(), 1);
        auto *files = child<QTableWidget>(&editor, "GrdFiles");
        // The row has to be there without opening the editor again.
        QCOMPARE(files->rowCount(), 1);
        QCOMPARE(files->item(0, 0)->text(), QStringLiteral("文本.docx"));

        // The list still stands on HT-2, but an editor that adds has no stored contract of its
        // own, so the button must be disabled and not offer the document of HT-2.
        Tfrmhtgl_add adding(*f.dm, list, Tfrmhtgl_add::Mode::Add);
        QVERIFY(!child<QPushButton>(&adding, "BtnFileFromTemplate")->isEnabled());
    }

    // Cancelling the file dialog makes nothing and keeps nothing.
    void cancellingKeepsNothing()
    {
        ClientFixture f;
        addContract(f.t.db(), "HT-1", "1");
        addTemplate(f.t.db(), "模板", "", contractTemplate());
        Tfrmhtwb window(*f.dm, "HT-1");
        child<QCheckBox>(&window, "ChkStore")->setChecked(true);
        // An empty name is what a cancelled file dialog returns.
        FileDialog::setNextFileName(QString());
        click(&window, "BtnMake");
        QCOMPARE(contractfiles::list(f.t.db(), "HT-1").size(), 0);
    }

    // Without LibreOffice the window says so and offers the .docx only.
    void saysWhenThereIsNoLibreOffice()
    {
        ClientFixture f;
        addContract(f.t.db(), "HT-1", "1");
        QTemporaryDir empty;
        const QByteArray path = qgetenv("PATH");
        // PATH points to an empty directory, so soffice cannot be found there even where it is
        // installed. It is changed only while the window is built, which is when the window looks,
        // and put back before the checks.
        qputenv("PATH", QFile::encodeName(empty.path()));
        Tfrmhtwb window(*f.dm, "HT-1");
        qputenv("PATH", path);
        QVERIFY(!child<QCheckBox>(&window, "ChkPdf")->isEnabled());
        auto *note = child<QLabel>(&window, "LblPdf");
        // The window is never shown, so isVisible() would be false in any case; isVisibleTo()
        // tells whether the label would appear with it.
        QVERIFY(note->isVisibleTo(&window));
        QVERIFY(note->text().contains("未安装 LibreOffice"));
    }

    // The PDF LibreOffice makes carries the filled text, and is kept with the contract too.
    void makesPdfWhereLibreOfficeIs()
    {
        if (pdfconversion::program().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed on this computer, so no PDF can be made");
        ClientFixture f;
        addContract(f.t.db(), "HT-1", "12345.6");
        addTemplate(f.t.db(), "模板", "", contractTemplate());
        Tfrmhtwb window(*f.dm, "HT-1");
        child<QCheckBox>(&window, "ChkPdf")->setChecked(true);
        child<QCheckBox>(&window, "ChkStore")->setChecked(true);
        FileDialog::setNextFileName(f.dir.filePath("文本.docx"));
        click(&window, "BtnMake");
        // The PDF lies beside the document under the same base name, though only the .docx name
        // was given.
        const QString text = pdfText(f.dir.filePath("文本.pdf"));
        // On failure, the text found and the messages shown are printed, as the fault may lie in
        // the conversion and not in the filling.
        QVERIFY2(text.contains("HT-1") && text.contains("12345.60") && text.contains("壹万贰仟叁佰肆拾伍元陆角"),
                 qPrintable(text + shownTexts().join(u'\n')));
        QVERIFY(text.contains("{{没有的字段}}"));
        QStringList stored;
        for (const contractfiles::StoredFile &file : contractfiles::list(f.t.db(), "HT-1"))
            stored << file.name;
        QCOMPARE(stored, (QStringList{"文本.docx", "文本.pdf"}));
    }

    // What LibreOffice says when it fails reaches the operator; one that hangs is stopped.
    void reportsWhatLibreOfficeSays_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("said");
        // The message goes to the error output, where the conversion has to pick it up.
        QTest::newRow("fails") << "echo 'Error: source file could not be loaded' >&2; exit 1"
                               << "source file could not be loaded";
        // An exit code of 0 proves nothing: without a PDF, the result must still be an error.
        QTest::newRow("succeeds without a PDF") << "exit 0"
                                                << "LibreOffice 转换失败";
        // With exec, the sleep takes the place of the shell, so stopping the process stops the
        // sleep too and leaves no child behind.
        QTest::newRow("hangs") << "exec sleep 60"
                               << "没有完成转换";
    }
    void reportsWhatLibreOfficeSays()
    {
        QFETCH(QString, script);
        QTemporaryDir bin;
        // A script under the name of the real program, found through PATH like the real one.
        QFile office(bin.filePath("soffice"));
        QVERIFY(office.open(QIODevice::WriteOnly));
        office.write(("#!/bin/sh\n" + script + "\n").toUtf8());
        // Must be closed before it is run: Linux refuses to execute a file that is still open for
        // writing.
        office.close();
        office.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // The script's directory comes first and so wins over an installed soffice; the others are
        // there for the commands that the script calls.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
        // The limit is far below the minute that the hanging script sleeps, yet leaves the two
        // short scripts time to finish.
        const pdfconversion::Result result = pdfconversion::toPdf(contractTemplate(), 500);
        qputenv("PATH", path);
        QVERIFY(result.pdf.isEmpty());
        QFETCH(QString, said);
        QVERIFY2(result.error.contains(said), qPrintable(result.error));
    }

    // Templates are added from a .docx, described, saved out and deleted in their window.
    void managesTemplatesInTheirWindow()
    {
        ClientFixture f;
        // Added before the window is made, so that its list of classes has 采购合同 to choose.
        f.t.db().exec("insert into htfl (id, pid, htfl_name, pyjm) values (5, 0, '采购合同', 'CGHT')");
        // The name ends in .docx but the content is plain text: the refusal must go by the
        // content, not by the extension.
        QFile notDocx(f.dir.filePath("说明.docx"));
        QVERIFY(notDocx.open(QIODevice::WriteOnly) && notDocx.write("plain text") > 0);
        notDocx.close();
        const QByteArray bytes = contractTemplate();
        QFile good(f.dir.filePath("采购合同模板.docx"));
        QVERIFY(good.open(QIODevice::WriteOnly) && good.write(bytes) > 0);
        good.close();
        Tfrmhtmb window(*f.dm);

        FileDialog::setNextFileName(notDocx.fileName());
        click(&window, "BtnAdd");
        QVERIFY(shownTexts().value(0).contains("不是 Word 文档"));
        FileDialog::setNextFileName(good.fileName());
        click(&window, "BtnAdd");
        // Only the good file became a template, named after the file without its extension.
        QCOMPARE(namesOf(contracttemplates::list(f.t.db())), QStringList{"采购合同模板"});
        QCOMPARE(child<QLineEdit>(&window, "EdtMbmc")->text(), QStringLiteral("采购合同模板"));

        // a placeholder is copied for pasting into the template
        auto *names = child<QListWidget>(&window, "LstNames");
        const QList<QListWidgetItem *> capitals = names->findItems("{{合同金额大写}}", Qt::MatchExactly);
        QCOMPARE(capitals.size(), 1);
        // The signal is emitted directly, which does the same as a double click without needing a
        // visible item to click on.
        emit names->itemActivated(capitals.first());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("{{合同金额大写}}"));

        child<QLineEdit>(&window, "EdtMbmc")->setText("采购合同（2027 版）");
        auto *classes = child<QComboBox>(&window, "CmbHtfl");
        // Looked up by text, because the position of the class depends on what else the list
        // offers.
        classes->setCurrentIndex(classes->findText("采购合同"));
        click(&window, "BtnSave");
        const contracttemplates::Template saved = contracttemplates::list(f.t.db()).first();
        QCOMPARE(saved.name, QStringLiteral("采购合同（2027 版）"));
        QCOMPARE(saved.contractClass, QStringLiteral("采购合同"));
        // Renaming the template leaves the name of its file alone.
        QCOMPARE(saved.fileName, QStringLiteral("采购合同模板.docx"));

        FileDialog::setNextFileName(f.dir.filePath("副本.docx"));
        click(&window, "BtnSaveAs");
        // What is saved out must equal the file that was added, byte for byte; the placeholders
        // are not touched.
        QCOMPARE(readFile(f.dir.filePath("副本.docx")), bytes);

        // Set before the click, because the deletion asks first and the click returns only after
        // the answer.
        Msg::setNextAnswer(QMessageBox::Yes);
        click(&window, "BtnDelete");
        QCOMPARE(contracttemplates::list(f.t.db()).size(), 0);
        // With the last template gone, nothing is selected that could be deleted.
        QVERIFY(!child<QPushButton>(&window, "BtnDelete")->isEnabled());
    }
};

// Unlike the report format tests, these need an application object, for the windows and for the
// clipboard.
QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
