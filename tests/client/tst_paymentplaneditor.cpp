// The contract editor's tab 付款计划 and the payment editor's choice of instalment.
#include "client/records/Tfrmsfkjl_add.h"
#include "client/records/paymentplaneditor.h"
#include "client/register/Tfrmhtgl_add.h"
#include "tests/support/recordfixture.h"
#include "tests/support/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// The plan's grid as "due=amount paid/outstanding status" rows.
QStringList gridRows(QWidget *editor)
{
    auto *grid = child<QTableWidget>(editor, "GridPlan");
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const auto cell = [&](int column) { return grid->item(row, column)->text(); };
        // An unsaved row has blank paid, outstanding and state cells, yet the separators stay, so
        // it reads "1 2099-01-31=333.33 / " with a trailing space. The multi-argument arg() fills
        // every place in one pass, so a percent sign in a cell's text is not taken for a place
        // marker.
        rows << QStringLiteral("%1 %2=%3 %4/%5 %6")
                    .arg(cell(PaymentPlanEditor::Number), cell(PaymentPlanEditor::Due), cell(PaymentPlanEditor::Amount),
                         cell(PaymentPlanEditor::Paid), cell(PaymentPlanEditor::Outstanding),
                         cell(PaymentPlanEditor::State));
    }
    return rows;
}

// Reads htfkjh directly, past the editor, so a test can tell what was saved from what the grid
// merely shows. Rows come in order of qc, and an amount that moneyOf cannot read appears as a
// default Money.
QStringList storedPlan(Database &db, const QString &contract)
{
    QStringList rows;
    QSqlQuery q = db.exec("select qc, dqrq, je from htfkjh where htbh=? order by qc", {contract});
    while (q.next())
        rows << QStringLiteral("%1 %2=%3")
                    .arg(q.value(0).toString(), q.value(1).toString(),
                         db.dialect().moneyOf(q.value(2)).value_or(Money()).toPlain());
    return rows;
}

// Answers the generator when it shows: `count` instalments from `first`, monthly or quarterly.
void answerGenerator(int count, const QString &first, int interval)
{
    // Call this before the click that opens the generator: the modal dialog runs its own event
    // loop, and the timer fires inside it. The values are captured by copy because the function
    // has returned by then. A failing QVERIFY leaves only the lambda, not the test.
    QTimer::singleShot(0, [=] {
        auto *generator = qobject_cast<PaymentPlanGenerator *>(QApplication::activeModalWidget());
        QVERIFY(generator);
        child<QSpinBox>(generator, "SpinCount")->setValue(count);
        child<QLineEdit>(generator, "DTFirstDue")->setText(first);
        child<QComboBox>(generator, "CmbInterval")->setCurrentIndex(interval);
        generator->accept();
    });
}

// The row must already be in the grid, loaded or added with BtnPlanAdd, because item() returns
// null for a cell that has none.
void setCell(QWidget *editor, int row, int column, const QString &text)
{
    child<QTableWidget>(editor, "GridPlan")->item(row, column)->setText(text);
}

struct PlanFixture : RecordFixture
{
    PlanFixture() : RecordFixture("sfkjl")
    {
        dm->db().exec("update pactinfo set sfklx='收款'");
        // Opened after the update, so the rows handed to the contract editor carry the new sfklx.
        dm->UniQry1().open(QStringLiteral("select * from pactinfo order by id"));
    }
    std::unique_ptr<Tfrmhtgl_add> openContract()
    {
        return std::make_unique<Tfrmhtgl_add>(*dm, dm->UniQry1(), Tfrmhtgl_add::Mode::Modify);
    }
};

}  // namespace

