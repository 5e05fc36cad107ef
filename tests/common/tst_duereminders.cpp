// The reminders of a day: by the reminder days before a term's end and its notice date, on the
// dates themselves, a passed notice each day until the term ends, acknowledged ones no more.
#include "common/db/duereminders.h"
#include "common/db/paymentplan.h"
#include "tests/support/testdb.h"

#include <QTest>

using contractterms::Period;
using contractterms::Terms;
using contractterms::Unit;
using duereminders::Due;
using duereminders::Kind;

namespace {

// QDate::fromString answers text that does not match the format with an invalid date and no error,
// so dates in the rows need two-digit months and days.
QDate day(const char *text)
{
    return QDate::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd"));
}

// The same form serves the expected texts and the values bound for end_date, dqrq and sfrq, so a
// date written by a test can be looked up again by its text.
QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// "kind event days", sorted.
QStringList shown(const QList<Due> &due, bool withContract = false)
{
    // With contracts shown, each line starts with the contract number and the lines keep the order
    // dueOn gave them, so those comparisons check that order too. Only the plain form is sorted.
    QStringList lines;
    for (const Due &d : due) {
        lines << (withContract ? d.contract + u' ' : QString()) + duereminders::kindText(d.kind) + u' ' +
                dateText(d.event) + u' ' + QString::number(d.days);
    }
    if (!withContract)
        lines.sort();
    return lines;
}

// Zero for renewMonths or noticeMonths means no renewal or no notice and leaves an empty Period.
// An allowed count of 0 sets no limit: the rows below expect a contract with 0 of 0 renewals to
// renew and one with 2 of 2 to stop.
Terms termsOf(const char *end, int renewMonths, int allowed, int done, int noticeMonths, QList<int> offsets)
{
    Terms t;
    t.end = day(end);
    t.autoRenew = renewMonths > 0;
    t.renewal = renewMonths > 0 ? Period{renewMonths, Unit::Month} : Period{};
    t.renewalsAllowed = allowed;
    t.renewalsDone = done;
    t.notice = noticeMonths > 0 ? Period{noticeMonths, Unit::Month} : Period{};
    t.offsets = std::move(offsets);
    return t;
}

}  // namespace

// Lets QTest carry Terms in a data column and QFETCH read it back. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(Terms)

