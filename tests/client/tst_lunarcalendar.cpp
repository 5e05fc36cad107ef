/*
 * Checks the conversion of solar dates to the Chinese lunar calendar and the computing of the
 * solar terms against known days. A date is turned into a LunarDate and then into text. A term is
 * looked up by name and then checked in both directions, from term to date and from date to term.
 * The day label joins the two parts, as it shows a term where there is one and the lunar day or
 * month otherwise.
 */
#include "client/tools/lunarcalendar.h"

#include <QTest>
#include <QTimeZone>

#include <cstdlib>

class TestLunarCalendar : public QObject
{
    Q_OBJECT
private slots:
    void lunarDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("lunar");
        // The lunar year changes on its own new year's day, so 9 February 2024 still belongs to 癸卯
        // and the next day begins 甲辰.
        QTest::newRow("new year's eve, a full month") << QDate(2024, 2, 9) << "癸卯年（兔年）腊月三十";
        QTest::newRow("new year's day") << QDate(2024, 2, 10) << "甲辰年（龙年）正月初一";
        QTest::newRow("new year's eve, a short month") << QDate(2026, 2, 16) << "乙巳年（蛇年）腊月廿九";
        QTest::newRow("new year's day 2026") << QDate(2026, 2, 17) << "丙午年（马年）正月初一";
        // The leap month repeats the number of the month before it. This one runs from 22 March to
        // 19 April, 29 days, so the third month begins on 20 April.
        QTest::newRow("leap month's first day") << QDate(2023, 3, 22) << "癸卯年（兔年）闰二月初一";
        QTest::newRow("leap month's last day") << QDate(2023, 4, 19) << "癸卯年（兔年）闰二月廿九";
        QTest::newRow("after the leap month") << QDate(2023, 4, 20) << "癸卯年（兔年）三月初一";
        QTest::newRow("leap fourth month") << QDate(2020, 5, 23) << "庚子年（鼠年）闰四月初一";
        QTest::newRow("leap eleventh month") << QDate(2033, 12, 22) << "癸丑年（牛年）闰冬月初一";
        QTest::newRow("mid-autumn") << QDate(2025, 10, 6) << "乙巳年（蛇年）八月十五";
        // The year names repeat every 60 years from here. 2024 is 40 years on: 40 mod 10 = 0 gives
        // 甲, and 40 mod 12 = 4 gives 辰, the dragon.
        QTest::newRow("first of a cycle") << QDate(1984, 2, 2) << "甲子年（鼠年）正月初一";
        QTest::newRow("twentieth") << QDate(2026, 3, 8) << "丙午年（马年）正月二十";
        QTest::newRow("tenth") << QDate(2026, 2, 26) << "丙午年（马年）正月初十";
    }
    void lunarDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, lunar);
        const std::optional<lunar::LunarDate> converted = lunar::fromSolar(date);
        QVERIFY(converted);
        QCOMPARE(lunar::fullText(*converted), lunar);
    }

    // Published dates and times (Beijing); the two late in the evening show that the day is right.
    void solarTerm_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");  // invalid: only the date is checked
        QTest::newRow("清明 2026") << 2026 << "清明" << QDate(2026, 4, 5) << QTime();
        QTest::newRow("冬至 2026") << 2026 << "冬至" << QDate(2026, 12, 22) << QTime();
        QTest::newRow("立春 2024") << 2024 << "立春" << QDate(2024, 2, 4) << QTime(16, 27);
        QTest::newRow("春分 2024") << 2024 << "春分" << QDate(2024, 3, 20) << QTime(11, 6);
        QTest::newRow("夏至 2024") << 2024 << "夏至" << QDate(2024, 6, 21) << QTime(4, 51);
        QTest::newRow("冬至 2025, late evening") << 2025 << "冬至" << QDate(2025, 12, 21) << QTime(23, 3);
        QTest::newRow("小寒 2023, late evening") << 2023 << "小寒" << QDate(2023, 1, 5) << QTime(23, 5);
    }
    void solarTerm()
    {
        QFETCH(int, year);
        QFETCH(QString, name);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        int term = 0;
        // An unknown name leaves term at TermCount, and the check after the loop stops the slot
        // before that number reaches termDate.
        while (term < lunar::TermCount && lunar::termName(term) != name)
            ++term;
        QVERIFY(term < lunar::TermCount);
        QCOMPARE(lunar::termDate(year, term), date);
        if (time.isValid()) {
            // The fixed offset of 28800 seconds keeps the comparison independent of the computer's
            // time zone. The published times are given to the minute, and two minutes either way
            // are allowed.
            const QDateTime published(date, time, QTimeZone(8 * 3600));
            const qint64 offBy = lunar::termMoment(year, term).secsTo(published);
            QVERIFY2(std::abs(offBy) <= 120, qPrintable(QString::number(offBy)));
        }
        QCOMPARE(lunar::termOn(date).value_or(-1), term);
        QVERIFY(!lunar::termOn(date.addDays(1)));
        QCOMPARE(lunar::dayLabel(date), name);
    }

    // Over the calendar's span every term falls in its own month, the first of a month before the
    // 10th and the second after the 15th.
    void termsFallInTheirMonths()
    {
        for (int year = 1901; year <= 2100; ++year) {
            for (int term = 0; term < lunar::TermCount; ++term) {
                // Terms count from 0 in January, two to a month: term 6 gives 6 / 2 + 1 = 4, the
                // first one of April, and term 23 is the second one of December.
                const QDate date = lunar::termDate(year, term);
                const bool second = term % 2;
                QVERIFY2(date.year() == year && date.month() == term / 2 + 1 &&
                             (second ? date.day() > 15 : date.day() < 10),
                         qPrintable(lunar::termName(term) + date.toString(Qt::ISODate)));
            }
        }
    }

    void nextTerm_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("date");
        // The starting day itself counts, so a term on that day is its own next term.
        QTest::newRow("on the day") << QDate(2026, 4, 5) << "清明" << QDate(2026, 4, 5);
        QTest::newRow("the day after") << QDate(2026, 4, 6) << "谷雨" << QDate(2026, 4, 20);
        QTest::newRow("into the next year") << QDate(2026, 12, 23) << "小寒" << QDate(2027, 1, 5);
    }
    void nextTerm()
    {
        QFETCH(QDate, from);
        QFETCH(QString, name);
        QFETCH(QDate, date);
        const lunar::TermDay next = lunar::nextTerm(from);
        QCOMPARE(lunar::termName(next.term), name);
        QCOMPARE(next.date, date);
    }

    void dayLabel_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("label");
        QTest::newRow("a day") << QDate(2026, 4, 6) << "十九";
        QTest::newRow("a month's first day") << QDate(2026, 2, 17) << "正月";
        QTest::newRow("a leap month's first day") << QDate(2023, 3, 22) << "闰二月";
        // This day has a lunar number as well, but the term's name takes its place.
        QTest::newRow("a term before the lunar day") << QDate(2026, 4, 20) << "谷雨";
    }
    void dayLabel()
    {
        QFETCH(QDate, date);
        QFETCH(QString, label);
        QCOMPARE(lunar::dayLabel(date), label);
    }
};

QTEST_APPLESS_MAIN(TestLunarCalendar)
#include "tst_lunarcalendar.moc"
