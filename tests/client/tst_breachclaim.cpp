/*
 * Drives the breach editor and the claim editor as a user would and checks the message boxes, the
 * focus, the controls and the stored rows. What differs between the two lies in two Form
 * constants, so one test body can run for both from its data rows, while two tests concern the
 * breach alone. Each test builds its own DisputeFixture, puts settings and rows into the database
 * first and only then opens an editor, since the editor fills its controls on opening. After the
 * click on BtnSave, shown() empties the collected boxes, and column() and count() read the table
 * past the editor.
 */
#include "client/records/Tfrmhtsp_add.h"
#include "client/records/Tfrmhtwy_add.h"
#include "common/db/money.h"
#include "tests/support/recordfixture.h"
#include "tests/support/widgets.h"

#include "common/widgets/dateedit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// The controls and columns the tests reach in either editor.
struct Form
{
    // Table and column names are spliced into SQL text, because a name cannot be bound as a
    // parameter; they must stay plain identifiers.
    const char *table;
    // The Edit members are object names that child() looks up in the dialog, so they have to match
    // the editor's controls letter for letter.
    const char *numberEdit;
    const char *numberColumn;
    const char *amountEdit;
    const char *amountColumn;
    const char *causeEdit;
    const char *causeColumn;
    // Head of the automatic numbers: "WY" leads to numbers such as WY-20260102-0004.
    const char *prefix;
    // Column of baseset that turns automatic numbering on (1) or off (0) for this editor.
    const char *setting;
};

// The values are assigned by position, so their order must follow the members of Form; two swapped
// strings would still compile.
const Form Breach{"htwyqk", "Edtwybh", "wybh", "Edtwyje", "wyje", "Edtwyyy", "wyyy", "WY", "HtwyID_Add"};
const Form Claim{"htspqk", "Edtspbh", "spbh", "Edtspje", "spje", "Edtspyy", "spyy", "SP", "HtspID_Add"};

// Any name but "breach" yields Claim, so a misspelt data row would quietly test the claim editor.
// The result refers to the constant itself, which open() relies on.
const Form &formNamed(const QString &name)
{
    return name == QLatin1String("breach") ? Breach : Claim;
}

// Builds the number expected for today. The serial is filled with zeros to four digits: for
// Breach, serial 4 on 2 January 2026 gives WY-20260102-0004.
QString todays(const Form &form, int serial)
{
    return QStringLiteral("%1-%2-%3")
        .arg(QLatin1String(form.prefix), QDate::currentDate().toString("yyyyMMdd"))
        .arg(serial, 4, 10, QLatin1Char('0'));
}

// The boxes shown since the last call, as "caption|text", errors marked.
QStringList shown()
{
    // Tests compare the whole list, so one box too many fails them just as a missing one does.
    // Information and warning boxes look alike here; only errors get the mark.
    QStringList texts;
    for (const Msg::Shown &s : Msg::takeShown())
        texts << (s.kind == Msg::Kind::Error ? QStringLiteral("error ") : QString()) + s.caption + u'|' + s.text;
    return texts;
}

// A date column without a date: the empty text (or NULL).
bool noDate(const QVariant &stored)
{
    // Both forms count as no date, so the tests do not depend on which of the two an editor
    // writes.
    return stored.isNull() || stored.toString().isEmpty();
}

// Handles line edits and memos, so a test need not know which of them an editor uses for its
// cause. Anything else would be cast wrongly: combo boxes and date fields are set through their
// own calls.
void type(QWidget *editor, const char *name, const QString &text)
{
    QWidget *control = child<QWidget>(editor, name);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        memo->setPlainText(text);
    else
        static_cast<QLineEdit *>(control)->setText(text);
}

// Counterpart of type(), with the same limit to line edits and memos.
QString textOf(QWidget *editor, const char *name)
{
    QWidget *control = child<QWidget>(editor, name);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        return memo->toPlainText();
    return static_cast<QLineEdit *>(control)->text();
}

