/*
 * Pins down exact money arithmetic: Money counts in ten-thousandths, and the tests fix how text
 * becomes such units and how units become text. Qt Test runs each slot ending in _data first, then
 * the slot of the same name once per row. A round trip ties parsing to formatting, and a long sum
 * shows that adding stays exact.
 */
#include "common/db/money.h"

#include <QTest>

class TestMoney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("units");
        QTest::newRow("whole") << "12" << true << qint64(120000);
        QTest::newRow("blanks and sign") << " -12.5 " << true << qint64(-125000);
        QTest::newRow("plus, no whole part") << "+.25" << true << qint64(2500);
        QTest::newRow("four decimals") << "1234.5678" << true << qint64(12345678);
        // Units end at the fourth decimal, so the fifth decides: 0.00005 is half a unit and
        // becomes 1, while 0.00004 is less and becomes 0.
        QTest::newRow("fifth decimal rounds up") << "0.00005" << true << qint64(1);
        QTest::newRow("fifth decimal rounds down") << "0.00004" << true << qint64(0);
        QTest::newRow("negative rounds away from zero") << "-0.00005" << true << qint64(-1);
        // This is 9223372036854769999 units, just under the qint64 limit of 9223372036854775807.
        // The next row would need 10 to the 19th units and must be refused, not wrap round.
        QTest::newRow("largest") << "922337203685476.9999" << true << qint64(9223372036854769999);
        QTest::newRow("too large") << "1000000000000000" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        QTest::newRow("point only") << "." << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("thousands separator") << "1,000" << false << qint64(0);
        QTest::newRow("letter") << "12a" << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, units);
        const auto money = Money::parse(text);
        QCOMPARE(money.has_value(), valid);
        // The 0 in the refused rows is only a filler, so units are compared for accepted text
        // alone.
        if (valid)
            QCOMPARE(money->units(), units);
    }

    void formats_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("plain");
        QTest::newRow("zero") << qint64(0) << "0.00"
                              << "0";
        QTest::newRow("whole") << qint64(120000) << "12.00"
                               << "12";
        QTest::newRow("one decimal") << qint64(125000) << "12.50"
                                     << "12.5";
        QTest::newRow("half cent rounds up") << qint64(12345) << "1.23"
                                             << "1.2345";
        QTest::newRow("exact half") << qint64(150) << "0.02"
                                    << "0.015";
        QTest::newRow("negative half") << qint64(-150) << "-0.02"
                                       << "-0.015";
        // Rounded to cents nothing is left, so the minus sign goes too; the plain form keeps both.
        QTest::newRow("tiny negative shows as zero") << qint64(-1) << "0.00"
                                                     << "-0.0001";
        QTest::newRow("no thousands separator") << qint64(12345678900000) << "1234567890.00"
                                                << "1234567890";
    }
    void formats()
    {
        QFETCH(qint64, units);
        QFETCH(QString, display);
        QFETCH(QString, plain);
        const Money m = Money::fromUnits(units);
        QCOMPARE(m.toDisplay(), display);
        QCOMPARE(m.toPlain(), plain);
        // This needs all four decimals in the plain text: 12345 units come back from 1.2345, but
        // 1.23 would give 12300.
        QCOMPARE(Money::parse(m.toPlain())->units(), units);
    }

    void tenThousandTenthsMakeExactlyAThousand()
    {
        // One tenth is 1000 units, so 10000 additions make 10000000 units, which is 1000 whole.
        // Binary floating point cannot hold 0.1 exactly and would drift.
        const Money tenth = *Money::parse(QStringLiteral("0.1"));
        Money total;
        for (int i = 0; i < 10000; ++i)
            total += tenth;
        QCOMPARE(total, Money::fromWhole(1000));
        QCOMPARE(total.toPlain(), QStringLiteral("1000"));
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
