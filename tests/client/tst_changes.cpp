/*
 * Tests the editor for contract changes, Tfrmhtbg_add, by filling its controls by name and
 * clicking its buttons. Saving a change has to do two things together: write a record to htbgqk
 * and put the after value into the contract in pactinfo. The tests therefore compare three places,
 * the stored record, the stored contract and the register's list held in UniQry1. Choosing an item
 * decides which panel is used, and its two controls are named after the panel with _bgq for the
 * value before and _bgh for the value after. Shown boxes pile up until they are taken, so a test
 * reads them after each step that may raise one.
 */
#include "client/records/Tfrmhtbg_add.h"
#include "tests/support/recordfixture.h"
#include "tests/support/widgets.h"

#include "common/widgets/dateedit.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// The number the editor is expected to propose: the date and a serial padded to four digits. On 1
// March 2026, todays(2) gives "BG-20260301-0002".
QString todays(int serial)
{
    return QStringLiteral("BG-%1-%2")
        .arg(QDate::currentDate().toString("yyyyMMdd"))
        .arg(serial, 4, 10, QLatin1Char('0'));
}

// The contract under test is HT-A. contract() and change() query the database, while listed()
// reads the row the register's list already holds, so a save that forgets to refresh the list
// shows up as a difference between them.
struct ChangeFixture : RecordFixture
{
    ChangeFixture() : RecordFixture("htbgqk") {}
    std::unique_ptr<Tfrmhtbg_add> open(RecordMode mode) { return std::make_unique<Tfrmhtbg_add>(*dm, records, mode); }
    void addRecord(const char *number, const QString &item, const QString &before, const QString &after,
                   const char *contract = "HT-A")
    {
        // Written past the editor, so the contract keeps its value: a record added here can
        // disagree with pactinfo, which the modify test relies on. The list is reopened afterwards
        // because the insert did not go through it.
        dm->db().exec("insert into htbgqk (htbh, bgbh, bgxm, bgq, bgh, lrr) values (?, ?, ?, ?, ?, '王五')",
                      {contract, number, item, before, after});
        reopen();
    }
    QVariant contract(const char *column)
    {
        // The column name is put into the SQL as it stands, so it has to be a literal of the test.
        return stored(QStringLiteral("select %1 from pactinfo where htbh='HT-A'").arg(column));
    }
    // No query here: the value comes from the current row of the open list.
    QVariant listed(const char *column) { return dm->UniQry1().field(QLatin1String(column)); }
    QVariant change(const char *column)
    {
        // Newest first, so the value is that of the change saved last.
        return stored(QStringLiteral("select %1 from htbgqk where htbh='HT-A' order by id desc").arg(column));
    }
};

// Chooses an item as the box's arrow keys do.
void chooseItem(QWidget *editor, const QString &item)
{
    auto *box = child<QComboBox>(editor, "Cmbbgxm");
    const int index = box->findText(item);
    // A failed check returns from this helper alone; the calling test runs on with the failure
    // recorded.
    QVERIFY(index >= 0);
    // The box is set to a neighbour first so that the key press lands on the item: for index 3 it
    // goes to 2 and then Down, for index 0 it goes to 1 and then Up. Setting the index directly
    // would send no key, and the list needs at least two entries.
    box->setCurrentIndex(index == 0 ? 1 : index - 1);
    QTest::keyClick(box, index == 0 ? Qt::Key_Up : Qt::Key_Down);
}

QString value(QWidget *editor, const QString &name)
{
    // Dates come back as yyyy-MM-dd, so the tests can compare every kind of control as text.
    QWidget *control = child<QWidget>(editor, name.toLatin1());
    if (auto *date = qobject_cast<DateEdit *>(control))
        return date->date().toString("yyyy-MM-dd");
    if (auto *list = qobject_cast<QComboBox *>(control))
        return list->currentText();
    // Whatever is neither a date nor a list is taken to be a line edit; the cast does not check
    // it.
    return static_cast<QLineEdit *>(control)->text();
}

void setValue(QWidget *editor, const char *name, const QString &text)
{
    // Puts the text in as if typed, without choosing an entry of a list. Not for date controls,
    // which would end in the unchecked cast below; the tests call setDate on those.
    QWidget *control = child<QWidget>(editor, name);
    if (auto *list = qobject_cast<QComboBox *>(control))
        list->setEditText(text);
    else
        static_cast<QLineEdit *>(control)->setText(text);
}

