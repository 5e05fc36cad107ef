// Terms that ended move on in the database: renewed with a change record per term, or given the
// installation's status for ended terms once.
#include "common/db/contracthistory.h"
#include "common/db/contractterms.h"
#include "tests/support/testdb.h"

#include <QTest>

using contractterms::Advanced;
using contractterms::advanceEndedTerms;

namespace {

// The day of the run, passed in rather than read from the clock. The expected ends and the numbers
// beginning BG-20270104- are worked out for it and have to change along with it.
const char *const Today = "2027-01-04";

QDate day(const char *text)
{
    return QDate::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd"));
}

// One row of pactinfo as far as terms are concerned. The defaults describe a contract that renews
// by one year without limit, so a test sets only what differs.
struct Contract
{
    // Kept as text and not as a QDate, so that rows can also store an empty end or one in another
    // format.
    QString end;
    bool autoRenew = true;
    int period = 1;
    QString unit = QStringLiteral("年");
    // 0 means no limit on renewals; otherwise the contract stops renewing once done has reached
    // this.
    int allowed = 0;
    int done = 0;
    // The end date for which the status for ended terms was already given. While it equals the
    // current end the status is not given again; an older date here does not hold it back.
    QString handled;  // dqcl
};

}  // namespace

// Needed for the "contract" column. It has to come after the struct is complete and at global
// scope, which is why the unnamed namespace closes before it and opens again after it.
Q_DECLARE_METATYPE(Contract)

namespace {

// A contract that renews by a year, without limit.
Contract ending(const char *end)
{
    Contract contract;
    contract.end = QLatin1String(end);
    return contract;
}

// Each contract starts as 执行中, so any other status seen later was set by the run under test.
void addContract(Database &db, const QString &number, const Contract &c)
{
    db.exec("insert into pactinfo (htbh, htmc, htzt, end_date, zdxy, xyzq, xyzqdw, kxycs, yxycs, dqcl) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {number, QStringLiteral("租赁合同"), QStringLiteral("执行中"), c.end, c.autoRenew ? 1 : 0, c.period, c.unit,
             c.allowed, c.done, c.handled});
}

// The contract's change records as "before>after@date".
QStringList changesOf(Database &db, const QString &number)
{
    QStringList changes;
    // Ordered by id, the order of writing, so a chain of renewals reads from the oldest term to
    // the newest.
    QSqlQuery q = db.exec("select bgq, bgh, bgrq, bgxm from htbgqk where htbh=? order by id", {number});
    while (q.next()) {
        // A record about any other item replaces the whole result with a text that no row expects,
        // so the comparison fails and names the item.
        if (q.value(3).toString() != QStringLiteral("结束日期"))
            return {QStringLiteral("another item: ") + q.value(3).toString()};
        changes << q.value(0).toString() + u'>' + q.value(1).toString() + u'@' + q.value(2).toString();
    }
    return changes;
}

// Reads, for example, "2027-12-31 #3 执行中 ". The blank at the end stays when dqcl is empty, and the
// expected texts have it too. An unknown contract gives an empty text.
QString stateOf(Database &db, const QString &number)
{
    QSqlQuery q = db.exec("select end_date, yxycs, htzt, dqcl from pactinfo where htbh=?", {number});
    if (!q.next())
        return {};
    return QStringLiteral("%1 #%2 %3 %4")
        .arg(q.value(0).toString())
        .arg(q.value(1).toInt())
        .arg(q.value(2).toString(), q.value(3).toString());
}

}  // namespace

