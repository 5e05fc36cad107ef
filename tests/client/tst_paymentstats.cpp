/*
 * Runs the payment statistics queries against a test database and compares the rows with figures
 * worked out by hand. StatsFixture fills the database with contracts and records; a test then asks
 * paymentstats for a query, opens it in a Dataset and, for the sums, turns each row into a line of
 * text made of a key and amounts. These lines are sorted before they are compared, so the order of
 * rows counts just in the detail test. The plan test also checks the query's sums against
 * paymentplan, which gives the paid part of each instalment.
 */
#include "client/queries/paymentstats.h"
#include "common/db/dataset.h"
#include "common/db/paymentplan.h"
#include "tests/support/testdb.h"

#include <QTest>

using paymentstats::Type;
using paymentstats::View;

namespace {

// Binds an amount as Money rather than as text. The result of the parse is dereferenced unchecked,
// so the text has to be a valid amount.
QVariant money(const char *text)
{
    return QVariant::fromValue(*Money::parse(QString::fromLatin1(text)));
}

// HT-1: 1000.00, receipts of 300.00 and 300.00 invoiced 200.00 and 300.00. HT-2 and HT-3: the same
// salesperson, class, amount, currency and type, one record each. HT-4: overpaid. HT-5: no records.
struct StatsFixture
{
    TestDatabase t;
    StatsFixture()
    {
        // money_type and htyf are the same in each contract and so cannot split a group. HT-2 and
        // HT-3 do differ in htjf, 甲2 and 甲3, which the salesperson view has to ignore to merge
        // them.
        const QString contract = QStringLiteral("insert into pactinfo (htbh, htje, sfklx, ywy, htfl, money_type, htjf, "
                                                "htyf) values (?, ?, ?, ?, ?, '人民币', ?, '乙')");
        t.db().exec(contract, {"HT-1", money("1000"), QStringLiteral("收款"), QStringLiteral("张三"), "A", "甲1"});
        t.db().exec(contract, {"HT-2", money("500"), QStringLiteral("付款"), QStringLiteral("李四"), "B", "甲2"});
        t.db().exec(contract, {"HT-3", money("500"), QStringLiteral("付款"), QStringLiteral("李四"), "B", "甲3"});
        t.db().exec(contract, {"HT-4", money("100"), QStringLiteral("付款"), QStringLiteral("王五"), "C", "甲4"});
        t.db().exec(contract, {"HT-5", money("9"), QStringLiteral("收款"), QStringLiteral("赵六"), "D", "甲5"});
        const QString record = QStringLiteral("insert into sfkjl (htbh, sfbh, fpje, sjje) values (?, ?, ?, ?)");
        t.db().exec(record, {"HT-1", "SF-1", money("200"), money("300")});
        t.db().exec(record, {"HT-1", "SF-2", money("300"), money("300")});
        t.db().exec(record, {"HT-2", "SF-3", money("100"), money("100")});
        t.db().exec(record, {"HT-3", "SF-4", money("50"), money("50")});
        // One cent more than the contract's 100.00: sqje has to come out as -0.01 and not stop at
        // zero, while wkpje stays 100.00 because nothing was invoiced.
        t.db().exec(record, {"HT-4", "SF-5", money("0"), money("100.01")});
    }
    // "key:htje/sjzje/sqje/fpzje/wkpje" per row, sorted.
    QStringList rows(const BoundQuery &query, const char *key)
    {
        Dataset list(&t.db(), QString());
        list.open(query.sql, query.values);
        QStringList out;
        for (int r = 0; r < list.count(); ++r) {
            QStringList sums;
            // The order of the fields here is the order of the figures in the expected strings.
            for (const char *field : {"htje", "sjzje", "sqje", "fpzje", "wkpje"})
                sums << list.value(r, QLatin1String(field)).value<Money>().toDisplay();
            out << list.value(r, QLatin1String(key)).toString() + u':' + sums.join(u'/');
        }
        out.sort();
        return out;
    }
};

}  // namespace