// Adds to RecordFixture what depends on the editor under test: its table, its numbering setting
// and its dialog class.
struct DisputeFixture : RecordFixture
{
    // Kept as a reference, not a copy, because open() tells the editors apart by address.
    const Form &form;

    // Numbering starts switched off, so the tests type their own numbers and the number field
    // begins as the first stop for the focus.
    explicit DisputeFixture(const Form &f) : RecordFixture(f.table), form(f) { numberAutomatically(false); }

    // The statement has no where clause and so sets every row of baseset. Call it before open():
    // the editor fills in its first number while opening.
    void numberAutomatically(bool on)
    {
        dm->db().exec(QStringLiteral("update baseset set %1=?").arg(QLatin1String(form.setting)), {on ? 1 : 0});
    }

    // Inserts a record without the editor, with an entry person and date that differ from the
    // current user and today. extraColumns must begin with a comma and name as many columns as
    // extraValues has entries: ", wyksrq, wyjsrq" goes with two values, for which ",?" is repeated
    // to ",?,?".
    void addRecord(const QString &number, const QString &contract = QStringLiteral("HT-A"),
                   const QString &extraColumns = {}, const QVariantList &extraValues = {})
    {
        const QString sql =
            QStringLiteral("insert into %1 (htbh, %2, %3, %4, lrr, lrrq%5) values (?, ?, ?, ?, ?, ?%6)")
                .arg(QLatin1String(form.table), QLatin1String(form.numberColumn), QLatin1String(form.causeColumn),
                     QLatin1String(form.amountColumn), extraColumns, QString(",?").repeated(extraValues.size()));
        // The values follow the column list: contract, number, cause, amount, lrr, lrrq, then the
        // extra ones. Changing one order without the other would put texts into the wrong columns.
        dm->db().exec(sql,
                      QVariantList{contract, number, QStringLiteral("旧原因"), amount("100"), QStringLiteral("王五"),
                                   "2026-01-02"} +
                          extraValues);
        // The row went into the database past the list in records, so the list is opened again
        // before an editor works on it.
        reopen();
    }
    // Compares addresses, not contents, so a copied Form would open the claim editor. The editor
    // is built on dm and records; tests declare it after the fixture, so it is destroyed before
    // them.
    std::unique_ptr<QDialog> open(RecordMode mode)
    {
        if (&form == &Breach)
            return std::make_unique<Tfrmhtwy_add>(*dm, records, mode);
        return std::make_unique<Tfrmhtsp_add>(*dm, records, mode);
    }
    // Finds the row by its number alone, so a test should keep the numbers it asks for unique in
    // the table.
    QVariant column(const char *name, const QString &number)
    {
        return stored(QStringLiteral("select %1 from %2 where %3=?")
                          .arg(QLatin1String(name), QLatin1String(form.table), QLatin1String(form.numberColumn)),
                      {number});
    }
    // Counts the rows of all contracts, including those put in by addRecord().
    int count() { return stored(QStringLiteral("select count(*) from %1").arg(QLatin1String(form.table))).toInt(); }
};

}  // namespace

