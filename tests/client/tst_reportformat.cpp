/*
 * Checks the text made of amounts, dates and flags for reports: money in Chinese capitals, a value
 * under a named format, and an amount with its currency. The cases are table rows: a _data slot
 * fills the columns, and Qt Test runs the slot of the same name once per row, so a new case is
 * usually just a new row. Expected texts are compared whole, full-width brackets included. Nothing
 * here needs a window or a database.
 */
#include "client/output/reportformat.h"
#include "common/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QTest>

#include <limits>

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid amount; digits, sign and
// point are all within Latin-1.
Money amount(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Wraps a Money itself, so that apply() meets the type and not its text; rows built from a
// QStringLiteral cover the way through text.
QVariant money(const char *text)
{
    return QVariant::fromValue(amount(text));
}

}  // namespace

class TestReportFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void capitalAmount_data()
    {
        QTest::addColumn<Money>("amount");
        QTest::addColumn<QString>("expected");
        // The streamed types must match the columns exactly, hence a Money and a QString; the
        // expected text is Chinese and has to be decoded as UTF-8.
        const auto row = [](const char *name, Money m, const char *text) {
            QTest::newRow(name) << m << QString::fromUtf8(text);
        };
        row("every place", amount("123456.78"), "壹拾贰万叁仟肆佰伍拾陆元柒角捌分");
        row("zero inside thousands", amount("1001.00"), "壹仟零壹元整");
        row("zeros before tens", amount("1010"), "壹仟零壹拾元整");
        row("fen only", amount("0.05"), "伍分");
        row("jiao only", amount("0.5"), "伍角");
        row("zero", amount("0"), "零元整");
        row("jiao without fen", amount("10.50"), "壹拾元伍角");
        row("fen without jiao", amount("325.04"), "叁佰贰拾伍元零肆分");
        row("whole millions", amount("1000000.00"), "壹佰万元整");
        // Digits are read in groups of four: 1|0000|0001. The empty middle group writes no 万, and
        // its zeros shrink to a single 零 before the last digit.
        row("yi then units", amount("100000001.00"), "壹亿零壹元整");
        row("zeros in both groups", amount("1000100.01"), "壹佰万零壹佰元零壹分");
        // 1|0005|0000: here the 万 group does hold a digit, so 零 stands before 伍万, and the empty
        // last group adds nothing but 元整.
        row("empty wan group", amount("100050000"), "壹亿零伍万元整");
        row("full wan after yi", amount("123456789012"), "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元整");
        row("wan yi", amount("1000000000000"), "壹万亿元整");
        row("negative", amount("-1001.5"), "负壹仟零壹元伍角");
        // Rounding to fen comes first: 0.095 becomes 0.10, which is one jiao with no fen to write.
        row("rounded up to a jiao", amount("0.095"), "壹角");
        row("rounded down", amount("2.0049"), "贰元整");
        row("negative rounded away from zero", amount("-0.005"), "负壹分");
        // -0.0049 rounds to zero, and the sign must go with it: no 负 before 零元整.
        row("negative rounded to nothing", amount("-0.0049"), "零元整");
        // The largest count of units is 9223372036854775807, at four decimals
        // 922337203685477.5807, so .5807 is rounded to 58 fen.
        row("largest", Money::fromUnits(std::numeric_limits<qint64>::max()),
            "玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分");
        // The smallest qint64 has no positive counterpart, so its magnitude cannot be had by plain
        // negation in that type; the text still has to be that of the largest with 负 before it.
        row("smallest", Money::fromUnits(std::numeric_limits<qint64>::min()),
            "负玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分");
    }

    void capitalAmount()
    {
        QFETCH(Money, amount);
        QFETCH(QString, expected);
        QCOMPARE(reportformat::capitalAmount(amount), expected);
    }

    void apply_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const QVariant &v, const char *format, const char *text) {
            QTest::newRow(name) << v << QString::fromLatin1(format) << QString::fromUtf8(text);
        };
        row("default money", money("1234.5"), "", "1,234.50");
        row("money, thousands", money("-1234567.891"), "money", "-1,234,567.89");
        // Rounding happens before the thousands are separated: 999.995 grows a digit and needs a
        // comma.
        row("money below a thousand", money("999.995"), "money", "1,000.00");
        row("date in Chinese", QVariant(QStringLiteral("2026-03-01")), "cndate", "2026年3月1日");
        // Text that is no date comes back unchanged, so a remark typed in place of a date still
        // prints.
        row("no date in Chinese", QVariant(QStringLiteral("待定")), "cndate", "待定");
        row("default text", QVariant(QStringLiteral("甲方 0012")), "", "甲方 0012");
        row("default date", QVariant(QDate(2026, 3, 9)), "", "2026-03-09");
        // The default leaves a time stamp's text whole; only the "date" format further down cuts
        // off the time.
        row("default time stamp as stored", QVariant(QStringLiteral("2026-03-09 08:15:00")), "", "2026-03-09 08:15:00");
        row("default null", QVariant(), "", "");
        row("unknown format is default", money("7"), "fancy", "7.00");
        row("money", money("-0.005"), "money", "-0.01");
        row("money from text", QVariant(QStringLiteral("88.125")), "money", "88.13");
        row("money of text no amount", QVariant(QStringLiteral("待定")), "money", "待定");
        row("money null", QVariant(), "money", "");
        row("capital", money("10.5"), "capital", "壹拾元伍角");
        row("capital from text", QVariant(QStringLiteral("1001")), "capital", "壹仟零壹元整");
        row("capital null", QVariant(), "capital", "");
        row("yes from one", QVariant(1), "yesno", "是");
        row("no from zero", QVariant(0), "yesno", "否");
        row("yes from true", QVariant(true), "yesno", "是");
        row("no from false", QVariant(false), "yesno", "否");
        row("yesno null", QVariant(), "yesno", "");
        row("date of a time stamp", QVariant(QStringLiteral("2026-03-09 08:15:00")), "date", "2026-03-09");
        row("date of a date time", QVariant(QDateTime(QDate(2026, 12, 1), QTime(23, 59))), "date", "2026-12-01");
        row("date of other text", QVariant(QStringLiteral("三月初")), "date", "三月初");
        row("plain", money("12.5"), "plain", "12.5");
        row("plain whole", money("12.00"), "plain", "12");
    }

    void apply()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(reportformat::apply(value, format), expected);
    }

    // A contract's amount in its own currency: the yuan with its symbol, unit and 大写, the others by
    // name and symbol only; a contract without a currency is in yuan.
    void amountInCurrency_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("expected");
        QTest::newRow("yuan") << "10000.5"
                              << "人民币"
                              << "人民币 ¥10,000.50 元（大写：壹万元伍角）";
        // A currency of blanks counts as none and falls back to the yuan.
        QTest::newRow("no currency") << "6000"
                                     << " "
                                     << "人民币 ¥6,000.00 元（大写：陆仟元整）";
        QTest::newRow("dollars") << "10000.5"
                                 << "美元"
                                 << "美元 US$10,000.50";
        QTest::newRow("euros") << "1234567.8"
                               << "欧元"
                               << "欧元 €1,234,567.80";
        // A currency without a known symbol keeps its name and gets only the number with two
        // decimals.
        QTest::newRow("a currency of the company's own list") << "12"
                                                              << "新加坡元"
                                                              << "新加坡元 12.00";
    }
    void amountInCurrency()
    {
        QFETCH(QString, amount);
        QFETCH(QString, currency);
        // QTEST compares with the column "expected" of the current row, so that one needs no
        // QFETCH.
        QTEST(reportformat::amountInCurrency(*Money::parse(amount), currency), "expected");
    }
};

QTEST_APPLESS_MAIN(TestReportFormat)
#include "tst_reportformat.moc"
