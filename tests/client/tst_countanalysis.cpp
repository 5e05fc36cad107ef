/*
 * Tests the contract count analysis on three levels: the grouping query against a real test
 * database, the small pure helpers (default start date, picture name, axis ticks), and the whole
 * window with its two charts, table and exports. The database tests insert contracts through a
 * fixture, run the query or open the window on the fixture's data module, and compare label and
 * count pairs as sorted text. Window tests drive the widgets by object name, so those names are
 * part of what is checked. Answers to message boxes and file dialogs must be queued before the
 * click that brings them up.
 */
#include "client/output/dbgridtoexcel.h"
#include "client/output/workbook.h"
#include "client/queries/Tfrmhttjfx.h"
#include "client/queries/countanalysis.h"
#include "client/queries/countchart.h"
#include "common/db/dataset.h"
#include "common/widgets/filedialog.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"
#include "tests/support/xlsxreader.h"

#include "common/widgets/dateedit.h"
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QListWidget>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

using namespace countanalysis;

// Lets the enum be a test data column and be read back by QFETCH. The macro has to stand at global
// scope, ahead of the first use in chartsDrawTheirMarks_data.
Q_DECLARE_METATYPE(CountChart::Kind)

namespace {

// A register to count: contracts with a class, a salesperson, a receipt/payment type, an archive
// flag and a signing date (NULL: none).
struct CountFixture : ClientFixture
{
    // The two kinds of missing value stay distinct here: QVariant() is stored as NULL, "" as empty
    // text. groups() relies on that for both the class and the signing date.
    void add(const QString &number, const QVariant &htfl, const QVariant &ywy, const QString &payType, int archived,
             const QVariant &signedOn)
    {
        // Values are bound rather than pasted into the statement, so a class like C'类 goes in
        // unchanged.
        dm->db().exec("insert into pactinfo (htbh, htfl, ywy, sfklx, htsfgd, htqdrq) values (?, ?, ?, ?, ?, ?)",
                      {number, htfl, ywy, payType, archived, signedOn});
    }
    // "label:count" per group, sorted (the engines order NULL differently).
    QStringList groups(const Criteria &criteria)
    {
        // Runs the production query and grouping without a window: query() builds SQL for the
        // engine under test, the dataset opens it with its bound values, and groupsOf() reads the
        // groups. A group without a label comes out as ":2".
        Dataset list(&dm->db(), QString());
        const BoundQuery q = query(criteria, dm->db().dialect());
        list.open(q.sql, q.values);
        QStringList out;
        for (const Group &group : groupsOf(list))
            out << group.label + u':' + QString::number(group.count);
        out.sort();
        return out;
    }
};

QString day(const QDate &date)
{
    // Same text form as the literal dates in the other tests. With year first and fixed widths,
    // text order is also date order.
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// "label=count" per mark of a chart, sorted.
QStringList markTexts(QWidget *window, const char *chart)
{
    QStringList texts;
    // The mark's label already carries the count, so a class 甲类 with two contracts reads "甲类 2=2".
    // The first number is the printed label, the second the value the chart draws, and both are
    // checked at once.
    for (const CountChart::Mark &mark : child<CountChart>(window, chart)->marks())
        texts << mark.label + u'=' + QString::number(mark.count);
    texts.sort();
    return texts;
}

QStringList sliceTexts(QWidget *window)
{
    return markTexts(window, "DBChart1");
}

QStringList barTexts(QWidget *window)
{
    return markTexts(window, "DBChart2");
}

// "caption|count" per table row, sorted.
QStringList tableRows(QWidget *window)
{
    // Column 0 holds the group, column 1 its count; both are compared as displayed text.
    const auto *table = child<QTreeWidget>(window, "ListView1");
    QStringList rows;
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        rows << table->topLevelItem(i)->text(0) + u'|' + table->topLevelItem(i)->text(1);
    rows.sort();
    return rows;
}

void leave(QWidget *field)
{
    // The event is sent straight to the field and handled before sendEvent returns, so the caller
    // can check the recount at once and no real focus change is needed.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &out);
}

void showPage(QWidget *window, int page)
{
    // Page 0 is the pie, 1 the bars, 2 the table.
    child<QTabWidget>(window, "PageControl1")->setCurrentIndex(page);
}

// Signed within the default range: 甲类 twice (one on its first day), 乙类 once today; 乙类 again
// the day before the range.
struct WindowFixture : CountFixture
{
    const QDate today = QDate::currentDate();
    // Depends on today, which must stay declared above it because members are initialised in
    // declaration order.
    const QDate start = defaultStart(today);
    WindowFixture()
    {
        add("W-1", QStringLiteral("甲类"), QVariant(), QStringLiteral("收款"), 0, day(today));
        add("W-2", QStringLiteral("甲类"), QVariant(), QStringLiteral("付款"), 1, day(start));
        add("W-3", QStringLiteral("乙类"), QVariant(), QStringLiteral("收款"), 0, day(today));
        // Lies one day outside the default range, so 乙类 counts 1 at first and 2 once the start
        // date is moved back a day, as rerunOnCriterion does.
        add("W-4", QStringLiteral("乙类"), QVariant(), QStringLiteral("收款"), 0, day(start.addDays(-1)));
    }
};

}  // namespace

// Qt Test runs each slot once per row of its _data partner. The database tests build a fixture of
// their own inside the slot, so contracts added by one row are not counted by the next.
class TestCountAnalysis : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Groups of the signing-date range: both ends included, contracts without a signing date
    // never counted, contracts without a value counted as one group of their own.
    void groups_data()
    {
        QTest::addColumn<int>("dimension");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("payType");
        QTest::addColumn<int>("archive");
        QTest::addColumn<QStringList>("expected");
        const QDate jan1(2020, 1, 1), dec31(2020, 12, 31);
        // The archive choice travels as an int column and is cast back to Archive in groups(),
        // which spares that enum a metatype declaration.
        const int any = int(Archive::Any);
        // March holds HT-3 with empty text and HT-4 and HT-5 with NULL. The two kinds are not
        // merged, hence one group of 1 and one of 2 with the same empty label.
        QTest::newRow("empty text and NULL: two groups with empty labels")
            << 0 << QDate(2020, 3, 1) << QDate(2020, 3, 31) << QString() << any << QStringList{":1", ":2"};
        QTest::newRow("both ends included")
            << 0 << jan1 << dec31 << QString() << any << QStringList{":1", ":2", "A:2", "C'类:1"};
        // Drops HT-1 on 1 January and HT-8 on 31 December: A falls from 2 to 1 and C'类 disappears.
        QTest::newRow("a day narrower at both ends")
            << 0 << jan1.addDays(1) << dec31.addDays(-1) << QString() << any << QStringList{":1", ":2", "A:1"};
        // A range wide enough for every dated contract: A gains HT-9 and HT-10 and reaches 4,
        // while class B, whose two contracts have no date, still does not appear.
        QTest::newRow("no signing date, empty or NULL, never counted")
            << 0 << QDate(1900, 1, 1) << QDate(2099, 12, 31) << QString() << any
            << QStringList{":1", ":2", "A:4", "C'类:1"};
        // Both filters must hold together. HT-3 is a receipt but archived, and HT-5 is unarchived
        // but a payment, so only HT-1 and HT-4 remain.
        QTest::newRow("收款 and 未归档 together")
            << 0 << jan1 << dec31 << QStringLiteral("收款") << int(Archive::Unarchived) << QStringList{":1", "A:1"};
        QTest::newRow("付款 and 已归档") << 0 << jan1 << dec31 << QStringLiteral("付款") << int(Archive::Archived)
                                         << QStringList{"A:1"};
        QTest::newRow("an apostrophe in a value matched")
            << 0 << jan1 << dec31 << QStringLiteral("收'款") << any << QStringList{"C'类:1"};
        // Dimension 9 groups by salesperson. HT-1 and HT-2 belong to 张三; HT-3, HT-4, HT-5 and HT-8
        // have none and make up the 4.
        QTest::newRow("by salesperson") << 9 << jan1 << dec31 << QString() << any
                                        << QStringList{":4", QStringLiteral("张三:2")};
    }
    void groups()
    {
        QFETCH(int, dimension);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, payType);
        QFETCH(int, archive);
        QFETCH(QStringList, expected);
        CountFixture f;
        const QString receipt = QStringLiteral("收款"), payment = QStringLiteral("付款");
        const QString zhang = QStringLiteral("张三");
        f.add("HT-1", "A", zhang, receipt, 0, "2020-01-01");
        f.add("HT-2", "A", zhang, payment, 1, "2020-06-30");
        f.add("HT-3", "", QVariant(), receipt, 1, "2020-03-01");
        f.add("HT-4", QVariant(), QVariant(), receipt, 0, "2020-03-02");
        f.add("HT-5", QVariant(), QVariant(), payment, 0, "2020-03-31");
        // Class B occurs only in this contract and the next, one with a NULL date and one with an
        // empty one. A B in any result would show that an undated contract was counted.
        f.add("HT-6", "B", QVariant(), receipt, 0, QVariant());
        f.add("HT-7", "B", QVariant(), receipt, 0, "");
        f.add("HT-8", QStringLiteral("C'类"), QVariant(), QStringLiteral("收'款"), 0, "2020-12-31");
        // This contract and the next fall one day before and one day after 2020, so an end of the
        // range that reached too far would raise A above 2.
        f.add("HT-9", "A", QVariant(), receipt, 0, "2019-12-31");
        f.add("HT-10", "A", QVariant(), receipt, 0, "2021-01-01");
        QCOMPARE(f.groups({dimension, from, to, payType, Archive(archive)}), expected);
    }

    // Every grouping column exists and every contract of the range is in one of its groups.
    void everyDimensionCountsEveryContract()
    {
        CountFixture f;
        f.add("HT-1", "A", "x", QStringLiteral("收款"), 0, "2020-01-01");
        f.add("HT-2", QVariant(), QVariant(), QStringLiteral("付款"), 0, "2020-01-02");
        for (int d = 0; d < dimensions().size(); ++d) {
            qint64 total = 0;
            // The count is taken after the last colon, so a label that contained a colon itself
            // would not spoil the sum. The total must be 2 in every dimension, whether the
            // contracts share a group or not.
            for (const QString &group : f.groups({d, QDate(2020, 1, 1), QDate(2020, 1, 2), QString(), Archive::Any}))
                total += group.section(u':', -1).toLongLong();
            QCOMPARE(total, qint64(2));
        }
    }

    void defaultStart_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::newRow("ordinary day") << QDate(2026, 12, 14) << QDate(2016, 12, 14);
        // Ten years before 29 February 2028 there is no such day, so the start falls back to 28
        // February 2018. The next row makes sure that 28 February is not moved to the 29th when
        // the target is a leap year.
        QTest::newRow("29 February") << QDate(2028, 2, 29) << QDate(2018, 2, 28);
        QTest::newRow("28 February into a leap year") << QDate(2030, 2, 28) << QDate(2020, 2, 28);
    }
    void defaultStart()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        // The namespace is needed: inside the class the plain name would find this slot instead of
        // the function. The same goes for pictureFile below.
        QCOMPARE(countanalysis::defaultStart(today), start);
    }

    void pictureFile_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        // The suffix is recognised whatever its case, and the chosen name is kept as typed.
        QTest::newRow("png") << "/t/c.PNG"
                             << "/t/c.PNG"
                             << "PNG";
        QTest::newRow("bmp") << "/t/c.bmp"
                             << "/t/c.bmp"
                             << "BMP";
        QTest::newRow("no suffix: a bitmap") << "/t/c"
                                             << "/t/c.bmp"
                                             << "BMP";
        // An unsupported suffix is kept and .bmp is added behind it, so the name written always
        // matches the format.
        QTest::newRow("another suffix: a bitmap") << "/t/c.jpg"
                                                  << "/t/c.jpg.bmp"
                                                  << "BMP";
    }
    void pictureFile()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, name);
        QFETCH(QString, format);
        const PictureFile file = countanalysis::pictureFile(chosen);
        QCOMPARE(file.name, name);
        QCOMPARE(QString::fromLatin1(file.format), format);
    }

    // Both lists "全部", ten years back to today, the pie page, the first item counted.
    // Whole ticks of 1, 2, 5, 10, 20, 50, ... contracts, about ten at most.
    void countAxisTicks_data()
    {
        QTest::addColumn<qint64>("most");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<qint64>("top");
        // Even with nothing to count the axis reaches 1, so its height is never zero.
        QTest::newRow("nothing") << qint64(0) << qint64(1) << qint64(1);
        QTest::newRow("seven") << qint64(7) << qint64(1) << qint64(7);
        QTest::newRow("ten") << qint64(10) << qint64(1) << qint64(10);
        QTest::newRow("eleven") << qint64(11) << qint64(2) << qint64(12);
        // The step grows as soon as more than ten would be needed: 21 in steps of 2 would take
        // eleven, up to 22, so the step becomes 5 and the top 25. In the same way 1001 skips 100
        // and takes 200, up to 1200.
        QTest::newRow("twenty-one") << qint64(21) << qint64(5) << qint64(25);
        QTest::newRow("1001") << qint64(1001) << qint64(200) << qint64(1200);
    }

    void countAxisTicks()
    {
        QFETCH(qint64, most);
        QFETCH(qint64, step);
        QFETCH(qint64, top);
        const CountAxis axis = countAxis(most);
        QCOMPARE(axis.step, step);
        QCOMPARE(axis.top, top);
    }

    // Each kind draws its marks: coloured slices or bars beside the legend, not just the title.
    void chartsDrawTheirMarks_data()
    {
        QTest::addColumn<CountChart::Kind>("kind");
        QTest::newRow("pie") << CountChart::Kind::Pie;
        QTest::newRow("bars") << CountChart::Kind::Bars;
    }

    void chartsDrawTheirMarks()
    {
        QFETCH(CountChart::Kind, kind);
        CountChart chart;
        chart.resize(500, 320);
        chart.setKind(kind);
        chart.setTitle("按合同分类统计合同数量");
        // Collects the distinct colours from every second pixel in both directions, a quarter of
        // the picture.
        const auto coloursOf = [](const QImage &image) {
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    colours.insert(image.pixel(x, y));
            return colours;
        };
        // Taken before any marks are set, as a baseline. Subtracting it below leaves only the
        // colours that the marks brought in.
        const QSet<QRgb> empty = coloursOf(chart.grab().toImage());
        chart.setMarks({{"工程 3", 3}, {"采购 1", 1}, {"服务 6", 6}});
        const QSet<QRgb> drawn = coloursOf(chart.grab().toImage());
        int fills = 0;  // strong colours covering a good part of the picture: slices or bars
        const QImage image = chart.grab().toImage();
        for (QRgb colour : drawn - empty) {
            // Saturation runs from 0 for grey to 255, so grey and nearly grey colours drop out
            // here.
            if (QColor(colour).hsvSaturation() < 100)
                continue;  // text, grid and edges
            int pixels = 0;
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    pixels += image.pixel(x, y) == colour;
            // Adds one per colour, not per area. More than 100 sampled pixels stand for roughly
            // 400 real ones, which keeps blended edge colours from counting as a fill.
            fills += pixels > 100;
        }
        // Three marks must give three different fills; two marks sharing a colour would count as
        // one and fail.
        QCOMPARE(fills, 3);
    }

    void startState()
    {
        WindowFixture f;
        // Declared after the fixture and so destroyed before it, while the data module it was
        // given still exists. The other window tests keep the same order.
        Tfrmhttjfx w(*f.dm);
        QCOMPARE(w.windowTitle(), QStringLiteral("合同数量统计分析"));
        QCOMPARE(child<QComboBox>(&w, "Cmbsflx")->currentText(), QStringLiteral("全部"));
        QCOMPARE(child<QComboBox>(&w, "Cmbsfgd")->currentText(), QStringLiteral("全部"));
        QCOMPARE(child<DateEdit>(&w, "DTStartDate")->date(), f.start);
        QCOMPARE(child<DateEdit>(&w, "DTEndDate")->date(), f.today);
        QVERIFY(!child<QPushButton>(&w, "ExcelBtn")->isEnabled());
        QVERIFY(child<QPushButton>(&w, "CmdExport")->isEnabled());
        QCOMPARE(child<QTabWidget>(&w, "PageControl1")->currentIndex(), 0);
        const auto *list = child<QListWidget>(&w, "ListBox");
        QCOMPARE(list->count(), 10);
        QCOMPARE(list->currentRow(), 0);
        for (const char *chart : {"DBChart1", "DBChart2"})
            QCOMPARE(child<CountChart>(&w, chart)->title(), QStringLiteral("按合同分类统计合同数量"));
        // W-1 and W-2 make 甲类 2. Of 乙类 only W-3 counts, as W-4 was signed before the start date.
        const QStringList counted{QStringLiteral("乙类 1=1"), QStringLiteral("甲类 2=2")};
        QCOMPARE(sliceTexts(&w), counted);
        QCOMPARE(barTexts(&w), counted);
        QVERIFY(shownTexts().isEmpty());
    }

    // A combo change, a click in the list and leaving a date edit count again.
    void rerunOnCriterion_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("slices");
        const QString byClass = QStringLiteral("按合同分类统计合同数量");
        QTest::newRow("pay type") << "Cmbsflx" << byClass << QStringList{"乙类 1=1", "甲类 1=1"};
        QTest::newRow("archive") << "Cmbsfgd" << byClass << QStringList{"甲类 1=1"};
        // No contract of the fixture has a salesperson, so the three in range form one group with
        // an empty label, and the mark reads " 3".
        QTest::newRow("list item") << "ListBox" << QStringLiteral("按业务员统计合同数量") << QStringList{" 3=3"};
        QTest::newRow("chosen item clicked again, a contract added")
            << "ListBox again" << byClass << QStringList{"丙类 1=1", "乙类 1=1", "甲类 2=2"};
        QTest::newRow("start date left") << "DTStartDate" << byClass << QStringList{"乙类 2=2", "甲类 2=2"};
        QTest::newRow("end date left") << "DTEndDate" << byClass << QStringList{"甲类 1=1"};
    }
    void rerunOnCriterion()
    {
        QFETCH(QString, change);
        QFETCH(QString, title);
        QFETCH(QStringList, slices);
        WindowFixture f;
        Tfrmhttjfx w(*f.dm);
        w.show();
        // The list must be laid out on screen before visualItemRect gives a usable place for the
        // click below.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (change == "Cmbsflx") {
            child<QComboBox>(&w, "Cmbsflx")->setCurrentText(QStringLiteral("收款"));
        } else if (change == "Cmbsfgd") {
            child<QComboBox>(&w, "Cmbsfgd")->setCurrentText(QStringLiteral("已归档"));
        } else if (change.startsWith("ListBox")) {
            const bool again = change.endsWith("again");
            // Added after the window has drawn its charts. Clicking the item that is already
            // current does not change the row, so 丙类 can only appear if the click itself counts
            // again.
            if (again)
                f.add("W-5", QStringLiteral("丙类"), QVariant(), QStringLiteral("收款"), 0, day(f.today));
            auto *list = child<QListWidget>(&w, "ListBox");
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(again ? 0 : 9)).center());
        } else {
            auto *date = child<DateEdit>(&w, change.toLatin1());
            // One day earlier either way: the start then takes in W-4, giving 乙类 2, while the end
            // loses W-1 and W-3 signed today and leaves 甲类 1.
            date->setDate(change == "DTStartDate" ? f.start.addDays(-1) : f.today.addDays(-1));
            leave(date);
        }
        QCOMPARE(child<CountChart>(&w, "DBChart1")->title(), title);
        QCOMPARE(sliceTexts(&w), slices);
        QCOMPARE(barTexts(&w), slices);
    }

    // The table page reads the database again; the buttons follow the page.
    void tablePageRefreshed()
    {
        WindowFixture f;
        Tfrmhttjfx w(*f.dm);
        showPage(&w, 2);
        QVERIFY(child<QPushButton>(&w, "ExcelBtn")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "CmdExport")->isEnabled());
        QCOMPARE(child<QTreeWidget>(&w, "ListView1")->headerItem()->text(0), QStringLiteral("合同分类"));
        QCOMPARE(child<QTreeWidget>(&w, "ListView1")->headerItem()->text(1), QStringLiteral("该类合同数量"));
        QCOMPARE(tableRows(&w), QStringList({"乙类|1", "甲类|2"}));

        // Written behind the window's back. The bars page must still show 乙类 1 as drawn, and only
        // the return to the table page may bring 2.
        f.add("W-5", QStringLiteral("乙类"), QVariant(), QStringLiteral("付款"), 0, day(f.today));
        showPage(&w, 1);
        QVERIFY(!child<QPushButton>(&w, "ExcelBtn")->isEnabled());
        QVERIFY(child<QPushButton>(&w, "CmdExport")->isEnabled());
        QCOMPARE(sliceTexts(&w), QStringList({"乙类 1=1", "甲类 2=2"}));  // the charts as drawn
        showPage(&w, 2);
        QCOMPARE(tableRows(&w), QStringList({"乙类|2", "甲类|2"}));

        // With the table page in front, a changed criterion must refresh the table too: the
        // payments are W-2 in 甲类 and W-5 in 乙类.
        child<QComboBox>(&w, "Cmbsflx")->setCurrentText(QStringLiteral("付款"));
        QCOMPARE(tableRows(&w), QStringList({"乙类|1", "甲类|1"}));
    }

    // The chart of the page shown is saved, as the chosen name's kind of picture.
    void savedPicture_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("chart");
        QTest::newRow("pie as png") << 0 << "c.png"
                                    << "c.png"
                                    << "DBChart1";
        QTest::newRow("bars as bitmap") << 1 << "c.bmp"
                                        << "c.bmp"
                                        << "DBChart2";
        QTest::newRow("no suffix: bitmap") << 0 << "c"
                                           << "c.bmp"
                                           << "DBChart1";
    }
    void savedPicture()
    {
        QFETCH(int, page);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QString, chart);
        WindowFixture f;
        QTemporaryDir dir;
        Tfrmhttjfx w(*f.dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        showPage(&w, page);
        // Queued before the click, which takes this name in place of a dialog.
        FileDialog::setNextFileName(dir.filePath(chosen));
        click(&w, "CmdExport");
        const QImage saved(dir.filePath(written));
        QVERIFY(!saved.isNull());
        const QImage shown = child<CountChart>(&w, chart.toLatin1())->grab().toImage();
        // Images in different pixel formats compare as unequal even when they look the same, and a
        // loaded file need not have the format of a grab, so both are brought to RGB32 first.
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
        QVERIFY(shownTexts().isEmpty());
    }

    // Asked first; the header row names the grouping, then one row per group, counts as numbers.
    void exportWorkbook_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void exportWorkbook()
    {
        QFETCH(bool, yes);
        WindowFixture f;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("groups.xlsx"));
        Tfrmhttjfx w(*f.dm);
        // Keeps the finished workbook from being opened on the machine that runs the tests.
        w.findChild<TDBGridToExcel *>()->OpenAfterExport = false;
        showPage(&w, 2);
        Msg::setNextAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        FileDialog::setNextFileName(file);
        click(&w, "ExcelBtn");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|确实要导出数据到EXCEL文件吗？")});
        QCOMPARE(QFile::exists(file), yes);
        if (!yes) {
            // The name queued above is still there to be handed out, which shows that the refusal
            // came before the file dialog.
            QCOMPARE(FileDialog::saveFileName(nullptr, {}, {}, {}), file);  // no file name was asked for
            return;
        }
        const Sheet sheet = readFirstSheet(file);
        QCOMPARE(sheet.titles, QStringList({QStringLiteral("合同分类"), QStringLiteral("该类合同数量")}));
        QList<QStringList> rows = sheet.rows;
        // The database engines may return the groups in different orders, so the rows are sorted
        // before comparing.
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows, (QList<QStringList>{{QStringLiteral("乙类"), "1"}, {QStringLiteral("甲类"), "2"}}));
        const XlsxSheet cells = readXlsx(file).constFirst();
        // The rows above are compared as text, where a count stored as text would look the same.
        // Row 1 is the header, so the two counts stand in B2 and B3.
        QVERIFY(cells.numeric.value("B2") && cells.numeric.value("B3"));
    }

    // An empty register is refused before the window opens; otherwise it is shown modally.
    void opening()
    {
        CountFixture f;
        // Runs the menu item's entry point; the class of the modal window it shows (closed at once),
        // empty when none.
        const auto openOnce = [&f] {
            QString opened;
            // Queued before open(), because a modal window blocks there in its own event loop. The
            // timer fires inside that loop, notes the class and closes the window, which lets
            // open() return.
            QTimer::singleShot(0, [&opened] {
                if (QWidget *modal = QApplication::activeModalWidget()) {
                    opened = QLatin1String(modal->metaObject()->className());
                    modal->close();
                }
            });
            Tfrmhttjfx::open(*f.dm, nullptr);
            // After a refusal no event loop has run, so the timer is still pending. It has to fire
            // here, while the variable it refers to still exists.
            QCoreApplication::processEvents();  // the timer of a refusal
            return opened;
        };
        QCOMPARE(openOnce(), QString());
        // Read as full records rather than through shownTexts(), because the kind of message is
        // checked as well.
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().kind == Msg::Kind::Warning);
        QCOMPARE(shown.first().caption + u'|' + shown.first().text, QStringLiteral("提醒|还没有可统计的合同数据！"));

        f.add("HT-1", "A", QVariant(), QStringLiteral("收款"), 0, "2020-01-01");
        QCOMPARE(openOnce(), QStringLiteral("Tfrmhttjfx"));
        QVERIFY(shownTexts().isEmpty());
    }

    // Enter moves from the start date to the end date, then to the list.
    void enterOrder()
    {
        WindowFixture f;
        Tfrmhttjfx w(*f.dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget *start = child<QWidget>(&w, "DTStartDate");
        // Focus only moves reliably in a window that is really shown, hence the wait above.
        start->setFocus();
        QTest::keyClick(start, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "DTEndDate"));
        // Sent to whichever widget has the focus now, so the second step builds on the first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "ListBox"));
    }
};

// Supplies the main function with the application object the widgets need. The moc include after
// it is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCountAnalysis)
#include "tst_countanalysis.moc"
