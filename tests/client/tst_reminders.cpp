/*
 * Checks the reminders for contracts and notices at three levels: the query behind a page, the
 * ReminderWatch that reports what falls due while the program runs, and the window Tfrmhttx with
 * its lists, footers and buttons. Page ties these together, as it selects a query, marks a
 * reported item and serves as the tab index in the window. The watch tests move a clock of their
 * own, while the window tests place their data around the current date. ReminderFixture puts its
 * dates on and just beyond the edges of the warning period, so a limit that is off by one day
 * changes an expected list.
 */
#include "client/foundation/datagrid.h"
#include "client/queries/Tfrmhttx.h"
#include "client/queries/reminders.h"
#include "client/queries/reminderwatch.h"
#include "common/db/duereminders.h"
#include "common/db/paymentplan.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using reminders::Page;

namespace {

// The parsed amount is dereferenced unchecked, so pass a well-formed one such as "200.5".
QVariant money(const char *text)
{
    return QVariant::fromValue(*Money::parse(QString::fromLatin1(text)));
}

// The text form in which these tests store and compare dates.
QString day(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// "page|number|date" for each item told.
QStringList told(const QList<ReminderWatch::Item> &items)
{
    // The page appears as its enum number: a contract that is about to start gives
    // "0|HT-B|2026-03-10".
    QStringList keys;
    for (const ReminderWatch::Item &item : items)
        keys << QString::number(int(item.page)) + u'|' + item.number + u'|' + item.date;
    return keys;
}

// Contracts and notices around `today`, named by what they are.
struct ReminderFixture : ClientFixture
{
    // The day is a parameter so that a test can fix it, for example at a year's end; tests that
    // open the window keep the default, because the window goes by the current date.
    explicit ReminderFixture(const QDate &today = QDate::currentDate())
    {
        const QString contract =
            QStringLiteral("insert into pactinfo (htbh, htmc, start_date, end_date, htje) values (?, ?, ?, ?, ?)");
        // The number doubles as the name, and every contract is worth 1000. An invalid date,
        // passed as {}, is stored as an empty text and not as null.
        const auto add = [&](const char *number, const QDate &start, const QDate &end) {
            dm->db().exec(contract,
                          {QLatin1String(number), QLatin1String(number), start.isValid() ? day(start) : "",
                           end.isValid() ? day(end) : "", money("1000")});
        };
        // The end 30 days ahead also makes this contract a row on the term end page.
        add("starts-today", today, today.addDays(30));
        add("starts-tomorrow", today.addDays(1), {});
        // Two days ahead is outside a warning of one day but inside one of three. The end lies in
        // the past, so the contract is not listed as ending.
        add("starts-later", today.addDays(2), today.addDays(-1));
        add("no-dates", {}, {});
        add("ends-today", today.addDays(-30), today);
        add("ends-tomorrow", today.addDays(-30), today.addDays(1));
        // 300 + 200.5 makes 500.50 paid out of 1000. No other contract gets payments, so
        // ends-tomorrow stands for one without records.
        dm->db().exec(
            "insert into sfkjl (htbh, sfbh, sjje) values ('ends-today', 'SF-1', ?), ('ends-today', 'SF-2', ?)",
            {money("300"), money("200.5")});
        const QString notice =
            QStringLiteral("insert into tongzhi (tzbh, tzmc, kstx_date, jstx_date) values (?, ?, ?, ?)");
        const auto inform = [&](const char *number, const QDate &from, const QDate &to) {
            dm->db().exec(notice, {QLatin1String(number), QLatin1String(number), day(from), day(to)});
        };
        // Both starting and running today, so it belongs on the two notice pages at once.
        inform("from-today", today, today.addDays(5));
        inform("until-today", today.addDays(-20), today);
        inform("from-tomorrow", today.addDays(1), today.addDays(3));
        inform("ended", today.addDays(-20), today.addDays(-1));
    }

    // Runs the query of a page without any window and returns the numbers found.
    QStringList rows(Page page, const QDate &today, int days)
    {
        const BoundQuery query = reminders::query(page, today, days);
        Dataset list(&dm->db(), QString());
        list.open(query.sql, query.values);
        QStringList numbers;
        // Notice pages are keyed by tzbh, the others by htbh.
        const bool notices = page == Page::NoticesStarting || page == Page::NoticesNow;
        for (int r = 0; r < list.count(); ++r)
            numbers << list.value(r, notices ? QStringLiteral("tzbh") : QStringLiteral("htbh")).toString();
        // Sorted, so expected lists are written alphabetically and do not depend on the order of
        // the query.
        numbers.sort();
        return numbers;
    }
};

}  // namespace

// The slots need no particular order, since each that touches the database starts with a fixture
// of its own.
class TestReminders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // While working, what comes into the window is told once for each of its dates; what the
    // window at login listed is not told again.
    void watchTellsWhatNewlyFallsDue()
    {
        ClientFixture f;
        Database &db = f.dm->db();
        QDate today(2026, 3, 2);
        const QString contract = QStringLiteral("insert into pactinfo (htbh, htmc, start_date) values (?, ?, ?)");
        db.exec(contract, {"HT-A", "甲", "2026-03-05"});  // listed at login
        db.exec(contract, {"HT-B", "乙", "2026-03-10"});  // comes into the window a day later
        db.exec("insert into tongzhi (tzbh, tzmc, kstx_date, jstx_date) values ('TZ-1', '盘点', '2026-03-11', "
                "'2026-03-14')");
        // The lambda captures `today` by reference: assigning a new date below moves the clock of
        // the watch. The variable therefore has to outlive it.
        ReminderWatch watch([&today] { return today; });
        // Whatever the seven days from 2 March already cover counts as told. They reach 9 March,
        // so HT-A on the 5th is included and HT-B on the 10th is not.
        watch.start(db, 7);
        QCOMPARE(told(watch.newlyDue(db)), QStringList());

        today = QDate(2026, 3, 3);
        // The period now reaches 10 March and takes in HT-B; asking again on the same day gives
        // nothing.
        QCOMPARE(told(watch.newlyDue(db)), QStringList{"0|HT-B|2026-03-10"});
        QCOMPARE(told(watch.newlyDue(db)), QStringList());

        // a new date is news again
        db.exec("update pactinfo set start_date='2026-03-07' where htbh='HT-A'");
        // The period reaches 12 March, so the notice of the 11th comes in. HT-A returns because
        // its date changed from the 5th to the 7th.
        today = QDate(2026, 3, 5);
        QCOMPARE(told(watch.newlyDue(db)), QStringList({"0|HT-A|2026-03-07", "3|TZ-1|2026-03-11"}));
        // the notice starting soon, then being reminded: told once
        today = QDate(2026, 3, 11);
        QCOMPARE(told(watch.newlyDue(db)), QStringList());
    }