bool isTypeable(QWidget *control)
{
    // A list counts as typeable by its inner line edit, which exists only while the combo box is
    // editable.
    if (auto *list = qobject_cast<QComboBox *>(control))
        return !list->lineEdit()->isReadOnly();
    if (auto *field = qobject_cast<QLineEdit *>(control))
        return !field->isReadOnly();
    // Other controls, such as the date edits, count as typeable.
    return true;
}

// The contract table refuses every change, on either engine.
void refuseContractChanges(TestDatabase &t)
{
    // SQLite takes the refusal inside the trigger body, while PostgreSQL needs a function first,
    // which the trigger then calls. Both raise the word "refused", which the failure test looks
    // for in the error box.
    if (t.owner().dialect().engine() == Engine::SQLite) {
        t.owner().exec("create trigger refuse before update on pactinfo begin select raise(abort, 'refused'); end");
        return;
    }
    t.owner().exec("create function refuse() returns trigger language plpgsql as $$ begin "
                   "raise exception 'refused'; end $$");
    t.owner().exec("create trigger refuse before update on pactinfo for each row execute function refuse()");
}

}  // namespace

// Each test has its own fixture, so the serials, permissions and triggers one sets up do not reach
// the next.
class TestChanges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The after value goes into the contract with the record, the register's list shows it, and
    // the form is ready for the next change with the next number.
    void amountChangeIsWrittenIntoTheContract()
    {
        ChangeFixture f;
        // Automatic numbering is switched on before the editor opens, because the first number is
        // expected in the box as soon as the form is there.
        f.dm->db().exec("update baseset set HtbgID_Add=1");
        const auto editor = f.open(RecordMode::Add);
        QCOMPARE(editor->windowTitle(), QStringLiteral("合同变更--新增"));
        QCOMPARE(value(editor.get(), "Edtbgbh"), todays(1));
        QCOMPARE(editor->focusWidget(), child<QWidget>(editor.get(), "Cmbbgxm"));
        chooseItem(editor.get(), QStringLiteral("合同金额"));
        QVERIFY(child<QWidget>(editor.get(), "Pel_Edit")->isVisibleTo(editor.get()));
        // The before value is filled in from the contract, as a plain number without decimals.
        QCOMPARE(value(editor.get(), "Pel_Edit_bgq"), QStringLiteral("1000"));
        setValue(editor.get(), "Pel_Edit_bgh", "1200");
        setValue(editor.get(), "Cmbsqr", QStringLiteral("张三"));
        click(editor.get(), "BtnSave");
        // One box and no more: a save that works tells it once.
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|该合同变更信息录入成功！")});
        QCOMPARE(f.change("bgxm").toString(), QStringLiteral("合同金额"));
        QCOMPARE(f.change("bgq").toString(), QStringLiteral("1000"));
        QCOMPARE(f.change("bgh").toString(), QStringLiteral("1200"));
        QCOMPARE(f.change("sqr").toString(), QStringLiteral("张三"));
        // Compared as Money and not as text, so the way the engine returns the amount does not
        // matter.
        QCOMPARE(f.contract("htje").value<Money>(), Money::fromWhole(1200));
        QCOMPARE(f.listed("htje").value<Money>(), Money::fromWhole(1200));
        QCOMPARE(f.records.count(), 1);
        // The save also leaves a row in htls for the contract's field htje, with the old amount,
        // the new one and who did it. Here the amounts carry two decimals, unlike the record
        // itself, which keeps "1000" and "1200" as text.
        QCOMPARE(f.stored("select jz || '>' || xz || '|' || czy from htls where zd='htje'").toString(),
                 QStringLiteral("1000.00>1200.00|系统管理员"));

        // The form stays open after an add: serial 2 is proposed, the fields are emptied and the
        // focus is back on the item box.
        QCOMPARE(value(editor.get(), "Edtbgbh"), todays(2));
        QCOMPARE(value(editor.get(), "Cmbbgxm"), QString());
        QCOMPARE(value(editor.get(), "Pel_Edit_bgh"), QString());
        QCOMPARE(value(editor.get(), "Cmbsqr"), QString());
        QCOMPARE(editor->focusWidget(), child<QWidget>(editor.get(), "Cmbbgxm"));
    }

    // Neither the record nor the contract changes when the contract cannot be written.
    void failureLeavesBothAsTheyWere()
    {
        ChangeFixture f;
        // Inserting the change record still works; it is the update of the contract that fails, so
        // the test shows that the insert is undone along with it.
        refuseContractChanges(f.t);
        const auto editor = f.open(RecordMode::Add);
        setValue(editor.get(), "Edtbgbh", "BG-1");
        chooseItem(editor.get(), QStringLiteral("合同金额"));
        setValue(editor.get(), "Pel_Edit_bgh", "1200");
        click(editor.get(), "BtnSave");
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, Msg::Kind::Error);
        // The database driver may put its own words around the message, so only the part raised by
        // the trigger is looked for.
        QVERIFY2(shown[0].text.contains("refused"), qPrintable(shown[0].text));
        // Both tables and both lists are checked: a record left in the list without a row behind
        // it would be as wrong as a half-written save.
        QCOMPARE(f.stored("select count(*) from htbgqk").toInt(), 0);
        QCOMPARE(f.records.count(), 0);
        QCOMPARE(f.contract("htje").value<Money>(), Money::fromWhole(1000));
        QCOMPARE(f.listed("htje").value<Money>(), Money::fromWhole(1000));
    }

    // A party picked from the register brings its contact as the responsible person; a name typed
    // afterwards does not take the contact of another partner.
    void partyFromTheRegisterSetsItsResponsiblePerson()
    {
        ChangeFixture f;
        // A partner with a contact, lxr, which is expected to become the contract's responsible
        // person.
        f.dm->db().exec("insert into wldwzl (dwbh, dwmc, lxr) values ('1', ?, ?)",
                        {QStringLiteral("华星公司"), QStringLiteral("赵六")});
        const auto editor = f.open(RecordMode::Add);
        setValue(editor.get(), "Edtbgbh", "BG-1");
        chooseItem(editor.get(), QStringLiteral("合同甲方"));
        QCOMPARE(value(editor.get(), "Pel_BtnEdit_bgq"), QStringLiteral("甲公司"));
        // Queued before the chooser is opened, because the modal window holds up this test until
        // it closes. The timer fires inside that window's event loop and presses its choice
        // button.
        QTimer::singleShot(0, editor.get(), [] {
            QWidget *partners = QApplication::activeModalWidget();
            QVERIFY(partners);
            child<QAbstractButton>(partners, "TBtnChoice")->click();
        });
        // The chooser's button is the first action placed inside the line edit.
        child<QLineEdit>(editor.get(), "Pel_BtnEdit_bgh")->actions().first()->trigger();
        QCOMPARE(value(editor.get(), "Pel_BtnEdit_bgh"), QStringLiteral("华星公司"));
        // The contact is shown in the form already before the save.
        QCOMPARE(child<QLabel>(editor.get(), "Lbljforyf_lxr")->text(), QStringLiteral("赵六"));
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|该合同变更信息录入成功！")});
        QCOMPARE(f.contract("htjf").toString(), QStringLiteral("华星公司"));
        // The party and its responsible person go into the contract in the same save, and the list
        // shows the new person too.
        QCOMPARE(f.contract("htjf_fzr").toString(), QStringLiteral("赵六"));
        QCOMPARE(f.listed("htjf_fzr").toString(), QStringLiteral("赵六"));

        setValue(editor.get(), "Edtbgbh", "BG-2");
        chooseItem(editor.get(), QStringLiteral("合同乙方"));
        // Typed after a partner with a contact was picked in the same form: 赵六 must not carry
        // over, so the responsible person of this party is expected to be empty.
        setValue(editor.get(), "Pel_BtnEdit_bgh", QStringLiteral("手写公司"));
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|该合同变更信息录入成功！")});
        QCOMPARE(f.contract("htyf").toString(), QStringLiteral("手写公司"));
        QCOMPARE(f.contract("htyf_fzr").toString(), QString());
        chooseItem(editor.get(), QStringLiteral("合同分类"));  // only a party is typed
        // Both items use the same panel, so the line edit has to be locked again when the item
        // changes from a party to the class.
        QVERIFY(!isTypeable(child<QWidget>(editor.get(), "Pel_BtnEdit_bgh")));
    }

    void choosersAskTheirOwnPermission_data()
    {
        // The permission is a column of the operator table, and the refusal is the text shown when
        // it is 0.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("class") << "合同分类"
                               << "base_htfl"
                               << "对不起，您没有选择合同分类这个权限！";
        QTest::newRow("project") << "所属项目"
                                 << "base_xmgl"
                                 << "对不起，您没有选择所属项目的这个权限！";
        QTest::newRow("party") << "合同乙方"
                               << "base_wldwzl"
                               << "对不起，您没有选择合同往来单位的这个权限！";
    }
    void choosersAskTheirOwnPermission()
    {
        QFETCH(QString, item);
        QFETCH(QString, permission);
        QFETCH(QString, refusal);
        ChangeFixture f;
        // Takes the permission away from all operators, and does so before the editor opens. The
        // column name comes from the test's own rows.
        f.t.owner().exec(QStringLiteral("update operator set %1=0").arg(permission));
        const auto editor = f.open(RecordMode::Add);
        chooseItem(editor.get(), item);
        // The buttons on the before side and on the after side must both ask.
        for (const char *side : {"Pel_BtnEdit_bgq", "Pel_BtnEdit_bgh"})
            child<QLineEdit>(editor.get(), side)->actions().first()->trigger();
        // A list of two equal texts, one refusal for each button.
        QCOMPARE(shownTexts(), QStringList(2, "提示|" + refusal));
    }

    // Choosing an item shows its panel with the contract's value before and after; saved
    // unedited, the change is refused.
    void presetsFromTheContract_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("entries");  // of a list panel
        QTest::addColumn<bool>("typeable");
        QTest::addColumn<QString>("refusal");
        // The refusal shared by the items whose values are text; a date has its own wording.
        const QString sameText = QStringLiteral("提示|变更前和变更后的内容不能相同！");
        QTest::newRow("text") << "合同名称"
                              << "Pel_Edit"
                              << "采购合同" << QStringList() << true << sameText;
        // A list panel offers exactly these entries in this order, and nothing else can be typed.
        QTest::newRow("code list") << "货币类型"
                                   << "Pel_Cmb"
                                   << "人民币" << QStringList{"人民币", "美元", "欧元", "港币", "日元"} << false
                                   << sameText;
        // The contract has no value for this item, so both sides start empty; two empty values
        // count as equal and are refused as well.
        QTest::newRow("receipt or payment") << "收付类型"
                                            << "Pel_Cmb"
                                            << "" << QStringList{"收款", "付款"} << false << sameText;
        // The class and the party share a panel, yet the class can only be chosen while a party's
        // name may also be typed.
        QTest::newRow("tree") << "合同分类"
                              << "Pel_BtnEdit"
                              << "采购类" << QStringList() << false << sameText;
        QTest::newRow("party") << "合同甲方"
                               << "Pel_BtnEdit"
                               << "甲公司" << QStringList() << true << sameText;
        // The one row with a date panel: the values are compared as yyyy-MM-dd and the refusal
        // speaks of dates.
        QTest::newRow("date") << "签订日期"
                              << "Pel_Date"
                              << "2026-03-01" << QStringList() << true << "提示|变更前和变更后的日期不能相同！";
    }
    void presetsFromTheContract()
    {
        QFETCH(QString, item);
        QFETCH(QString, panel);
        QFETCH(QString, current);
        QFETCH(QStringList, entries);
        QFETCH(bool, typeable);
        QFETCH(QString, refusal);
        ChangeFixture f;
        const auto editor = f.open(RecordMode::Add);
        setValue(editor.get(), "Edtbgbh", "BG-1");
        chooseItem(editor.get(), item);
        QVERIFY(child<QWidget>(editor.get(), panel.toLatin1())->isVisibleTo(editor.get()));
        // Builds the control names from the panel: "Pel_Edit" gives "Pel_Edit_bgq" and
        // "Pel_Edit_bgh".
        const QString before = panel + "_bgq";
        const QString after = panel + "_bgh";
        QCOMPARE(value(editor.get(), before), current);
        // The after side starts as a copy of the current value, which is why saving without an
        // edit must be refused.
        QCOMPARE(value(editor.get(), after), current);
        QCOMPARE(isTypeable(child<QWidget>(editor.get(), after.toLatin1())), typeable);
        // No entries in the row means that the panel is not a list, and the cast to a combo box is
        // skipped.
        if (!entries.isEmpty()) {
            auto *list = child<QComboBox>(editor.get(), after.toLatin1());
            QStringList shown;
            for (int i = 0; i < list->count(); ++i)
                shown << list->itemText(i);
            QCOMPARE(shown, entries);
        }
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{refusal});
        // The focus goes to the after side, the value the operator has to change.
        QCOMPARE(editor->focusWidget(), child<QWidget>(editor.get(), after.toLatin1()));
        QCOMPARE(f.stored("select count(*) from htbgqk").toInt(), 0);
    }

    // A contract without the date shows 1900-01-01 before and today after.
    void dateTheContractLacks()
    {
        ChangeFixture f;
        const auto editor = f.open(RecordMode::Add);
        setValue(editor.get(), "Edtbgbh", "BG-1");
        chooseItem(editor.get(), QStringLiteral("开始日期"));
        // The contract has no start date, so the form fills in 1900-01-01 as the before value, and
        // that date is also what the record keeps.
        QCOMPARE(value(editor.get(), "Pel_Date_bgq"), QStringLiteral("1900-01-01"));
        QCOMPARE(value(editor.get(), "Pel_Date_bgh"), f.today());
        // A date is set through the control itself, as setValue handles texts only.
        child<DateEdit>(editor.get(), "Pel_Date_bgh")->setDate(QDate(2026, 5, 1));
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|该合同变更信息录入成功！")});
        QCOMPARE(f.change("bgq").toString(), QStringLiteral("1900-01-01"));
        // The date arrives in the contract, which had none before.
        QCOMPARE(f.contract("start_date").toString(), QStringLiteral("2026-05-01"));
    }

    // Leaving the item box: an empty box says nothing (closing the form after an add leaves it
    // empty), a text that is no item is refused, an item typed in shows its panel.
    void leavingTheItemBox()
    {
        ChangeFixture f;
        const auto editor = f.open(RecordMode::Add);
        // The check hangs on the box losing the focus, so the window has to be visible and active;
        // in a hidden window the focus events would not arrive.
        editor->show();
        QApplication::setActiveWindow(editor.get());
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        auto *box = child<QComboBox>(editor.get(), "Cmbbgxm");
        // The box takes the focus first, then the text, and then loses the focus to the remarks.
        // That last step is what sets off the check.
        const auto leaveWith = [&](const QString &text) {
            box->setFocus();
            box->setEditText(text);
            child<QWidget>(editor.get(), "Edtbz")->setFocus();
        };
        leaveWith(QString());
        QCOMPARE(shownTexts(), QStringList());
        // The beginning of several items but not an item itself: a partial match is not enough.
        leaveWith(QStringLiteral("合同"));
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|请在下拉列表里选择变更项目！")});
        // Typing a whole item and leaving must do the same as choosing it, so its panel is filled
        // from the contract.
        leaveWith(QStringLiteral("签订日期"));
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(value(editor.get(), "Pel_Date_bgh"), QStringLiteral("2026-03-01"));
        box->setFocus();
        box->setEditText(QString());
        // The form closes while the empty box has the focus, and this must not bring up the
        // message about choosing an item.
        editor->reject();  // Esc right after an add
        QCOMPARE(shownTexts(), QStringList());
    }

    // The approval date is there only with an approver, also when a record loses its approver.
    void approvalDateOnlyWithAnApprover()
    {
        // The first editor lives in its own block, so it is gone before the second one opens on
        // the record it saved.
        ChangeFixture f;
        {
            const auto editor = f.open(RecordMode::Add);
            auto *approved = child<DateEdit>(editor.get(), "DTpzrq");
            // There is no approver yet, so the date cannot be entered.
            QVERIFY(!approved->isEnabled());
            setValue(editor.get(), "Edtbgbh", "BG-1");
            chooseItem(editor.get(), QStringLiteral("合同金额"));
            setValue(editor.get(), "Pel_Edit_bgh", "1100");
            // Naming an approver turns the date on and sets it to today, without the test touching
            // it.
            setValue(editor.get(), "Cmbpzr", QStringLiteral("王五"));
            QVERIFY(approved->isEnabled());
            QCOMPARE(approved->date(), QDate::currentDate());
            click(editor.get(), "BtnSave");
            QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|该合同变更信息录入成功！")});
            QCOMPARE(f.change("pzr").toString(), QStringLiteral("王五"));
            QCOMPARE(f.change("pzrq").toString(), f.today());
            QVERIFY(!approved->isEnabled());  // the next record has no approver yet
        }
        // Modify loads the saved record, whose approver turns the date on again.
        const auto editor = f.open(RecordMode::Modify);
        QVERIFY(child<QWidget>(editor.get(), "DTpzrq")->isEnabled());
        // Emptying the approver turns the date off, but the control may still hold a day, so the
        // save has to leave that day out.
        setValue(editor.get(), "Cmbpzr", QString());
        QVERIFY(!child<QWidget>(editor.get(), "DTpzrq")->isEnabled());
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|该合同变更信息修改成功！")});
        // There is a single record, so a count of 1 means its approval date went back to null and
        // today's date was not kept.
        QCOMPARE(f.stored("select count(*) from htbgqk where pzrq is null").toInt(), 1);
    }

    void checksInOrder_data()
    {
        // Every row breaks one rule and expects the one box it causes, with its kind and the
        // control that gets the focus. The later fields are left valid or as chosen, so the box
        // shown belongs to the rule named.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("item");    // chosen when it is an item, typed otherwise
        QTest::addColumn<QString>("before");  // "*": as chosen
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("kind");  // Msg::Kind
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("focus");
        const int info = int(Msg::Kind::Information), warning = int(Msg::Kind::Warning), error = int(Msg::Kind::Error);
        // A number of blanks counts as no number.
        QTest::newRow("no number") << " "
                                   << "合同金额"
                                   << "*"
                                   << "1200" << info << "请填写变更编号！"
                                   << "Edtbgbh";
        QTest::newRow("quote") << "BG'1"
                               << "合同金额"
                               << "*"
                               << "1200" << info << "变更编号中不能出现引号！"
                               << "Edtbgbh";
        QTest::newRow("no item") << "BG-1"
                                 << ""
                                 << "*"
                                 << "*" << info << "请填写变更项目！"
                                 << "Cmbbgxm";
        // Close to real items but not one of them, so it is typed. The message is the same as when
        // the box is left, this time raised by the save.
        QTest::newRow("unknown item") << "BG-1"
                                      << "合同号"
                                      << "*"
                                      << "*" << warning << "请在下拉列表里选择变更项目！"
                                      << "Cmbbgxm";
        // A blank typed over the preset amount counts as no amount.
        QTest::newRow("no amount before") << "BG-1"
                                          << "合同金额"
                                          << " "
                                          << "1200" << warning << "请输入变更前的合同金额！"
                                          << "Pel_Edit_bgq";
        // A thousands separator is not accepted: "1,000" is refused as not being money, with an
        // error and not a warning.
        QTest::newRow("no money before") << "BG-1"
                                         << "合同金额"
                                         << "1,000"
                                         << "1200" << error << "合同金额变更前栏里输入的不是货币型数据！请检查。"
                                         << "Pel_Edit_bgq";
        QTest::newRow("no amount after") << "BG-1"
                                         << "合同金额"
                                         << "*"
                                         << "" << warning << "请输入变更后的合同金额！"
                                         << "Pel_Edit_bgh";
        QTest::newRow("no money after") << "BG-1"
                                        << "合同金额"
                                        << "*"
                                        << "12a" << error << "合同金额变更后栏里输入的不是货币型数据！请检查。"
                                        << "Pel_Edit_bgh";
        // The number is in use by a change filed under HT-B, while the form edits HT-A: numbers
        // must be unique across contracts, not just within one.
        QTest::newRow("another contract's number") << "BG-B"
                                                   << "合同金额"
                                                   << "*"
                                                   << "1200" << error << "合同变更编号重复，请检查！"
                                                   << "Edtbgbh";
    }
    void checksInOrder()
    {
        QFETCH(QString, number);
        QFETCH(QString, item);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, kind);
        QFETCH(QString, shown);
        QFETCH(QString, focus);
        ChangeFixture f;
        // Present in all rows, though only the last one uses its number. It is why the count at
        // the end is 1 and not 0.
        f.addRecord("BG-B", QStringLiteral("合同名称"), "a", "b", "HT-B");
        const auto editor = f.open(RecordMode::Add);
        setValue(editor.get(), "Edtbgbh", number);
        // An item found in the list is chosen with the keys, so its panel opens with its values;
        // other texts, such as 合同号, are typed.
        if (child<QComboBox>(editor.get(), "Cmbbgxm")->findText(item) >= 0)
            chooseItem(editor.get(), item);
        else
            setValue(editor.get(), "Cmbbgxm", item);
        // An asterisk leaves the control as choosing the item filled it. An empty text is
        // different: it really empties the control.
        if (before != "*")
            setValue(editor.get(), "Pel_Edit_bgq", before);
        if (after != "*")
            setValue(editor.get(), "Pel_Edit_bgh", after);
        click(editor.get(), "BtnSave");
        const QList<Msg::Shown> boxes = Msg::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(int(boxes[0].kind), kind);
        // The caption is the same for all kinds, so the kind is compared separately above.
        QCOMPARE(boxes[0].caption + u'|' + boxes[0].text, "提示|" + shown);
        QCOMPARE(editor->focusWidget(), child<QWidget>(editor.get(), focus.toLatin1()));
        // Just the record put in beforehand: the refused save added nothing, and the contract's
        // amount is unchanged.
        QCOMPARE(f.stored("select count(*) from htbgqk").toInt(), 1);
        QCOMPARE(f.contract("htje").value<Money>(), Money::fromWhole(1000));
    }

    // Saving an old change writes its after value again, though a later change altered the item;
    // each record loaded shows its own panel with its values.
    void modifyingReappliesTheAfterValue()
    {
        ChangeFixture f;
        // Two records with different panels, a text and a list. The first says the name became
        // 新名称A, and the contract is then set to 新名称B as if a later change had followed.
        f.addRecord("BG-OLD", QStringLiteral("合同名称"), QStringLiteral("采购合同"), QStringLiteral("新名称A"));
        f.addRecord("BG-PAY", QStringLiteral("收付类型"), QStringLiteral("收款"), QStringLiteral("付款"));
        f.dm->db().exec("update pactinfo set htmc=? where htbh='HT-A'", {QStringLiteral("新名称B")});
        const auto editor = f.open(RecordMode::Modify);
        QCOMPARE(editor->windowTitle(), QStringLiteral("合同变更--修改"));
        // The head of the form shows the contract as it is now, while the panel shows what the
        // record holds.
        QCOMPARE(value(editor.get(), "Edthtmc"), QStringLiteral("新名称B"));
        QVERIFY(child<QWidget>(editor.get(), "Pel_Edit")->isVisibleTo(editor.get()));
        QCOMPARE(value(editor.get(), "Pel_Edit_bgh"), QStringLiteral("新名称A"));
        // The other record's number: the save is refused. With its own number back, the same form
        // saves, since a record does not collide with itself.
        setValue(editor.get(), "Edtbgbh", "BG-PAY");
        click(editor.get(), "BtnSave");
        setValue(editor.get(), "Edtbgbh", "BG-OLD");
        click(editor.get(), "BtnSave");
        // Both saves are read together, in the order of the clicks: the refusal first, then the
        // success.
        QCOMPARE(shownTexts(),
                 (QStringList{QStringLiteral("提示|变更编号重复，请检查！"),
                              QStringLiteral("提示|该合同变更信息修改成功！")}));
        // The old record's after value wins over the later name, in the table and in the
        // register's list.
        QCOMPARE(f.contract("htmc").toString(), QStringLiteral("新名称A"));
        QCOMPARE(f.listed("htmc").toString(), QStringLiteral("新名称A"));
        // A modified record also notes who changed it.
        QCOMPARE(f.stored("select xgr from htbgqk where bgbh='BG-OLD'").toString(), QStringLiteral("系统管理员"));

        // Moving on to BG-PAY must swap the text panel for the list panel and load both values
        // from the record, not from the contract.
        click(editor.get(), "Btnnext");
        QVERIFY(child<QWidget>(editor.get(), "Pel_Cmb")->isVisibleTo(editor.get()));
        QCOMPARE(value(editor.get(), "Pel_Cmb_bgq"), QStringLiteral("收款"));
        QCOMPARE(value(editor.get(), "Pel_Cmb_bgh"), QStringLiteral("付款"));
        // The list is filled with the two entries of this item when a record is loaded too, not
        // just when the item is chosen by hand.
        QCOMPARE(child<QComboBox>(editor.get(), "Pel_Cmb_bgh")->count(), 2);
    }
};

// With the widgets module in use this main creates a QApplication, which the windows need. The moc
// file comes after it because the class with Q_OBJECT is declared in this source and not in a
// header.
QTEST_MAIN(TestChanges)
#include "tst_changes.moc"
