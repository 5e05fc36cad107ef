/*
 * Prints a two-column grid of notices to a PDF and checks the text read back from it. Each test
 * builds a NoticeGrid from a list of names, which inserts one row per name into its own test
 * database and shows them in the grid. printed() then renders that grid and returns the text the
 * tests search and count in.
 */
#include "client/foundation/datagrid.h"
#include "client/output/gridprinter.h"
#include "common/db/dataset.h"
#include "tests/support/pdftext.h"
#include "tests/support/testdb.h"

#include <QPrinter>
#include <QTest>

namespace {

// Notices TZ-0001… with the given names, under a grid of number, name and a hidden remark.
struct NoticeGrid
{
    // Declared first because ds takes the address of its database; destruction runs in reverse, so
    // the database outlives both.
    TestDatabase t;
    Dataset ds{&t.db(), QStringLiteral("tongzhi")};
    DataGrid grid;

    explicit NoticeGrid(const QStringList &names)
    {
        // Numbers start at 1 while the list starts at 0: names[119] becomes TZ-0120.
        for (int i = 1; i <= names.size(); ++i)
            t.db().exec("insert into tongzhi (tzbh, tzmc) values (?, ?)",
                        {QStringLiteral("TZ-%1").arg(i, 4, 10, QLatin1Char('0')), names[i - 1]});
        ds.open("select * from tongzhi order by id");
        grid.setDataset(&ds);
        DataGrid::Column number, name, hidden;
        number.field = QStringLiteral("tzbh");
        number.title = QStringLiteral("通知编号");
        name.field = QStringLiteral("tzmc");
        name.title = QStringLiteral("通知名称");
        hidden.field = QStringLiteral("bz");
        hidden.title = QStringLiteral("备注栏");
        hidden.visible = false;
        grid.setColumns({number, name, hidden});
    }

    // The text of the printed PDF, pages separated by form feeds.
    QString printed()
    {
        // The directory is deleted when printed() returns, so the text has to be extracted before
        // that.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        gridprinter::render(&printer, &grid, QStringLiteral("通知记录"));
        return pdfText(pdf);
    }
};

}  // namespace

class TestGridPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gridToPdf()
    {
        QStringList names;
        for (int i = 1; i <= 120; ++i)
            names << QStringLiteral("通知%1").arg(i);
        NoticeGrid g(names);
        const QString out = g.printed();
        // The title occurs in no row or column heading, so its count is the number of page
        // headers. Two form feeds mean three pages, or two if the text ends with one.
        QCOMPARE(out.count(QStringLiteral("通知记录")), out.count(u'\f') + (out.endsWith(u'\f') ? 0 : 1));
        QVERIFY(out.count(u'\f') >= 2);  // 120 rows take more than one page, each with its header
        QVERIFY(out.contains(QStringLiteral("通知编号")));
        QVERIFY(out.contains(QStringLiteral("TZ-0001")));
        QVERIFY(out.contains(QStringLiteral("TZ-0120")));
        QVERIFY(out.contains(QStringLiteral("通知120")));
        // The inserts leave bz unset, so only the column's title could give it away.
        QVERIFY(!out.contains(QStringLiteral("备注栏")));
    }

    void longTextsGrowTheirRow()
    {
        // 240 characters, with 甲 once in every four; counting that one character works wherever
        // the lines wrap.
        const QString longName = QStringLiteral("甲乙丙丁").repeated(60);
        NoticeGrid g({longName, QStringLiteral("短")});
        const QString out = g.printed();
        QCOMPARE(out.count(u'甲'), 60);  // every character printed, none cut off
        QVERIFY(out.contains(QStringLiteral("短")));
    }
};

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
