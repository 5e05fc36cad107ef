// Payment plans: equal instalments, the plan's sum against the contract amount, and the payments
// that settle instalments, as the engine matches them.
#include "common/db/paymentplan.h"
#include "tests/support/testdb.h"

#include <QTest>

using paymentplan::Instalment;
using paymentplan::Interval;
using paymentplan::Selection;

namespace {

// The contract the tests look at. HT-2 stands beside it in most of them, so that a query not
// restricted to one contract would show.
const char *const Contract = "HT-1";

// An empty or malformed text gives an invalid QDate rather than an error. The row "no first date"
// of generation relies on that to hand generate() a missing date.
QDate day(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

Money money(const QString &text)
{
    // A text that does not parse becomes -999999 and not zero, so a mistyped amount in a row
    // cannot pass for an amount of nothing.
    return Money::parse(text).value_or(Money::fromWhole(-999999));
}

// A plan as "due=amount" (due also "" for none), instalments divided by ";".
QString planText(const QList<Instalment> &plan)
{
    // The number stands in front, as in "2 2027-02-28=75", and an instalment without a due date
    // prints nothing between the space and the "=". The list is not sorted here, so a comparison
    // of two texts checks the order of the plan as well as its content.
    QStringList parts;
    for (const Instalment &i : plan)
        parts << QStringLiteral("%1 %2=%3").arg(i.number).arg(i.due.toString(Qt::ISODate), i.amount.toPlain());
    return parts.join(u';');
}

// The type decides the word for a settled instalment, 已收 for 收款 and 已付 for 付款. The amount is 1000
// and htjf is 本公司 for each contract made here, so contracts differ only in number, name, type,
// salesperson and htyf.
void addContract(Database &db, const QString &number, const QString &type = QStringLiteral("收款"),
                 const QString &salesperson = {}, const QString &partyB = {})
{
    db.exec("insert into pactinfo (htbh, htmc, htje, sfklx, ywy, htjf, htyf) values (?, ?, ?, ?, ?, ?, ?)",
            {number, QString(QStringLiteral("合同") + number), QVariant::fromValue(Money::fromWhole(1000)), type,
             salesperson, QStringLiteral("本公司"), partyB});
}

// Instalments "due=amount;…" in this order; their ids by number from 1.
QList<qint64> addPlan(Database &db, const QString &contract, const QString &plan)
{
    // Collected in the order of the text, so the id of instalment n is at index n - 1; addPayments
    // counts on this when it resolves "@n".
    QList<qint64> ids;
    int number = 0;
    for (const QString &part : plan.split(u';', Qt::SkipEmptyParts)) {
        // split keeps empty parts here, so "=100" yields an empty first part and the instalment is
        // stored with an empty dqrq, that is without a due date.
        const QStringList dueAndAmount = part.split(u'=');
        // The values stand in a braced list, which C++ evaluates from left to right. ++number has
        // therefore taken effect when the last value is built: the first pass stores qc 1 together
        // with 第1期.
        db.exec("insert into htfkjh (htbh, qc, dqrq, je, yt) values (?, ?, ?, ?, ?)",
                {contract, ++number, dueAndAmount[0], QVariant::fromValue(money(dueAndAmount[1])),
                 QStringLiteral("第%1期").arg(number)});
        // The highest id is the row just inserted, as long as ids rise and nothing else writes to
        // this test's database in between.
        ids << db.scalar("select max(id) from htfkjh").toLongLong();
    }
    return ids;
}

// Payments "date=amount" or "date=amount@n", n the instalment of `chosenFrom` the payment names.
void addPayments(Database &db, const QString &contract, const QString &payments, const QList<qint64> &chosenFrom)
{
    // Static, so the count runs on through later calls and later rows: a payment number sfbh is
    // not used twice in one run of the program, whichever contract it belongs to.
    static int serial = 0;
    // Skipping empty parts lets a row give "" for no payments; otherwise the one empty part would
    // have no "=" and the index below would run past the end of its list.
    for (const QString &part : payments.split(u';', Qt::SkipEmptyParts)) {
        const QStringList dateAndRest = part.split(u'=');
        const QStringList amountAndChoice = dateAndRest[1].split(u'@');
        // "2027-01-10=80@2" takes chosenFrom[1], as the text counts from 1 and the list from 0.
        // Without "@" the payment stores 0, which names no instalment. A text with "@n" needs a
        // list of at least n ids; the callers that pass an empty list use no "@".
        const qint64 chosen = amountAndChoice.size() > 1 ? chosenFrom[amountAndChoice[1].toInt() - 1] : 0;
        // Only sjje carries the amount while fpje stays zero, so what the tests see as paid can
        // only come from sjje.
        db.exec("insert into sfkjl (htbh, sfbh, fpje, sjje, sfrq, jhid) values (?, ?, ?, ?, ?, ?)",
                {contract, QStringLiteral("SF-%1").arg(++serial), QVariant::fromValue(Money()),
                 QVariant::fromValue(money(amountAndChoice[0])), dateAndRest[0], chosen});
    }
}

// Each instalment as "paid/outstanding status".
QString statesText(const QList<paymentplan::InstalmentState> &states)
{
    // Kept in the order instalmentsOf() returns, which is part of what the tests compare. The
    // instalment's own number is not shown.
    QStringList parts;
    for (const paymentplan::InstalmentState &s : states)
        parts << QStringLiteral("%1/%2 %3").arg(s.paid.toPlain(), s.outstanding.toPlain(), s.statusText);
    return parts.join(u';');
}

}  // namespace

// Lets the two types travel as columns of test data, which are kept as QVariant. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Interval)
Q_DECLARE_METATYPE(Selection)

class TestPaymentPlan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest pairs this with generation() by name and runs that once for each row. The column names
    // and types have to match the QFETCH calls there, or the fetch aborts the test at run time.
    void generation_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<Interval>("interval");
        QTest::addColumn<QString>("plan");
        // The day is cut to 28 in February but is back at 31 in March, so a short month does not
        // shorten the dates that follow it.
        QTest::newRow("31 January, monthly") << "300" << 4 << "2027-01-31" << Interval::Monthly
                                             << "1 2027-01-31=75;2 2027-02-28=75;3 2027-03-31=75;4 2027-04-30=75";
        QTest::newRow("a leap February") << "20" << 2 << "2028-01-31" << Interval::Monthly
                                         << "1 2028-01-31=10;2 2028-02-29=10";
        // Adding a month to 30 April by day number would give 30 May. The expected 31 May shows
        // that a first date on a month's end puts the later ones on month ends too.
        QTest::newRow("a month's last day stays the last")
            << "20" << 2 << "2027-04-30" << Interval::Monthly << "1 2027-04-30=10;2 2027-05-31=10";
        // A first date that is not a month's end keeps its day number, here the 15th, and the year
        // rolls over with the month.
        QTest::newRow("mid-month, over the year")
            << "20" << 2 << "2027-12-15" << Interval::Monthly << "1 2027-12-15=10;2 2028-01-15=10";
        // Quarters are steps of three months under the same rule for month ends: 31 January, 30
        // April, 31 July, 31 October.
        QTest::newRow("quarterly from 31 January")
            << "1000" << 4 << "2027-01-31" << Interval::Quarterly
            << "1 2027-01-31=250;2 2027-04-30=250;3 2027-07-31=250;4 2027-10-31=250";
        // 100 / 3 is cut down to whole cents, 33.33. Two of these make 66.66, and the last
        // instalment takes the rest, 33.34, so the sum is exact.
        QTest::newRow("the remainder cents on the last") << "100" << 3 << "2027-03-10" << Interval::Monthly
                                                         << "1 2027-03-10=33.33;2 2027-04-10=33.33;3 2027-05-10=33.34";
        // 0.05 / 7 is below a cent, so the first six instalments are 0 and the seventh carries the
        // whole 0.05. Instalments of nothing are still made, and the count asked for is kept.
        QTest::newRow("less than a cent each") << "0.05" << 7 << "2027-03-10" << Interval::Quarterly
                                               << "1 2027-03-10=0;2 2027-06-10=0;3 2027-09-10=0;4 2027-12-10=0;"
                                                  "5 2028-03-10=0;6 2028-06-10=0;7 2028-09-10=0.05";
        // Half of 10.0001 is cut to 5.00 and the last takes 5.0001: shares are whole cents, though
        // the amount itself holds four decimals.
        QTest::newRow("ten-thousandths go to the last")
            << "10.0001" << 2 << "2027-03-10" << Interval::Monthly << "1 2027-03-10=5;2 2027-04-10=5.0001";
        QTest::newRow("one instalment") << "99.99" << 1 << "2027-03-10" << Interval::Monthly << "1 2027-03-10=99.99";
        // A count of 0, a missing first date and a negative total each give an empty plan, not an
        // error; this row and the next two cover one each.
        QTest::newRow("no instalments") << "100" << 0 << "2027-03-10" << Interval::Monthly << "";
        QTest::newRow("no first date") << "100" << 2 << "" << Interval::Monthly << "";
        QTest::newRow("a negative total") << "-100" << 2 << "2027-03-10" << Interval::Monthly << "";
    }
    void generation()
    {
        QFETCH(QString, total);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(Interval, interval);
        QFETCH(QString, plan);
        const QList<Instalment> made = paymentplan::generate(money(total), count, day(first), interval);
        QCOMPARE(planText(made), plan);
        // The rows that expect an empty plan have totals of 100 or -100, which a sum over nothing
        // cannot equal, so the sum is compared only when instalments were made.
        if (!made.isEmpty())
            QCOMPARE(paymentplan::sumOf(made), money(total));
    }

    void excess_data()
    {
        QTest::addColumn<QString>("amounts");
        QTest::addColumn<QString>("contractAmount");
        QTest::addColumn<QString>("excess");
        // At or below the contract amount the excess is 0; it does not turn negative, as 600 -
        // 1000 would.
        QTest::newRow("equal") << "600;400"
                               << "1000"
                               << "0";
        QTest::newRow("below") << "600"
                               << "1000"
                               << "0";
        QTest::newRow("a cent over") << "600;400.01"
                                     << "1000"
                                     << "0.01";
        // 0.1 + 0.2 - 0.2999 has to come out as exactly 0.0001. Binary floating point would miss
        // it, so this row guards the exact sum at the fourth decimal.
        QTest::newRow("a ten-thousandth over") << "0.1;0.2"
                                               << "0.2999"
                                               << "0.0001";
        // A contract amount of 0 counts as a limit and not as "no limit": the whole 12.5 is
        // excess.
        QTest::newRow("over a contract of nothing") << "12.5"
                                                    << "0"
                                                    << "12.5";
    }
    void excess()
    {
        QFETCH(QString, amounts);
        QFETCH(QString, contractAmount);
        QFETCH(QString, excess);
        QList<Instalment> plan;
        // Only the amounts matter to the sum, so number, date and the other fields are the same
        // filler for each instalment.
        for (const QString &a : amounts.split(u';'))
            plan << Instalment{0, 0, QDate(2027, 1, 1), money(a), {}, {}};
        const Money over = paymentplan::excessOver(plan, money(contractAmount));
        QCOMPARE(over, money(excess));
        // The text of the row goes into the expected message as it stands, so a row must write its
        // excess the way the message prints amounts: "12.5", not "12.50".
        QCOMPARE(paymentplan::excessMessage(over), QStringLiteral("付款计划合计超出合同金额 %1 元").arg(excess));
    }

    // One contract's instalments with its payments, on a day: "paid/outstanding status" each,
    // oldest due first. Another contract's payments never count.
    void matching_data()
    {
        // The day is a column because the status depends on it; passing it in keeps the rows
        // independent of the clock. The states are expected in order of due date, which need not
        // be the order of entry.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("states");
        // Shared by the rows that do not need a plan of their own: two instalments of 100, due at
        // the ends of January and February.
        const QString plan = QStringLiteral("2027-01-31=100;2027-02-28=100");
        QTest::newRow("nothing paid") << "收款" << plan << ""
                                      << "2027-01-15"
                                      << "0/100 未到期;0/100 未到期";
        // 150 settles the first with 100, and the 50 left over goes to the second, which is then
        // partly paid.
        QTest::newRow("oldest first") << "收款" << plan << "2027-01-10=150"
                                      << "2027-01-15"
                                      << "100/0 已收;50/50 部分";
        // Here instalment 1 is due in February and instalment 2 in January. The money goes to
        // January first, so due dates decide and not numbers or ids.
        QTest::newRow("oldest first whatever the entry order") << "收款"
                                                               << "2027-02-28=100;2027-01-31=100"
                                                               << "2027-01-10=150"
                                                               << "2027-01-15"
                                                               << "100/0 已收;50/50 部分";
        // 30 and 90.5 make 120.5: 100 settles the first and 20.5 goes to the second, leaving 79.5
        // outstanding.
        QTest::newRow("several payments add up") << "收款" << plan << "2027-01-10=30;2027-01-11=90.5"
                                                 << "2027-01-15"
                                                 << "100/0 已收;20.5/79.5 部分";
        QTest::newRow("a payment for the later one") << "收款" << plan << "2027-01-10=80@2"
                                                     << "2027-01-15"
                                                     << "0/100 未到期;80/20 部分";
        // The 150 names the second instalment and settles it with 100. The surplus of 50 then goes
        // to the oldest one still open, which is the first.
        QTest::newRow("a chosen one's surplus flows on") << "收款" << plan << "2027-01-10=150@2"
                                                         << "2027-01-15"
                                                         << "50/50 部分;100/0 已收";
        // The 100 paid on the 20th names the first instalment and settles it alone; the earlier 60
        // names none and ends up on the second.
        QTest::newRow("chosen go first, also when paid later") << "收款" << plan << "2027-01-05=60;2027-01-20=100@1"
                                                               << "2027-01-25"
                                                               << "100/0 已收;60/40 部分";
        // 250 covers both instalments and 50 is left with nowhere to go. Paid stops at the
        // instalment's amount and outstanding at 0.
        QTest::newRow("paid beyond the plan") << "收款" << plan << "2027-01-10=250"
                                              << "2027-03-15"
                                              << "100/0 已收;100/0 已收";
        QTest::newRow("exactly the plan") << "付款" << plan << "2027-01-10=100;2027-02-10=100"
                                          << "2027-03-15"
                                          << "100/0 已付;100/0 已付";
        // An instalment is overdue only from the day after its due date, so on 31 January the
        // first is still 未到期; the next row looks at 1 February.
        QTest::newRow("due today is not overdue") << "收款" << plan << ""
                                                  << "2027-01-31"
                                                  << "0/100 未到期;0/100 未到期";
        QTest::newRow("overdue the day after") << "收款" << plan << ""
                                               << "2027-02-01"
                                               << "0/100 逾期;0/100 未到期";
        // Overdue outranks partly paid: the status is 逾期 and not 部分, while the amounts still show
        // the 50 received.
        QTest::newRow("part paid and overdue") << "收款" << plan << "2027-01-10=50"
                                               << "2027-03-01"
                                               << "50/50 逾期;0/100 逾期";
        // The payment came on 10 March, after the due date of 31 January. Once an instalment is
        // settled, the day it was paid on no longer matters to its status.
        QTest::newRow("settled is never overdue") << "付款" << plan << "2027-03-10=100"
                                                  << "2027-03-11"
                                                  << "100/0 已付;0/100 逾期";
        // A contract that is neither 收款 nor 付款 gets both words, 已收(已付).
        QTest::newRow("neither type") << "" << plan << "2027-01-10=100"
                                      << "2027-01-15"
                                      << "100/0 已收(已付);0/100 未到期";
        // The undated instalment is entered first but listed and paid last: of the 150, 100 goes
        // to January and 50 to it. Even in 2030 it is 部分 and not 逾期, as there is no day it could
        // have missed.
        QTest::newRow("no due date last, never overdue") << "收款"
                                                         << "=100;2027-01-31=100"
                                                         << "2027-01-10=150"
                                                         << "2030-01-01"
                                                         << "100/0 已收;50/50 部分";
    }
    void matching()
    {
        QFETCH(QString, type);
        QFETCH(QString, plan);
        QFETCH(QString, payments);
        QFETCH(QString, today);
        QFETCH(QString, states);
        TestDatabase t;
        Database &db = t.db();
        addContract(db, QLatin1String(Contract), type);
        addContract(db, QStringLiteral("HT-2"));
        const QList<qint64> ids = addPlan(db, QLatin1String(Contract), plan);
        // Due before either instalment of the contract under test, with 70 paid on it below. If
        // contracts were mixed, this instalment or its 70 would show in the states, even in the
        // row "nothing paid".
        addPlan(db, QStringLiteral("HT-2"), QStringLiteral("2027-01-01=100"));
        addPayments(db, QLatin1String(Contract), payments, ids);
        addPayments(db, QStringLiteral("HT-2"), QStringLiteral("2027-01-01=70"), {});
        const QList<paymentplan::InstalmentState> got =
            paymentplan::instalmentsOf(db, QLatin1String(Contract), day(today));
        QCOMPARE(statesText(got), states);
        // the status shown and the status told agree
        for (const paymentplan::InstalmentState &s : got)
            QCOMPARE(s.statusText, paymentplan::statusText(s.status, type));
    }

    // A payment that names an instalment of another contract, or one deleted since, is matched by
    // due date like any other.
    void aChoiceOutsideThePlanIsMatchedByDueDate()
    {
        TestDatabase t;
        Database &db = t.db();
        addContract(db, QLatin1String(Contract));
        addContract(db, QStringLiteral("HT-2"));
        const QList<qint64> own = addPlan(db, QLatin1String(Contract), QStringLiteral("2027-01-31=100;2027-02-28=100"));
        const QList<qint64> other = addPlan(db, QStringLiteral("HT-2"), QStringLiteral("2027-01-01=100"));
        // The list handed over is not the contract's own plan: "@1" becomes the id of HT-2's
        // instalment and "@3" an id 1000 above the contract's highest, which no row has. Both
        // payments fall back to the due dates, and 40 + 30 gives 70 on the first instalment.
        addPayments(db, QLatin1String(Contract), QStringLiteral("2027-01-10=40@1;2027-01-11=30@3"),
                    {other[0], own[1], own[1] + 1000});
        QCOMPARE(statesText(paymentplan::instalmentsOf(db, QLatin1String(Contract), QDate(2027, 1, 15))),
                 QStringLiteral("70/30 部分;0/100 未到期"));
        // The 40 that names HT-2's instalment does not count there either: it stays at 0 paid, and
        // is overdue since it was due on 1 January.
        QCOMPARE(statesText(paymentplan::instalmentsOf(db, QStringLiteral("HT-2"), QDate(2027, 1, 15))),
                 QStringLiteral("0/100 逾期"));
    }

    // The list of every contract's instalments, and its filters.
    void listFilters_data()
    {
        // The expected lists hold for 1 March 2027, the day listFilters() passes in, and for the
        // contracts and payments it sets up. A change to either needs the other looked at.
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<QString>("listed");  // contract:number each
        // A default Selection filters nothing, so settled instalments such as HT-1:1 are listed
        // too.
        QTest::newRow("all") << Selection{} << "HT-1:1 HT-1:2 HT-2:1 HT-2:2 HT-3:1";
        Selection overdue;
        overdue.overdueOnly = true;
        QTest::newRow("overdue") << overdue << "HT-1:2 HT-3:1";
        Selection soon;
        // From 1 to 11 March only HT-2's instalment of the 5th falls due. Overdue ones do not
        // count as due within the days.
        soon.dueWithinDays = 10;
        QTest::newRow("due within 10 days") << soon << "HT-2:1";
        // 0 is a real limit, today only, and differs from leaving the field at its default, which
        // lists everything.
        soon.dueWithinDays = 0;
        QTest::newRow("due today") << soon << "";
        // 10 April is 40 days after 1 March, so the second instalment of HT-2 now falls inside as
        // well.
        soon.dueWithinDays = 45;
        QTest::newRow("due within 45 days") << soon << "HT-2:1 HT-2:2";
        Selection partner;
        partner.partner = QStringLiteral("乙方二");
        QTest::newRow("a partner") << partner << "HT-2:1 HT-2:2";
        // 本公司 is the htjf of each contract while the row before matched an htyf: the partner
        // filter looks at both sides.
        partner.partner = QStringLiteral("本公司");
        QTest::newRow("the other side") << partner << "HT-1:1 HT-1:2 HT-2:1 HT-2:2 HT-3:1";
        Selection salesperson;
        // Part of the name is enough: 王 finds 王一 and 王三. 王四 has the contract without a plan, which
        // therefore has nothing to list.
        salesperson.salesperson = QStringLiteral("王");
        QTest::newRow("a salesperson") << salesperson << "HT-1:1 HT-1:2 HT-3:1";
        // The object still holds the salesperson, so three criteria now apply together. HT-1:2 is
        // overdue and has a 王 as salesperson, but drops out by its partner.
        salesperson.overdueOnly = true;
        salesperson.partner = QStringLiteral("乙方三");
        QTest::newRow("all criteria") << salesperson << "HT-3:1";
        Selection wildcard;
        // No salesperson has a percent sign in the name, so the list is empty. Passed to a LIKE
        // unescaped, the sign would match them all.
        wildcard.salesperson = QStringLiteral("%");
        QTest::newRow("a wildcard typed means itself") << wildcard << "";
    }
    void listFilters()
    {
        QFETCH(Selection, selection);
        QFETCH(QString, listed);
        TestDatabase t;
        Database &db = t.db();
        addContract(db, QStringLiteral("HT-1"), QStringLiteral("收款"), QStringLiteral("王一"),
                    QStringLiteral("乙方一"));
        addContract(db, QStringLiteral("HT-2"), QStringLiteral("付款"), QStringLiteral("李二"),
                    QStringLiteral("乙方二"));
        addContract(db, QStringLiteral("HT-3"), QStringLiteral("收款"), QStringLiteral("王三"),
                    QStringLiteral("乙方三"));
        addContract(db, QStringLiteral("HT-4"), QStringLiteral("收款"), QStringLiteral("王四"),
                    QStringLiteral("乙方四"));
        // today 2027-03-01: HT-1's first is paid, its second overdue; HT-2's are due on the 5th and
        // on 10 April; HT-3's is overdue though partly paid; HT-4 has no plan
        addPayments(db, QStringLiteral("HT-1"), QStringLiteral("2027-01-10=100"),
                    addPlan(db, QStringLiteral("HT-1"), QStringLiteral("2027-01-31=100;2027-02-28=100")));
        addPlan(db, QStringLiteral("HT-2"), QStringLiteral("2027-03-05=100;2027-04-10=100"));
        // The inner addPlan() runs first, being an argument, so the instalment exists when the
        // payment is stored. The payment of 1 leaves 99 open, which keeps the instalment overdue.
        addPayments(db, QStringLiteral("HT-3"), QStringLiteral("2027-02-10=1"),
                    addPlan(db, QStringLiteral("HT-3"), QStringLiteral("2027-02-15=100")));
        // A payment on a contract without instalments must not bring that contract into the list.
        addPayments(db, QStringLiteral("HT-4"), QStringLiteral("2027-02-10=1"), {});
        QStringList got;
        // The order is compared too: by contract, then by instalment. HT-3:1 comes last although
        // it is due before HT-2's.
        for (const paymentplan::Listed &l : paymentplan::list(db, selection, QDate(2027, 3, 1)))
            got << QStringLiteral("%1:%2").arg(l.contract).arg(l.state.instalment.number);
        QCOMPARE(got.join(u' '), listed);
    }

    // Saving keeps what is unchanged, stamps what changed, and deletes what the plan dropped.
    void savingAPlan()
    {
        TestDatabase t;
        Database &db = t.db();
        addContract(db, QLatin1String(Contract));
        addContract(db, QStringLiteral("HT-2"));
        // Has to outlive both saves of the other contract's plan; the count of 1 further down
        // checks that save() deletes within one contract only.
        addPlan(db, QStringLiteral("HT-2"), QStringLiteral("2027-01-01=100"));
        QList<Instalment> plan = paymentplan::generate(Money::fromWhole(300), 3, QDate(2027, 1, 31), Interval::Monthly);
        plan[0].purpose = QStringLiteral("预付款");
        paymentplan::save(db, QLatin1String(Contract), plan, {QStringLiteral("甲"), QDate(2027, 1, 4)});
        QList<Instalment> stored = paymentplan::planOf(db, QLatin1String(Contract));
        QCOMPARE(planText(stored), planText(plan));
        QCOMPARE(stored[0].purpose, QStringLiteral("预付款"));
        // New rows carry the name and day given to save() in lrr and lrrq, while xgr stays empty
        // until a later save changes the row.
        QCOMPARE(db.count("select count(*) from htfkjh where htbh=? and lrr='甲' and lrrq='2027-01-04' and xgr=''",
                          {QLatin1String(Contract)}),
                 qint64(3));

        // the first stays, the second changes, the third goes and one is added after them
        const qint64 keptId = stored[0].id, changedId = stored[1].id;
        // save() takes the list as the whole plan, so leaving an instalment out is how it gets
        // deleted.
        stored.removeLast();
        stored[1].amount = Money::fromWhole(50);
        // The new instalment is given number 0 and comes back as number 3, so save() numbers by
        // position in the list.
        stored << Instalment{0, 0, QDate(2027, 5, 15), Money::fromWhole(25), QStringLiteral("尾款"), {}};
        paymentplan::save(db, QLatin1String(Contract), stored, {QStringLiteral("乙"), QDate(2027, 1, 5)});
        QCOMPARE(planText(paymentplan::planOf(db, QLatin1String(Contract))),
                 QStringLiteral("1 2027-01-31=100;2 2027-02-28=50;3 2027-05-15=25"));
        // The first instalment was handed back as it was read, so the second save leaves xgr empty
        // although it ran under another name.
        QCOMPARE(db.scalar("select xgr from htfkjh where id=?", {keptId}).toString(), QString());
        // Name and day are joined in the query, so one comparison checks both stamps.
        QCOMPARE(db.scalar("select xgr || xgrq from htfkjh where id=?", {changedId}).toString(),
                 QStringLiteral("乙2027-01-05"));
        QCOMPARE(db.scalar("select lrr from htfkjh where yt='尾款'").toString(), QStringLiteral("乙"));
        QCOMPARE(db.count("select count(*) from htfkjh where htbh='HT-2'"), qint64(1));

        // a plan emptied is gone; then the plans of deleted contracts go
        paymentplan::save(db, QLatin1String(Contract), {}, {QStringLiteral("乙"), QDate(2027, 1, 5)});
        QCOMPARE(db.count("select count(*) from htfkjh where htbh=?", {QLatin1String(Contract)}), qint64(0));
        // Deleted straight from the table, which leaves HT-2's instalment behind for dropOrphans()
        // to find.
        db.exec("delete from pactinfo where htbh='HT-2'");
        paymentplan::dropOrphans(db);
        QCOMPARE(db.count("select count(*) from htfkjh"), qint64(0));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included after it because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPaymentPlan)
#include "tst_paymentplan.moc"
