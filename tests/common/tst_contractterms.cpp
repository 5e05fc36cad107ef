/*
 * Checks the date arithmetic of contract terms with tables of worked cases: shifting by periods,
 * reading stored periods and reminder days, and working out on a given day the current end, notice
 * date, renewals and reminders. The helpers turn stored texts into the calculation's types and
 * results back into short texts, so a case reads as one line. The day is passed in and no clock is
 * read, which keeps the results the same whenever the tests run. One test compares the term
 * columns with the contract table's schema instead.
 */
#include "common/db/contractcolumns.h"
#include "common/db/contractterms.h"
#include "common/db/schema.h"

#include <QTest>

using namespace contractterms;

namespace {

// An empty text gives an invalid date, which is how a case says that a contract has no end.
QDate day(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// An invalid date gives an empty text, so "" in a table means that no such date results.
QString text(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// A period as the contract stores it: "12月", "30天", "1年"; "" for none.
Period period(const QString &stored)
{
    // The unit is the last character and the count is what stands before it: "30天" splits into 30
    // and 天. An empty text gives a period that is not set.
    if (stored.isEmpty())
        return {};
    return periodOf(stored.chopped(1).toInt(), stored.right(1));
}

QStringList renewalsShown(const QList<Renewal> &renewals)
{
    QStringList shown;
    // One renewal reads "2027-01-03>2028-01-03#1": the end it started from, the end it reached,
    // and its number counted over the contract's life.
    for (const Renewal &r : renewals)
        shown << QStringLiteral("%1>%2#%3").arg(text(r.from), text(r.to)).arg(r.number);
    return shown;
}

QStringList remindersShown(const QList<Reminder> &reminders)
{
    QStringList shown;
    // 止 marks days before the end and 知 days before the notice date, so "2027-03-01 知30" falls 30
    // days before the notice date.
    for (const Reminder &r : reminders)
        shown << QStringLiteral("%1 %2%3")
                     .arg(text(r.date), r.before == Before::End ? QStringLiteral("止") : QStringLiteral("知"))
                     .arg(r.days);
    return shown;
}

}  // namespace

class TestContractTerms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The terms' columns are contract columns with a title and the kind the table gives them; every
    // column of the table has a title, for the history and the field lists.
    void termColumnsAreTitledContractColumns()
    {
        const TableDef *contracts = schema::table(QStringLiteral("pactinfo"));
        for (const ContractColumn &c : contractTermColumns()) {
            const ColumnDef *column = contracts->column(QLatin1String(c.field));
            QVERIFY2(column, c.field);
            QCOMPARE(column->since, 5);
            // Kinds other than bit and date, integers among them, are expected as text fields.
            const FieldKind kind = column->kind == ColumnKind::Bit ? FieldKind::Bit
                : column->kind == ColumnKind::DateText             ? FieldKind::Date
                                                                   : FieldKind::Text;
            QVERIFY2(c.kind == kind, c.field);
        }
        for (const ColumnDef &column : contracts->columns) {
            // A title equal to the column's own name counts as missing. The identity column is
            // exempt.
            if (column.kind != ColumnKind::Identity)
                QVERIFY2(contractFieldTitle(column.name) != column.name, qPrintable(column.name));
        }
        QCOMPARE(contractFieldTitle(QStringLiteral("kxycs")), QStringLiteral("可续约次数"));
    }

    void shiftsByPeriods_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("by");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("to");
        const auto row = [](const char *name, const char *from, const char *by, int times, const char *to) {
            QTest::newRow(name) << QString::fromUtf8(from) << QString::fromUtf8(by) << times << QString::fromUtf8(to);
        };
        // The day of the month is kept where the target month has it and cut to the month's last
        // day where not: the 31st, and the 30th two cases on, both land on 28 February.
        row("31 January + 1 month", "2027-01-31", "1月", 1, "2027-02-28");
        row("31 January + 1 month, leap year", "2028-01-31", "1月", 1, "2028-02-29");
        row("30 January + 1 month", "2027-01-30", "1月", 1, "2027-02-28");
        row("15 March + 1 month", "2027-03-15", "1月", 1, "2027-04-15");
        // A date on its month's last day stays on a last day, so 28 February 2027 goes to 31 March
        // and not to the 28th.
        row("last of February to the last of March", "2027-02-28", "1月", 1, "2027-03-31");
        row("30 April to 31 May", "2027-04-30", "1月", 1, "2027-05-31");
        // In 2028 the 28th is not February's last day, so the month-end rule does not apply and
        // the day is kept.
        row("28 February in a leap year is no month end", "2028-02-28", "1月", 1, "2028-03-28");
        row("29 February + 1 year", "2028-02-29", "1年", 1, "2029-02-28");
        // 28 February 2027 is a month end and so reaches the 29th in 2028.
        row("28 February + 1 year into a leap year", "2027-02-28", "1年", 1, "2028-02-29");
        row("29 February + 4 years", "2024-02-29", "4年", 1, "2028-02-29");
        row("months across a year", "2026-11-30", "3月", 1, "2027-02-28");
        row("two periods at once", "2027-01-31", "1月", 2, "2027-03-31");
        // A negative count goes back by the same rules. 30 June is a month end, so three months
        // earlier gives 31 March.
        row("31 March - 1 month", "2027-03-31", "1月", -1, "2027-02-28");
        row("31 March - 1 month, leap year", "2028-03-31", "1月", -1, "2028-02-29");
        row("30 June - 3 months", "2027-06-30", "3月", -1, "2027-03-31");
        row("15 February - 2 months", "2027-02-15", "2月", -1, "2026-12-15");
        // Days are counted plainly, without the month-end rule: 15 days back from 15 January is 31
        // December, 15 more is 16 December.
        row("days back across a year", "2027-01-15", "30天", -1, "2026-12-16");
        row("a day back to 29 February", "2028-03-01", "1天", -1, "2028-02-29");
    }
    void shiftsByPeriods()
    {
        QFETCH(QString, from);
        QFETCH(QString, by);
        QFETCH(int, times);
        QTEST(text(shifted(day(from), period(by), times)), "to");
    }

