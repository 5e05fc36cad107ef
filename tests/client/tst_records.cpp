/*
 * Drives the two record editors, for payments in sfkjl and for execution notes in htzxqk, by
 * filling in their boxes, pressing BtnSave and then checking messages, boxes and stored rows.
 * Every test builds its own fixture, whose database and `records` list are handed to the editor,
 * so a saved row can be seen from both sides. Widgets are looked up by object name, so renaming
 * one in a form breaks the tests that use it. shownTexts() gives the messages since its last call,
 * which lets a test check a refusal first and the following save separately.
 */
#include "client/records/Tfrmhtzxqk_add.h"
#include "client/records/Tfrmsfkjl_add.h"
#include "tests/support/recordfixture.h"
#include "tests/support/widgets.h"

#include "common/widgets/dateedit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// The serial is padded to four digits: on 1 May 2026, todays(2) gives SF-20260501-0002.
QString todays(int serial)
{
    return QStringLiteral("SF-%1-%2")
        .arg(QDate::currentDate().toString("yyyyMMdd"))
        .arg(serial, 4, 10, QLatin1Char('0'));
}

// Declare the fixture before the editor in a test: the editor works on its database and list, and
// locals are destroyed in reverse order.
struct PaymentFixture : RecordFixture
{
    PaymentFixture() : RecordFixture("sfkjl") {}
    // Writes past the editor, so none of its checks apply, and puts the same amount in fpje and
    // sjje. The recorder is fixed to 王五, which differs from the operator 系统管理员, so a test can tell
    // whether a later change touched lrr.
    void addRecord(const QString &number, const char *paid, const QString &contract = QStringLiteral("HT-A"))
    {
        dm->db().exec("insert into sfkjl (htbh, sfbh, fpje, sjje, lrr) values (?, ?, ?, ?, '王五')",
                      {contract, number, amount(paid), amount(paid)});
        // The row went straight into the table, so the list is read again before an editor opens
        // on it.
        reopen();
    }
    std::unique_ptr<Tfrmsfkjl_add> open(RecordMode mode) { return std::make_unique<Tfrmsfkjl_add>(*dm, records, mode); }
    // Sums the actual amounts of HT-A alone; a payment on HT-B does not show up here.
    Money paid() { return stored("select sum(sjje) as sjje from sfkjl where htbh='HT-A'").value<Money>(); }
};

