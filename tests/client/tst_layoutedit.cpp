/*
 * Checks the functions that edit a report layout as text: they add, move, remove, resize and
 * retitle the columns of a list, retype literal texts and find the difference between two
 * versions. An edit takes the whole layout and returns the new one, or nothing when it refuses.
 * columns() and literals() list what can be edited, and their indexes and Literal values are what
 * the edits take back. Results are checked in two ways: parsed by ReportLayout, to show that the
 * engine still reads them as intended, and compared as raw text, to show that the rest was left
 * alone.
 */
#include "client/output/layoutedit.h"
#include "client/output/reportlayout.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

// Two lists in one report: bands without a dataset belong to the report's own, the others name
// theirs. The first has shaded bold titles and a right-aligned second cell, the second a single
// undressed column, so a test can tell whether dressing is carried over.
const char *const List = R"(<report dataset="RMDBDataSet1">
<band kind="header"><tr><td width="60%" bgcolor="#eeeeee"><b>合同编号</b></td><td width="40%" bgcolor="#eeeeee"><b>合同名称</b></td></tr></band>
<band kind="rows"><tr><td width="60%">{{htbh}}</td><td width="40%" align="right">{{htmc}}</td></tr></band>
<band kind="header" dataset="RMDBDataSet2"><tr><td width="100%">收付编号</td></tr></band>
<band kind="rows" dataset="RMDBDataSet2"><tr><td width="100%">{{sfbh}}</td></tr></band>
</report>)";

// A list between lines that are no band of it: an element of another kind and another list.
const char *const Mixed = R"(<report dataset="RMDBDataSet1">
<include file="pageheader.html"/>
<band kind="title"><h1>合同列表</h1><p align="right">合同编号：{{htbh}}　签订日期：{{htqdrq}}</p></band>
<band kind="header"><tr><td width="30%"><b>合同编号</b></td> <td width="30%">合同名称</td>
  <td width="40%">金额</td></tr></band>
<band kind="rows"><tr><td width="30%">{{htbh}}</td> <td width="30%">{{htmc}}</td>
  <td width="40%" align="right">{{htje|money}}</td></tr></band>
<include file="contracttable.html"/>
<band kind="header" dataset="RMDBDataSet2"><tr><td width="100%">收付编号</td></tr></band>
<band kind="rows" dataset="RMDBDataSet2"><tr><td width="100%">{{sfbh}}</td></tr></band>
</report>)";

using Edit = std::function<std::optional<QString>(const QString &layout)>;

// columns() returns the columns of all lists in one sequence, so those of the wanted dataset are
// picked out, in their order. Widths are percentages.
QList<qreal> rowWidths(const QString &text, const QString &dataset)
{
    QList<qreal> widths;
    for (const layoutedit::Column &c : layoutedit::columns(text))
        if (c.dataset == dataset)
            widths << c.width;
    return widths;
}

// The bands alone, parsed as the engine does: these tests look at nothing else.
ReportLayout parsedBands(const QString &text)
{
    // Takes the line break after the element along, so no blank line stays behind. Being static,
    // the expression is compiled once for all data rows.
    static const QRegularExpression include(QStringLiteral("<include\\b[^>]*/>\\n?"));
    return ReportLayout::parse(QString(text).remove(include), "list.html");
}

// Supplies the smallest layout around a piece of markup: one text band, with no list that could
// add texts of its own.
QString textBand(const QString &html)
{
    return QStringLiteral(R"(<report dataset="D"><band kind="text">%1</band></report>)").arg(html);
}

// Compares the dataset the layout resolves for the band, so a band that names none is found under
// the report's. The first match wins. The reference points into the layout, which callers must
// therefore keep in a variable while they use the band.
const ReportBand &bandOf(const ReportLayout &layout, ReportBand::Kind kind, const QString &dataset)
{
    for (const ReportBand &band : layout.bands())
        if (band.kind == kind && layout.datasetOf(band) == dataset)
            return band;
    // Ends the whole run, as there is no band a reference could be returned to.
    qFatal("no band");
}

}  // namespace

