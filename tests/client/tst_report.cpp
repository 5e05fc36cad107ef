/*
 * Checks reports from layout text to printed page. A layout is parsed or loaded into a
 * ReportLayout, joined with ReportData over a small payments table in a ReportDocument, and then
 * examined in one of two ways: by the rectangles and texts the document gives for a page, or by
 * writing a PDF and reading its text back. The helpers at the top build the payments, the layouts
 * and a folder of included files, and the test slots combine them. The data holds a pointer to the
 * dataset, so a Payments object has to stay alive while a document made from it is in use.
 */
#include "client/output/reportdata.h"
#include "client/output/reportdocument.h"
#include "client/output/reportlayout.h"
#include "client/output/reportoutput.h"
#include "common/db/dataset.h"
#include "tests/support/pdftext.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The report as a PDF read back by pdftotext: pages separated by form feeds.
QString printedText(ReportPages &pages, const QStringList &options = {QStringLiteral("-layout")})
{
    // The folder goes away with this object, so the PDF exists just long enough to be read. The
    // text is returned by value and does not depend on it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    // A failed write gives an empty text, which then fails the callers' checks for words they
    // expect.
    if (!reportoutput::writePdf(pages, file))
        return {};
    return pdfText(file, options);
}

QStringList pagesOf(const QString &text)
{
    // A form feed follows the last page too, so "a\fb\f" splits into "a", "b" and an empty piece.
    // One blank piece at the end is dropped, no more, so a page that really is blank in "a\f\f"
    // still counts.
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A layout of payment records: company name above every page, column titles, one line per payment,
// a total, page numbers below.
QString paymentLayout(const QString &rowCells)
{
    // Tests address bands by their position here, counted from 0: page header 0, title 1, column
    // titles 2, rows 3. Moving a band breaks them. The percent signs of the widths are followed by
    // a quote, not a digit, so arg() leaves them alone and fills in %1 only.
    return QStringLiteral(R"(<report page="A4" margins="15 12 15 12" font="SimSun,10" dataset="Payments">
<band kind="pageheader"><p align="center">{{value:company}}</p></band>
<band kind="title"><h2>收付款记录</h2></band>
<band kind="header"><tr><td width="30%">收付款编号</td><td width="40%">合同编号</td><td width="30%" align="right">实际金额</td></tr></band>
<band kind="rows"><tr>%1</tr></band>
<band kind="empty"><p>无收付款记录</p></band>
<band kind="summary"><p>共 {{count}} 笔，合计 {{sum:sjje}}</p></band>
<band kind="pagefooter"><p align="center">第 {{page}} 页 共 {{pages}} 页</p></band>
</report>)")
        .arg(rowCells);
}

// Cells that hold nothing but a placeholder, which makes the band a plain row.
const QString PlainCells = QStringLiteral(
    R"(<td width="30%">{{sfbh}}</td><td width="40%">{{htbh}}</td><td width="30%" align="right">{{sjje}}</td>)");
// The span in the first cell is the one difference from the plain cells. It is enough to make the
// row go through HTML, while the printed words stay the same.
const QString HtmlCells = QStringLiteral(
    R"(<td width="30%"><span>{{sfbh}}</span></td><td width="40%">{{htbh}}</td><td width="30%" align="right">{{sjje}}</td>)");

// Payments SF-0001… of contract HT-1 with the given amounts.
struct Payments
{
    // Has to be declared before the dataset, which takes the address of its database: members are
    // built in this order and destroyed in the reverse one.
    TestDatabase t;
    Dataset ds{&t.db(), QStringLiteral("sfkjl")};

    // Each amount has to be one that Money::parse accepts, since its result is dereferenced. The
    // amounts go in as Money and not as double, which the exact totals depend on.
    explicit Payments(const QStringList &amounts)
    {
        // The numbers are padded to four digits, so i = 9 gives SF-0010. Sorting them as text then
        // equals sorting them by number, and the query below returns the rows in the order they
        // were inserted.
        for (int i = 0; i < amounts.size(); ++i)
            t.db().exec("insert into sfkjl (htbh, sfbh, sjje) values (?, ?, ?)",
                        {QStringLiteral("HT-1"), QStringLiteral("SF-%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                         QVariant::fromValue(*Money::parse(amounts[i]))});
        ds.open("select * from sfkjl order by sfbh");
    }
    // With every amount 1.5 the total follows from the count: 150 payments make 225.00. A count of
    // 0 gives an open dataset without rows.
    explicit Payments(int count) : Payments(QStringList(count, QStringLiteral("1.5"))) {}

    // The returned data refers to this object's dataset and does not hold the rows itself, so a
    // later edit or reopening of ds concerns the same dataset the data points to.
    ReportData data() const
    {
        ReportData d;
        d.setDataset(QStringLiteral("Payments"), &ds);
        d.setValue(QStringLiteral("company"), QStringLiteral("某某建设有限公司"));
        return d;
    }
    QString print(const QString &layout)
    {
        ReportDocument doc(ReportLayout::parse(layout, QStringLiteral("test.html")), data());
        return printedText(doc);
    }
};

// The text without white space: pdftotext spaces columns as it likes, and drops the spaces
// between Chinese and digits.
QString squeezed(QString text)
{
    // Static, so the pattern is compiled once for all calls. Whatever is compared with the result
    // has to be written without spaces as well, for instance 第1页共3页 for a footer laid out with
    // spaces.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.remove(space);
}

// A layout of payments under a letterhead that includes the page numbers, each from common/ in
// `dir`; the layout's file.
QString writeSharedBands(const QTemporaryDir &dir)
{
    // Failures in this helper end the program through qFatal. The QVERIFY macro leaves a function
    // by a return without a value, which does not fit one that returns a file name.
    if (!QDir(dir.path()).mkpath(QStringLiteral("common")))
        qFatal("cannot make common/");
    const auto write = [&](const QString &name, const QString &content) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(content.toUtf8()) < 0)
            qFatal("cannot write %s", qPrintable(name));
    };
    // The letterhead itself lies in common/ and still names the footer as common/footer.html:
    // names in an include count from the layout's folder, not from that of the including file.
    write(QStringLiteral("common/letterhead.html"),
          QStringLiteral("<!-- 信头 -->\n<band kind=\"pageheader\"><p>{{value:company}}</p></band>\n"
                         "<include file=\"common/footer.html\"/>"));
    write(QStringLiteral("common/footer.html"),
          QStringLiteral("<band kind=\"pagefooter\"><p>第 {{page}} 页，共 {{pages}} 页</p></band>"));
    write(QStringLiteral("list.html"), QStringLiteral(R"(<report dataset="Payments">
<include file="common/letterhead.html"/>
<band kind="rows"><tr><td>{{sfbh}}</td></tr></band>
</report>)"));
    return dir.filePath(QStringLiteral("list.html"));
}

// Texts by file name.
using Texts = QHash<QString, QString>;

// Rows painted directly and rows laid out as HTML.
void bothKindsOfRows()
{
    // The tests that share these rows fetch the column by the name "cells", so it can't be renamed
    // here alone.
    QTest::addColumn<QString>("cells");
    QTest::newRow("plain cells") << PlainCells;
    QTest::newRow("html cells") << HtmlCells;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data first fills a table,
// and the slot of the same name without the ending then runs once for each row of it. The tests
// build their own database and folders, so none relies on what another left behind.
class TestReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a layout with pieces that must all occur in the error message. The pieces are
    // fragments, so the rest of the wording may change without breaking the test.
    void unusableLayoutsSayWhy_data()
    {
        QTest::addColumn<QString>("text");  // empty: no file at all
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("missing file") << QString()
                                      << QStringList{QStringLiteral("报表文件不存在："), QStringLiteral("gone.html")};
        QTest::newRow("unknown band kind")
            << QStringLiteral("<report>\n<band kind=\"title\">a</band>\n<band kind=\"middle\">b</band>\n</report>")
            << QStringList{QStringLiteral("报表文件格式错误："), QStringLiteral("第 3 行"), QStringLiteral("middle")};
        QTest::newRow("band not closed") << QStringLiteral("<report>\n\n<band kind=\"text\">a\n</report>")
                                         << QStringList{QStringLiteral("第 3 行"), QStringLiteral("</band>")};
        QTest::newRow("stray tag") << QStringLiteral("<report>\n<p>a</p>\n</report>")
                                   << QStringList{QStringLiteral("第 2 行"), QStringLiteral("<band>")};
        QTest::newRow("no report end") << QStringLiteral("<report>\n<band kind=\"text\">a</band>")
                                       << QStringList{QStringLiteral("</report>")};
        QTest::newRow("open placeholder")
            << QStringLiteral("<report>\n<band kind=\"text\">\n\n{{htmc</band>\n</report>")
            << QStringList{QStringLiteral("第 4 行"), QStringLiteral("}}")};
        QTest::newRow("bad margins") << QStringLiteral("<report margins=\"15 12\">\n</report>")
                                     << QStringList{QStringLiteral("第 1 行"), QStringLiteral("页边距")};
        QTest::newRow("unknown paper") << QStringLiteral("<report page=\"A9\"></report>")
                                       << QStringList{QStringLiteral("A9")};
        QTest::newRow("unknown attribute")
            << QStringLiteral("<report>\n<band kind=\"text\" colour=\"red\">a</band></report>")
            << QStringList{QStringLiteral("第 2 行"), QStringLiteral("colour")};
        QTest::newRow("text after the end") << QStringLiteral("<report></report>\n<band kind=\"text\">a</band>")
                                            << QStringList{QStringLiteral("第 2 行")};
        QTest::newRow("an included file that is not there")
            << QStringLiteral("<report>\n<include file=\"common/none.html\"/>\n</report>")
            << QStringList{QStringLiteral("第 2 行"), QStringLiteral("common/none.html")};
        QTest::newRow("an include that leads out of the folder")
            << QStringLiteral("<report>\n\n<include file=\"../elsewhere.html\"/></report>")
            << QStringList{QStringLiteral("第 3 行"), QStringLiteral("../elsewhere.html")};
        QTest::newRow("an include with a whole path")
            << QStringLiteral("<report><include file=\"/etc/passwd\"/></report>")
            << QStringList{QStringLiteral("/etc/passwd")};
        // The layout includes loop.html, which includes itself. The chain has no natural end, so
        // the loader has to stop at some depth and say so.
        QTest::newRow("a file that includes itself")
            << QStringLiteral("<report><include file=\"loop.html\"/></report>")
            << QStringList{QStringLiteral("loop.html"), QStringLiteral("太深")};
        QTest::newRow("a fault in an included file")
            << QStringLiteral("<report><include file=\"broken.html\"/></report>")
            << QStringList{QStringLiteral("broken.html 第 2 行"), QStringLiteral("middle")};
    }
    void unusableLayoutsSayWhy()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("gone.html"));
        const auto write = [&](const QString &name, const QString &content) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
        };
        // An empty text leaves gone.html unwritten, which is the case of the missing file.
        if (!text.isEmpty())
            write(QStringLiteral("gone.html"), text);
        write(QStringLiteral("loop.html"), QStringLiteral("<include file=\"loop.html\"/>"));
        write(QStringLiteral("broken.html"),
              QStringLiteral("<band kind=\"text\">a</band>\n<band kind=\"middle\">b</band>"));
        // Loading has to throw. If it returns normally, QFAIL records the failure and leaves the
        // test. A thrown ReportError is checked for all the expected pieces, and the whole message
        // is shown when one is lacking.
        try {
            ReportLayout::load(file);
            QFAIL("the layout was accepted");
        } catch (const ReportError &e) {
            for (const QString &part : expected)
                QVERIFY2(e.text().contains(part), qPrintable(e.text()));
        }
    }

    // Bands shared by several layouts live once in a file of their own, which each includes where
    // they stand; an included file may include another.
    void sharedBandsAreIncluded()
    {
        QTemporaryDir dir;
        const QString file = writeSharedBands(dir);
        const ReportLayout layout = ReportLayout::load(file);
        // Includes are opened up where they stand, also inside one another, into one flat list.
        // The header comes from the letterhead, the footer from the file that includes, and the
        // rows last from the layout itself.
        QCOMPARE(int(layout.bands().size()), 3);
        QCOMPARE(layout.bands()[0].kind, ReportBand::PageHeader);
        QCOMPARE(layout.bands()[1].kind, ReportBand::PageFooter);
        QStringList files;
        for (const ReportBand &band : layout.bands())
            files << band.file;
        // A band remembers the name of the file it was written in as the include gave it, and an
        // empty name stands for the layout's own bands. The extra parentheses keep the commas in
        // the braces from splitting the macro's arguments.
        QCOMPARE(files, (QStringList{"common/letterhead.html", "common/footer.html", ""}));
        Payments p(2);
        ReportDocument doc(layout, p.data());
        const QString out = squeezed(printedText(doc));
        // The footer's band comes before the rows in the list but prints after them: page bands
        // are placed by their kind, not by their position in the layout.
        QVERIFY2(out.contains(QStringLiteral("某某建设有限公司SF-0001SF-0002第1页，共1页")), qPrintable(out));
    }

    // The designer lays out included files as they are being edited, not as they were saved.
    void includedTextsGivenInPlaceOfTheFiles_data()
    {
        // Each row gives texts that replace included files. The printed result shows which version
        // of each file was used.
        QTest::addColumn<Texts>("given");
        QTest::addColumn<QString>("printed");
        QTest::newRow("none") << Texts{} << QStringLiteral("某某建设有限公司SF-0001SF-0002第1页，共1页");
        QTest::newRow("the outer file, which still includes the saved inner one")
            << Texts{{"common/letterhead.html",
                      "<band kind=\"pageheader\"><p>信头</p></band>"
                      "<include file=\"common/footer.html\"/>"}}
            << QStringLiteral("信头SF-0001SF-0002第1页，共1页");
        QTest::newRow("the inner file under the saved outer one")
            << Texts{{"common/footer.html", "<band kind=\"pagefooter\"><p>页脚</p></band>"}}
            << QStringLiteral("某某建设有限公司SF-0001SF-0002页脚");
        // common/new.html exists only among the given texts, so it must be found without looking
        // on disk. The replaced letterhead no longer includes the footer, so the page numbers are
        // gone from the result.
        QTest::newRow("a file not yet saved")
            << Texts{{"common/letterhead.html", "<include file=\"common/new.html\"/>"},
                     {"common/new.html", "<band kind=\"pageheader\"><p>新信头</p></band>"}}
            << QStringLiteral("新信头SF-0001SF-0002");
    }
    void includedTextsGivenInPlaceOfTheFiles()
    {
        // The alias Texts is needed here: the comma in the full hash type would split the macro's
        // arguments.
        QFETCH(Texts, given);
        QFETCH(QString, printed);
        QTemporaryDir dir;
        const QString file = writeSharedBands(dir);
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The layout goes in as text, with a name for messages, the folder its includes count from
        // and a function asked for each included name. When that function gives nothing, the saved
        // file in the folder is read instead.
        const ReportLayout layout =
            ReportLayout::parse(QString::fromUtf8(in.readAll()), QStringLiteral("list.html"), dir.path(),
                                [&](const QString &name) -> std::optional<QString> {
                                    const auto it = given.constFind(name);
                                    return it == given.constEnd() ? std::nullopt : std::optional<QString>(*it);
                                });
        Payments p(2);
        ReportDocument doc(layout, p.data());
        QCOMPARE(squeezed(printedText(doc)), printed);
    }

    // Line numbers of a layout's problems are those of the file the band is written in.
    void layoutProblemsSayWhichFile_data()
    {
        QTest::addColumn<QString>("footer");  // in place of the saved one
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("problem");
        // A footer without problems, so that the first row is left with the fault of the layout's
        // own band alone.
        const QString fine = QStringLiteral("<band kind=\"pagefooter\"><p>{{page}}</p></band>");
        const QString ownRows = QStringLiteral("<band kind=\"rows\"><tr><td>{{sfbh}}</td></tr></band>");
        QTest::newRow("the layout's own band")
            << fine
            << QStringLiteral("<report>\n<include file=\"common/letterhead.html\"/>\n%1\n</report>").arg(ownRows)
            << QStringLiteral("第 3 行的区段没有指定数据集");
        QTest::newRow("a band of an included file")
            << QStringLiteral("\n<band kind=\"pagefooter\"><p>{{page|bogus}}</p></band>")
            << QStringLiteral("<report dataset=\"Payments\">\n<include file=\"common/letterhead.html\"/>\n</report>")
            << QStringLiteral("common/footer.html 第 2 行的区段用了未知的格式“bogus”");
    }
    void layoutProblemsSayWhichFile()
    {
        QFETCH(QString, footer);
        QFETCH(QString, layout);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        writeSharedBands(dir);
        const ReportLayout parsed =
            ReportLayout::parse(layout, QStringLiteral("list.html"), dir.path(), [&](const QString &name) {
                return name == QLatin1String("common/footer.html") ? std::optional<QString>(footer) : std::nullopt;
            });
        // These faults do not stop the parsing: the layout is returned and lists them. Comparing
        // the whole list also shows that nothing else is reported. No data is needed for this,
        // unlike for unknown fields.
        QCOMPARE(parsed.problems(), QStringList{problem});
    }

    void unreadableFileSaysSo()
    {
        QTemporaryDir dir;  // a folder where the file should be
        // The path exists but can't be opened as a file, so the message has to be the one for
        // reading and not the one for a missing file.
        QDir(dir.path()).mkdir(QStringLiteral("AllHtInfo.html"));
        try {
            ReportLayout::load(dir.filePath(QStringLiteral("AllHtInfo.html")));
            QFAIL("a folder was read as a layout");
        } catch (const ReportError &e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("无法读取报表文件：")), qPrintable(e.text()));
        }
    }

    void longListsRepeatTitlesAndNumberPages_data() { bothKindsOfRows(); }
    void longListsRepeatTitlesAndNumberPages()
    {
        QFETCH(QString, cells);
        Payments p(150);
        const QStringList pages = pagesOf(p.print(paymentLayout(cells)));
        // At least three pages, so that there is one in the middle, neither first nor last.
        QVERIFY(pages.size() >= 3);
        QStringList numbers;
        for (int i = 0; i < pages.size(); ++i) {
            const QString &page = pages[i];
            QCOMPARE(page.count(QStringLiteral("某某建设有限公司")), 1);
            QCOMPARE(page.count(QStringLiteral("收付款编号")), 1);
            QVERIFY2(squeezed(page).contains(QStringLiteral("第%1页共%2页").arg(i + 1).arg(pages.size())),
                     qPrintable(page));
            // The words of the title also occur in the band for an empty list, so a count of
            // exactly one on the first page shows as well that this band did not print.
            QCOMPARE(page.count(QStringLiteral("收付款记录")), i == 0 ? 1 : 0);
            // the titles stand above the page's rows
            QVERIFY(page.indexOf(QStringLiteral("收付款编号")) < page.indexOf(QStringLiteral("SF-")));
            static const QRegularExpression number(QStringLiteral("SF-\\d{4}"));
            for (const QRegularExpressionMatch &m : number.globalMatch(page))
                numbers << m.captured();
        }
        QStringList expected;
        for (int i = 1; i <= 150; ++i)
            expected << QStringLiteral("SF-%1").arg(i, 4, 10, QLatin1Char('0'));
        // The numbers are gathered over all pages in printed order. Comparing the whole list finds
        // a row lost, repeated or moved at a page break.
        QCOMPARE(numbers, expected);
        QVERIFY(squeezed(pages.back()).contains(QStringLiteral("共150笔，合计225.00")));
    }

    void bandsStayInsideThePage_data()
    {
        QTest::addColumn<bool>("pageSetup");
        QTest::newRow("as written") << false;
        QTest::newRow("other paper after a first layout") << true;
    }
    void bandsStayInsideThePage()
    {
        QFETCH(bool, pageSetup);
        Payments p(150);
        // Plain cells are needed here, since the count below takes each placement of the rows band
        // for one row.
        ReportDocument doc(ReportLayout::parse(paymentLayout(PlainCells), QStringLiteral("test.html")), p.data());
        // Asking for the count before the paper changes makes sure a first layout exists, which
        // the new paper then has to replace.
        const int portraitPages = doc.pageCount();
        if (pageSetup) {
            // A5 on its side is 148 mm high and keeps 108 mm between these margins, against more
            // than 260 mm on the A4 of the layout. The same 150 rows must therefore take more
            // pages.
            doc.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20),
                                          QPageLayout::Millimeter));
            QVERIFY(doc.pageCount() > portraitPages);
        }
        // Placements are measured in points from the same origin as this rectangle, so the two
        // compare directly.
        const QRectF body = doc.pageLayout().paintRect(QPageLayout::Point);
        int nextRow = 0;
        for (int page = 0; page < doc.pageCount(); ++page) {
            qreal bottom = body.top();
            for (const ReportDocument::Placement &placed : doc.placements(page)) {
                QVERIFY(placed.rect.top() >= bottom - 0.01);  // no overlap
                bottom = placed.rect.bottom();
                // Band 3 is the rows band of this layout. Rows count from 0 through the whole
                // dataset and do not start again on a new page, so nextRow must end at 150.
                if (placed.band == 3)
                    QCOMPARE(placed.row, nextRow++);
            }
            QVERIFY(bottom <= body.bottom());
        }
        QCOMPARE(nextRow, 150);
    }

    // A band taller than a page (a contract's long terms, a long table) goes on over the pages it
    // needs, cut between its lines: nothing runs past the page's foot, nothing is lost.
    void aBandTallerThanAPageGoesOnOverPages()
    {
        // The 120 clauses become paragraphs of a single table cell, so the break has to be found
        // inside a cell and not between rows or bands.
        QStringList clauses;
        for (int i = 1; i <= 120; ++i)
            clauses << QStringLiteral(
                           "第%1条　甲乙双方应当按照本合同的约定全面履行各自的义务，任何一方不得擅自变更或者解除合同。")
                           .arg(i);
        const QString layout = QStringLiteral(R"(<report dataset="Payments">
<band kind="title"><h2>合同条款</h2></band>
<band kind="text"><table width="100%" border="1" cellspacing="0"><tr><td width="20%">条款</td><td width="80%"><p>%1</p></td></tr></table></band>
<band kind="text"><p>（以下无正文）</p></band>
<band kind="pagefooter"><p align="center">第 {{page}} 页，共 {{pages}} 页</p></band>
</report>)")
                                   .arg(clauses.join(QStringLiteral("</p><p>")));
        Payments p(1);
        ReportDocument doc(ReportLayout::parse(layout, QStringLiteral("terms.html")), p.data());
        QVERIFY(doc.pageCount() >= 3);
        const QRectF body = doc.pageLayout().paintRect(QPageLayout::Point);
        QStringList seen;
        for (int page = 0; page < doc.pageCount(); ++page) {
            for (const ReportDocument::Placement &placed : doc.placements(page))
                QVERIFY2(placed.rect.bottom() <= body.bottom() + 0.01, qPrintable(QString::number(page)));
            for (const ReportText &text : doc.pageTexts(page))
                seen << text.text;
        }
        // Whole strings are compared, so a clause cut in two by a page break would count 0 times,
        // and one repeated on the next page twice.
        for (const QString &clause : clauses)  // each clause on one page only, none lost
            QCOMPARE(seen.count(clause), 1);
        // The checks above ask the document; this one asks the PDF. The last clause and the band
        // after it must both be there, so the text goes on after the long band's final page.
        const QString raw =
            printedText(doc, {QStringLiteral("-raw")}).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY(raw.contains(QStringLiteral("第120条")));
        QVERIFY(raw.contains(QStringLiteral("（以下无正文）")));
    }

    // Whatever the count of rows, the totals never stand on a page of their own: the last row goes
    // over with them, under the repeated titles.
    void totalsKeepTheirLastRow_data() { bothKindsOfRows(); }
    void totalsKeepTheirLastRow()
    {
        QFETCH(QString, cells);
        const ReportLayout layout = ReportLayout::parse(paymentLayout(cells), QStringLiteral("test.html"));
        // Gives the position of the first band of a kind, the number that placements carry. The
        // layout has to contain the kind, or the result is the number of bands.
        const auto bandOf = [&](ReportBand::Kind kind) {
            const auto &bands = layout.bands();
            return int(std::find_if(bands.begin(), bands.end(), [&](const ReportBand &b) { return b.kind == kind; }) -
                       bands.begin());
        };
        const int rows = bandOf(ReportBand::Rows), summary = bandOf(ReportBand::Summary),
                  header = bandOf(ReportBand::Header);
        Payments p(70);
        int endsAtTheFoot = 0;
        // Removes one payment a round. The first round deletes SF-0071, which does not exist, and
        // so tests all 70; the next deletes SF-0070 and tests 69, and so on down to 40. Going
        // through the counts one by one lets the end of the list meet the foot of the page at some
        // point.
        for (int count = 70; count >= 40; --count) {
            p.t.db().exec("delete from sfkjl where sfbh=?",
                          {QStringLiteral("SF-%1").arg(count + 1, 4, 10, QLatin1Char('0'))});
            // The rows were deleted in the database behind the dataset's back, so it is opened
            // again to read the shorter list.
            p.ds.open("select * from sfkjl order by sfbh");
            ReportDocument doc(layout, p.data());
            const std::vector<ReportDocument::Placement> last = doc.placements(doc.pageCount() - 1);
            const bool hasTotals =
                std::any_of(last.begin(), last.end(), [&](const auto &pl) { return pl.band == summary; });
            const bool hasRow = std::any_of(last.begin(), last.end(), [&](const auto &pl) { return pl.band == rows; });
            QVERIFY(hasTotals);
            QVERIFY2(
                hasRow,
                qPrintable(QStringLiteral("%1 rows: the totals alone on page %2").arg(count).arg(doc.pageCount())));
            // The sign that the end of the list crossed a page: a later page that opens with the
            // repeated titles and has one placement of rows above the totals. Without such a case
            // the checks above would prove little.
            if (doc.pageCount() > 1 && last.front().band == header &&
                std::count_if(last.begin(), last.end(), [&](const auto &pl) { return pl.band == rows; }) == 1)
                ++endsAtTheFoot;
        }
        QVERIFY(endsAtTheFoot > 0);  // some count did fill the page to its foot
    }

    void valuesPrintAsTextNotMarkup_data() { bothKindsOfRows(); }
    void valuesPrintAsTextNotMarkup()
    {
        QFETCH(QString, cells);
        Payments p(1);
        // Holds both a tag and an ampersand. Read as markup, the tags would vanish from the print
        // and the name would turn bold.
        const QString name = QStringLiteral("<b>甲&乙</b>");
        p.ds.setCurrentRow(0);
        p.ds.edit();
        p.ds.setField(QStringLiteral("htbh"), name);
        p.ds.post();
        ReportData data = p.data();
        // Set after data() has given the usual company name, which this replaces. The page header
        // takes it from the values and the rows take theirs from the dataset, so both ways are
        // covered.
        data.setValue(QStringLiteral("company"), QStringLiteral("<i>公司</i>"));
        ReportDocument doc(ReportLayout::parse(paymentLayout(cells), QStringLiteral("test.html")), data);
        const QString out = printedText(doc);
        QVERIFY2(out.contains(name), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("<i>公司</i>")));
    }

    void totalsAreExact_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("total");
        // 1.005 is 1.00499… as a double and would round down
        QTest::newRow("half a fen") << QStringList{QStringLiteral("1"), QStringLiteral("0.005")}
                                    << QStringLiteral("1.01");
        // As doubles these add up to slightly more than 0.6. The expected text also fixes two
        // decimals, so 0.6 prints as 0.60.
        QTest::newRow("tenths") << QStringList{QStringLiteral("0.1"), QStringLiteral("0.2"), QStringLiteral("0.3")}
                                << QStringLiteral("0.60");
        QTest::newRow("large") << QStringList{QStringLiteral("123456789012.34"), QStringLiteral("0.01")}
                               << QStringLiteral("123,456,789,012.35");
        QTest::newRow("negative") << QStringList{QStringLiteral("-5.25"), QStringLiteral("2")}
                                  << QStringLiteral("-3.25");
    }
    void totalsAreExact()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, total);
        Payments p(amounts);
        const QString out = squeezed(p.print(paymentLayout(PlainCells)));
        // The words before the total fix where the number begins, so a longer number that merely
        // ends in the right digits does not match.
        QVERIFY2(out.contains(QStringLiteral("共%1笔，合计%2").arg(amounts.size()).arg(total)), qPrintable(out));
    }

    void emptyBandStandsInForNoRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0;
        QTest::newRow("two") << 2;
    }
    void emptyBandStandsInForNoRows()
    {
        QFETCH(int, rows);
        Payments p(rows);
        const QString out = p.print(paymentLayout(PlainCells));
        // With no rows the message stands in and the column titles go as well, but the summary
        // still prints, with a count of 0. With two rows it is the other way round for the message
        // and the titles.
        QCOMPARE(out.contains(QStringLiteral("无收付款记录")), rows == 0);
        QCOMPARE(out.contains(QStringLiteral("收付款编号")), rows > 0);
        QCOMPARE(out.contains(QStringLiteral("SF-0002")), rows == 2);
        QVERIFY(squeezed(out).contains(QStringLiteral("共%1笔").arg(rows)));
    }

    void plainCellsPrintLikeHtml()
    {
        const ReportLayout plain = ReportLayout::parse(paymentLayout(PlainCells), QStringLiteral("a.html"));
        const ReportLayout html = ReportLayout::parse(paymentLayout(HtmlCells), QStringLiteral("b.html"));
        // Makes sure the two layouts really take different ways. If both were plain, the
        // comparison below would compare a thing with itself.
        QVERIFY(plain.bands()[3].isPlainRow());
        QVERIFY(!html.bands()[3].isPlainRow());
        // The amounts cover decimals to be filled up, a minus sign and groups of thousands, which
        // both ways have to format alike.
        Payments p(QStringList{QStringLiteral("12.5"), QStringLiteral("-3"), QStringLiteral("1000000")});
        ReportDocument fast(plain, p.data()), slow(html, p.data());
        const QString a = printedText(fast), b = printedText(slow);
        QVERIFY(a.contains(QStringLiteral("1,000,000.00")));
        QCOMPARE(squeezed(a), squeezed(b));
    }

    void pageTextsStandWhereTheyPrint_data() { bothKindsOfRows(); }
    void pageTextsStandWhereTheyPrint()
    {
        QFETCH(QString, cells);
        Payments p(150);
        ReportDocument doc(ReportLayout::parse(paymentLayout(cells), QStringLiteral("test.html")), p.data());
        QVERIFY(doc.pageCount() >= 2);
        // Pages count from 0, so this is the second page, where the column titles are a
        // repetition.
        const std::vector<ReportText> texts = doc.pageTexts(1);
        const auto at = [&](const QString &text) {
            const auto found =
                std::find_if(texts.begin(), texts.end(), [&](const ReportText &t) { return t.text == text; });
            // An empty rectangle stands for a text that is not on the page.
            return found == texts.end() ? QRectF() : found->rect;
        };
        const QRectF title = at(QStringLiteral("收付款编号"));  // the titles repeated on the page
        QVERIFY(!title.isNull());
        // the first row of the page: its number, then its contract number in the second column
        const auto first =
            std::find_if(texts.begin(), texts.end(), [](const ReportText &t) { return t.text.startsWith("SF-"); });
        QVERIFY(first != texts.end());
        QVERIFY(first->rect.top() >= title.bottom() - 0.01);
        // The texts of a row follow one another from left to right, so the one after the payment
        // number is the contract number.
        const QRectF contract = (first + 1)->rect;
        QCOMPARE((first + 1)->text, QStringLiteral("HT-1"));
        const QRectF body = doc.pageLayout().paintRect(QPageLayout::Point);
        // The first column takes 30% of the width, so the second starts at 0.3 of it. One point is
        // allowed for rounding.
        QVERIFY2(contract.left() >= body.left() + body.width() * 0.3 - 1 && contract.right() <= body.right(),
                 qPrintable(QStringLiteral("%1 %2").arg(contract.left()).arg(contract.right())));
        // The centres lie less than one line's height apart, so the two texts stand in the same
        // row.
        QVERIFY(qAbs(contract.center().y() - first->rect.center().y()) < first->rect.height());
        // The page count itself is one past the last page. Asking for it gives no texts instead of
        // failing.
        QVERIFY(doc.pageTexts(doc.pageCount()).empty());
    }

    // A text longer than its column goes on in the lines below, inside the column; its row is as
    // tall as it, and nothing is cut.
    void longCellsWrapWhole_data() { bothKindsOfRows(); }
    void longCellsWrapWhole()
    {
        QFETCH(QString, cells);
        Payments p(3);
        // Row 1 counts from 0 and is SF-0002, so there is a row below it, SF-0003, that has to
        // move down.
        p.ds.setCurrentRow(1);
        p.ds.edit();
        const QString text = QStringLiteral("甲乙丙丁").repeated(12);  // as long as the column may hold
        p.ds.setField(QStringLiteral("htbh"), text);
        p.ds.post();
        ReportDocument doc(ReportLayout::parse(paymentLayout(cells), QStringLiteral("test.html")), p.data());
        // In raw mode the text comes in the order it was drawn, which keeps the lines of a wrapped
        // cell together. The layout mode would set the neighbouring columns between them.
        const QString raw =
            printedText(doc, {QStringLiteral("-raw")}).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(raw.contains(text), qPrintable(raw));
        QVERIFY(raw.contains(QStringLiteral("1.50")));  // the next column is still there
        const std::vector<ReportText> texts = doc.pageTexts(0);
        const auto rectOf = [&](const QString &t) {
            return std::find_if(texts.begin(), texts.end(), [&](const ReportText &r) { return r.text == t; })->rect;
        };
        if (doc.placements(0).size() > 3) {  // plain rows: one placement a row
            const QRectF tall = rectOf(text), next = rectOf(QStringLiteral("SF-0003"));
            // The 48 characters are 10 points wide each and the column, 40% of the page's width,
            // takes about 20 of them. That makes three lines, hence more than twice the height of
            // a single one.
            QVERIFY2(tall.height() > 2 * next.height(), qPrintable(QString::number(tall.height())));
            QVERIFY(next.top() >= tall.bottom() - 0.01);
        }
    }

    void unknownNamesAreReportedAndPrintEmpty()
    {
        Payments p(1);
        const QString layout = QStringLiteral(R"(<report dataset="Payments">
<band kind="text"><p>[{{nosuchfield}}] [{{Missing.htmc}}] [{{value:nobody}}] [{{sfbh|fancy}}]</p></band>
<band kind="rows" dataset="Elsewhere"><tr><td>{{x}}</td></tr></band>
<band kind="empty" dataset="Elsewhere"><p>无</p></band>
</report>)");
        ReportDocument doc(ReportLayout::parse(layout, QStringLiteral("t.html")), p.data());
        const QString problems = doc.problems().join(u'\n');
        for (const QString &name : {QStringLiteral("nosuchfield"), QStringLiteral("Missing"), QStringLiteral("nobody"),
                                    QStringLiteral("fancy"), QStringLiteral("Elsewhere")})
            QVERIFY2(problems.contains(name), qPrintable(problems));
        // The field of the last placeholder exists and only its format is unknown, so the message
        // names the format and not the field.
        QVERIFY(!problems.contains(QStringLiteral("sfbh")));
        const QString out = squeezed(printedText(doc));
        // Unknown names print as nothing, while an unknown format leaves the value as it is. The
        // report still prints in spite of its problems.
        QVERIFY2(out.contains(QStringLiteral("[][][][SF-0001]")), qPrintable(out));
        // An unknown dataset is treated like one without rows, so its empty band prints. No other
        // band of this layout contains the word.
        QVERIFY(out.contains(QStringLiteral("无")));
    }
};

// Supplies main() with an application object and runs the slots. The include after it is needed
// because the class with Q_OBJECT is declared in a source file, so its generated code has to be
// compiled here.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