    // A passed notice date is told again each day until it is dealt with; an end on its reminder
    // day is told on that day.
    void watchTellsDueRemindersEachDay()
    {
        ClientFixture f;
        Database &db = f.dm->db();
        QDate today(2026, 3, 2);
        // One month before the end on 20 March gives the notice date 20 February, ten days past
        // when the watch starts.
        db.exec(
            "insert into pactinfo (htbh, htmc, end_date, tzq, tzqdw) values ('HT-N', '租约', '2026-03-20', 1, '月')");
        ReminderWatch watch([&today] { return today; });
        watch.start(db, 7);
        // The overdue notice date was there at the start, so it is not reported until the day
        // changes.
        QCOMPARE(told(watch.newlyDue(db)), QStringList());
        today = QDate(2026, 3, 3);
        QCOMPARE(told(watch.newlyDue(db)), QStringList{"6|HT-N|2026-02-20"});
        QCOMPARE(told(watch.newlyDue(db)), QStringList());
        today = QDate(2026, 3, 4);
        const QList<ReminderWatch::Item> again = watch.newlyDue(db);
        QCOMPARE(told(again), QStringList{"6|HT-N|2026-02-20"});

        // The acknowledgement names the kind, the contract and the due date. It settles the notice
        // date alone: the end of the same contract is still reported below.
        duereminders::acknowledge(db, {duereminders::Kind::Notice, "HT-N", {}, QDate(2026, 2, 20)}, "张三",
                                  QDateTime(today, QTime(10, 0)));
        today = QDate(2026, 3, 5);
        QCOMPARE(told(watch.newlyDue(db)), QStringList());
        // Seven days before the end on 20 March. It is reported twice, once as a contract ending
        // soon (1) and once as a term end (5).
        today = QDate(2026, 3, 13);
        QCOMPARE(told(watch.newlyDue(db)), QStringList({"1|HT-N|2026-03-20", "5|HT-N|2026-03-20"}));
        // The message is built from the items alone, so the list kept from 4 March still gives its
        // text after the acknowledgement.
        QCOMPARE(reminderMessage(again).text, QStringLiteral("通知期提醒 1 项：HT-N 租约"));
    }