// Lets QTest keep the edits, which are std::function objects, in its data columns. It stands
// outside the unnamed namespace because the macro specialises a global Qt template.
Q_DECLARE_METATYPE(Edit)

class TestLayoutEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addsAColumnToTitlesAndRows_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QList<qreal>>("widths");
        // The new column gets 10 percent and the others shrink by a tenth to make room: 60 becomes
        // 54 and 40 becomes 36.
        QTest::newRow("the report's dataset") << "RMDBDataSet1" << QList<qreal>{54, 36, 10};
        QTest::newRow("a band's own dataset") << "RMDBDataSet2" << QList<qreal>{90, 10};
    }
    void addsAColumnToTitlesAndRows()
    {
        QFETCH(QString, dataset);
        QFETCH(QList<qreal>, widths);
        // The angle brackets in the title are there to show that a title is escaped and not taken
        // for markup.
        const auto edited = layoutedit::addColumn(QString::fromUtf8(List), dataset, "htje", QStringLiteral("金额<元>"));
        QVERIFY(edited);
        const ReportLayout layout = ReportLayout::parse(*edited, "list.html");  // still a layout
        const ReportBand &rows = bandOf(layout, ReportBand::Rows, dataset);
        QVERIFY(rows.isPlainRow());  // the fast path stays
        QCOMPARE(int(rows.cells.size()), widths.size());
        for (int i = 0; i < widths.size(); ++i)
            QCOMPARE(rows.cells[size_t(i)].widthPercent, widths[i]);
        // The new column goes to the end of the row, and its cell holds the field that was asked
        // for.
        QCOMPARE(rows.cells.back().content.front().field, QStringLiteral("htje"));
        const QString header = bandOf(layout, ReportBand::Header, dataset).html;
        QVERIFY2(header.contains(QStringLiteral("金额&lt;元&gt;")), qPrintable(header));       // the title is text
        // The new title copies the shading of the existing ones, which makes three in the first
        // list; the second list has none to copy.
        QCOMPARE(header.count(QStringLiteral("bgcolor")), dataset == "RMDBDataSet1" ? 3 : 0);  // dressed alike
    }

    void listsEveryListsColumnsByTitle()
    {
        const QList<layoutedit::Column> columns = layoutedit::columns(QString::fromUtf8(List));
        // Two columns of the first list and one of the second, in the order of the bands. The
        // index starts again in each list, and it is the number the edits expect together with the
        // dataset.
        QCOMPARE(columns.size(), 3);
        QCOMPARE(columns[0].dataset, QStringLiteral("RMDBDataSet1"));
        QCOMPARE(columns[1].title, QStringLiteral("合同名称"));  // the header's text, not its markup
        QCOMPARE(columns[1].index, 1);
        QCOMPARE(columns[2].dataset, QStringLiteral("RMDBDataSet2"));
        QCOMPARE(columns[2].title, QStringLiteral("收付编号"));
        QCOMPARE(columns[0].width, 60.0);
        QCOMPARE(columns[1].width, 40.0);
        // cells without a width share what the others leave, as they print
        QCOMPARE(rowWidths(R"(<report dataset="D"><band kind="rows"><tr><td width="40%">{{a}}</td><td>{{b}}</td>)"
                           R"(<td>{{c}}</td></tr></band></report>)",
                           "D"),
                 (QList<qreal>{40, 30, 30}));
        // a list without titles shows its cells
        QCOMPARE(
            layoutedit::columns("<report dataset=\"D\"><band kind=\"rows\"><tr><td>{{a}}</td></tr></band></report>")
                .value(0)
                .title,
            QStringLiteral("{{a}}"));
    }

    void movesTitleAndCellTogether()
    {
        // Takes column 1 to place 0; title and cell have to swap in both bands, or titles would
        // stand above the wrong values.
        const auto moved = layoutedit::moveColumn(QString::fromUtf8(List), "RMDBDataSet1", 1, 0);
        QVERIFY(moved);
        const ReportLayout layout = ReportLayout::parse(*moved, "list.html");
        const ReportBand &rows = bandOf(layout, ReportBand::Rows, "RMDBDataSet1");
        QCOMPARE(rows.cells[0].content.front().field, QStringLiteral("htmc"));
        QCOMPARE(rows.cells[0].widthPercent, 40.0);  // the width and alignment go with the cell
        QVERIFY(rows.cells[0].align == Qt::AlignRight);
        QCOMPARE(rows.cells[1].content.front().field, QStringLiteral("htbh"));
        QCOMPARE(layoutedit::columns(*moved).value(0).title, QStringLiteral("合同名称"));
        // the other list is untouched
        QCOMPARE(bandOf(layout, ReportBand::Rows, "RMDBDataSet2").cells[0].content.front().field,
                 QStringLiteral("sfbh"));
    }

    void removesTitleAndCellAndSharesTheWidth()
    {
        const QString three = *layoutedit::addColumn(QString::fromUtf8(List), "RMDBDataSet1", "htje", "金额");
        // Removes the widest of the three, so the two that remain have 46 percent between them to
        // scale up.
        const auto removed = layoutedit::removeColumn(three, "RMDBDataSet1", 0);  // 54, 36, 10
        QVERIFY(removed);
        const ReportLayout layout = ReportLayout::parse(*removed, "list.html");
        const ReportBand &rows = bandOf(layout, ReportBand::Rows, "RMDBDataSet1");
        QCOMPARE(int(rows.cells.size()), 2);
        QCOMPARE(rows.cells[0].content.front().field, QStringLiteral("htmc"));
        // The rest is stretched to fill the row in its old proportions and rounded to one decimal:
        // 36 / 46 gives 78.3 and 10 / 46 gives 21.7, together 100 again.
        QCOMPARE(rows.cells[0].widthPercent, 78.3);
        QCOMPARE(rows.cells[1].widthPercent, 21.7);
        const QStringList titles = {layoutedit::columns(*removed)[0].title, layoutedit::columns(*removed)[1].title};
        QCOMPARE(titles, (QStringList{"合同名称", "金额"}));
    }

    void refusesWhatIsNotThere_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("to");  // -1: remove
        // The list has columns 0 and 1, so 2 is no valid target.
        QTest::newRow("move past the end") << "RMDBDataSet1" << 1 << 2;
        QTest::newRow("move a missing column") << "RMDBDataSet1" << -1 << 0;
        QTest::newRow("move in a missing list") << "RMDBDataSet3" << 0 << 0;
        QTest::newRow("remove a missing column") << "RMDBDataSet1" << 2 << -1;
        // The column exists, but a list must keep at least one.
        QTest::newRow("remove a list's last column") << "RMDBDataSet2" << 0 << -1;
    }
    void refusesWhatIsNotThere()
    {
        QFETCH(QString, dataset);
        QFETCH(int, index);
        QFETCH(int, to);
        const QString list = QString::fromUtf8(List);
        // A refusal is an empty result, which leaves the caller's layout as it was.
        QVERIFY(!(to < 0 ? layoutedit::removeColumn(list, dataset, index)
                         : layoutedit::moveColumn(list, dataset, index, to)));
    }

    void resizesAgainstTheNeighbour_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QList<qreal>>("widths");  // as written, 0: none; empty: refused
        // Three columns of 30, 30 and 40 percent. A resize shifts width between two neighbours, so
        // the third column and the total stay the same.
        const QString mixed = QString::fromUtf8(Mixed);
        const QString ds = QStringLiteral("RMDBDataSet1");
        // The first two columns share 60 percent: 45 for one leaves 15 for the other.
        QTest::newRow("wider, the right one narrower") << mixed << ds << 0 << 45.0 << QList<qreal>{45, 15, 40};
        QTest::newRow("narrower, the right one wider") << mixed << ds << 1 << 12.5 << QList<qreal>{30, 12.5, 57.5};
        // The last column has no right neighbour, so the left one pays: 30 + 40 - 50 = 20.
        QTest::newRow("the last against the left one") << mixed << ds << 2 << 50.0 << QList<qreal>{30, 20, 50};
        // One percent is the least a column may have; this row and the next reach that limit from
        // both sides and are still accepted.
        QTest::newRow("as narrow as it gets") << mixed << ds << 0 << 1.0 << QList<qreal>{1, 59, 40};
        QTest::newRow("the neighbour as narrow as it gets") << mixed << ds << 0 << 59.0 << QList<qreal>{59, 1, 40};
        // Four cells without widths print at 25 percent each. The resized one and its neighbour
        // share 50, so 35 leaves 15, and both are now written out. The outer two stay without a
        // width, which reads as 0.
        QTest::newRow("cells without widths get theirs")
            << QStringLiteral(R"(<report dataset="RMDBDataSet1"><band kind="rows"><tr><td>{{a}}</td><td>{{b}}</td>)"
                              R"(<td>{{c}}</td><td>{{d}}</td></tr></band></report>)")
            << ds << 1 << 35.0 << QList<qreal>{0, 35, 15, 0};
        QTest::newRow("too narrow") << mixed << ds << 0 << 0.5 << QList<qreal>{};
        // The requested width is fine in itself, but 60 - 59.5 leaves the neighbour half a
        // percent, below the limit.
        QTest::newRow("the neighbour too narrow") << mixed << ds << 0 << 59.5 << QList<qreal>{};
        QTest::newRow("a missing column") << mixed << ds << 3 << 10.0 << QList<qreal>{};
        // With no neighbour to trade width with, a single column cannot be resized.
        QTest::newRow("a list of one column") << mixed << "RMDBDataSet2" << 0 << 50.0 << QList<qreal>{};
    }
    void resizesAgainstTheNeighbour()
    {
        QFETCH(QString, layout);
        QFETCH(QString, dataset);
        QFETCH(int, index);
        QFETCH(double, percent);
        QFETCH(QList<qreal>, widths);
        const auto resized = layoutedit::resizeColumn(layout, dataset, index, percent);
        // An empty list of widths in the data stands for a refusal, so acceptance and refusal are
        // checked in one comparison.
        QCOMPARE(bool(resized), !widths.isEmpty());
        if (!resized)
            return;
        // The mixed layout contains include elements, which are dropped before parsing.
        const ReportLayout parsed = parsedBands(*resized);
        const ReportBand &rows = bandOf(parsed, ReportBand::Rows, dataset);
        QVERIFY(rows.isPlainRow());
        for (int i = 0; i < widths.size(); ++i)
            QCOMPARE(rows.cells[size_t(i)].widthPercent, widths[i]);
        // The layout without widths has no header band, and bandOf would end the run looking for
        // one.
        if (layout.contains("kind=\"header\"")) {  // the titles stay above their cells
            const QString header = bandOf(parsed, ReportBand::Header, dataset).html;
            // Looks for the width as it is written in the markup, so 45 must appear as "45%" and
            // 12.5 as "12.5%".
            for (qreal w : widths)
                QVERIFY2(header.contains(QStringLiteral("width=\"%1%\"").arg(w)), qPrintable(header));
        }
    }

    void retitlesInsideTheDressing_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("retitled");
        QTest::newRow("bold") << R"(<td width="50%" bgcolor="#eeeeee"><b>合同编号</b></td>)"
                              << "合同号"
                              << R"(<td width="50%" bgcolor="#eeeeee"><b>合同号</b></td>)";
        // The title is typed as plain text; the characters that mean something in markup are
        // written as entities.
        QTest::newRow("bare, marks as text") << R"(<td width="50%">名称</td>)"
                                             << "名称<简>&"
                                             << R"(<td width="50%">名称&lt;简&gt;&amp;</td>)";
        // The first piece of text takes the whole new title and the later one is emptied. Its
        // element stays, so the markup remains balanced.
        QTest::newRow("two pieces, the first takes it") << R"(<td width="50%"><b>合同</b> <i>编号</i></td>)"
                                                        << "编号"
                                                        << R"(<td width="50%"><b>编号</b> <i></i></td>)";
        // With no text to replace, the title goes straight into the cell.
        QTest::newRow("empty") << R"(<td width="50%"></td>)"
                               << "备注"
                               << R"(<td width="50%">备注</td>)";
        // The line break, the indentation and the trailing space belong to the layout's
        // formatting, not to the title.
        QTest::newRow("spaces around stay") << "<td width=\"50%\">\n  旧标题 </td>"
                                            << "新标题"
                                            << "<td width=\"50%\">\n  新标题 </td>";
    }
    void retitlesInsideTheDressing()
    {
        QFETCH(QString, cell);
        QFETCH(QString, title);
        QFETCH(QString, retitled);
        // The cell under test is the second title, so it is column 1; the row band has two cells
        // to match the two titles.
        const QString layout = QStringLiteral(R"(<report dataset="D">
<band kind="header"><tr><td width="50%">左</td>%1</tr></band>
<band kind="rows"><tr><td width="50%">{{a}}</td><td width="50%">{{b}}</td></tr></band>
</report>)")
                                   .arg(cell);
        const auto edited = layoutedit::retitleColumn(layout, "D", 1, title);
        QVERIFY(edited);
        // Comparing the full text shows that nothing outside the cell changed. The replacement
        // works on a copy, since it would alter the layout in place.
        QCOMPARE(*edited, QString(layout).replace(cell, retitled));
        // Listing the columns reverses the escaping and ignores the surrounding blanks, so the
        // title comes back just as it was typed.
        QCOMPARE(layoutedit::columns(*edited).value(1).title, title);
    }

    void retitlesOnlyATitleThatIsThere_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("index");
        QTest::newRow("no header band")
            << "<report dataset=\"D\"><band kind=\"rows\"><tr><td>{{a}}</td></tr></band></report>" << 0;
        // Column 0 does have a title here, yet it is refused too: with one title for two cells
        // there is no telling which cell it belongs to.
        QTest::newRow("fewer titles than cells")
            << R"(<report dataset="D"><band kind="header"><tr><td>甲</td></tr></band>
