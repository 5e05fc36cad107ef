/*
 * Checks the editing of report layouts given as markup: adding, listing, moving and removing a
 * column. An edit returns new text or nothing, and the new text is parsed again, so it counts only
 * if it is still a layout. A column is the title cell and the row cell at the same place, and the
 * two have to change together. The sample holds two lists, so an edit of one can be seen to leave
 * the other alone.
 */
#include "client/output/layoutedit.h"
#include "client/output/reportlayout.h"

#include <QTest>

namespace {

// The first two bands name no dataset and take the report's RMDBDataSet1; the other two name their
// own. The first list has coloured titles and widths of 60 and 40, the second one plain column of
// 100.
const char *const List = R"(<report dataset="RMDBDataSet1">
<band kind="header"><tr><td width="60%" bgcolor="#eeeeee"><b>合同编号</b></td><td width="40%" bgcolor="#eeeeee"><b>合同名称</b></td></tr></band>
<band kind="rows"><tr><td width="60%">{{htbh}}</td><td width="40%" align="right">{{htmc}}</td></tr></band>
<band kind="header" dataset="RMDBDataSet2"><tr><td width="100%">收付编号</td></tr></band>
<band kind="rows" dataset="RMDBDataSet2"><tr><td width="100%">{{sfbh}}</td></tr></band>
</report>)";

// Returns a reference into layout, so the layout has to stay alive while the band is used. A band
// without a dataset of its own is found under the report's. If there is no match, qFatal ends the
// run.
const ReportBand &bandOf(const ReportLayout &layout, ReportBand::Kind kind, const QString &dataset)
{
    for (const ReportBand &band : layout.bands())
        if (band.kind == kind && layout.datasetOf(band) == dataset)
            return band;
    qFatal("no band");
}

}  // namespace

class TestLayoutEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addsAColumnToTitlesAndRows_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QList<qreal>>("widths");
        // The new column takes 10 percent and the others shrink to nine tenths: 60 becomes 54, 40
        // becomes 36, and a lone 100 becomes 90.
        QTest::newRow("the report's dataset") << "RMDBDataSet1" << QList<qreal>{54, 36, 10};
        QTest::newRow("a band's own dataset") << "RMDBDataSet2" << QList<qreal>{90, 10};
    }
    void addsAColumnToTitlesAndRows()
    {
        QFETCH(QString, dataset);
        QFETCH(QList<qreal>, widths);
        const auto edited = layoutedit::addColumn(QString::fromUtf8(List), dataset, "htje", QStringLiteral("金额<元>"));
        QVERIFY(edited);
        const ReportLayout layout = ReportLayout::parse(*edited, "list.html");  // still a layout
        const ReportBand &rows = bandOf(layout, ReportBand::Rows, dataset);
        QVERIFY(rows.isPlainRow());  // the fast path stays
        QCOMPARE(int(rows.cells.size()), widths.size());
        for (int i = 0; i < widths.size(); ++i)
            QCOMPARE(rows.cells[size_t(i)].widthPercent, widths[i]);
        QCOMPARE(rows.cells.back().content.front().field, QStringLiteral("htje"));
        const QString header = bandOf(layout, ReportBand::Header, dataset).html;
        QVERIFY2(header.contains(QStringLiteral("金额&lt;元&gt;")), qPrintable(header));       // the title is text
        // The two old title cells carry the colour and the new one copies it, which makes 3; the
        // second list has none to copy.
        QCOMPARE(header.count(QStringLiteral("bgcolor")), dataset == "RMDBDataSet1" ? 3 : 0);  // dressed alike
    }

    void listsEveryListsColumnsByTitle()
    {
        const QList<layoutedit::Column> columns = layoutedit::columns(QString::fromUtf8(List));
        QCOMPARE(columns.size(), 3);
        QCOMPARE(columns[0].dataset, QStringLiteral("RMDBDataSet1"));
        QCOMPARE(columns[1].title, QStringLiteral("合同名称"));  // the header's text, not its markup
        QCOMPARE(columns[1].index, 1);
        QCOMPARE(columns[2].dataset, QStringLiteral("RMDBDataSet2"));
        QCOMPARE(columns[2].title, QStringLiteral("收付编号"));
        // a list without titles shows its cells
        QCOMPARE(
            layoutedit::columns("<report dataset=\"D\"><band kind=\"rows\"><tr><td>{{a}}</td></tr></band></report>")
                .value(0)
                .title,
            QStringLiteral("{{a}}"));
    }

    void movesTitleAndCellTogether()
    {
        // The last two arguments are the old and the new place, counted from 0: the second column
        // goes to the front.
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
        // The remaining 36 and 10 are scaled up to fill 100 again: 36 / 46 gives 78.3 and 10 / 46
        // gives 21.7, rounded to one decimal.
        const auto removed = layoutedit::removeColumn(three, "RMDBDataSet1", 0);  // 54, 36, 10
        QVERIFY(removed);
        const ReportLayout layout = ReportLayout::parse(*removed, "list.html");
        const ReportBand &rows = bandOf(layout, ReportBand::Rows, "RMDBDataSet1");
        QCOMPARE(int(rows.cells.size()), 2);
        QCOMPARE(rows.cells[0].content.front().field, QStringLiteral("htmc"));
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
        // The first list has the places 0 and 1, so 2 is already outside, both as a target and as
        // a column to remove.
        QTest::newRow("move past the end") << "RMDBDataSet1" << 1 << 2;
        QTest::newRow("move a missing column") << "RMDBDataSet1" << -1 << 0;
        QTest::newRow("move in a missing list") << "RMDBDataSet3" << 0 << 0;
        QTest::newRow("remove a missing column") << "RMDBDataSet1" << 2 << -1;
        QTest::newRow("remove a list's last column") << "RMDBDataSet2" << 0 << -1;
    }
    void refusesWhatIsNotThere()
    {
        QFETCH(QString, dataset);
        QFETCH(int, index);
        QFETCH(int, to);
        const QString list = QString::fromUtf8(List);
        QVERIFY(!(to < 0 ? layoutedit::removeColumn(list, dataset, index)
                         : layoutedit::moveColumn(list, dataset, index, to)));
    }

    void noListNoColumn()
    {
        // The first layout has no band for RMDBDataSet3, the second no rows band at all; either
        // way the result is empty.
        QVERIFY(!layoutedit::addColumn(QString::fromUtf8(List), "RMDBDataSet3", "wybh", "违约编号"));
        QVERIFY(!layoutedit::addColumn("<report><band kind=\"text\"><p>合同</p></band></report>", "RMDBDataSet1",
                                       "htbh", "合同编号"));
    }
};

// No slot creates a widget, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestLayoutEdit)
#include "tst_layoutedit.moc"
