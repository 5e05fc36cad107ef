#include "client/foundation/datagrid.h"
#include "client/output/gridprinter.h"
#include "common/db/dataset.h"
#include "tests/support/testdb.h"

#include <QPrinter>
#include <QProcess>
#include <QTest>

class TestGridPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gridToPdf()
    {
        TestDatabase t;
        for (int i = 1; i <= 120; ++i)
            t.db().exec("insert into tongzhi (tzbh, tzmc) values (?, ?)",
                        {QStringLiteral("TZ-%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("通知%1").arg(i)});
        Dataset ds(&t.db(), QStringLiteral("tongzhi"));
        ds.open("select * from tongzhi order by id");
        DataGrid grid;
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

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        gridprinter::render(&printer, &grid, QStringLiteral("通知记录"));

        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QCOMPARE(out.count(QStringLiteral("通知记录")), out.count(u'\f') + (out.endsWith(u'\f') ? 0 : 1));
        QVERIFY(out.count(u'\f') >= 2);  // 120 rows take more than one page, each with its header
        QVERIFY(out.contains(QStringLiteral("通知编号")));
        QVERIFY(out.contains(QStringLiteral("TZ-0001")));
        QVERIFY(out.contains(QStringLiteral("TZ-0120")));
        QVERIFY(out.contains(QStringLiteral("通知120")));
        QVERIFY(!out.contains(QStringLiteral("备注栏")));
    }
};

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
