/*
 * Checks how numbers of the form prefix-day-serial, such as HT-20260301-0004, are continued from
 * the rows a table already holds. Each test body fills its own test database with numbers in a
 * chosen order, calls next or nextFree, and compares the answer with an expected serial, to which
 * it puts prefix and day back. next goes by the number entered last, while nextFree searches
 * upwards from a number that is taken. Neither goes beyond 9999: both then give no value, which
 * the data rows write as an empty text.
 */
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
        // One case becomes two rows, one per table, so contracts and payments are held to the same
        // numbering rules: "the tenth" runs as "contracts: the tenth" and "payments: the tenth".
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
        // Entry order decides, not size: 0003 was entered last, so 0004 follows even though 0050
        // exists.
        both("from the latest entered, below a higher one", {"0050", "0003"}, "0004");
        both("after 9998", {"9998"}, "9999");
        both("nothing after 9999", {"9999"}, "");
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
            // An entry such as "x:HT-20260228-0007" loses its first two characters and is stored
            // as it stands; a plain "0009" becomes HT-20260301-0009 or SF-20260301-0009.
            const QString number =
                serial.startsWith(u'x') ? serial.mid(2) : prefix + QStringLiteral("-20260301-") + serial;
            t.db().exec(QStringLiteral("insert into %1 (%2) values (?)").arg(table, column), {number});
        }
        const auto next = dailynumber::next(t.db(), table, column, prefix, day);
        QCOMPARE(next.value_or(QString()),
                 proposed.isEmpty() ? QString() : prefix + QStringLiteral("-20260301-") + proposed);
    }

    // A latest number of the day that does not end in four digits cannot be continued: the error
    // names what is not a number, as a failed conversion does.
    void aLatestNumberWithoutASerialIsNamed_data()
    {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("named");
        QTest::newRow("letters") << "HT-20260301-00AB"
                                 << "00AB";
        // The last four characters are quoted whatever they are: the tail of HT-20260301-7 is
        // 01-7, which reaches back into the day.
        QTest::newRow("a short serial") << "HT-20260301-7"
                                        << "01-7";
        // A plain integer conversion would accept a sign, and leading blanks as in the next row,
        // so these two show that four digits are really demanded.
        QTest::newRow("a sign") << "HT-20260301--001"
                                << "-001";
        QTest::newRow("a blank") << "HT-20260301- 001"
                                 << " 001";
    }
    void aLatestNumberWithoutASerialIsNamed()
    {
        QFETCH(QString, latest);
        QFETCH(QString, named);
        TestDatabase t;
        // The well-formed number goes in first, so the odd one is the latest; next must not fall
        // back to 0001 and propose 0002.
        for (const QString &number : {QStringLiteral("HT-20260301-0001"), latest})
            t.db().exec("insert into pactinfo (htbh) values (?)", {number});
        try {
            dailynumber::next(t.db(), "pactinfo", "htbh", "HT", QDate(2026, 3, 1));
            QFAIL("a number was proposed");
        } catch (const dailynumber::NotASerial &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("“%1”不是有效的整数值").arg(named));
        }
    }

    // When the number being saved is taken, the save moves on to the first number of that day
    // after it that no record has, whatever the order the day's numbers were entered in.
    void nextFreeNumber_data()
    {
        QTest::addColumn<QStringList>("entered");  // serials of the day; "x:…" another number
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("free");  // empty: none
        QTest::newRow("the next one") << QStringList{"0001", "0002"} << "0002"
                                      << "0003";
        QTest::newRow("past numbers entered out of order") << QStringList{"0005", "0003", "0004"} << "0004"
                                                           << "0006";
        // 0004 is taken and 0005 was never entered, so the search stops there, although 0006 and
        // 0009 lie above it.
        QTest::newRow("into a gap") << QStringList{"0009", "0003", "0004", "0006"} << "0004"
                                    << "0005";
        QTest::newRow("several taken in a row") << QStringList{"0002", "0003", "0004", "0001"} << "0001"
                                                << "0005";
        QTest::newRow("another day's numbers do not count")
            << QStringList{"x:HT-20260228-0005", "x:HT-20260302-0005", "0004"} << "0004"
            << "0005";
        // Neither 00AB nor the five-digit 00050 may be read as 0005, so that serial still counts
        // as free.
        QTest::newRow("numbers without a serial do not count")
            << QStringList{"x:HT-20260301-00AB", "x:HT-20260301-00050", "0004"} << "0004"
            << "0005";
        QTest::newRow("none after 9999") << QStringList{"9999", "9998"} << "9998"
                                         << "";
    }
    void nextFreeNumber()
    {
        QFETCH(QStringList, entered);
        QFETCH(QString, taken);
        QFETCH(QString, free);
        TestDatabase t;
        const QString day = QStringLiteral("HT-20260301-");
        for (const QString &serial : entered)
            t.db().exec("insert into pactinfo (htbh) values (?)",
                        {serial.startsWith(u'x') ? serial.mid(2) : day + serial});
        const auto next = dailynumber::nextFree(t.db(), "pactinfo", "htbh", day + taken);
        QCOMPARE(next.value_or(QString()), free.isEmpty() ? QString() : day + free);
    }
};

QTEST_GUILESS_MAIN(TestDailyNumber)
#include "tst_dailynumber.moc"
