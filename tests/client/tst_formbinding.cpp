/*
 * Checks that `FormBinding` carries values between a dataset row and the controls of a form
 * without altering them. A test stores one contract, loads its row into a set of bound controls,
 * changes some of them, and looks at which fields the binding reports as changed or invalid. To
 * store, the dataset must be put into edit mode first and posted afterwards. Results are then read
 * back from the database as well, so that a value held only in memory does not pass.
 */
#include "client/foundation/formbinding.h"
#include "common/db/dataset.h"
#include "tests/support/testdb.h"

#include "common/widgets/dateedit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// One contract's editor: every kind of control, bound to its field.
struct Editor
{
    QLineEdit number, amount;
    QPlainTextEdit content;
    DateEdit signedOn, startsOn;
    QCheckBox archived;
    QComboBox state;
    // Works on the controls through the pointers given to `bind()`. It is declared after them, so
    // it is destroyed before them.
    FormBinding binding;

    Editor()
    {
        state.setEditable(true);  // a pick list that also takes typed text
        state.addItems({QStringLiteral("未执行"), QStringLiteral("执行中")});
        // The order of these calls matters to the tests: `valueOf()` takes the position, so 1 is
        // the amount and 3 the signing date, and `changedFields()` lists names in this order. A
        // binding put in between shifts both.
        binding.bind(&number, "htbh", FormBinding::Kind::Text);
        binding.bind(&amount, "htje", FormBinding::Kind::Money);
        binding.bind(&content, "htzynr", FormBinding::Kind::Text);
        signedOn.setMayBeEmpty(true);
        binding.bind(&signedOn, "htqdrq", FormBinding::Kind::Date);
        binding.bind(&startsOn, "start_date", FormBinding::Kind::Date);
        binding.bind(&archived, "htsfgd", FormBinding::Kind::Bit);
        binding.bind(&state, "htzt", FormBinding::Kind::Combo);
    }
};

// A contract as stored, with `amount` in ten-thousandths.
struct ContractFixture
{
    TestDatabase t;
    // Takes the address of the database in `t`, so it must stay declared after it.
    Dataset ds{&t.db(), QStringLiteral("pactinfo")};

    explicit ContractFixture(qint64 amount)
    {
        // start_date is left out of the insert, so each test starts with a contract that has no
        // start date.
        t.db().exec("insert into pactinfo (htbh, htje, htzynr, htqdrq, htsfgd, htzt) values (?, ?, ?, ?, 1, ?)",
                    {"HT-1", QVariant::fromValue(Money::fromUnits(amount)), QStringLiteral("第一行\n第二行"),
                     "2026-03-01", QStringLiteral("执行中")});
        ds.open("select * from pactinfo");
    }
    // Reads the column by a separate query, past the dataset, so it shows what `post()` wrote.
    QVariant stored(const char *field)
    {
        return t.db().scalar(QStringLiteral("select %1 from pactinfo").arg(QLatin1String(field)));
    }
};

}  // namespace

