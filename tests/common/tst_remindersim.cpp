// Ten years of a register, day by day: every reminder comes on its day, once, or each day while a
// notice date has passed or an instalment is overdue, and never early, late, after its date was
// edited, once paid or once dealt with.
#include "tests/support/remindersim.h"
#include "tests/support/testdb.h"

#include <QTest>

class TestReminderSimulation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyReminderOnItsDayOnly()
    {
        TestDatabase t;
        // PostgreSQL's round trips would take the whole register past a minute there; bench_reminders
        // lives through all of it on both engines
        const int contracts = TestDatabase::engine() == Engine::PostgreSQL ? 400 : 1000;
        remindersim::Simulation simulation(contracts, 3650, 20270104);
        simulation.fill(t.db());
        const remindersim::Figures f = simulation.run(t.db());
        qInfo("%d days, expected %lld, raised %lld, missed %lld, extra %lld (%.1f s)", f.days, f.expected, f.raised,
              f.missed, f.extra, f.seconds);
        QVERIFY2(f.mismatches.isEmpty(), qPrintable(f.mismatches.join(u'\n')));
        QCOMPARE(f.missed, 0);
        QCOMPARE(f.extra, 0);
        QCOMPARE(f.repeated, 0);
        QCOMPARE(f.raised, f.expected);
        // the schedule reached every case: terms ending and renewing, notices ahead and passed,
        // instalments ahead and overdue, payments, edits, and acknowledgements that silenced what
        // would otherwise have come again
        QVERIFY(f.ends > contracts);
        QVERIFY(f.notices > contracts);
        QVERIFY(f.passedNotices > contracts);
        QVERIFY(f.instalments - f.overdue > contracts / 2);
        QVERIFY(f.overdue > contracts);
        QVERIFY(f.payments > contracts / 4);
        QVERIFY(f.renewals > contracts / 10);
        QVERIFY(f.edits > contracts / 5);
        QVERIFY(f.acknowledged > contracts / 10);
        QVERIFY(f.silenced > contracts / 10);
    }
};

QTEST_GUILESS_MAIN(TestReminderSimulation)
#include "tst_remindersim.moc"