    // Today's term ends and notice dates on their pages; 已处理 records the operator, the time and
    // the note, and the row goes; cancelling the note records nothing.
    void dueRemindersAreAcknowledged()
    {
        const QDate today = QDate::currentDate();
        ReminderFixture f(today);
        Database &db = f.dm->db();
        // Ten days before tomorrow is nine days ago, hence the 已过9天 expected below.
        db.exec("update pactinfo set tzq=10, tzqdw='天' where htbh='ends-tomorrow'");
        // of the 500.50 paid on it, 500 settle the first instalment and 0.50 the second, in part
        paymentplan::save(db, "ends-today",
                          {{0, 0, today.addDays(-40), Money::fromWhole(500), {}, {}},
                           {0, 0, today.addDays(-1), Money::fromWhole(251), {}, {}}},
                          {share::current_czy, today});
        Tfrmhttx window(*f.dm);
        // Reads the window's own list afresh on each call, so the same helper shows the state
        // before and after a row is dealt with.
        const auto rowsOf = [&](Page page) {
            QStringList rows;
            const Dataset &list = window.list(page);
            for (int r = 0; r < list.count(); ++r)
                rows << list.value(r, "htbh").toString() + u'|' + list.value(r, "sjrq").toString() + u'|' +
                        list.value(r, "zt").toString();
            return rows;
        };
        // The ends today and 30 days away are listed; ends-tomorrow, which lies between them, is
        // not.
        QCOMPARE(rowsOf(Page::TermEnds),
                 QStringList(
                     {"ends-today|" + day(today) + "|今天", "starts-today|" + day(today.addDays(30)) + "|还有30天"}));
        QCOMPARE(rowsOf(Page::NoticeDates), QStringList{"ends-tomorrow|" + day(today.addDays(-9)) + "|已过9天"});
        // The first instalment is fully covered by the payments, so the second alone remains.
        QCOMPARE(rowsOf(Page::Instalments), QStringList{"ends-today|" + day(today.addDays(-1)) + "|已过1天"});
        // The second instalment is 251, of which 0.50 is paid, leaving 250.50.
        QCOMPARE(child<DataGrid>(&window, "DBGridEh8")->footerText(5), QStringLiteral("250.50"));
        auto *handled = child<QPushButton>(&window, "Btnhandled");
        // The button is off on the page the window opens with and comes on with the term ends.
        QVERIFY(!handled->isEnabled());
        auto *tabs = child<QTabWidget>(&window, "PageControl1");
        tabs->setCurrentIndex(int(Page::TermEnds));
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("合同到期提醒"));
        QVERIFY(handled->isEnabled());

        // One second of slack, so that a stored time without fractions of a second still compares
        // as not earlier.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QTableView *grid = child<DataGrid>(&window, "DBGridEh6")->view();
        grid->setFocus();
        // Ctrl+End goes to the last row. Choosing a row other than the first proves that the
        // button acts on the current one.
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(window.list(Page::TermEnds).currentRow(), 1);
        // The answer must be set before the click, because the note is asked for while the click
        // is handled. The blanks around it are expected to be gone from the stored note.
        Msg::setNextText(QStringLiteral(" 已续签 "));
        click(&window, "Btnhandled");
        QCOMPARE(rowsOf(Page::TermEnds), QStringList{"ends-today|" + day(today) + "|今天"});
        QSqlQuery stored = db.exec("select htbh, txlx, sjrq, clr, bz, clsj from httxcl");
        QVERIFY(stored.next());
        QCOMPARE(QStringList({stored.value(0).toString(), stored.value(1).toString(), stored.value(2).toString(),
                              stored.value(3).toString(), stored.value(4).toString()}),
                 QStringList({"starts-today", "合同到期", day(today.addDays(30)), share::current_czy, "已续签"}));
        QVERIFY(!share::current_czy.isEmpty());
        QVERIFY(stored.value(5).toDateTime() >= before);
        // One click, one record.
        QVERIFY(!stored.next());