    void readsStoredPeriods_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("set");
        QTest::addColumn<int>("unitNumber");
        QTest::newRow("days") << 30 << "天" << true << int(Unit::Day);
        QTest::newRow("months") << 6 << "月" << true << int(Unit::Month);
        QTest::newRow("years, with blanks") << 1 << " 年 " << true << int(Unit::Year);
        // Where the period is not to be set, the last column is a filler that the test does not
        // compare.
        QTest::newRow("no count") << 0 << "月" << false << 0;
        QTest::newRow("a negative count") << -3 << "月" << false << 0;
        QTest::newRow("weeks are no unit") << 2 << "周" << false << 0;
        QTest::newRow("no unit") << 2 << "" << false << 0;
    }
    void readsStoredPeriods()
    {
        QFETCH(int, count);
        QFETCH(QString, unit);
        QFETCH(bool, set);
        const Period p = periodOf(count, unit);
        QCOMPARE(p.isSet(), set);
        if (set) {
            QCOMPARE(p.count, count);
            QTEST(int(p.unit), "unitNumber");
            // The unit's text must lead back to what was stored, without the blanks around it.
            QCOMPARE(unitText(p.unit), unit.trimmed());
        }
    }

    void readsReminderDays_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("normal");
        // The normal form runs from the most days to the fewest, without repeats and with plain
        // commas, whatever order or separator was typed.
        QTest::newRow("as stored") << "90,60,30,7" << true << "90,60,30,7";
        QTest::newRow("any order") << "7,90,30" << true << "90,30,7";
        QTest::newRow("Chinese commas") << "30，7" << true << "30,7";
        QTest::newRow("enumeration commas") << "60、30、7" << true << "60,30,7";
        QTest::newRow("blanks") << " 30 , 7 " << true << "30,7";
        QTest::newRow("blanks only between") << "30 7" << true << "30,7";
        QTest::newRow("twice the same") << "30,7,30" << true << "30,7";
        QTest::newRow("on the day") << "0" << true << "0";
        // 0 to 3660 days are accepted; 3661 is the first refused.
        QTest::newRow("the longest") << "3660" << true << "3660";
        // An empty text is valid and means no days, unlike a text that cannot be read.
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("too far ahead") << "3661" << false << "";
        // The value would be 30, yet a number written with this many digits is refused.
        QTest::newRow("many digits") << "000000030" << false << "";
        // One bad entry refuses the whole text; the valid 30 is not kept.
        QTest::newRow("negative") << "30,-7" << false << "";
        QTest::newRow("a fraction") << "1.5" << false << "";
        QTest::newRow("words") << "三十" << false << "";
        QTest::newRow("another separator") << "30;7" << false << "";
    }
    void readsReminderDays()
    {
        QFETCH(QString, stored);
        QFETCH(bool, valid);
        const std::optional<QList<int>> days = parseOffsets(stored);
        QCOMPARE(days.has_value(), valid);
        if (valid)
            QTEST(offsetsText(*days), "normal");
    }

    // The contract's days, else its class's, else the installation's; what is not valid is passed
    // over.
    void takesTheFirstReminderDaysNamed_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("taken");
        QTest::newRow("the contract's") << QStringList{"15", "30,7", "90"} << "15";
        QTest::newRow("the class's") << QStringList{"", "30,7", "90"} << "30,7";
        QTest::newRow("the installation's") << QStringList{"", "", "90,60"} << "90,60";
        // An unreadable text and an empty one are both passed over, so the third text decides. An
        // empty text is valid for parseOffsets but names no days.
        QTest::newRow("over an invalid text") << QStringList{"三十", "", "60"} << "60";
        QTest::newRow("none") << QStringList{"", ""} << "";
    }
    void takesTheFirstReminderDaysNamed()
    {
        QFETCH(QStringList, texts);
        QTEST(offsetsText(firstOffsets(texts)), "taken");
    }

    // A contract's terms on a day. Renewal and notice as "12月", "30天", "" for none; allowed 0 is
    // no limit; renewals as "from>to#number".
    void datesOnADay_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("autoRenew");
        QTest::addColumn<QString>("renewal");
        QTest::addColumn<int>("allowed");
        QTest::addColumn<int>("done");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("currentEnd");
        QTest::addColumn<QString>("noticeDate");
        QTest::addColumn<QString>("nextEnd");
        QTest::addColumn<QStringList>("renewals");
        QTest::addColumn<int>("doneAfter");
        QTest::addColumn<bool>("ended");
        const auto row = [](const char *name, const char *end, bool autoRenew, const char *renewal, int allowed,
                            int done, const char *notice, const char *today, const char *currentEnd,
                            const char *noticeDate, const char *nextEnd, const QStringList &renewals, int doneAfter,
                            bool ended) {
            const auto t = [](const char *text) { return QString::fromUtf8(text); };
            QTest::newRow(name) << t(end) << autoRenew << t(renewal) << allowed << done << t(notice) << t(today)
                                << t(currentEnd) << t(noticeDate) << t(nextEnd) << renewals << doneAfter << ended;
        };
        const QStringList none;
        // Without an end there is nothing to renew, give notice of or end, even with automatic
        // renewal on.
        row("no end date", "", true, "1年", 0, 0, "30天", "2027-01-04", "", "", "", none, 0, false);
        // The notice date lies three months before the end, a month end: 30 June gives 31 March.
        // The next end is one renewal further on.
        row("a running term", "2027-06-30", true, "1年", 0, 0, "3月", "2027-01-04", "2027-06-30", "2027-03-31",
            "2028-06-30", none, 0, false);
        // A term ends only after its last day, so on that day it is neither renewed nor ended.
        row("the last day still runs", "2027-01-04", true, "1年", 0, 0, "", "2027-01-04", "2027-01-04", "",
            "2028-01-04", none, 0, false);
        // One day past the end the renewal counts: the end moves twelve months on, and the notice
        // date is taken from the new end, 30 days before 3 January 2028.
        row("ended yesterday, renewed", "2027-01-03", true, "12月", 0, 0, "30天", "2027-01-04", "2028-01-03",
            "2027-12-04", "2029-01-03", {"2027-01-03>2028-01-03#1"}, 1, false);
        // Renewals are caught up one period at a time until the end is no longer before the day:
        // five steps from 31 January to 30 June, numbered 5 to 9 because four were done already.
        row("missed terms at month ends", "2024-01-31", true, "1月", 0, 4, "", "2024-06-10", "2024-06-30", "",
            "2024-07-31",
            {"2024-01-31>2024-02-29#5", "2024-02-29>2024-03-31#6", "2024-03-31>2024-04-30#7", "2024-04-30>2024-05-31#8",
             "2024-05-31>2024-06-30#9"},
            9, false);
        // a term that ends on the 30th reaches February's last day, and month ends from then on
        row("the 30th through February", "2027-01-30", true, "1月", 0, 0, "", "2027-03-05", "2027-03-31", "",
            "2027-04-30", {"2027-01-30>2027-02-28#1", "2027-02-28>2027-03-31#2"}, 2, false);
        // The third of three renewals is used here, so there is no next end to show.
        row("the last renewal", "2026-12-31", true, "1年", 3, 2, "2月", "2027-01-04", "2027-12-31", "2027-10-31", "",
            {"2026-12-31>2027-12-31#3"}, 3, false);
        row("renewals used up", "2026-12-31", true, "1年", 3, 3, "", "2027-01-04", "2026-12-31", "", "", none, 3, true);
        // Two renewals were left and carry the end to 31 December 2022, still before the day, so
        // the contract has ended with all three used.
        row("renewals run out while missed", "2020-12-31", true, "1年", 3, 1, "", "2027-01-04", "2022-12-31", "", "",
            {"2020-12-31>2021-12-31#2", "2021-12-31>2022-12-31#3"}, 3, true);
        row("no limit", "2026-12-31", true, "6月", 0, 57, "", "2027-01-04", "2027-06-30", "", "2027-12-31",
            {"2026-12-31>2027-06-30#58"}, 58, false);
        row("no automatic renewal", "2026-12-31", false, "1年", 0, 0, "1月", "2027-01-04", "2026-12-31", "2026-11-30",
            "", none, 0, true);
        // Automatic renewal needs a period to renew by; without one the contract ends like any
        // other.
        row("automatic without a period", "2026-12-31", true, "", 0, 0, "", "2027-01-04", "2026-12-31", "", "", none, 0,
            true);
        // The notice date is given even when it has already passed: 16 December lies before the
        // day asked about.
        row("notice across a year", "2027-01-15", false, "", 0, 0, "30天", "2027-01-04", "2027-01-15", "2026-12-16", "",
            none, 0, false);
        row("notice from 29 February", "2028-02-29", true, "1年", 0, 0, "1年", "2027-01-04", "2028-02-29", "2027-02-28",
            "2029-02-28", none, 0, false);
    }
    void datesOnADay()
    {
        QFETCH(QString, end);
        QFETCH(bool, autoRenew);
        QFETCH(QString, renewal);
        QFETCH(int, allowed);
        QFETCH(int, done);
        QFETCH(QString, notice);
        QFETCH(QString, today);
        Terms terms;
        terms.end = day(end);
        terms.autoRenew = autoRenew;
        terms.renewal = period(renewal);
        terms.renewalsAllowed = allowed;
        terms.renewalsDone = done;
        terms.notice = period(notice);
        // The day is an argument, so each case fixes its own today.
        const Dates d = datesOn(terms, day(today));
        QTEST(text(d.end), "currentEnd");
        QTEST(text(d.notice), "noticeDate");
        QTEST(text(d.nextEnd), "nextEnd");
        QTEST(renewalsShown(d.renewals), "renewals");
        QTEST(d.renewalsDone, "doneAfter");
        QTEST(d.ended, "ended");
    }

    // Days before the end (止) and before the notice date (知), by date; of the term current on
    // the day.
    void remindsBeforeTheEndAndTheNoticeDate_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QStringList>("reminders");
        const auto row = [](const char *name, const char *end, const char *notice, const char *days,
                            const QStringList &reminders) {
            QTest::newRow(name) << QString::fromUtf8(end) << QString::fromUtf8(notice) << QString::fromUtf8(days)
                                << QStringLiteral("2027-01-04") << reminders;
        };
        // The list is ordered by date over both kinds and keeps days gone by: 90 days before 31
        // March is 31 December 2026, before the 4 January these cases use as today.
        row("end and notice", "2027-06-30", "3月", "90,30,7",
            {"2026-12-31 知90", "2027-03-01 知30", "2027-03-24 知7", "2027-04-01 止90", "2027-05-31 止30",
             "2027-06-23 止7"});
        // Without a notice period the 知 reminders drop out; 0 reminds on the last day itself.
        row("no notice period", "2027-03-01", "", "30,7,0", {"2027-01-30 止30", "2027-02-22 止7", "2027-03-01 止0"});
        row("across a year and 29 February", "2028-03-10", "10天", "60,10",
            {"2027-12-31 知60", "2028-01-10 止60", "2028-02-19 知10", "2028-02-29 止10"});
        // The term ended before the day and was renewed to 31 December 2027, so the reminders
        // count from that end and from its notice date, 30 November.
        row("of the renewed term", "2026-12-31", "1月", "30", {"2027-10-31 知30", "2027-12-01 止30"});
        row("no days", "2027-06-30", "1月", "", {});
    }
    void remindsBeforeTheEndAndTheNoticeDate()
    {
        QFETCH(QString, end);
        QFETCH(QString, notice);
        QFETCH(QString, days);
        QFETCH(QString, today);
        Terms terms;
        terms.end = day(end);
        terms.autoRenew = true;
        terms.renewal = period(QStringLiteral("1年"));
        terms.notice = period(notice);
        // value() throws on a text that parseOffsets refuses, so the cases here must name valid
        // days.
        terms.offsets = parseOffsets(days).value();
        QTEST(remindersShown(datesOn(terms, day(today)).reminders), "reminders");
    }

    // Settings edited after a reminder was shown give the dates of the new settings at once.
    void editedTermsCountAtOnce()
    {
        Terms terms;
        terms.end = day(QStringLiteral("2027-06-30"));
        terms.notice = period(QStringLiteral("3月"));
        terms.offsets = {30};
        const QDate today = day(QStringLiteral("2027-03-05"));
        // Notice falls on 31 March, three months before the end; 30 days earlier is 1 March. The
        // end's own reminder is 31 May.
        QCOMPARE(remindersShown(datesOn(terms, today).reminders), (QStringList{"2027-03-01 知30", "2027-05-31 止30"}));
        terms.notice = period(QStringLiteral("1月"));
        terms.offsets = {7};
        terms.end = day(QStringLiteral("2027-09-30"));
        // The same object goes in again with three fields changed. Nothing of the first call may
        // linger: the notice date is now 31 August, a month before 30 September, and both
        // reminders lie seven days ahead of their dates.
        const Dates d = datesOn(terms, today);
        QCOMPARE(text(d.notice), QStringLiteral("2027-08-31"));
        QCOMPARE(remindersShown(d.reminders), (QStringList{"2027-08-24 知7", "2027-09-23 止7"}));
    }
};

// Date arithmetic and the schema's tables need no application object, so none is created.
QTEST_APPLESS_MAIN(TestContractTerms)
#include "tst_contractterms.moc"