// Each test builds its own PlanFixture, so no plan, right or payment carries over from one to the
// next.
class TestPaymentPlanEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Generated in the tab, saved with the contract, shown again with what was paid.
    void aGeneratedPlanIsSavedWithTheContract()
    {
        PlanFixture f;
        {
            // The inner scope destroys this editor before the plan is opened again, so the later
            // grid can only come from the database.
            const auto editor = f.openContract();
            auto *tabs = child<QTabWidget>(editor.get(), "PageControl1");
            QCOMPARE(tabs->tabText(tabs->count() - 1), QStringLiteral("付款计划"));
            answerGenerator(3, QStringLiteral("2099-01-31"), 0);
            click(editor.get(), "BtnPlanGenerate");
            // The contract amount of 1000 does not divide by three: two instalments get 333.33 and
            // the last takes the odd cent, 333.34. Due dates count from the first one, so 31
            // January gives 28 February but then 31 March again. Nothing is stored yet, hence the
            // blank paid columns.
            QCOMPARE(gridRows(editor.get()),
                     (QStringList{"1 2099-01-31=333.33 / ", "2 2099-02-28=333.33 / ", "3 2099-03-31=333.34 / "}));
            setCell(editor.get(), 1, PaymentPlanEditor::Purpose, QStringLiteral("进度款"));
            click(editor.get(), "BtnSave");
            QCOMPARE(shownTexts(), QStringList{"提示|合同〖采购合同〗信息修改成功！"});
        }
        QCOMPARE(storedPlan(f.dm->db(), "HT-A"),
                 (QStringList{"1 2099-01-31=333.33", "2 2099-02-28=333.33", "3 2099-03-31=333.34"}));
        QCOMPARE(f.stored("select yt from htfkjh where qc=2").toString(), QStringLiteral("进度款"));
        QCOMPARE(f.stored("select lrr from htfkjh where qc=2").toString(), QStringLiteral("系统管理员"));

        // The payment names no instalment, so it fills them from the earliest due: 333.33 settles
        // the first, the remaining 66.67 goes to the second and leaves 266.66 open. The due dates
        // in 2099 keep the third at 未到期 whatever day the test runs.
        f.dm->db().exec("insert into sfkjl (htbh, sfbh, sjje, sfrq) values ('HT-A', 'SF-1', ?, '2027-01-10')",
                        {RecordFixture::amount("400")});
        const auto again = f.openContract();
        QCOMPARE(gridRows(again.get()),
                 (QStringList{"1 2099-01-31=333.33 333.33/0 已收", "2 2099-02-28=333.33 66.67/266.66 部分",
                              "3 2099-03-31=333.34 0/333.34 未到期"}));
    }

    // A plan that does not hold is refused with the contract: nothing of either is written.
    void savingChecksThePlan_data()
    {
        QTest::addColumn<QStringList>("rows");  // due=amount
        QTest::addColumn<QString>("shown");
        // 600 + 400.01 = 1000.01 against a contract amount of 1000, so one cent too much is enough
        // to be refused.
        QTest::newRow("over the contract amount")
            << QStringList{"2027-01-31=600", "2027-02-28=400.01"} << "提示|付款计划合计超出合同金额 0.01 元";
        QTest::newRow("no due date") << QStringList{"2027-01-31=1", "=1"} << "提示|请填写付款计划第2期的到期日期！";
        QTest::newRow("nothing to pay") << QStringList{"2027-01-31=0"}
                                        << "提示|付款计划第1期的金额必须是大于零的货币型数据！";
        QTest::newRow("no amount") << QStringList{"2027-01-31=一百"}
                                   << "提示|付款计划第1期的金额必须是大于零的货币型数据！";
    }
    void savingChecksThePlan()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, shown);
        PlanFixture f;
        const auto editor = f.openContract();
        // Renaming the contract is the probe: if the save wrote the contract before it checked the
        // plan, the new name would be found in pactinfo below.
        child<QLineEdit>(editor.get(), "Edthtmc")->setText(QStringLiteral("改名"));
        for (int row = 0; row < rows.size(); ++row) {
            click(editor.get(), "BtnPlanAdd");
            // The text before the first = is the due date and the rest is the amount, so "=1"
            // gives an empty date and the amount 1.
            setCell(editor.get(), row, PaymentPlanEditor::Due, rows[row].section(u'=', 0, 0));
            setCell(editor.get(), row, PaymentPlanEditor::Amount, rows[row].section(u'=', 1));
        }
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{shown});
        QCOMPARE(f.dm->db().count("select count(*) from htfkjh"), qint64(0));
        QCOMPARE(f.stored("select htmc from pactinfo where htbh='HT-A'").toString(), QStringLiteral("采购合同"));
    }

    // A stored instalment goes only with the right to delete payments.
    void deletingAStoredInstalmentAsksTheRight()
    {
        PlanFixture f;
        f.dm->db().exec("insert into htfkjh (htbh, qc, dqrq, je) values ('HT-A', 1, '2027-01-31', ?), "
                        "('HT-A', 2, '2027-02-28', ?)",
                        {RecordFixture::amount("100"), RecordFixture::amount("200")});
        f.t.owner().exec("update operator set htgl_sfkjl_delete=0");
        const auto editor = f.openContract();
        child<QTableWidget>(editor.get(), "GridPlan")->setCurrentCell(0, PaymentPlanEditor::Due);
        click(editor.get(), "BtnPlanDelete");
        QCOMPARE(shownTexts(), QStringList{"提示|对不起，您没有这个权限！"});
        QCOMPARE(gridRows(editor.get()).size(), 2);

        // The right is granted while the editor stays open, so the click has to look it up anew
        // rather than rely on what held when the editor opened.
        f.t.owner().exec("update operator set htgl_sfkjl_delete=1");
        // Set before the click, because the question is asked and answered while the click is
        // being handled.
        Msg::setNextAnswer(QMessageBox::Yes);
        click(editor.get(), "BtnPlanDelete");
        QCOMPARE(shownTexts(), QStringList{"提示|确实要删除付款计划第1期吗？"});
        QCOMPARE(gridRows(editor.get()).size(), 1);
        QCOMPARE(storedPlan(f.dm->db(), "HT-A").size(), 2);  // until the contract is saved
        click(editor.get(), "BtnSave");
        // The remaining instalment moves up: it was stored as number 2 and is saved as number 1,
        // so the numbering has no gap.
        QCOMPARE(storedPlan(f.dm->db(), "HT-A"), QStringList{"1 2027-02-28=200"});
    }

    // The payment editor offers the contract's instalments after 自动 and stores the one chosen.
    void aPaymentNamesItsInstalment()
    {
        PlanFixture f;
        f.dm->db().exec("insert into htfkjh (htbh, qc, dqrq, je, yt) values ('HT-A', 1, '2027-01-31', ?, '预付款'), "
                        "('HT-A', 2, '2027-02-28', ?, '尾款')",
                        {RecordFixture::amount("100"), RecordFixture::amount("200")});
        // jhid holds the row's id, not its number qc, so the id is fetched for the comparison
        // after the save.
        const qint64 second = f.stored("select id from htfkjh where qc=2").toLongLong();
        {
            Tfrmsfkjl_add editor(*f.dm, f.records, RecordMode::Add);
            auto *choice = child<QComboBox>(&editor, "Cmbjhid");
            QCOMPARE(choice->count(), 3);
            QCOMPARE(choice->currentText(), QStringLiteral("自动（最早到期）"));
            QVERIFY(choice->itemText(2).startsWith(QStringLiteral("第2期  2027-02-28  200  尾款")));
            // Entry 0 is 自动, so here the index equals the instalment's number.
            choice->setCurrentIndex(2);
            child<QLineEdit>(&editor, "Edtsfbh")->setText(QStringLiteral("SF-9"));
            child<QLineEdit>(&editor, "Edtfpje")->setText(QStringLiteral("50"));
            child<QLineEdit>(&editor, "Edtsjje")->setText(QStringLiteral("50"));
            click(&editor, "BtnSave");
            QCOMPARE(choice->currentIndex(), 0);  // the next payment starts from 自动
        }
        QCOMPARE(f.stored("select jhid from sfkjl where sfbh='SF-9'").toLongLong(), second);
        const QStringList states = [&] {
            QStringList texts;
            for (const paymentplan::InstalmentState &s :
                 paymentplan::instalmentsOf(f.dm->db(), QStringLiteral("HT-A"), QDate(2027, 1, 1)))
                texts << s.paid.toPlain();
            return texts;
        }();
        // The chosen instalment gets the 50 although the first is due earlier and still unpaid;
        // left on 自动, the payment would have gone to the first.
        QCOMPARE(states, (QStringList{"0", "50"}));
        f.reopen();
        // Opened after reopen(), so the editor works on records that include the saved payment,
        // and its stored jhid must lead back to the same entry.
        Tfrmsfkjl_add modify(*f.dm, f.records, RecordMode::Modify);
        QCOMPARE(child<QComboBox>(&modify, "Cmbjhid")->currentIndex(), 2);
    }
};

// Supplies a main() with the QApplication that widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a .cpp and not in a header.
QTEST_MAIN(TestPaymentPlanEditor)
#include "tst_paymentplaneditor.moc"