class TestPaymentStats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Per contract: exact sums, an overpayment negative, a contract without records absent.
    void byContract()
    {
        StatsFixture f;
        // For HT-1, 1000 less 600 received leaves 400, and 1000 less 500 invoiced leaves 500.
        QCOMPARE(f.rows(paymentstats::list(View::ByContract, Type::All, f.t.db().dialect()), "htbh"),
                 QStringList({"HT-1:1000.00/600.00/400.00/500.00/500.00", "HT-2:500.00/100.00/400.00/100.00/400.00",
                              "HT-3:500.00/50.00/450.00/50.00/450.00", "HT-4:100.00/100.01/-0.01/0.00/100.00"}));
    }

    // Two contracts alike in every grouping column make one row: their records summed, the
    // contract amount counted once.
    void bySalespersonGroups()
    {
        StatsFixture f;
        // HT-2 and HT-3 add up to 100 + 50 = 150 against a single 500, which leaves 350; counting
        // both contract amounts would leave 850.
        QCOMPARE(f.rows(paymentstats::list(View::BySalesperson, Type::Payments, f.t.db().dialect()), "ywy"),
                 QStringList({"李四:500.00/150.00/350.00/150.00/350.00", "王五:100.00/100.01/-0.01/0.00/100.00"}));
        QCOMPARE(f.rows(paymentstats::list(View::ByPartners, Type::Receipts, f.t.db().dialect()), "htjf"),
                 QStringList{"甲1:1000.00/600.00/400.00/500.00/500.00"});
    }

    // The plans' figures: what the contracts plan and what of it their payments settled, each
    // contract once however many records it has; a contract without a plan plans nothing.
    void planFigures_data()
    {
        // The enums travel through the data table as int and are cast back in planFigures().
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("rows");  // key:jhje/jhsfje/jhwsje
        // HT-1 plans 400 + 400 = 800. Joining its two instalments with its two records row by row
        // would double the figures. HT-2 has paid 100 against a plan of 50, so the settled part
        // stops at 50.
        QTest::newRow("by contract") << int(View::ByContract) << int(Type::All) << "htbh"
                                     << QStringList{"HT-1:800.00/600.00/200.00", "HT-2:50.00/50.00/0.00",
                                                    "HT-3:300.00/50.00/250.00", "HT-4:0.00/0.00/0.00"};
        // The limit is applied per contract before adding: 50 of HT-2 and 50 of HT-3 make 100,
        // whereas limiting the group's 150 paid by its 350 planned would give 150.
        QTest::newRow("by salesperson") << int(View::BySalesperson) << int(Type::Payments) << "ywy"
                                        << QStringList{"李四:350.00/100.00/250.00", "王五:0.00/0.00/0.00"};
        QTest::newRow("by partners") << int(View::ByPartners) << int(Type::Receipts) << "htjf"
                                     << QStringList{"甲1:800.00/600.00/200.00"};
    }
    void planFigures()
    {
        QFETCH(int, view);
        QFETCH(int, type);
        QFETCH(QString, key);
        QFETCH(QStringList, rows);
        StatsFixture f;
        const std::tuple<const char *, const char *, const char *> plan[] = {{"HT-1", "2027-01-31", "400"},
                                                                             {"HT-1", "2027-02-28", "400"},
                                                                             {"HT-2", "2027-01-31", "50"},
                                                                             {"HT-3", "2027-03-31", "300"}};
        // The plans are added here and not in the fixture, so the other tests run without them.
        // HT-4 gets none.
        for (const auto &[contract, due, amount] : plan)
            f.t.db().exec("insert into htfkjh (htbh, qc, dqrq, je) values (?, 1, ?, ?)",
                          {QLatin1String(contract), QLatin1String(due), money(amount)});
        const BoundQuery query = paymentstats::list(View(view), Type(type), f.t.db().dialect());
        Dataset list(&f.t.db(), QString());
        list.open(query.sql, query.values);
        QStringList got;
        for (int r = 0; r < list.count(); ++r) {
            QStringList sums;
            for (const char *field : {"jhje", "jhsfje", "jhwsje"})
                sums << list.value(r, QLatin1String(field)).value<Money>().toDisplay();
            got << list.value(r, key).toString() + u':' + sums.join(u'/');
        }
        got.sort();
        QCOMPARE(got, rows);
        // the contract summary agrees with what the instalments show one by one
        if (View(view) != View::ByContract)
            return;
        // HT-4 has no instalments, so its sum keeps the initial value of Money and has to equal
        // the query's 0.00. The date passed lies before the earliest due date.
        for (int r = 0; r < list.count(); ++r) {
            Money paid;
            for (const paymentplan::InstalmentState &s :
                 paymentplan::instalmentsOf(f.t.db(), list.value(r, "htbh").toString(), QDate(2027, 1, 1)))
                paid += s.paid;
            QCOMPARE(list.value(r, "jhsfje").value<Money>(), paid);
        }
    }

    // The detail lists every record with its contract, newest first; a search narrows it.
    void detailAndSearch()
    {
        StatsFixture f;
        Dataset list(&f.t.db(), QString());
        const auto query = paymentstats::list(View::Detail, Type::All, f.t.db().dialect());
        list.open(query.sql, query.values);
        QCOMPARE(list.count(), 5);
        // The record inserted last comes first, which leaves a record of HT-1 in row 4.
        QCOMPARE(list.value(0, "sfbh").toString(), QStringLiteral("SF-5"));
        QCOMPARE(list.value(4, "htje").value<Money>(), Money::fromWhole(1000));  // the contract's, with each record
        Condition condition(f.t.db().dialect());
        condition.addText(QStringLiteral("sfkjl.htbh"), QStringLiteral("HT-1"), true);
        const auto found = paymentstats::search(View::Detail, condition);
        // Opening the same dataset again replaces its five rows; what remains is 300 + 300 = 600.
        list.open(found.sql, found.values);
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.sum("sjje"), *Money::parse(QStringLiteral("600")));
    }
};

// QTEST_MAIN supplies main(). The moc include after it is needed because a class with Q_OBJECT is
// declared in a source file and not in a header.
QTEST_MAIN(TestPaymentStats)
#include "tst_paymentstats.moc"
