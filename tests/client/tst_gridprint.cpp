#include "client/foundation/datagrid.h"
#include "client/output/gridpages.h"
#include "client/output/gridprinter.h"
#include "client/output/reportoutput.h"
#include "client/output/reportpreview.h"
#include "common/db/dataset.h"
#include "tests/support/pdftext.h"
#include "tests/support/testdb.h"

#include <QRegularExpression>
#include <QTest>

namespace {

QString printedText(ReportPages &pages, const QStringList &options = {QStringLiteral("-layout")})
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    if (!reportoutput::writePdf(pages, pdf))
        return {};
    return pdfText(pdf, options);
}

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

    QString printed()
    {
        GridPages pages(grid, QStringLiteral("通知记录"));
        return printedText(pages);
    }
};

// Payments of many columns, as the payment detail shows them, with its footer: the title, the
// count, two sums.
struct PaymentGrid
{
    TestDatabase t;
    Dataset ds{&t.db(), QStringLiteral("sfkjl")};
    DataGrid grid;

    PaymentGrid(int rows, int extraColumns)
    {
        for (int i = 1; i <= rows; ++i)
            t.db().exec("insert into sfkjl (htbh, sfbh, fpje, sjje, sfrq, jsfs, lrr, lrrq, bz) values (?, ?, ?, ?, ?, "
                        "?, ?, ?, ?)",
                        {QStringLiteral("HT-20261214-%1").arg(i, 4, 10, QLatin1Char('0')),
                         QStringLiteral("TZ-20261214-%1").arg(i, 4, 10, QLatin1Char('0')),
                         QVariant::fromValue(*Money::parse(i % 2 ? u"1000" : u"20.5")),
                         QVariant::fromValue(*Money::parse(u"999.5")), "2026-12-14", QStringLiteral("银行承兑汇票"),
                         QStringLiteral("系统管理员"), "2026-12-14", QStringLiteral("无")});
        ds.open("select * from sfkjl order by id");
        grid.setDataset(&ds);
        QList<DataGrid::Column> columns = {
            DataGrid::Column::of("htbh", "合同编号", DataGrid::Footer::Text),
            DataGrid::Column::of("sfbh", "收付编号", DataGrid::Footer::Count),
            DataGrid::Column::of("fpje", "已收(已付)金额", DataGrid::Footer::Sum),
            DataGrid::Column::of("sjje", "未收(未付)金额", DataGrid::Footer::Sum),
            DataGrid::Column::of("sfrq", "收付日期"),
        };
        columns[0].footerText = QStringLiteral("合计：");
        const char *const more[][2] = {{"jsfs", "结算方式"}, {"lrr", "录入人"}, {"lrrq", "录入日期"}, {"bz", "备注"}};
        for (int i = 0; i < extraColumns; ++i)
            columns << DataGrid::Column::of(more[i % 4][0], more[i % 4][1]);
        grid.setColumns(columns);
        grid.refreshFooter();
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
        const int pages = int(out.count(u'\f'));
        QVERIFY(pages >= 2);  // 120 rows take more than one page, each with its titles
        QCOMPARE(out.count(QStringLiteral("通知记录")), pages);
        QCOMPARE(out.count(QStringLiteral("通知编号")), pages);
        QVERIFY(out.contains(QStringLiteral("TZ-0001")));
        QVERIFY(out.contains(QStringLiteral("TZ-0120")));
        QVERIFY(out.contains(QStringLiteral("通知120")));
        QVERIFY(out.contains(QStringLiteral("第 1 页，共 %1 页").arg(pages)));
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

    // A grid that is too wide for the paper turns it, then takes a smaller font, then goes on in
    // groups of columns, each starting with the first; a value never breaks, titles wrap in their
    // own cells.
    void wideGridsFitWithoutBreakingValues_data()
    {
        QTest::addColumn<int>("extraColumns");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("smaller");
        QTest::addColumn<bool>("groups");
        QTest::newRow("five columns") << 0 << int(QPageLayout::Portrait) << false << false;
        QTest::newRow("ten columns") << 5 << int(QPageLayout::Landscape) << false << false;
        QTest::newRow("fifteen columns") << 10 << int(QPageLayout::Landscape) << true << false;
        QTest::newRow("twenty columns") << 15 << int(QPageLayout::Landscape) << true << true;
    }
    void wideGridsFitWithoutBreakingValues()
    {
        QFETCH(int, extraColumns);
        QFETCH(int, orientation);
        QFETCH(bool, smaller);
        QFETCH(bool, groups);
        PaymentGrid g(3, extraColumns);
        GridPages pages(g.grid, QStringLiteral("合同收付款明细"));
        QCOMPARE(int(pages.pageLayout().orientation()), orientation);
        QCOMPARE(pages.pointSize() < 10, smaller);
        QVERIFY(pages.pointSize() >= 7);
        QCOMPARE(pages.columnGroups() > 1, groups);
        const QString out = printedText(pages);
        for (const char *value : {"HT-20261214-0003", "TZ-20261214-0002", "2026-12-14", "1000.00", "20.50"})
            QVERIFY2(out.contains(QLatin1String(value)), value);
        // each title in its own cell, apart from the next
        QVERIFY2(!out.contains(QStringLiteral("金额未收")), qPrintable(out));
        const QString raw =
            printedText(pages, {QStringLiteral("-raw")}).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(raw.contains(QStringLiteral("已收(已付)金额")), qPrintable(raw));
        if (groups)  // every group tells its rows by the first column
            QCOMPARE(out.count(QStringLiteral("HT-20261214-0001")), pages.columnGroups());
    }

    // The grid's footer closes the list, after its last row; amounts stand at the right of their
    // column.
    void footerAndAmountsAsTheGridShowsThem()
    {
        PaymentGrid g(3, 0);
        GridPages pages(g.grid, QStringLiteral("合同收付款明细"));
        const QString out = printedText(pages);
        QVERIFY2(out.contains(QStringLiteral("合计：")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("2020.50")), qPrintable(out));  // 1000 + 20.5 + 1000
        QVERIFY(out.indexOf(QStringLiteral("合计：")) > out.indexOf(QStringLiteral("TZ-20261214-0003")));
        // right-aligned: the amounts of one column end where its other amounts end
        const QString boxes = printedText(pages, {QStringLiteral("-bbox")});
        const QRegularExpression word(QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>(1000\\.00|20\\.50|2020\\.50)<"));
        QList<double> ends;
        for (auto m = word.globalMatch(boxes); m.hasNext();)
            ends << m.next().captured(1).toDouble();
        QCOMPARE(ends.size(), 4);
        for (double end : ends)
            QVERIFY2(qAbs(end - ends.first()) < 1.0, qPrintable(QString::number(end - ends.first())));
    }

    // A grid prints through the reports' preview, with its PDF and printing keys.
    void theReportsPreviewShowsIt()
    {
        NoticeGrid g({QStringLiteral("年检")});
        QString shownTitle;
        int shownPages = 0;
        ReportPreview::setWhileShown([&](ReportPages &pages, const QString &title) {
            shownTitle = title;
            shownPages = pages.pageCount();
        });
        gridprinter::preview(nullptr, &g.grid, QStringLiteral("通知记录"));
        ReportPreview::setWhileShown({});
        QCOMPARE(shownTitle, QStringLiteral("通知记录"));
        QCOMPARE(shownPages, 1);
    }
};

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