// Sets the texts directly instead of typing them, so that a malformed amount such as 1.2.3 reaches
// the checks made on saving.
void enter(QWidget *editor, const QString &number, const QString &invoiced, const QString &paid)
{
    child<QLineEdit>(editor, "Edtsfbh")->setText(number);
    child<QLineEdit>(editor, "Edtfpje")->setText(invoiced);
    child<QLineEdit>(editor, "Edtsjje")->setText(paid);
}

}  // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // What has actually been paid stays within the contract amount of 1000, equality allowed; a
    // refusal offers the remainder, and saving again enters it.
    void paidNeverExceedsTheAmount_data()
    {
        QTest::addColumn<QStringList>("before");  // actual amounts already recorded
        QTest::addColumn<bool>("modifyFirst");    // change the first record instead of adding
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("remainder");  // empty: saved at once
        QTest::newRow("first record, the whole amount") << QStringList() << false << "1000"
                                                        << "";
        QTest::newRow("one cent more") << QStringList() << false << "1000.01"
                                       << "1000";
        // 400.5 + 599.5 is exactly 1000, the equality that is still allowed.
        QTest::newRow("the rest after a part") << QStringList{"400.5"} << false << "599.5"
                                               << "";
        // 1000 - 400.5 leaves 599.5, so 600 is refused and 599.5 offered.
        QTest::newRow("more than the rest") << QStringList{"400.5"} << false << "600"
                                            << "599.5";
        // The old 300 of the record being changed must not count against it; otherwise just 700
        // would be left and 1000 refused.
        QTest::newRow("the only record changed to the amount") << QStringList{"300"} << true << "1000"
                                                               << "";
        // The changed record's own 300 is left out and the other 500 counts, so the limit is 1000
        // - 500 = 500 and 500.01 is one cent over.
        QTest::newRow("a record changed beyond the others") << QStringList{"300", "500"} << true << "500.01"
                                                            << "500";
    }
    void paidNeverExceedsTheAmount()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, modifyFirst);
        QFETCH(QString, entered);
        QFETCH(QString, remainder);
        PaymentFixture f;
        for (int i = 0; i < before.size(); ++i)
            f.addRecord(QStringLiteral("SF-OLD-%1").arg(i), before[i].toLatin1());
        f.addRecord("SF-B", "500", "HT-B");  // another contract's payments do not count
        f.reopen();
        const auto editor = f.open(modifyFirst ? RecordMode::Modify : RecordMode::Add);
        // When changing, the record's own number is entered again, which must not be taken for a
        // duplicate.
        const QString number = modifyFirst ? QStringLiteral("SF-OLD-0") : QStringLiteral("SF-NEW");
        enter(editor.get(), number, "9999", entered);  // invoices are not bounded
        click(editor.get(), "BtnSave");
        const QString saved =
            modifyFirst ? "提示|收付款〖SF-OLD-0〗记录修改成功！" : "提示|收付款〖SF-NEW〗记录录入成功！";
        if (remainder.isEmpty()) {
            QCOMPARE(shownTexts(), QStringList{saved});
            // Compared as Money, so how the amount is written in the database does not matter.
            QCOMPARE(f.stored("select sjje from sfkjl where sfbh=?", {number}).value<Money>(), *Money::parse(entered));
            return;
        }
        QCOMPARE(shownTexts(), QStringList{"提醒|实际金额不能超过未收(未付)金额，未收(未付)金额为：" + remainder});
        QCOMPARE(child<QLineEdit>(editor.get(), "Edtsjje")->text(), remainder);
        // The remainder replaces the invoice amount as well, although 9999 was not what caused the
        // refusal.
        QCOMPARE(child<QLineEdit>(editor.get(), "Edtfpje")->text(), remainder);
        // The refused save must have left the number of records as it was.
        QCOMPARE(f.records.count(), before.size());
        // Nothing is typed in between: the offered remainder alone must be acceptable, and it
        // brings the contract to exactly 1000, as in 400.5 + 599.5.
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{saved});
        QCOMPARE(f.paid(), Money::fromWhole(1000));
    }

    // A row may be wrong in several ways, and the expected message shows which check comes first.
    // "no number" also lacks both amounts, yet the number is reported; "no invoice amount" lacks
    // the actual amount too. The single space in two rows shows that blanks count as empty.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("invoiced");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no number") << " "
                                   << ""
                                   << ""
                                   << "提示|请填写收付编号！"
                                   << "Edtsfbh";
        QTest::newRow("quote") << "SF'1"
                               << "1"
                               << "1"
                               << "提示|收付编号中不能出现引号！"
                               << "Edtsfbh";
        QTest::newRow("no invoice amount") << "SF-1"
                                           << ""
                                           << ""
                                           << "提示|请填写发票金额！"
                                           << "Edtfpje";
        QTest::newRow("no actual amount") << "SF-1"
                                          << "1"
                                          << " "
                                          << "提示|请填写实际金额！"
                                          << "Edtsjje";
        QTest::newRow("no amount") << "SF-1"
                                   << "1.2.3"
                                   << "1"
                                   << "提示|输入的不是货币型数据！请检查。"
                                   << "Edtfpje";
        // SF-B belongs to HT-B while the editor adds to HT-A, so numbers must be unique across
        // contracts.
        QTest::newRow("another contract's number") << "SF-B"
                                                   << "1"
                                                   << "1"
                                                   << "提示|收付编号重复，请检查！"
                                                   << "Edtsfbh";
    }
    void checksInOrder()
    {
        QFETCH(QString, number);
        QFETCH(QString, invoiced);
        QFETCH(QString, paid);
        QFETCH(QString, shown);
        QFETCH(QString, focus);
        PaymentFixture f;
        f.addRecord("SF-B", "1", "HT-B");
        const auto editor = f.open(RecordMode::Add);
        enter(editor.get(), number, invoiced, paid);
        click(editor.get(), "BtnSave");
        // Comparing with a list of one also proves that checking stops at the first failure.
        QCOMPARE(shownTexts(), QStringList{shown});
        // The editor is never shown, so its own focusWidget() is asked;
        // QApplication::focusWidget() needs an active window.
        QCOMPARE(editor->focusWidget(), child<QWidget>(editor.get(), focus.toLatin1()));
        // The one row is SF-B from the setup, so the refused entry was not stored.
        QCOMPARE(f.stored("select count(*) from sfkjl").toInt(), 1);
    }

    // Adding fills the header from the list, numbers automatically and stays open for the next.
    void addStaysOpenForTheNext()
    {
        PaymentFixture f;
        // Has to be set before the editor opens, as the first automatic number is expected right
        // after construction.
        f.dm->db().exec("update baseset set SFKID_Add=1");
        const auto editor = f.open(RecordMode::Add);
        QCOMPARE(editor->windowTitle(), QStringLiteral("新增收付款记录"));
        QCOMPARE(child<QLineEdit>(editor.get(), "Edthtje")->text(), QStringLiteral("1000"));
        QCOMPARE(child<QLineEdit>(editor.get(), "Edtmoneytype")->text(), QStringLiteral("人民币"));
        QCOMPARE(child<QLineEdit>(editor.get(), "Edtsfbh")->text(), todays(1));
        // With the number already filled in, entry starts at the invoice amount.
        QCOMPARE(editor->focusWidget(), child<QWidget>(editor.get(), "Edtfpje"));
        // isVisibleTo() tells whether the panel would appear if the editor were shown; isVisible()
        // would be false here in any case.
        QVERIFY(!child<QWidget>(editor.get(), "NavigationPanel")->isVisibleTo(editor.get()));
        QVERIFY(!child<QWidget>(editor.get(), "DTxgrq")->isEnabled());
        child<QLineEdit>(editor.get(), "Edtfpje")->setText("120");
        child<QLineEdit>(editor.get(), "Edtsjje")->setText("100");
        child<QComboBox>(editor.get(), "Cmbjsfs")->setEditText(QStringLiteral("转账"));
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{"提示|收付款〖" + todays(1) + "〗记录录入成功！"});
        QCOMPARE(f.records.count(), 1);  // the pane shows it at once
        QCOMPARE(f.stored("select htbh from sfkjl").toString(), QStringLiteral("HT-A"));
        QCOMPARE(f.stored("select lrr from sfkjl").toString(), QStringLiteral("系统管理员"));
        QCOMPARE(f.stored("select sfrq from sfkjl").toString(), f.today());
        // A new record has a recorder but no modifier yet.
        QVERIFY(f.stored("select xgr from sfkjl").toString().isEmpty());

        // The saved record used serial 1, so the emptied form already holds serial 2.
        QCOMPARE(child<QLineEdit>(editor.get(), "Edtsfbh")->text(), todays(2));
        QCOMPARE(child<QLineEdit>(editor.get(), "Edtsjje")->text(), QString());
        QCOMPARE(child<QComboBox>(editor.get(), "Cmbjsfs")->currentText(), QStringLiteral("转账"));  // kept
        // Unticking the box is written to baseset when the editor is closed, turning the 1 set
        // above into 0.
        child<QCheckBox>(editor.get(), "Chkautoid")->setChecked(false);
        editor->reject();
        QCOMPARE(f.stored("select SFKID_Add from baseset").toInt(), 0);
    }

    // Changing loads the record and its contract, stamps the modifier and keeps the entry.
    void modifyStampsTheModifier()
    {
        PaymentFixture f;
        f.addRecord("SF-1", "100");
        // Switched on so that the end of the test means something: the box is unticked when
        // changing, and closing must not write that back as 0.
        f.dm->db().exec("update baseset set SFKID_Add=1");
        const auto editor = f.open(RecordMode::Modify);
        QCOMPARE(editor->windowTitle(), QStringLiteral("修改收付款记录"));
        QCOMPARE(child<QLineEdit>(editor.get(), "Edthtmc")->text(), QStringLiteral("采购合同"));
        QCOMPARE(child<QLineEdit>(editor.get(), "Edtsjje")->text(), QStringLiteral("100"));
        QVERIFY(!child<QCheckBox>(editor.get(), "Chkautoid")->isChecked());
        child<QLineEdit>(editor.get(), "Edtfpje")->setText("110");
        click(editor.get(), "BtnSave");  // the same number is no duplicate
        QCOMPARE(shownTexts(), QStringList{"提示|收付款〖SF-1〗记录修改成功！"});
        QCOMPARE(f.stored("select xgr from sfkjl").toString(), QStringLiteral("系统管理员"));
        QCOMPARE(f.stored("select xgrq from sfkjl").toString(), f.today());
        // The original recorder survives the change; xgr alone takes the current operator.
        QCOMPARE(f.stored("select lrr from sfkjl").toString(), QStringLiteral("王五"));
        QCOMPARE(f.stored("select fpje from sfkjl").value<Money>(), Money::fromWhole(110));
        QVERIFY(child<QWidget>(editor.get(), "DTxgrq")->isEnabled());
        editor->reject();
        QCOMPARE(f.stored("select SFKID_Add from baseset").toInt(), 1);  // changing leaves the setting alone
    }
    // An execution note needs nothing; the next one starts from today with the same contract.
    void executionNotes()
    {
        RecordFixture f("htzxqk");
        // The person must exist before the editor is built, since its combo box is checked
        // straight away.
        f.dm->db().exec("insert into zrrset (zrr) values (?)", {QStringLiteral("赵六")});
        Tfrmhtzxqk_add adding(*f.dm, f.records, RecordMode::Add);
        QCOMPARE(adding.windowTitle(), QStringLiteral("新增合同执行情况"));
        QCOMPARE(child<QComboBox>(&adding, "Cmbzrr")->count(), 1);
        // A fixed date, so that the stored value can be told from the current date the form
        // returns to after saving.
        child<DateEdit>(&adding, "DTrq")->setDate(QDate(2026, 5, 1));
        child<QComboBox>(&adding, "Cmbzrr")->setEditText(QStringLiteral("赵六"));
        click(&adding, "BtnSave");
        QCOMPARE(shownTexts(), QStringList{"提示|该合同执行情况信息录入成功！"});
        QCOMPARE(f.stored("select rq from htzxqk").toString(), QStringLiteral("2026-05-01"));
        QVERIFY(f.stored("select htzxqksm from htzxqk").toString().isEmpty());
        QCOMPARE(child<DateEdit>(&adding, "DTrq")->date(), QDate::currentDate());
        // Unlike the settlement box of the payment editor, the person is cleared for the next
        // note.
        QCOMPARE(child<QComboBox>(&adding, "Cmbzrr")->currentText(), QString());
        QCOMPARE(child<QLineEdit>(&adding, "Edthtbh")->text(), QStringLiteral("HT-A"));
        QCOMPARE(adding.focusWidget(), child<QWidget>(&adding, "DTrq"));

        // the first change stamps today; a later one keeps the date the form shows
        Tfrmhtzxqk_add changing(*f.dm, f.records, RecordMode::Modify);
        QCOMPARE(changing.windowTitle(), QStringLiteral("修改合同执行情况"));
        // The record being changed is the one `adding` has just saved; both editors share
        // f.records.
        child<QPlainTextEdit>(&changing, "Meohtzxqksm")->setPlainText(QStringLiteral("已交货"));
        click(&changing, "BtnSave");
        QCOMPARE(f.stored("select xgrq from htzxqk").toString(), f.today());
        child<DateEdit>(&changing, "DTxgrq")->setDate(QDate(2026, 6, 2));
        click(&changing, "BtnSave");
        QCOMPARE(f.stored("select xgrq from htzxqk").toString(), QStringLiteral("2026-06-02"));
        // The messages were not read after the first change, so both saves appear here.
        QCOMPARE(shownTexts(), QStringList(2, QStringLiteral("提示|该合同执行情况信息修改成功！")));
    }
};

// Provides main() with a QApplication, which the widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestRecords)
#include "tst_records.moc"
