/*
 * Checks the Excel export by writing real files and reading them back with readXlsx. Most tests
 * generate their rows in SQL, so the content of each cell can be worked out from its row number;
 * the money and grid tests insert a row of sfkjl instead. HeaderLayout is tested alone first, then
 * through the merged header cells it leads to in the files. The remaining tests cover the split
 * into sheets, the title, the busy cursor and the limits of the settings.
 */
#include "client/foundation/datagrid.h"
#include "client/output/dbgridtoexcel.h"
#include "client/output/headerlayout.h"
#include "common/db/dataset.h"
#include "common/widgets/filedialog.h"
#include "tests/support/testdb.h"
#include "tests/support/widgets.h"
#include "tests/support/xlsxreader.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// n rows made by the database itself: id, a number kept as text, an amount, a NULL now and then.
QString rowsQuery(int n)
{
    // Row i holds i, "00" followed by i, i * 10, and NULL or "x" followed by i. Row 3 is thus 3,
    // "003", 30, NULL. The condition on i ends the recursion; the first row comes before it is
    // tested, so there is always at least one row.
    return QStringLiteral("with recursive seq(i) as (select 1 union all select i + 1 from seq where i < %1) "
                          "select i as id, '00' || i as htbh, i * 10 as n, "
                          "case when i % 3 = 0 then null else 'x' || i end as bz from seq")
        .arg(n);
}

// A list of generated rows and an export that writes into a temporary folder.
struct ExportFixture
{
    TestDatabase t;
    Dataset ds{&t.db(), QString()};
    // Deleted with its files when the fixture goes, so a test has to read the workbook before
    // that.
    QTemporaryDir dir;
    TDBGridToExcel excel;

    explicit ExportFixture(int rows)
    {
        ds.open(rowsQuery(rows));
        // Keeps the finished file from being opened on the machine that runs the tests.
        excel.OpenAfterExport = false;
        // With a name set beforehand, the export does not have to ask for one.
        excel.setFileName(dir.filePath(QStringLiteral("out.xlsx")));
    }
};

}  // namespace

class TestGridExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Msg::setAnswerUnasked(true);
        Msg::takeShown();
    }

    void headerLayouts()
    {
        const HeaderLayout flat = HeaderLayout::of({"合同编号", "合同名称"});
        QCOMPARE(flat.levels, 1);
        QCOMPARE(flat.cells.size(), 2);

        // A bar splits a caption into levels. 金额 is shared by columns 1 and 2 and becomes one
        // block over both, while captions without a bar reach down through both levels.
        const HeaderLayout two = HeaderLayout::of({"合同编号", "金额|发票", "金额|实际", "备注"});
        QCOMPARE(two.levels, 2);
        QStringList blocks;
        for (const HeaderCell &c : two.cells)
            blocks << QStringLiteral("%1@%2,%3-%4,%5")
                          .arg(c.text)
                          .arg(c.level)
                          .arg(c.column)
                          .arg(c.lastLevel)
                          .arg(c.lastColumn);
        QCOMPARE(blocks,
                 QStringList({"合同编号@0,0-1,0", "金额@0,1-0,2", "备注@0,3-1,3", "发票@1,1-1,1", "实际@1,2-1,2"}));

        // equal single captions side by side stay two columns
        QCOMPARE(HeaderLayout::of({"备注", "备注"}).cells.size(), 2);
    }

    void rowsBlocksAndTypes()
    {
        ExportFixture f(2500);
        TDBGridToExcel &excel = f.excel;
        Dataset &ds = f.ds;
        QSignalSpy work(&excel, &TDBGridToExcel::OnWork);
        // The second list has an entry that is no number, and still all rows must be exported.
        QCOMPARE(excel.ExportDataSet(&ds, {"htbh", "n", "bz"}, {"10", "x", "8"}, {"合同编号", "合同金额", "备注"}),
                 2500);
        // OnWork is sent once for each exported row.
        QCOMPARE(work.size(), 2500);

        const QList<XlsxSheet> sheets = readXlsx(excel.writtenFile());
        QCOMPARE(sheets.size(), 1);
        const XlsxSheet &s = sheets.first();
        QCOMPARE(s.cells.value("A1"), QStringLiteral("合同编号"));
        QCOMPARE(s.cells.value("C1"), QStringLiteral("备注"));
        // One header row comes first, so record i stands in sheet row i + 1 and record 2500 in row
        // 2501.
        QCOMPARE(s.lastRow, 2501);
        QCOMPARE(s.cells.value("A2"), QStringLiteral("001"));  // kept as text
        QVERIFY(!s.numeric.value("A2"));
        QCOMPARE(s.cells.value("B2501"), QStringLiteral("25000"));
        QVERIFY(s.numeric.value("B2501"));
        // Record 3, a multiple of 3, has NULL and gets no cell at all. C2002 is record 2001 = 3 *
        // 667, NULL again, and C2003 is record 2002, which has text.
        QVERIFY(!s.cells.contains("C4"));     // NULL in the first block
        QVERIFY(!s.cells.contains("C2002"));  // and in a later one
        QCOMPARE(s.cells.value("C2003"), QStringLiteral("x2002"));
        QCOMPARE(s.columnFormat.value(1), 49);  // the text format "@"
        QCOMPARE(s.columnFormat.value(3), 49);
        QVERIFY(s.columnFormat.value(2) != 49);
    }

    void secondSheetRepeatsTheHeader()
    {
        ExportFixture f(70000);
        TDBGridToExcel &excel = f.excel;
        Dataset &ds = f.ds;
        // The two captions share 合同, so the header takes two rows and its top row is merged.
        QCOMPARE(excel.ExportDataSet(&ds, {"htbh", "n"}, {"10", "10"}, {"合同|编号", "合同|金额"}), 70000);
        const QList<XlsxSheet> sheets = readXlsx(excel.writtenFile());
        QCOMPARE(sheets.size(), 2);
        for (const XlsxSheet &s : sheets) {
            QCOMPARE(s.cells.value("A1"), QStringLiteral("合同"));
            QCOMPARE(s.cells.value("A2"), QStringLiteral("编号"));
            QCOMPARE(s.cells.value("B2"), QStringLiteral("金额"));
            QCOMPARE(s.merges, QStringList{"A1:B1"});
        }
        QCOMPARE(sheets[0].lastRow, 65536);
        QCOMPARE(sheets[0].cells.value("A3"), QStringLiteral("001"));
        // A sheet ends at row 65536, and two rows go to the header, leaving 65534 records. The
        // second sheet starts with record 65535 and holds the other 4466, so its last row is 4468.
        const int onFirst = 65536 - 2;
        QCOMPARE(sheets[1].cells.value("A3"), QStringLiteral("00%1").arg(onFirst + 1));
        QCOMPARE(sheets[1].lastRow, 2 + 70000 - onFirst);
    }

    void gridColumnsAndMergedHeader()
    {
        TestDatabase t;
        t.db().exec(
            "insert into sfkjl (htbh, sfbh, fpje, sjje) values (?, ?, ?, ?)",
            {"HT-1", "SF-1", QVariant::fromValue(Money::fromWhole(5)), QVariant::fromValue(Money::fromUnits(12345))});
        Dataset ds(&t.db(), QStringLiteral("sfkjl"));
        ds.open("select * from sfkjl");
        DataGrid grid;
        grid.setDataset(&ds);
        const auto column = [](const QString &field, const QString &title, bool visible = true) {
            DataGrid::Column c;
            c.field = field;
            c.title = title;
            c.visible = visible;
            return c;
        };
        // Only the first three can be exported. The title row is read from them as well, so the
        // columns left out must not leave a gap or widen a merge.
        grid.setColumns({column("sfbh", "收付编号"), column("fpje", "金额|发票"), column("sjje", "金额|实际"),
                         column("bz", "备注", false), column(QString(), "空")});
        QTemporaryDir dir;
        TDBGridToExcel excel;
        excel.OpenAfterExport = false;
        excel.setFileName(dir.filePath(QStringLiteral("grid.xlsx")));
        QCOMPARE(excel.ExportGrid(&grid), 1);
        const XlsxSheet s = readXlsx(excel.writtenFile()).first();
        QCOMPARE(s.cells.value("A1"), QStringLiteral("收付编号"));
        QCOMPARE(s.cells.value("B1"), QStringLiteral("金额"));
        QCOMPARE(s.cells.value("B2"), QStringLiteral("发票"));
        QCOMPARE(s.cells.value("C2"), QStringLiteral("实际"));
        QVERIFY(!s.cells.contains("D1"));  // the hidden column and the one without a field stay out
        QStringList merges = s.merges;
        // Sorted because the order of merges in the file does not matter.
        merges.sort();
        QCOMPARE(merges, QStringList({"A1:A2", "B1:C1"}));
        QCOMPARE(s.cells.value("A3"), QStringLiteral("SF-1"));
        // 12345 units are 1.2345; the cell keeps all four decimals.
        QCOMPARE(s.cells.value("C3").toDouble(), 1.2345);
    }

    void moneyGetsTwoDecimals()
    {
        TestDatabase t;
        t.db().exec("insert into sfkjl (htbh, sfbh, fpje) values (?, ?, ?)",
                    {"HT-1", "SF-1", QVariant::fromValue(Money::fromUnits(9800005000))});
        Dataset ds(&t.db(), QStringLiteral("sfkjl"));
        ds.open("select * from sfkjl");
        QTemporaryDir dir;
        TDBGridToExcel excel;
        excel.OpenAfterExport = false;
        excel.setFileName(dir.filePath(QStringLiteral("money.xlsx")));
        QCOMPARE(excel.ExportDataSet(&ds, {"sfbh", "fpje"}, {"10", "10"}, {"收付编号", "发票金额"}), 1);
        const XlsxSheet s = readXlsx(excel.writtenFile()).first();
        QCOMPARE(s.columnFormat.value(2), 2);  // Excel's built-in "0.00"
        QVERIFY(s.numeric.value("B2"));
        // The format governs only how the amount is shown; the cell itself holds the number.
        QCOMPARE(s.cells.value("B2").toDouble(), 980000.5);
        QCOMPARE(s.columnFormat.value(1), 49);
    }

    void busyOnlyWhileWriting()
    {
        ExportFixture f(3);
        QList<bool> busy;
        // The cursor has to be sampled from within the export, as it is gone again once
        // ExportDataSet returns. Three rows give three samples.
        connect(&f.excel, &TDBGridToExcel::OnWork, this,
                [&busy] { busy << (QGuiApplication::overrideCursor() != nullptr); });
        QCOMPARE(f.excel.ExportDataSet(&f.ds, {"htbh"}, {"10"}, {"合同编号"}), 3);
        QCOMPARE(busy, QList<bool>(3, true));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void titleAboveTheHeader()
    {
        ExportFixture f(2);
        TDBGridToExcel &excel = f.excel;
        Dataset &ds = f.ds;
        excel.setTitle(QStringLiteral("合同列表"));
        excel.setMergeTitle(true);
        QCOMPARE(excel.ExportDataSet(&ds, {"htbh", "n"}, {"10", "10"}, {"合同编号", "金额"}), 2);
        const XlsxSheet s = readXlsx(excel.writtenFile()).first();
        QCOMPARE(s.cells.value("A1"), QStringLiteral("合同列表"));
        QCOMPARE(s.merges, QStringList{"A1:B1"});
        // The title takes row 1 and row 2 stays free, so the header moves to row 3 and the data to
        // row 4.
        QCOMPARE(s.cells.value("A3"), QStringLiteral("合同编号"));
        QCOMPARE(s.cells.value("A4"), QStringLiteral("001"));
    }

    void limitsAndClamps()
    {
        TestDatabase t;
        Dataset ds(&t.db(), QString());
        ds.open(rowsQuery(3));
        TDBGridToExcel excel;
        excel.OpenAfterExport = false;
        // Seven columns starting at 250 would end at 256. The export refuses with a message and
        // returns 0 instead of cutting columns off.
        excel.setDataBeginCol(250);
        QCOMPARE(excel.ExportDataSet(&ds, QStringList(7, "htbh"), QStringList(7, "10"), QStringList(7, "x")), 0);
        QCOMPARE(shownTexts(), QStringList{"错误|字段太多或者字段开始行太大"});
        // Columns count from 1, so 0 becomes 1, and 300 is brought down to 255.
        excel.setDataBeginCol(0);
        QCOMPARE(excel.DataBeginCol(), 1);
        excel.setDataBeginCol(300);
        QCOMPARE(excel.DataBeginCol(), 255);
        // A value that is too small is not raised to the nearest allowed one but replaced by 1000,
        // whereas 200 is accepted as it is.
        excel.setMAX_VAR_ONCE(50);
        QCOMPARE(excel.MAX_VAR_ONCE(), 1000);
        excel.setMAX_VAR_ONCE(200);
        QCOMPARE(excel.MAX_VAR_ONCE(), 200);
        excel.setTitle(QStringLiteral("合同列表"));
        QCOMPARE(excel.TitleRow(), 1);
        QCOMPARE(excel.DataBeginRow(), 3);
        // An empty title gives its rows back: the title row becomes 0, meaning none, and the start
        // returns from row 3 to row 1.
        excel.setTitle(QString());
        QCOMPARE(excel.TitleRow(), 0);
        QCOMPARE(excel.DataBeginRow(), 1);

        // a save dialog answered with cancel exports nothing
        FileDialog::setNextFileName(QString());
        // This exporter was never given a file name, so it has to ask.
        QCOMPARE(excel.ExportDataSet(&ds, {"htbh"}, {"10"}, {"合同编号"}), 0);
    }
};

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