        click(&window, "Btnhandled");  // the note box cancelled
        // No answer was prepared this time, so nothing is added and the row for ends-today stays.
        QCOMPARE(db.count("select count(*) from httxcl"), qint64(1));
        QCOMPARE(rowsOf(Page::TermEnds).size(), 1);
    }

    void reminderMessageNamesWhatIsDue()
    {
        // Four contracts, one more than the message names: the count says 4, three are listed and
        // 等 stands for the rest. Items of one page share a line, and the first item decides
        // firstPage.
        QList<ReminderWatch::Item> items;
        for (const char *number : {"HT-1", "HT-2", "HT-3", "HT-4"})
            items << ReminderWatch::Item{Page::Ending, number, "合同", "2026-03-10"};
        items << ReminderWatch::Item{Page::NoticesStarting, "TZ-1", "盘点", "2026-03-11"};
        const ReminderMessage message = reminderMessage(items);
        QCOMPARE(message.title, QStringLiteral("合同及通知提醒"));
        QCOMPARE(message.text,
                 QStringLiteral("即将结束的合同 4 项：HT-1 合同、HT-2 合同、HT-3 合同 等\n"
                                "即将开始的通知 1 项：TZ-1 盘点"));
        QCOMPARE(int(message.firstPage), int(Page::Ending));
    }

    // Both ends included, across the year's end; an empty date never listed.
    void pages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("starting") << int(Page::Starting) << QStringList({"starts-today", "starts-tomorrow"});
        QTest::newRow("ending") << int(Page::Ending) << QStringList({"ends-today", "ends-tomorrow"});
        // Both contracts ending in the period appear, the partly paid one as well as the one
        // without any payment record.
        QTest::newRow("owed on ending") << int(Page::Outstanding) << QStringList({"ends-today", "ends-tomorrow"});
        QTest::newRow("notices starting") << int(Page::NoticesStarting) << QStringList({"from-today", "from-tomorrow"});
        // Running means that today lies between the two dates: from-tomorrow has not begun, and
        // ended stopped yesterday.
        QTest::newRow("notices now") << int(Page::NoticesNow) << QStringList({"from-today", "until-today"});
    }
    void pages()
    {
        QFETCH(int, page);
        QFETCH(QStringList, rows);
        // With one day of warning the period is 31 December 2026 to 1 January 2027, so
        // starts-later on 2 January just misses it.
        const QDate yearEnd(2026, 12, 31);
        ReminderFixture f(yearEnd);
        QCOMPARE(f.rows(Page(page), yearEnd, 1), rows);
    }

    // What is still owed: empty for a contract without records, and left out of the sums.
    void outstandingAmounts()
    {
        ReminderFixture f;
        Tfrmhttx window(*f.dm);
        const Dataset &owed = window.list(Page::Outstanding);
        QCOMPARE(owed.count(), 2);
        for (int r = 0; r < owed.count(); ++r) {
            const bool paid = owed.value(r, "htbh").toString() == QStringLiteral("ends-today");
            // A contract without payment records must show null and not 0 in both amounts.
            QCOMPARE(owed.value(r, "ysyfje").isNull(), !paid);
            QCOMPARE(owed.value(r, "wswfje").isNull(), !paid);
        }
        // Two contracts of 1000 give 2000.00, but paid and owed come from ends-today alone: 500.50
        // and 499.50. Counting ends-tomorrow as fully owed would give 1499.50.
        auto *grid = child<DataGrid>(&window, "DBGridEh5");
        QCOMPARE(QStringList({grid->footerText(0), grid->footerText(1), grid->footerText(4), grid->footerText(6),
                              grid->footerText(7)}),
                 QStringList({"合计：", "2", "2000.00", "500.50", "499.50"}));
    }

    // The box takes digits only; empty or 0 is refused by Enter and becomes 7 on leaving; a new
    // number of days reaches every page but the notices of today.
    void daysOfWarning()
    {
        ReminderFixture f;
        f.dm->db().exec("update baseset set httx_alert=1, httx_days=1");
        Tfrmhttx window(*f.dm);
        window.show();
        window.activateWindow();
        // Leaving the box is part of the test, and focus changes reach the widgets reliably only
        // in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *days = child<QLineEdit>(&window, "Edthttxts");
        QVERIFY(child<QCheckBox>(&window, "Chkhttx")->isChecked());
        QCOMPARE(days->text(), QStringLiteral("1"));
        QCOMPARE(window.list(Page::Starting).count(), 2);

        days->setFocus();
        days->clear();
        // The letter and the minus sign are dropped, leaving 3.
        QTest::keyClicks(days, "a-3");
        QCOMPARE(days->text(), QStringLiteral("3"));
        QTest::keyClick(days, Qt::Key_Return);
        // Three days take in starts-later as well, which begins in two.
        QCOMPARE(window.list(Page::Starting).count(), 3);
        QCOMPARE(window.list(Page::NoticesStarting).count(), 2);

        days->setText("0");
        QTest::keyClick(days, Qt::Key_Return);
        days->clear();
        QTest::keyClick(days, Qt::Key_Return);
        QCOMPARE(shownTexts(), QStringList({"提示|提醒提前天数不能为零！", "提示|提醒提前天数不能为空！"}));
        // Neither refused entry has changed the list, which still shows the three days' result.
        QCOMPARE(window.list(Page::Starting).count(), 3);
        // Moving the focus away while the box is empty is what puts the 7 in.
        child<QCheckBox>(&window, "Chkhttx")->setFocus();
        QCOMPARE(days->text(), QStringLiteral("7"));
    }

    // Closing keeps the box and the days, also when 刷新 was never pressed.
    void closingSavesTheSettings()
    {
        // The inner block destroys the first window before the settings are read, so the second
        // window can get them from the database alone.
        ReminderFixture f;
        {
            Tfrmhttx window(*f.dm);
            child<QLineEdit>(&window, "Edthttxts")->setText("30");
            child<QCheckBox>(&window, "Chkhttx")->setChecked(true);
            // The settings are saved on this way out, with no refresh before it.
            window.reject();
        }
        const reminders::Settings saved = reminders::load(f.dm->db());
        QCOMPARE(saved.days, 30);
        QVERIFY(saved.alert);
        Tfrmhttx again(*f.dm);
        QCOMPARE(child<QLineEdit>(&again, "Edthttxts")->text(), QStringLiteral("30"));
    }

    // Tab leaves a list for the controls below it; the arrows move within the list.
    void tabLeavesTheList()
    {
        ReminderFixture f;
        Tfrmhttx window(*f.dm);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The focus goes to the table inside the DataGrid, since that is the widget receiving the
        // keys.
        QTableView *rows = child<DataGrid>(&window, "DBGridEh1")->view();
        rows->setFocus();
        // By default a QTableView uses Tab to step to the next cell and would keep the focus.
        QTest::keyClick(rows, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != rows);
    }

    void emptyPagesRefuseExportAndPrint()
    {
        // The plain fixture is used because the page must be empty, which ReminderFixture would
        // prevent.
        ClientFixture f;
        Tfrmhttx window(*f.dm);
        // The current tab decides which list is exported or printed, and the refusal names that
        // page.
        child<QTabWidget>(&window, "PageControl1")->setCurrentIndex(int(Page::Outstanding));
        click(&window, "Btnexportexcel");
        child<QTabWidget>(&window, "PageControl1")->setCurrentIndex(int(Page::NoticesNow));
        click(&window, "BtnPrint");
        QCOMPARE(shownTexts(),
                 QStringList({"提示|表格内没有要导出的即将结束的合同应收(应付)款数据！",
                              "提示|表格内没有要打印的正在提醒的通知数据！"}));
    }
};

// QTEST_MAIN defines main(), so these tests and those in tst_records.cpp have to be built as
// separate programs.
QTEST_MAIN(TestReminders)
#include "tst_reminders.moc"
