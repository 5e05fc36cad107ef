#include "common/db/dailynumber.h"
#include "tests/support/testdb.h"

#include <QTest>

class TestDailyNumber : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void continuesFromTheLatestOfTheDay_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("entered");  // serials of the day, in entry order; "x:…" another day's number
        QTest::addColumn<QString>("proposed");     // the serial, empty: nothing
        const auto both = [](const char *name, const QStringList &entered, const QString &proposed) {
            QTest::addRow("contracts: %s", name) << "pactinfo"
                                                 << "htbh"
                                                 << "HT" << entered << proposed;
            QTest::addRow("payments: %s", name) << "sfkjl"
                                                << "sfbh"
                                                << "SF" << entered << proposed;
        };
        both("first of the day", {}, "0001");
        both("another day's numbers do not count", {"x:HT-20260228-0007", "x:SF-20260228-0007"}, "0001");
        both("the tenth", {"0001", "0009"}, "0010");
        both("from the latest entered, below a higher one", {"0050", "0003"}, "0004");
        both("after 9998", {"9998"}, "9999");
        both("nothing after 9999", {"9999"}, "");
        both("a latest number without a serial", {"0001", "00AB"}, "");
    }
    void continuesFromTheLatestOfTheDay()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, prefix);
        QFETCH(QStringList, entered);
        QFETCH(QString, proposed);
        TestDatabase t;
        const QDate day(2026, 3, 1);
        for (const QString &serial : entered) {
            const QString number =
                serial.startsWith(u'x') ? serial.mid(2) : prefix + QStringLiteral("-20260301-") + serial;
            t.db().exec(QStringLiteral("insert into %1 (%2) values (?)").arg(table, column), {number});
        }
        const auto next = dailynumber::next(t.db(), table, column, prefix, day);
        QCOMPARE(next.value_or(QString()),
                 proposed.isEmpty() ? QString() : prefix + QStringLiteral("-20260301-") + proposed);
    }
};

QTEST_GUILESS_MAIN(TestDailyNumber)
#include "tst_dailynumber.moc"