class TestDueReminders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dueOfTerms_data()
    {
        QTest::addColumn<Terms>("terms");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("expected");
        // No renewal and no notice, so the end is the only event. The number in each expected line
        // is the event minus today: 30 on 2027-03-01, while the 29 of the next day is neither 30
        // nor 7.
        const Terms plain = termsOf("2027-03-31", 0, 0, 0, 0, {30, 7});
        QTest::newRow("end on a reminder day") << plain << day("2027-03-01") << QStringList{"合同到期 2027-03-31 30"};
        QTest::newRow("not the day after") << plain << day("2027-03-02") << QStringList();
        QTest::newRow("the end itself") << plain << day("2027-03-31") << QStringList{"合同到期 2027-03-31 0"};
        // Even with an empty offset list the event's own date is reminded.
        QTest::newRow("the end itself without reminder days")
            << termsOf("2027-03-31", 0, 0, 0, 0, {}) << day("2027-03-31") << QStringList{"合同到期 2027-03-31 0"};
        QTest::newRow("ended: nothing") << plain << day("2027-04-01") << QStringList();
        // One month before 2027-03-31 falls on 2027-02-28, as February has no 31st. On 2027-02-21
        // that is 7 days off and the end 38, so only the notice is due.
        const Terms notice = termsOf("2027-03-31", 0, 0, 0, 1, {7});
        QTest::newRow("notice date on a reminder day")
            << notice << day("2027-02-21") << QStringList{"通知期 2027-02-28 7"};
        QTest::newRow("notice date itself") << notice << day("2027-02-28") << QStringList{"通知期 2027-02-28 0"};
        // A passed notice needs no matching offset: the 15 days since 2027-02-28 are not in the
        // list, and the end, 16 days ahead, stays silent.
        QTest::newRow("notice passed: every day")
            << notice << day("2027-03-15") << QStringList{"通知期 2027-02-28 -15"};
        QTest::newRow("notice passed, on the end")
            << notice << day("2027-03-31") << QStringList{"合同到期 2027-03-31 0", "通知期 2027-02-28 -31"};
        QTest::newRow("notice passed, term over") << notice << day("2027-04-01") << QStringList();
        // The stored end is long past; adding the 12 months gives 2027-03-31, 30 days after the
        // chosen day. Later terms are worked out from the terms alone, without a stored renewal.
        QTest::newRow("renewed, not yet stored")
            << termsOf("2026-03-31", 12, 0, 0, 0, {30}) << day("2027-03-01") << QStringList{"合同到期 2027-03-31 30"};
        // The offset is longer than a term. On 2027-01-24 the running term ends 02-10, 17 days
        // ahead, but the one after it ends 03-10, exactly 45 days ahead, so looking at the running
        // term alone would miss it.
        QTest::newRow("a later term's day within this term")
            << termsOf("2027-01-10", 1, 0, 0, 0, {45}) << day("2027-01-24") << QStringList{"合同到期 2027-03-10 45"};
        QTest::newRow("renewals used up: no later term")
            << termsOf("2027-01-10", 1, 2, 2, 0, {45}) << day("2027-01-24") << QStringList();
        // A notice of two months exceeds the monthly term, so two notices are open at once: the
        // end 01-10 gives 11-10 (56 days ago) and the end 02-10 gives 12-10 (26 days ago). The end
        // 03-10 gives 01-10, still ahead and without an offset, so it is left out.
        QTest::newRow("notice of the next term passed within this one")
            << termsOf("2027-01-10", 1, 0, 0, 2, {}) << day("2027-01-05")
            << QStringList{"通知期 2026-11-10 -56", "通知期 2026-12-10 -26"};
    }

    void dueOfTerms()
    {
        QFETCH(Terms, terms);
        QFETCH(QDate, today);
        QFETCH(QStringList, expected);
        QCOMPARE(shown(duereminders::dueOfTerms(terms, today)), expected);
    }

    // The reminder days are the contract's own, else its class's or a class's above, else the
    // installation's; an acknowledged event is not reminded, but the same contract's edited date
    // is a new one.
    void dueOnReadsTheRegister()
    {
        TestDatabase t;
        Database &db = t.db();
        const QDate today = day("2027-05-10");
        // Class 2 sits under class 1 through pid and has no days of its own, so its contracts fall
        // back to the 20 of class 1.
        t.owner().exec("insert into htfl (id, pid, htfl_name, txts) values (1, 0, '租赁', '20'), (2, 1, '房屋', '')");
        t.owner().exec("update baseset set mrtxts='90,60,30,7'");
        // A negative ahead binds a null string as the end date, which makes a contract without an
        // end.
        const auto add = [&](const char *number, const char *className, const char *days, int ahead) {
            db.exec("insert into pactinfo (htbh, htmc, htfl, txts, end_date) values (?, ?, ?, ?, ?)",
                    {QLatin1String(number), QString(QStringLiteral("合同") + QLatin1String(number)),
                     QString::fromUtf8(className), QLatin1String(days),
                     ahead < 0 ? QString() : dateText(today.addDays(ahead))});
        };
        add("own", "租赁", "10", 10);
        // Due in 20 days, which would match the class's 20; the contract's own 10 replaces the
        // class's days instead of adding to them, so nothing is expected.
        add("own-not-class", "租赁", "10", 20);
        add("class", "租赁", "", 20);
        add("class-above", "房屋", "", 20);
        add("installation", "", "", 7);
        // 8 days ahead matches none of 90, 60, 30 and 7.
        add("no-day", "", "", 8);
        add("no-end", "", "", -1);
        // The order is by event date; the two contracts ending on 2027-05-30 follow with class
        // before class-above.
        QCOMPARE(shown(duereminders::dueOn(db, today), true),
                 QStringList({"installation 合同到期 2027-05-17 7", "own 合同到期 2027-05-20 10",
                              "class 合同到期 2027-05-30 20", "class-above 合同到期 2027-05-30 20"}));
        const QList<Due> due = duereminders::dueOn(db, today);
        QCOMPARE(due.first().name, QStringLiteral("合同installation"));

        // The last entry is class-above, as the list just compared shows. The rest of the test
        // relies on that.
        duereminders::acknowledge(db, due.last(), QStringLiteral("张三"), QDateTime(today, QTime(9, 30)), "已电话联系");
        QSqlQuery stored = db.exec("select htbh, txlx, sjrq, fqid, clr, clsj, bz from httxcl");
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString() + u'|' + stored.value(1).toString() + u'|' + stored.value(2).toString() +
                     u'|' + stored.value(4).toString() + u'|' + stored.value(5).toDateTime().toString(Qt::ISODate) +
                     u'|' + stored.value(6).toString(),
                 QStringLiteral("class-above|合同到期|2027-05-30|张三|2027-05-10T09:30:00|已电话联系"));
        // The end of a contract belongs to no instalment, so fqid stays null; the instalment test
        // expects an id there.
        QVERIFY(stored.value(3).isNull());
        QCOMPARE(shown(duereminders::dueOn(db, today), true).size(), 3);
        QVERIFY(!shown(duereminders::dueOn(db, today), true).contains("class-above 合同到期 2027-05-30 20"));

        // The acknowledgement holds for the event 2027-05-30. The new end, 385 days after today,
        // is another event and comes up again 20 days before it.
        db.exec("update pactinfo set end_date=? where htbh='class-above'", {dateText(today.addDays(20 + 365))});
        db.exec("update pactinfo set end_date=? where htbh='class'", {dateText(today)});
        QCOMPARE(shown(duereminders::dueOn(db, today.addDays(365)), true),
                 QStringList{"class-above 合同到期 2028-05-29 20"});
        // class ends today and is listed with 0 although its only reminder day is 20; class-above
        // is now too far ahead to appear.
        QCOMPARE(shown(duereminders::dueOn(db, today), true),
                 QStringList({"class 合同到期 2027-05-10 0", "installation 合同到期 2027-05-17 7",
                              "own 合同到期 2027-05-20 10"}));
    }

    // An instalment not settled on its reminder days and its due date, then each day while
    // overdue; one paid in full, early or late, no more; one acknowledged no more.
    void instalments()
    {
        TestDatabase t;
        Database &db = t.db();
        const QDate today = day("2027-05-10");
        // No end date is stored, so every reminder in this test comes from an instalment. The
        // contract's own reminder day is 7.
        db.exec("insert into pactinfo (htbh, htmc, txts, htje) values ('HT-P', '分期合同', '7', ?)",
                {QVariant::fromValue(Money::fromWhole(500))});
        QList<paymentplan::Instalment> plan;
        // Five instalments of 100 make up the contract's 500. The one 5 days ahead never falls on
        // the reminder day 7 on the days asked about, so it must stay out of every list.
        for (const int ahead : {7, 5, 0, -3, -5})
            plan.push_back({0, 0, today.addDays(ahead), Money::fromWhole(100), {}, {}});
        paymentplan::save(db, "HT-P", plan, {"张三", today});
        // The due dates all differ, so a date is enough to find the id that save gave the
        // instalment.
        const auto instalmentId = [&](int ahead) {
            return db.scalar("select id from htfkjh where dqrq=?", {dateText(today.addDays(ahead))}).toLongLong();
        };
        // The payment is tied to its instalment by jhid. Its number is built from the offset and
        // the amount, so it differs between the calls made here.
        const auto pay = [&](int ahead, const char *amount) {
            db.exec("insert into sfkjl (htbh, sfbh, sjje, sfrq, jhid) values ('HT-P', ?, ?, ?, ?)",
                    {QStringLiteral("SF%1%2").arg(ahead).arg(QLatin1String(amount)),
                     QVariant::fromValue(*Money::parse(QString::fromLatin1(amount))), dateText(today),
                     instalmentId(ahead)});
        };
        // The instalment of 5 days ago is settled and vanishes; the one of 3 days ago has 40 of
        // 100 paid, stays overdue and shows 60 outstanding.
        pay(-5, "100");
        pay(-3, "40");
        const QList<Due> due = duereminders::dueOn(db, today);
        QCOMPARE(
            shown(due, true),
            QStringList({"HT-P 分期付款 2027-05-07 -3", "HT-P 分期付款 2027-05-10 0", "HT-P 分期付款 2027-05-17 7"}));
        QCOMPARE(due.first().instalment, instalmentId(-3));
        QCOMPARE(due.first().outstanding, Money::fromWhole(60));
        QCOMPARE(due.first().name, QStringLiteral("分期合同"));

        pay(7, "100");  // early
        // 60 is still open here, so it is the acknowledgement and not a payment that silences this
        // instalment.
        duereminders::acknowledge(db, due.first(), "张三", QDateTime(today, QTime(12, 0)));
        QCOMPARE(db.scalar("select fqid from httxcl").toLongLong(), instalmentId(-3));
        QCOMPARE(shown(duereminders::dueOn(db, today), true), QStringList{"HT-P 分期付款 2027-05-10 0"});
        // A day later the unpaid instalment counts as overdue by 1 and comes up without a reminder
        // day.
        QCOMPARE(shown(duereminders::dueOn(db, today.addDays(1)), true), QStringList{"HT-P 分期付款 2027-05-10 -1"});
        pay(0, "100");
        // The instalment first 5 days ahead is now 3 ahead and unpaid, but 3 is no reminder day,
        // so the list is empty.
        QVERIFY(duereminders::dueOn(db, today.addDays(2)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDueReminders)
#include "tst_duereminders.moc"