class TestTermRenewal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One contract, the installation's status for ended terms, and what the day's run leaves:
    // "end #renewals status handled", and the change records.
    void endedTermsMoveOn_data()
    {
        QTest::addColumn<Contract>("contract");
        QTest::addColumn<QString>("endedStatus");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("ended");  // took the status now
        const QString ended = QStringLiteral("已到期");
        QTest::newRow("a running term") << ending("2027-06-30") << ended << "2027-06-30 #0 执行中 " << QStringList{}
                                        << false;
        // The end date is the last day of the term, so a contract ending today is still running
        // and is left alone.
        QTest::newRow("ends today") << ending(Today) << ended << "2027-01-04 #0 执行中 " << QStringList{} << false;
        // The new term begins the day after the old end, and the change record bears that day.
        // Here it happens to be the day of the run as well.
        QTest::newRow("ended yesterday") << ending("2027-01-03") << ended << "2028-01-03 #1 执行中 "
                                         << QStringList{"2027-01-03>2028-01-03@2027-01-04"} << false;
        // One run makes up for all missed terms. Each renewal has its own record, dated the day
        // after the end it replaces and not the day of the run, and the steps stop at the first
        // end that is not before today.
        QTest::newRow("missed terms") << ending("2024-12-31") << ended << "2027-12-31 #3 执行中 "
                                      << QStringList{"2024-12-31>2025-12-31@2025-01-01",
                                                     "2025-12-31>2026-12-31@2026-01-01",
                                                     "2026-12-31>2027-12-31@2027-01-01"}
                                      << false;
        // Steps of two months from 31 October reach 31 December, which is also past on 4 January,
        // and then 28 February. A month's end stays one in a shorter month.
        Contract monthly = ending("2026-10-31");
        monthly.unit = QStringLiteral("月");
        monthly.period = 2;
        QTest::newRow("months at month ends")
            << monthly << ended << "2027-02-28 #2 执行中 "
            << QStringList{"2026-10-31>2026-12-31@2026-11-01", "2026-12-31>2027-02-28@2027-01-01"} << false;
        // One renewal is left. It moves the end to 2026-12-31, which has passed too, so the same
        // run goes on to give the status and notes the new end, not the old one, as handled.
        Contract last = ending("2025-12-31");
        last.allowed = 2;
        last.done = 1;
        QTest::newRow("the last renewal, then the status") << last << ended << "2026-12-31 #2 已到期 2026-12-31"
                                                           << QStringList{"2025-12-31>2026-12-31@2026-01-01"} << true;
        Contract usedUp = ending("2026-12-31");
        usedUp.allowed = 2;
        usedUp.done = 2;
        QTest::newRow("renewals used up")
            << usedUp << ended << "2026-12-31 #2 已到期 2026-12-31" << QStringList{} << true;
        // With allowed at 0 the 40 renewals already made are no obstacle, and the count goes on to
        // 41.
        Contract unlimited = ending("2026-12-31");
        unlimited.done = 40;
        QTest::newRow("no limit") << unlimited << ended << "2027-12-31 #41 执行中 "
                                  << QStringList{"2026-12-31>2027-12-31@2027-01-01"} << false;
        Contract noRenewal = ending("2026-12-31");
        noRenewal.autoRenew = false;
        QTest::newRow("no automatic renewal")
            << noRenewal << ended << "2026-12-31 #0 已到期 2026-12-31" << QStringList{} << true;
        // Without a status named for ended terms nothing is written at all: dqcl stays empty too,
        // so the contract can still take a status once one is named.
        QTest::newRow("no status named") << noRenewal << QString() << "2026-12-31 #0 执行中 " << QStringList{} << false;
        // dqcl equals the end, so this end was dealt with before. The status 执行中 that someone set
        // since then is kept.
        Contract handled = noRenewal;
        handled.handled = QStringLiteral("2026-12-31");
        QTest::newRow("status changed back by hand")
            << handled << ended << "2026-12-31 #0 执行中 2026-12-31" << QStringList{} << false;
        // dqcl holds an earlier end than the current one, so the current end has not been dealt
        // with and the status is given again.
        Contract movedOn = noRenewal;
        movedOn.handled = QStringLiteral("2025-12-31");
        QTest::newRow("ended again after its end moved")
            << movedOn << ended << "2026-12-31 #0 已到期 2026-12-31" << QStringList{} << true;
        // A period of 0 would leave the end where it is, so the contract is treated as one that
        // does not renew and takes the status.
        Contract noPeriod = ending("2026-12-31");
        noPeriod.period = 0;
        QTest::newRow("automatic without a period")
            << noPeriod << ended << "2026-12-31 #0 已到期 2026-12-31" << QStringList{} << true;
        QTest::newRow("no end date") << ending("") << ended << " #0 执行中 " << QStringList{} << false;
        // Only ends written as yyyy-MM-dd count as dates. Another text is left as it stands, and
        // the contract neither renews nor ends.
        QTest::newRow("no date") << ending("2026/12/31") << ended << "2026/12/31 #0 执行中 " << QStringList{} << false;
    }
    void endedTermsMoveOn()
    {
        QFETCH(Contract, contract);
        QFETCH(QString, endedStatus);
        QFETCH(QStringList, changes);
        TestDatabase t;
        Database &db = t.db();
        db.exec("update baseset set dqzt=?", {endedStatus});
        addContract(db, QStringLiteral("HT-1"), contract);
        // It has years to run, so it must come through unchanged and must not add to the counts
        // returned.
        addContract(db, QStringLiteral("HT-0"), ending("2030-01-01"));  // a bystander

        const Advanced advanced = advanceEndedTerms(db, day(Today), QStringLiteral("系统管理员"));
        QTEST(stateOf(db, QStringLiteral("HT-1")), "state");
        QCOMPARE(changesOf(db, QStringLiteral("HT-1")), changes);
        // Renewals count terms while contractsRenewed counts contracts: three missed terms of one
        // contract give 3 and 1.
        QCOMPARE(advanced.renewals, int(changes.size()));
        QCOMPARE(advanced.contractsRenewed, changes.isEmpty() ? 0 : 1);
        QFETCH(bool, ended);
        QCOMPARE(advanced.contractsEnded, ended ? 1 : 0);
        QCOMPARE(stateOf(db, QStringLiteral("HT-0")), QStringLiteral("2030-01-01 #0 执行中 "));
        if (!changes.isEmpty()) {
            // written like the change editor's records, in the name given, numbered for the day
            QCOMPARE(db.count("select count(*) from htbgqk where lrr=? and lrrq=? and substr(bgbh,1,12)=?",
                              {QStringLiteral("系统管理员"), QLatin1String(Today), QStringLiteral("BG-20270104-")}),
                     qint64(changes.size()));
            // and the history tells the end's move from the first to the last
            const auto last = contracthistory::lastChanges(db, QStringLiteral("HT-1"));
            // Several records fold into one move: for the missed terms, before is 2024-12-31 and
            // after is 2027-12-31. left(10) cuts the date from the front of the state text.
            QCOMPARE(last.value(QStringLiteral("end_date")).before, contract.end);
            QCOMPARE(last.value(QStringLiteral("end_date")).after, stateOf(db, QStringLiteral("HT-1")).left(10));
        }

        // once is enough: a second run changes nothing, nor does a later one after an ended term
        const QString state = stateOf(db, QStringLiteral("HT-1"));
        const qint64 history = db.count("select count(*) from htls");
        // The later day is tried only where the status was given. A contract that renewed may
        // rightly renew again by then: the one with months at month ends has its end on 28
        // February, before 1 March.
        QList<QDate> again{day(Today)};
        if (ended)
            again << day("2027-03-01");
        for (const QDate &later : again) {
            // Called without a name, as nothing should be written that would carry one.
            const Advanced twice = advanceEndedTerms(db, later);
            QCOMPARE(twice.renewals + twice.contractsRenewed + twice.contractsEnded, 0);
            QCOMPARE(stateOf(db, QStringLiteral("HT-1")), state);
            QCOMPARE(db.count("select count(*) from htls"), history);
        }
        QCOMPARE(changesOf(db, QStringLiteral("HT-1")), changes);
    }

    // Numbers continue from the day's latest change record; one typed out of line, or taken, is
    // stepped over.
    void numbersFollowTheDaysRecords_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("numbers");
        // Numbers start again at 0001 each day; a record of the day before does not count.
        QTest::newRow("the first of the day")
            << QStringList{"BG-20270103-0007"} << QStringList{"BG-20270104-0001", "BG-20270104-0002"};
        // The latest is the record stored last, not the one with the highest number: 0002 was
        // inserted after 0005, so counting goes on at 0003.
        QTest::newRow("after the latest") << QStringList{"BG-20270104-0005", "BG-20270104-0002"}
                                          << QStringList{"BG-20270104-0003", "BG-20270104-0004"};
        // From 0002 the first renewal takes 0003. The second finds 0004 in use and takes 0005.
        QTest::newRow("over one taken") << QStringList{"BG-20270104-0004", "BG-20270104-0002"}
                                        << QStringList{"BG-20270104-0003", "BG-20270104-0005"};
        // xx is no number to count from, so the result is the same as if only 0001 were there.
        QTest::newRow("after one typed out of line")
            << QStringList{"BG-20270104-0001", "BG-20270104-xx"} << QStringList{"BG-20270104-0002", "BG-20270104-0003"};
    }
    void numbersFollowTheDaysRecords()
    {
        QFETCH(QStringList, existing);
        TestDatabase t;
        Database &db = t.db();
        // Stored under HT-9 while the renewals belong to HT-1: the numbers run across contracts,
        // not within each.
        for (const QString &number : existing)
            db.exec("insert into htbgqk (htbh, bgbh, bgxm) values ('HT-9', ?, '合同名称')", {number});
        addContract(db, QStringLiteral("HT-1"), ending("2025-12-31"));
        // From 2025-12-31 it takes two yearly renewals to get past 4 January 2027, hence two
        // numbers in each row.
        QCOMPARE(advanceEndedTerms(db, day(Today)).renewals, 2);
        QStringList numbers;
        QSqlQuery q = db.exec("select bgbh from htbgqk where htbh='HT-1' order by id");
        while (q.next())
            numbers << q.value(0).toString();
        QTEST(numbers, "numbers");
    }

    // Nothing derived is kept: a period edited after a renewal counts for the next one.
    void anEditedPeriodCountsForTheNextTerm()
    {
        TestDatabase t;
        Database &db = t.db();
        addContract(db, QStringLiteral("HT-1"), ending("2026-12-31"));
        advanceEndedTerms(db, day(Today));
        QCOMPARE(stateOf(db, QStringLiteral("HT-1")), QStringLiteral("2027-12-31 #1 执行中 "));
        // Six months from 2027-12-31 give 2028-06-30, the second of the two renewals now allowed.
        // On 1 August that end has passed as well, but no renewal is left and no status is named,
        // so the contract stays there.
        db.exec("update pactinfo set xyzq=6, xyzqdw='月', kxycs=2 where htbh='HT-1'");
        advanceEndedTerms(db, day("2028-08-01"));
        QCOMPARE(stateOf(db, QStringLiteral("HT-1")), QStringLiteral("2028-06-30 #2 执行中 "));
        db.exec("update baseset set dqzt='已完成'");
        // The status named in the meantime reaches a term that ended before it was named. 1 July
        // is the first day on which the end of 30 June counts as past.
        advanceEndedTerms(db, day("2028-07-01"));
        QCOMPARE(stateOf(db, QStringLiteral("HT-1")), QStringLiteral("2028-06-30 #2 已完成 2028-06-30"));
    }

    // The reminder days that apply: the contract's, its class's, the class above, the
    // installation's; a text that names no valid days is passed over.
    void reminderDaysOfAContract_data()
    {
        QTest::addColumn<QString>("contractDays");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("classDays");
        QTest::addColumn<QString>("parentDays");
        QTest::addColumn<bool>("looped");
        QTest::addColumn<QString>("installationDays");
        QTest::addColumn<QString>("days");
        // Takes plain literals so that each case fits on one line. The order is that of the
        // columns: first the contract, then its class, the class above and the installation, the
        // order in which the texts are tried.
        const auto row = [](const char *name, const char *contract, const char *className, const char *own,
                            const char *parent, bool looped, const char *installation, const char *days) {
            // The literals hold Chinese characters and full-width commas in UTF-8, which a Latin-1
            // conversion would garble.
            const auto t = [](const char *text) { return QString::fromUtf8(text); };
            QTest::newRow(name) << t(contract) << t(className) << t(own) << t(parent) << looped << t(installation)
                                << t(days);
        };
        // A full-width comma separates days as well, and the result is written with plain ones:
        // "15，7" becomes "15,7".
        row("the contract's own", "15，7", "设备采购", "30", "60", false, "90", "15,7");
        row("the class's", "", "设备采购", "30,7", "60", false, "90", "30,7");
        row("the class above", "", "设备采购", "", "60", false, "90", "60");
        row("the installation's", "", "设备采购", "", "", false, "90,60,30,7", "90,60,30,7");
        // 三十 holds no digits and so names no days, neither on the contract nor on its class. Both
        // are passed over, and the 45 of the class above applies.
        row("over a text of no days", "三十", "设备采购", "三十", "45", false, "90", "45");
        row("a class not in the tree", "", "不存在的分类", "30", "60", false, "90", "90");
        // Each of the two classes has the other as its parent and neither names days. The climb
        // must still come to an end and fall back to the installation's 90.
        row("classes in a loop", "", "设备采购", "", "", true, "90", "90");
        row("none anywhere", "", "设备采购", "", "", false, "", "");
    }
    void reminderDaysOfAContract()
    {
        QFETCH(QString, contractDays);
        QFETCH(QString, className);
        QFETCH(QString, classDays);
        QFETCH(QString, parentDays);
        QFETCH(bool, looped);
        QFETCH(QString, installationDays);
        TestDatabase t;
        Database &db = t.db();
        db.exec("insert into htfl (id, pid, htfl_name, txts) values (1, 0, '采购合同', ?)", {parentDays});
        // Class 2 hangs under class 1 through pid. The contract names its class by text and not by
        // id, so className has to match htfl_name to be found.
        db.exec("insert into htfl (id, pid, htfl_name, txts) values (2, 1, '设备采购', ?)", {classDays});
        if (looped)
            db.exec("update htfl set pid=2 where id=1");
        db.exec("update baseset set mrtxts=?", {installationDays});
        db.exec("insert into pactinfo (htbh, htfl, txts, end_date, zdxy, xyzq, xyzqdw, tzq, tzqdw) "
                "values ('HT-1', ?, ?, '2027-06-30', 1, 1, '年', 3, '月')",
                {className, contractDays});

        const contractterms::Terms terms = contractterms::termsOf(db, QStringLiteral("HT-1"));
        QTEST(contractterms::offsetsText(terms.offsets), "days");
        const contractterms::Dates dates = contractterms::datesOn(terms, day(Today));
        // Three months before 30 June is 31 March and not 30 March, as both are month ends.
        QCOMPARE(dates.notice, day("2027-03-31"));
        QCOMPARE(dates.nextEnd, day("2028-06-30"));
        // Two reminders for each offset: "30,7" gives four, and no offsets give none.
        QCOMPARE(dates.reminders.size(), 2 * terms.offsets.size());
        // A contract that does not exist gives terms with an invalid end instead of an error.
        QVERIFY(!contractterms::termsOf(db, QStringLiteral("HT-2")).end.isValid());
    }

    // One transaction: when a renewal cannot be written, no contract has moved on.
    void aFailureChangesNothing()
    {
        TestDatabase t;
        Database &db = t.db();
        db.exec("update baseset set dqzt='已到期'");
        Contract noRenewal = ending("2026-12-31");
        noRenewal.autoRenew = false;
        addContract(db, QStringLiteral("HT-1"), noRenewal);
        addContract(db, QStringLiteral("HT-2"), ending("2026-12-31"));
        // The day's last number is 9999, the end of the four digits, so the renewal of HT-2 finds
        // no number for its change record and the run throws.
        db.exec("insert into htbgqk (htbh, bgbh, bgxm) values ('HT-9', 'BG-20270104-9999', '合同名称')");
        QVERIFY_THROWS_EXCEPTION(DbError, advanceEndedTerms(db, day(Today)));
        // HT-1 only takes a status and needs no change record, so nothing about it fails by
        // itself. That it is unchanged shows that the failure over HT-2 undid the whole run.
        QCOMPARE(stateOf(db, QStringLiteral("HT-1")), QStringLiteral("2026-12-31 #0 执行中 "));
        QCOMPARE(stateOf(db, QStringLiteral("HT-2")), QStringLiteral("2026-12-31 #0 执行中 "));
        QCOMPARE(db.count("select count(*) from htbgqk"), qint64(1));
        // With the blocking record gone the same contracts go through, one ended and one renewed,
        // so the failed run left nothing behind that stops a later one.
        db.exec("delete from htbgqk");
        const Advanced advanced = advanceEndedTerms(db, day(Today));
        QCOMPARE(advanced.contractsEnded, 1);
        QCOMPARE(advanced.contractsRenewed, 1);
    }
};

QTEST_GUILESS_MAIN(TestTermRenewal)
#include "tst_termrenewal.moc"