// QTest runs each slot on its own, and a slot with a matching _data function once for each row. No
// state passes between runs except boxes left untaken, so each test takes the boxes it causes.
class TestBreachClaim : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each editor checks in its own order: the breach its cause before the amount, the claim the
    // amount before the cause.
    void checksInOrder_data()
    {
        // The values of each row below are streamed in this same order and must have these types.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("focus");
        // Number, amount and cause are all wrong here, yet only the number is reported, which
        // proves that it is checked first. The single space shows that a blank number counts as
        // missing.
        QTest::newRow("breach: no number") << "breach"
                                           << " "
                                           << "1.2.3"
                                           << ""
                                           << "提示|请填写违约编号！"
                                           << "Edtwybh";
        QTest::newRow("breach: quote") << "breach"
                                       << "WY'1"
                                       << "1"
                                       << "因"
                                       << "提示|违约编号中不能出现引号！"
                                       << "Edtwybh";
        // With the amount and the cause both wrong, the breach editor names the cause. The next
        // row repairs the cause and so reaches the amount.
        QTest::newRow("breach: no cause, no amount") << "breach"
                                                     << "WY-1"
                                                     << "1.2.3"
                                                     << " "
                                                     << "提示|请填写违约原因！"
                                                     << "Edtwyyy";
        QTest::newRow("breach: no amount") << "breach"
                                           << "WY-1"
                                           << "1.2.3"
                                           << "因"
                                           << "error 提示|违约金额栏里输入的不是货币型数据！请检查。"
                                           << "Edtwyje";
        QTest::newRow("claim: no number") << "claim"
                                          << ""
                                          << "1.2.3"
                                          << ""
                                          << "提示|请填写索赔编号！"
                                          << "Edtspbh";
        QTest::newRow("claim: quote") << "claim"
                                      << "SP'1"
                                      << "1"
                                      << "因"
                                      << "提示|索赔编号中不能出现引号！"
                                      << "Edtspbh";
        // The same faulty pair as in the breach row, but here the amount is named first; together
        // the two rows pin down the different orders.
        QTest::newRow("claim: no amount, no cause") << "claim"
                                                    << "SP-1"
                                                    << "1.2.3"
                                                    << " "
                                                    << "error 提示|索赔金额栏里输入的不是货币型数据！请检查。"
                                                    << "Edtspje";
        QTest::newRow("claim: no cause") << "claim"
                                         << "SP-1"
                                         << "1"
                                         << ""
                                         << "提示|请填写索赔原因！"
                                         << "Edtspyy";
    }
    void checksInOrder()
    {
        // The local variables take over the names of the columns; shown thereby hides the function
        // shown(), which is why it is called as ::shown() below.
        QFETCH(QString, form);
        QFETCH(QString, number);
        QFETCH(QString, amount);
        QFETCH(QString, cause);
        QFETCH(QString, shown);
        QFETCH(QString, focus);
        DisputeFixture f(formNamed(form));
        const auto editor = f.open(RecordMode::Add);
        type(editor.get(), f.form.numberEdit, number);
        type(editor.get(), f.form.amountEdit, amount);
        type(editor.get(), f.form.causeEdit, cause);
        click(editor.get(), "BtnSave");
        // One box exactly: the checks stop at the first fault and do not go on to report the next.
        QCOMPARE(::shown(), QStringList{shown});
        // The dialog is not shown in this test. focusWidget() still answers, as it names the child
        // that would hold the focus once the window is active.
        QCOMPARE(editor->focusWidget(), child<QWidget>(editor.get(), focus.toLatin1()));
        QCOMPARE(f.count(), 0);
    }

    // Adding takes the header from the list, stores what was entered (an amount left empty as
    // 0, dates left empty as none) and empties the form for the next record.
    void addStoresAndClearsForTheNext_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("dates");  // column=stored date, none when empty
        // Each entry is split at the equals sign: "wyksrq=" gives the column wyksrq and an empty
        // value, which stands for no date. The claim's date, by contrast, starts as today and is
        // stored without being touched.
        QTest::newRow("breach without dates") << "breach"
                                              << "合同违约--新增"
                                              << "提示|该合同违约信息录入成功！" << QStringList{"wyksrq=", "wyjsrq="};
        QTest::newRow("claim") << "claim"
                               << "合同索赔--新增"
                               << "提示|该合同索赔信息录入成功！" << QStringList{"sprq=" + RecordFixture::today()};
    }
    void addStoresAndClearsForTheNext()
    {
        QFETCH(QString, form);
        QFETCH(QString, caption);
        QFETCH(QString, saved);
        QFETCH(QStringList, dates);
        DisputeFixture f(formNamed(form));
        const auto editor = f.open(RecordMode::Add);
        QCOMPARE(editor->windowTitle(), caption);
        // Status and responsible person come from the contract, before anything has been typed.
        QCOMPARE(child<QLineEdit>(editor.get(), "Edthtzt")->text(), QStringLiteral("执行中"));
        QCOMPARE(child<QLineEdit>(editor.get(), "Edtzrr")->text(), QStringLiteral("张三"));
        QCOMPARE(child<QLineEdit>(editor.get(), f.form.amountEdit)->text(), QStringLiteral("0"));
        QVERIFY(!child<QWidget>(editor.get(), "DTxgrq")->isEnabled());
        type(editor.get(), f.form.numberEdit, "N-1");
        // Replaces the preset 0 by nothing, to reach the case of an amount left empty.
        type(editor.get(), f.form.amountEdit, "");
        type(editor.get(), f.form.causeEdit, QStringLiteral("延期交货"));
        type(editor.get(), "Edtbz", QStringLiteral("备注"));
        click(editor.get(), "BtnSave");
        QCOMPARE(shown(), QStringList{saved});
        // The editor's list has to know the new row too, not only the table.
        QCOMPARE(f.records.count(), 1);
        QCOMPARE(f.column("htbh", "N-1").toString(), QStringLiteral("HT-A"));
        QCOMPARE(f.column("lrr", "N-1").toString(), QStringLiteral("系统管理员"));
        QCOMPARE(f.column(f.form.amountColumn, "N-1").value<Money>(), Money());
        // Needed beside the comparison above: a NULL would also convert to a default Money and
        // pass there, though no 0 had been stored.
        QVERIFY(!f.column(f.form.amountColumn, "N-1").isNull());
        for (const QString &date : dates) {
            const QString column = date.section(u'=', 0, 0);
            const QString value = date.section(u'=', 1);
            // Read before the branch, so that the column's name can be given as the failure text
            // when a date turns up where none was entered.
            const QVariant storedDate = f.column(column.toLatin1(), "N-1");
            if (value.isEmpty())
                QVERIFY2(noDate(storedDate), qPrintable(column));
            else
                QCOMPARE(storedDate.toString(), value);
        }
        QCOMPARE(child<QLineEdit>(editor.get(), f.form.numberEdit)->text(), QString());
        QCOMPARE(textOf(editor.get(), f.form.causeEdit), QString());
        QCOMPARE(textOf(editor.get(), "Edtbz"), QString());
        QCOMPARE(child<QLineEdit>(editor.get(), f.form.amountEdit)->text(), QStringLiteral("0"));
        // The entry person stays filled in for the next record while the entered texts are
        // cleared.
        QCOMPARE(child<QLineEdit>(editor.get(), "Edtlrr")->text(), QStringLiteral("系统管理员"));
        // Without automatic numbering the next number must be typed, so the focus returns to its
        // field.
        QCOMPARE(editor->focusWidget(), child<QWidget>(editor.get(), f.form.numberEdit));
    }

    // The phase, the party, the procedure and the result go with the breach and are emptied
    // for the next one, dates as entered.
    void breachStoresItsOwnFields()
    {
        DisputeFixture f(Breach);
        const auto editor = f.open(RecordMode::Add);
        type(editor.get(), "Edtwybh", "WY-1");
        type(editor.get(), "Edtdfdsr", QStringLiteral("乙公司"));
        // The phase is an editable list, so its text is set directly; type() would treat the box
        // as a line edit.
        child<QComboBox>(editor.get(), "Cmbhtjd")->setEditText(QStringLiteral("中期"));
        type(editor.get(), "Edtwyje", "12.5");
        type(editor.get(), "Edtwyyy", QStringLiteral("延期交货"));
        type(editor.get(), "Edtclcx", QStringLiteral("协商"));
        type(editor.get(), "Edtcljg", QStringLiteral("赔偿"));
        // Only the start is set. The end stays empty, so the two checks below show that each date
        // is stored for itself.
        child<DateEdit>(editor.get(), "DTStart")->setDate(QDate(2026, 5, 1));
        click(editor.get(), "BtnSave");
        QCOMPARE(shown(), QStringList{"提示|该合同违约信息录入成功！"});
        const QStringList columns{"dfdsr", "htjd", "clcx", "cljg", "wyksrq"};
        QStringList values;
        for (const QString &column : columns)
            values << f.column(column.toLatin1(), "WY-1").toString();
        QCOMPARE(values, (QStringList{"乙公司", "中期", "协商", "赔偿", "2026-05-01"}));
        // Compared as Money rather than as text, so it does not matter whether the database gives
        // 12.5 or 12.50.
        QCOMPARE(f.column("wyje", "WY-1").value<Money>(), *Money::parse(u"12.5"));
        QVERIFY(noDate(f.column("wyjsrq", "WY-1")));
        QCOMPARE(child<QComboBox>(editor.get(), "Cmbhtjd")->currentText(), QString());
        QCOMPARE(textOf(editor.get(), "Edtdfdsr"), QString());
        QCOMPARE(textOf(editor.get(), "Edtcljg"), QString());
        const auto *start = child<DateEdit>(editor.get(), "DTStart");
        QVERIFY(start->text().isEmpty());  // shown empty
    }

    // A breach date emptied when changing the record is stored empty, not kept as it was.
    void emptyingABreachDateOnModify()
    {
        DisputeFixture f(Breach);
        f.addRecord("WY-1", "HT-A", ", wyksrq, wyjsrq", {"2026-05-01", "2026-06-30"});
        const auto editor = f.open(RecordMode::Modify);
        auto *start = child<DateEdit>(editor.get(), "DTStart");
        auto *end = child<DateEdit>(editor.get(), "DTEnd");
        // Makes sure that both dates were loaded. Otherwise the empty date found after saving
        // might just mean that the editor had never read it.
        QCOMPARE(start->date(), QDate(2026, 5, 1));
        QCOMPARE(end->date(), QDate(2026, 6, 30));
        end->clear();  // emptied
        click(editor.get(), "BtnSave");
        QCOMPARE(shown(), QStringList{"提示|该合同违约信息修改成功！"});
        QVERIFY2(noDate(f.column("wyjsrq", "WY-1")), qPrintable(f.column("wyjsrq", "WY-1").toString()));
        // The untouched date must survive the save that empties its neighbour.
        QCOMPARE(f.column("wyksrq", "WY-1").toString(), QStringLiteral("2026-05-01"));
        QVERIFY(end->text().isEmpty());  // reloaded as stored
    }

    // Numbers are unique over all contracts; a change checks the number only when it changed.
    void duplicateNumbers_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("modify");
        QTest::addColumn<QString>("shown");
        // Adding and changing word the message differently, so each case has its own expected
        // text.
        QTest::newRow("breach added") << "breach" << false << "error 提示|合同违约编号重复，请检查！";
        QTest::newRow("breach changed") << "breach" << true << "error 提示|违约编号重复，请检查！";
        QTest::newRow("claim added") << "claim" << false << "error 提示|合同索赔编号重复，请检查！";
        QTest::newRow("claim changed") << "claim" << true << "error 提示|索赔编号重复，请检查！";
    }
    void duplicateNumbers()
    {
        QFETCH(QString, form);
        QFETCH(bool, modify);
        QFETCH(QString, shown);
        DisputeFixture f(formNamed(form));
        // N-B belongs to another contract, so a check confined to the records of HT-A would let
        // the duplicate through.
        f.addRecord("N-B", "HT-B");
        f.addRecord("N-A");
        const auto editor = f.open(modify ? RecordMode::Modify : RecordMode::Add);
        type(editor.get(), f.form.numberEdit, "N-B");
        // The cause is filled and the amount keeps its preset (0 when adding, 100 when changing),
        // so the number is the only thing left to refuse.
        type(editor.get(), f.form.causeEdit, QStringLiteral("原因"));
        click(editor.get(), "BtnSave");
        QCOMPARE(::shown(), QStringList{shown});
        QCOMPARE(editor->focusWidget(), child<QWidget>(editor.get(), f.form.numberEdit));
        QCOMPARE(f.count(), 2);
        // N-A is still found under its old number, so the refused change did not reach the row.
        QCOMPARE(f.column("htbh", "N-A").toString(), QStringLiteral("HT-A"));
    }

    // The next number follows the latest entered record of the day, even when a higher one was
    // typed by hand before it; numbers of other days do not count.
    void automaticNumbersFollowTheLatestEntered_data()
    {
        QTest::addColumn<QString>("form");
        // The control that takes the focus when the number is already filled in.
        QTest::addColumn<QString>("afterNumber");
        QTest::newRow("breach") << "breach"
                                << "Edtdfdsr";
        QTest::newRow("claim") << "claim"
                               << "DTsprq";
    }
    void automaticNumbersFollowTheLatestEntered()
    {
        QFETCH(QString, form);
        QFETCH(QString, afterNumber);
        DisputeFixture f(formNamed(form));
        // Entered in the order 9, 3, and 50 of another day. The next number is 4: not 10, which
        // would follow the highest, and not 51. Swapping the first two lines would make it 10. The
        // 3 stands under HT-B, so the count runs across contracts.
        f.addRecord(todays(f.form, 9));
        f.addRecord(todays(f.form, 3), "HT-B");
        f.addRecord(QStringLiteral("%1-20200101-0050").arg(QLatin1String(f.form.prefix)));
        // Turns on what the fixture's constructor turned off; it has to happen before open(),
        // because the number is expected as soon as the editor is there.
        f.numberAutomatically(true);
        const auto editor = f.open(RecordMode::Add);
        auto *number = child<QLineEdit>(editor.get(), f.form.numberEdit);
        QCOMPARE(number->text(), todays(f.form, 4));
        QCOMPARE(editor->focusWidget(), child<QWidget>(editor.get(), afterNumber.toLatin1()));
        type(editor.get(), f.form.causeEdit, QStringLiteral("原因"));
        click(editor.get(), "BtnSave");
        // Only the number of boxes matters here; the wording after adding is covered by another
        // test.
        QCOMPARE(shown().size(), 1);
        QCOMPARE(f.column("htbh", todays(f.form, 4)).toString(), QStringLiteral("HT-A"));
        // The record just saved with 4 is now the latest one, so the form offers 5.
        QCOMPARE(number->text(), todays(f.form, 5));
        QCOMPARE(editor->focusWidget(), child<QWidget>(editor.get(), afterNumber.toLatin1()));
        // Unticking the box and closing the form must write the setting back: it was 1 since
        // numberAutomatically(true) and has to read 0 afterwards.
        child<QCheckBox>(editor.get(), "Chkautoid")->setChecked(false);
        editor->reject();
        QCOMPARE(f.stored(QStringLiteral("select %1 from baseset").arg(QLatin1String(f.form.setting))).toInt(), 0);
    }

    // Enter moves along each editor's own order, passing the modification date while it is off.
    void enterMovesAlong_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("breach: number") << "breach"
                                        << "Edtwybh"
                                        << "Edtdfdsr";
        QTest::newRow("breach: phase") << "breach"
                                       << "Cmbhtjd"
                                       << "Edtwyje";
        QTest::newRow("breach: amount") << "breach"
                                        << "Edtwyje"
                                        << "Edtwyyy";
        QTest::newRow("breach: procedure") << "breach"
                                           << "Edtclcx"
                                           << "Edtcljg";
        QTest::newRow("breach: start") << "breach"
                                       << "DTStart"
                                       << "DTEnd";
        QTest::newRow("breach: end") << "breach"
                                     << "DTEnd"
                                     << "Edtlrr";
        // The modification date follows in the form but is disabled while adding, so Enter goes on
        // to the remark.
        QTest::newRow("breach: entry date") << "breach"
                                            << "DTlrrq"
                                            << "Edtbz";
        QTest::newRow("breach: remark") << "breach"
                                        << "Edtbz"
                                        << "BtnSave";
        QTest::newRow("claim: number") << "claim"
                                       << "Edtspbh"
                                       << "DTsprq";
        QTest::newRow("claim: date") << "claim"
                                     << "DTsprq"
                                     << "Edtspyj";
        QTest::newRow("claim: amount") << "claim"
                                       << "Edtspje"
                                       << "Edtspyy";
        QTest::newRow("claim: entry date") << "claim"
                                           << "DTlrrq"
                                           << "Edtbz";
        // Coming from the box, Enter skips the number and goes on to the claim's date.
        QTest::newRow("claim: automatic box") << "claim"
                                              << "Chkautoid"
                                              << "DTsprq";
    }
    void enterMovesAlong()
    {
        QFETCH(QString, form);
        QFETCH(QString, from);
        QFETCH(QString, to);
        DisputeFixture f(formNamed(form));
        const auto editor = f.open(RecordMode::Add);
        // Here the window is really shown and waited for, since the test sends a key to the
        // control that has the focus.
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QWidget *start = child<QWidget>(editor.get(), from.toLatin1());
        start->setFocus();
        QTest::keyClick(start, Qt::Key_Return);
        QCOMPARE(editor->focusWidget(), child<QWidget>(editor.get(), to.toLatin1()));
        QCOMPARE(f.count(), 0);
    }

    // Changing loads the record with its contract's status, stamps the modifier and keeps the
    // entry and the contract.
    void modifyStampsTheModifier_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("saved");
        QTest::newRow("breach") << "breach"
                                << "合同违约--修改"
                                << "提示|该合同违约信息修改成功！";
        QTest::newRow("claim") << "claim"
                               << "合同索赔--修改"
                               << "提示|该合同索赔信息修改成功！";
    }
    void modifyStampsTheModifier()
    {
        QFETCH(QString, form);
        QFETCH(QString, caption);
        QFETCH(QString, saved);
        DisputeFixture f(formNamed(form));
        // The row carries 王五 and 2026-01-02, so an editor that wrongly stamped the entry instead
        // of the modification would be caught below.
        f.addRecord("N-1");
        const auto editor = f.open(RecordMode::Modify);
        QCOMPARE(editor->windowTitle(), caption);
        QCOMPARE(child<QLineEdit>(editor.get(), "Edthtzt")->text(), QStringLiteral("执行中"));
        QCOMPARE(child<QLineEdit>(editor.get(), "Edtzrr")->text(), QStringLiteral("张三"));
        QCOMPARE(child<QLineEdit>(editor.get(), f.form.amountEdit)->text(), QStringLiteral("100"));
        // The modification date is off until the record has been changed once; the last check of
        // this test finds it switched on by the save.
        QVERIFY(!child<QWidget>(editor.get(), "DTxgrq")->isEnabled());
        type(editor.get(), f.form.causeEdit, QStringLiteral("新原因"));
        click(editor.get(), "BtnSave");  // its own number is no duplicate
        QCOMPARE(shown(), QStringList{saved});
        QCOMPARE(f.column(f.form.causeColumn, "N-1").toString(), QStringLiteral("新原因"));
        QCOMPARE(f.column("xgr", "N-1").toString(), QStringLiteral("系统管理员"));
        QCOMPARE(f.column("xgrq", "N-1").toString(), f.today());
        QCOMPARE(f.column("lrr", "N-1").toString(), QStringLiteral("王五"));
        QCOMPARE(f.column("lrrq", "N-1").toString(), QStringLiteral("2026-01-02"));
        QCOMPARE(f.column("htbh", "N-1").toString(), QStringLiteral("HT-A"));
        QCOMPARE(child<QLineEdit>(editor.get(), "Edtxgr")->text(), QStringLiteral("系统管理员"));
        QVERIFY(child<QWidget>(editor.get(), "DTxgrq")->isEnabled());
    }
};

// Supplies main() with a QApplication, which widgets need. The class is declared in a .cpp file,
// so its moc file has to be included after it.
QTEST_MAIN(TestBreachClaim)
#include "tst_breachclaim.moc"
