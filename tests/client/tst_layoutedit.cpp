#include "client/output/layoutedit.h"
#include "client/output/reportlayout.h"

#include <QTest>

namespace {

const char *const List = R"(<report dataset="RMDBDataSet1">
<band kind="header"><tr><td width="60%" bgcolor="#eeeeee"><b>合同编号</b></td><td width="40%" bgcolor="#eeeeee"><b>合同名称</b></td></tr></band>
<band kind="rows"><tr><td width="60%">{{htbh}}</td><td width="40%" align="right">{{htmc}}</td></tr></band>
<band kind="header" dataset="RMDBDataSet2"><tr><td width="100%">收付编号</td></tr></band>
<band kind="rows" dataset="RMDBDataSet2"><tr><td width="100%">{{sfbh}}</td></tr></band>
</report>)";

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
        QCOMPARE(header.count(QStringLiteral("bgcolor")), dataset == "RMDBDataSet1" ? 3 : 0);  // dressed alike
    }

    void noListNoColumn()
    {
        QVERIFY(!layoutedit::addColumn(QString::fromUtf8(List), "RMDBDataSet3", "wybh", "违约编号"));
        QVERIFY(!layoutedit::addColumn("<report><band kind=\"text\"><p>合同</p></band></report>", "RMDBDataSet1",
                                       "htbh", "合同编号"));
    }
};

QTEST_GUILESS_MAIN(TestLayoutEdit)
#include "tst_layoutedit.moc"