class TestFormBinding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsEveryKind()
    {
        ContractFixture f(9800005000);
        Editor e;
        e.binding.load(f.ds);
        QCOMPARE(e.number.text(), QStringLiteral("HT-1"));
        QCOMPARE(e.amount.text(), QStringLiteral("980000.5"));
        QCOMPARE(e.content.toPlainText(), QStringLiteral("第一行\n第二行"));
        QCOMPARE(e.signedOn.date(), QDate(2026, 3, 1));
        QCOMPARE(e.startsOn.text().trimmed(), QString());  // no date: shown blank
        QVERIFY(e.archived.isChecked());
        QCOMPARE(e.state.currentText(), QStringLiteral("执行中"));
        // Loading by itself must not count as a change, not even for the blank start date.
        QCOMPARE(e.binding.changedFields(f.ds), QStringList());
    }

    void amountsStayExact_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one decimal") << qint64(9800005000) << "980000.5";
        QTest::newRow("four decimals") << qint64(12345) << "1.2345";
        QTest::newRow("negative") << qint64(-50000) << "-5";
        QTest::newRow("zero") << qint64(0) << "0";
    }
    // The amount makes the whole round trip: 12345 units are shown as "1.2345" and must come back
    // as 12345 units. It is checked once in the posted row and again after the query is reopened,
    // which reads it from the database.
    void amountsStayExact()
    {
        QFETCH(qint64, units);
        QFETCH(QString, shown);
        ContractFixture f(units);
        Editor e;
        e.binding.load(f.ds);
        QCOMPARE(e.amount.text(), shown);
        QCOMPARE(e.binding.changedFields(f.ds), QStringList());
        f.ds.edit();
        e.binding.store(f.ds);
        f.ds.post();
        QCOMPARE(f.ds.field("htje").value<Money>(), Money::fromUnits(units));
        f.ds.open(f.ds.sql());
        QCOMPARE(f.ds.field("htje").value<Money>(), Money::fromUnits(units));
    }

    void changesAreToldAndStored()
    {
        ContractFixture f(10000);
        Editor e;
        e.binding.load(f.ds);
        e.amount.setText(QStringLiteral("2.5"));
        e.startsOn.setDate(QDate(2026, 4, 1));
        // The signing date was bound as one that may be empty, so the Delete key clears it and
        // null is what gets stored.
        QTest::keyClick(&e.signedOn, Qt::Key_Delete);  // emptied
        e.archived.setChecked(false);
        e.state.setEditText(QStringLiteral(" 未执行  "));               // typed, blanks around are not kept
        e.content.setPlainText(QStringLiteral("  第一行\n第二行 \n"));  // blanks around are not kept
        // htzynr is missing although its text was set: without the blanks at both ends it equals
        // the stored text. The line break inside is kept.
        QCOMPARE(e.binding.changedFields(f.ds), QStringList({"htje", "htqdrq", "start_date", "htsfgd", "htzt"}));
        QVERIFY(!e.binding.firstInvalid());

        f.ds.edit();
        e.binding.store(f.ds);
        f.ds.post();
        // "2.5" is 25000 ten-thousandths.
        QCOMPARE(moneyField(f), Money::fromUnits(25000));
        QCOMPARE(f.stored("start_date").toString(), QStringLiteral("2026-04-01"));
        QVERIFY(f.stored("htqdrq").toString().isEmpty());
        QCOMPARE(f.stored("htsfgd").toInt(), 0);
        QCOMPARE(f.stored("htzt").toString(), QStringLiteral("未执行"));
        QCOMPARE(f.stored("htzynr").toString(), QStringLiteral("第一行\n第二行"));
        QCOMPARE(e.binding.changedFields(f.ds), QStringList());  // the row now holds what the controls show
    }

    void clearEmptiesAllButTheKept()
    {
        ContractFixture f(10000);
        Editor e;
        e.binding.load(f.ds);
        e.binding.clear({&e.number});
        QCOMPARE(e.number.text(), f.ds.field("htbh").toString());
        // The number is kept and so not listed. start_date was already empty, so clearing it
        // changes nothing and it is not listed either.
        QCOMPARE(e.binding.changedFields(f.ds), QStringList({"htje", "htzynr", "htqdrq", "htsfgd", "htzt"}));
        QCOMPARE(e.state.currentText(), QString());
        QCOMPARE(e.binding.valueOf(3), QVariant());  // no date
    }

    void amountThatIsNoNumberIsInvalid()
    {
        ContractFixture f(10000);
        Editor e;
        e.binding.load(f.ds);
        e.amount.setText(QStringLiteral("12元"));
        // The binding returns the control itself, so a caller can lead the operator to it. Invalid
        // text still counts as a change of the field.
        QCOMPARE(e.binding.firstInvalid(), &e.amount);
        QCOMPARE(e.binding.changedFields(f.ds), QStringList{"htje"});
        e.amount.clear();  // empty is no amount, and valid
        QVERIFY(!e.binding.firstInvalid());
        QVERIFY(e.binding.valueOf(1).isNull());
    }

private:
    // Opens a second dataset on the same database, so that the amount is read afresh and still
    // arrives as `Money`, which the plain query in `stored()` is not asked to give.
    static Money moneyField(ContractFixture &f)
    {
        Dataset again(&f.t.db(), QStringLiteral("pactinfo"));
        again.open("select * from pactinfo");
        return again.field("htje").value<Money>();
    }
};

QTEST_MAIN(TestFormBinding)
#include "tst_formbinding.moc"