<band kind="rows"><tr><td>{{a}}</td><td>{{b}}</td></tr></band></report>)"
            << 0;
        // The mixed layout's first list has columns 0 to 2, so this index and the next lie just
        // outside.
        QTest::newRow("past the last column") << QString::fromUtf8(Mixed) << 3;
        QTest::newRow("before the first") << QString::fromUtf8(Mixed) << -1;
    }
    void retitlesOnlyATitleThatIsThere()
    {
        QFETCH(QString, layout);
        QFETCH(int, index);
        // The short layouts use dataset D and the mixed one RMDBDataSet1. The quotes in the search
        // keep a D inside a longer name from matching.
        const QString dataset = layout.contains("\"D\"") ? "D" : "RMDBDataSet1";
        QVERIFY(!layoutedit::retitleColumn(layout, dataset, index, "标题"));
    }

    // Elements of other kinds and the other lists come through every edit untouched.
    void leavesEveryOtherLineAsItIs_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("first");  // the lines it may change
        QTest::addColumn<int>("last");
        const QString ds = QStringLiteral("RMDBDataSet1");
        QTest::newRow("move") << Edit([=](const QString &l) { return layoutedit::moveColumn(l, ds, 0, 2); }) << 3 << 6;
        QTest::newRow("resize") << Edit([=](const QString &l) { return layoutedit::resizeColumn(l, ds, 2, 20); }) << 3
                                << 6;
        QTest::newRow("retitle") << Edit([=](const QString &l) { return layoutedit::retitleColumn(l, ds, 1, "名"); })
                                 << 3 << 3;
        QTest::newRow("remove") << Edit([=](const QString &l) { return layoutedit::removeColumn(l, ds, 1); }) << 3 << 6;
        QTest::newRow("add") << Edit([=](const QString &l) { return layoutedit::addColumn(l, ds, "zrr", "责任人"); })
                             << 3 << 6;
        QTest::newRow("retype a text") << Edit([](const QString &l) {
            return layoutedit::replaceLiteral(l, layoutedit::literals(l).value(1), "合同号：");
        }) << 2 << 2;
    }
    void leavesEveryOtherLineAsItIs()
    {
        QFETCH(Edit, edit);
        QFETCH(int, first);
        QFETCH(int, last);
        const QString before = QString::fromUtf8(Mixed);
        const auto after = edit(before);
        // An edit that was refused or did nothing would pass the comparisons below, so both are
        // ruled out first.
        QVERIFY(after && *after != before);
        const QStringList was = before.split(u'\n');
        const QStringList is = after->split(u'\n');
        QCOMPARE(is.mid(0, first), was.mid(0, first));
        // Counted from the end, because an added cell brings its own line and shifts what follows.
        // With 11 lines before and 6 as the last changed one, the final 4 must be equal.
        QCOMPARE(is.mid(is.size() - (was.size() - last - 1)), was.mid(last + 1));
    }

    void keepsWhatStandsBetweenTheCells_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("rows");
        const QString ds = QStringLiteral("RMDBDataSet1");
        // The cells change places but the blanks between them do not: the single space still
        // follows the first cell and the line break the second.
        QTest::newRow("move")
            << Edit([=](const QString &l) { return layoutedit::moveColumn(l, ds, 2, 0); })
            << "<tr><td width=\"40%\" align=\"right\">{{htje|money}}</td> <td width=\"30%\">{{htbh}}</td>\n"
               "  <td width=\"30%\">{{htmc}}</td></tr>";
        // The new cell repeats the line break and indentation before the last cell and takes over
        // its right alignment. Widths shrink by a tenth: 30 to 27 and 40 to 36.
        QTest::newRow("add") << Edit([=](const QString &l) { return layoutedit::addColumn(l, ds, "zrr", "责任人"); })
                             << "<tr><td width=\"27%\">{{htbh}}</td> <td width=\"27%\">{{htmc}}</td>\n"
                                "  <td width=\"36%\" align=\"right\">{{htje|money}}</td>\n"
                                "  <td width=\"10%\" align=\"right\">{{zrr}}</td></tr>";
        // The line break before the removed cell goes with it, and the two equal columns grow from
        // 30 to 50 percent each.
        QTest::newRow("remove") << Edit([=](const QString &l) { return layoutedit::removeColumn(l, ds, 2); })
                                << "<tr><td width=\"50%\">{{htbh}}</td> <td width=\"50%\">{{htmc}}</td></tr>";
    }
    void keepsWhatStandsBetweenTheCells()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, rows);
        const auto after = edit(QString::fromUtf8(Mixed));
        QVERIFY(after);
        // The band's tags are part of the searched text, so nothing extra may stand before or
        // after the row.
        QVERIFY2(after->contains(QStringLiteral("<band kind=\"rows\">") + rows + QStringLiteral("</band>")),
                 qPrintable(*after));
    }

    void listsTheBandsTexts_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("contexts");  // the text each stands in
        const QString page = QStringLiteral("第 {{page}} 页，共 {{pages}} 页");
        // Two fields cut the sentence into three texts. Each comes without its outer spaces but
        // carries the whole sentence as context, fields included, so that a lone word can be
        // recognised.
        QTest::newRow("fields split a text, the spaces around it are no part of it") << "<p align=\"right\">" + page +
                "</p>" << QStringList{"第", "页，共", "页"} << QStringList{page, page, page};
        // The closing bracket after the field is punctuation alone and is left out, while the
        // opening one stays as part of the text before the field.
        QTest::newRow("cells, a bracket alone is no text")
            << "<tr><td width=\"50%\">甲方（盖章）：</td><td>乙方（{{htyf}}）</td></tr>"
            << QStringList{"甲方（盖章）：", "乙方（"} << QStringList{"甲方（盖章）：", "乙方（{{htyf}}）"};
        // The text as read after decoding; the non-breaking space is kept as that character and
        // not turned into a plain one.
        const QString entities = QStringLiteral("A & B\u00a0公司 <总部> 中");
        QTest::newRow("entities as they print")
            << "<p>A &amp; B&nbsp;公司 &lt;总部&gt; &#20013;</p>" << QStringList{entities} << QStringList{entities};
        // Wide spaces inside a text are blanks left for writing by hand, so they are not
        // collapsed.
        QTest::newRow("spaces inside stay")
            << "<td>日期：　　年　　月　　日</td>" << QStringList{"日期：　　年　　月　　日"}
            << QStringList{"日期：　　年　　月　　日"};
        // The line break and the indentation after it become one space, in the text and in its
        // context alike.
        QTest::newRow("a line break prints as a space")
            << "<p>共 {{count}} 笔，\n   合计 {{sum:sjje}}</p>" << QStringList{"共", "笔， 合计"}
            << QStringList{"共 {{count}} 笔， 合计 {{sum:sjje}}", "共 {{count}} 笔， 合计 {{sum:sjje}}"};
        QTest::newRow("no comments, no attributes")
            << "<!-- 旧格式 --><p title=\"提示\">页脚</p>" << QStringList{"页脚"} << QStringList{"页脚"};
        // The slash between the page numbers is punctuation and does not count as a text either.
        QTest::newRow("named values and page numbers are no text")
            << "<p>{{value:company}} {{page}}/{{pages}}</p>" << QStringList{} << QStringList{};
    }
    void listsTheBandsTexts()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, contexts);
        QStringList found, around;
        // Both lists are filled in step, so a text and its context share an index.
        for (const layoutedit::Literal &l : layoutedit::literals(textBand(html))) {
            found << l.text;
            around << l.context;
        }
        QCOMPARE(found, texts);
        QCOMPARE(around, contexts);
    }

    void listsOnlyWhatTheBandsPrint()
    {
        const QList<layoutedit::Literal> found = layoutedit::literals(
            QStringLiteral("<report dataset=\"RMDBDataSet1\">说明\n<band kind=\"title\"><h1>标题</h1></band>\n"
                           "<include file=\"common.html\"/>\n"
                           "<band kind=\"empty\" dataset=\"RMDBDataSet2\"><p>无记录</p></band></report>"));
        // The text directly under the report element stands in no band, and the include brings no
        // text of its own, which leaves the title and the empty band.
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].text, QStringLiteral("标题"));
        QCOMPARE(found[0].kind, QStringLiteral("title"));
        // The title band names no dataset and so reports the one of the whole report.
        QCOMPARE(found[0].dataset, QStringLiteral("RMDBDataSet1"));
        QCOMPARE(found[1].text, QStringLiteral("无记录"));
        QCOMPARE(found[1].kind, QStringLiteral("empty"));
        QCOMPARE(found[1].dataset, QStringLiteral("RMDBDataSet2"));
    }

    void retypesExactlyThatText_data()
    {
        QTest::addColumn<int>("literal");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("retyped");
        // The test function builds the same layout again, and the two must stay identical, as the
        // expected results here are derived from this copy. The label occurs twice on purpose: a
        // literal has to be found by its place, not by its wording.
        const QString layout = QStringLiteral(R"(<report dataset="D"><band kind="title"><p>合同编号：{{htbh}}</p></band>
<band kind="text"><table><tr><td>合同编号：</td><td>{{htbh}}</td></tr></table></band></report>)");
        // The tag in front makes the replaced string unique, so the expected text changes in one
        // place.
        QTest::newRow("the first of two alike")
            << 0 << "编号：" << QString(layout).replace(QStringLiteral("<p>合同编号："), QStringLiteral("<p>编号："));
        QTest::newRow("the second of two alike")
            << 1 << "编号：" << QString(layout).replace(QStringLiteral("<td>合同编号："), QStringLiteral("<td>编号："));
        // Angle brackets and the ampersand are escaped, while the curly quotes can stay as they
        // are.
        QTest::newRow("marks print as typed")
            << 1 << "<编号> & “名称”"
            << QString(layout).replace(QStringLiteral("<td>合同编号："),
                                       QStringLiteral("<td>&lt;编号&gt; &amp; “名称”"));
        // An empty text is allowed and removes the label, leaving the field beside it.
        QTest::newRow("cleared") << 0 << ""
                                 << QString(layout).replace(QStringLiteral("<p>合同编号："), QStringLiteral("<p>"));
    }
    void retypesExactlyThatText()
    {
        QFETCH(int, literal);
        QFETCH(QString, text);
        QFETCH(QString, retyped);
        const QString layout = QStringLiteral(R"(<report dataset="D"><band kind="title"><p>合同编号：{{htbh}}</p></band>
<band kind="text"><table><tr><td>合同编号：</td><td>{{htbh}}</td></tr></table></band></report>)");
        const QList<layoutedit::Literal> found = layoutedit::literals(layout);
        QCOMPARE(found.size(), 2);
        // Compares the optional itself, so a refusal fails the test instead of being unwrapped.
        QCOMPARE(layoutedit::replaceLiteral(layout, found[literal], text), std::optional<QString>(retyped));
    }

    void retypesNoTextThatMoved()
    {
        const QString layout = textBand("<p>合同编号：{{htbh}}</p>");
        const layoutedit::Literal literal = layoutedit::literals(layout).value(0);
        // The inserted element pushes the text five characters along. The literal was taken from
        // the older layout and no longer matches what stands at its place, so the edit refuses
        // rather than overwrite something else.
        QVERIFY(!layoutedit::replaceLiteral(QString(layout).insert(layout.indexOf("<p>"), "<br/>"), literal, "编号"));
        // A default literal points at no text of the layout.
        QVERIFY(!layoutedit::replaceLiteral(layout, layoutedit::Literal{}, "编号"));
    }

    void findsTheOneChange_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        // The two versions agree on the first 12 characters and again after the changed digit.
        QTest::newRow("a width") << R"(<td width="30%">)"
                                 << R"(<td width="31%">)" << 12 << 1 << "1";
        QTest::newRow("inserted") << "ab"
                                  << "aXb" << 1 << 0 << "X";
        QTest::newRow("removed") << "aXb"
                                 << "ab" << 1 << 1 << "";
        // Any of the four letters could be the new one. The common start is matched first and
        // takes all three, so the insertion is reported at the end.
        QTest::newRow("a repeated letter") << "aaa"
                                           << "aaaa" << 3 << 0 << "a";
        QTest::newRow("all") << "abc"
                             << "xyz" << 0 << 3 << "xyz";
        // Equal texts give an empty change placed at the end.
        QTest::newRow("nothing") << "abc"
                                 << "abc" << 3 << 0 << "";
        // U+20BB7 and U+20BB9 share their first unit
        QTest::newRow("a character of two units")
            << QString::fromUcs4(U"甲\U00020BB7乙") << QString::fromUcs4(U"甲\U00020BB9乙") << 1 << 2
            << QString::fromUcs4(U"\U00020BB9");
    }
    void findsTheOneChange()
    {
        // The expected change is the smallest single replacement: where it starts in the old text,
        // how much goes and what takes its place.
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, start);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        const layoutedit::Difference change = layoutedit::difference(before, after);
        // The data column holds an int, and QCOMPARE wants the same type on both sides.
        QCOMPARE(change.start, qsizetype(start));
        QCOMPARE(change.removed, qsizetype(removed));
        QCOMPARE(change.inserted, inserted);
        // The rule behind all the rows: applying the change to the old text gives the new one. For
        // the pair of two-unit characters this means replacing both units from position 1, not
        // splitting them after the shared one.
        QCOMPARE(QString(before).replace(change.start, change.removed, change.inserted), after);
    }

    void noListNoColumn()
    {
        // A column is not added by creating a list: the dataset must already have one in the
        // layout.
        QVERIFY(!layoutedit::addColumn(QString::fromUtf8(List), "RMDBDataSet3", "wybh", "违约编号"));
        // Here the report has just a text band, so there is no row to put a cell into.
        QVERIFY(!layoutedit::addColumn("<report><band kind=\"text\"><p>合同</p></band></report>", "RMDBDataSet1",
                                       "htbh", "合同编号"));
    }
};

// Layouts are edited and parsed as text without opening a window, so a core application without a
// display is enough.
QTEST_GUILESS_MAIN(TestLayoutEdit)
#include "tst_layoutedit.moc"
