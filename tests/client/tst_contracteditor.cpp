/*
 * Drives the contract editor through its widgets, as an operator would, and checks three things
 * after each action: the messages shown, the editor's boxes and the database rows. EditorFixture
 * signs in, stores three contracts and opens the list that the editors it makes share with the
 * tests. Small helpers set, type into and read controls by object name, and UrlOpener catches
 * files handed to the desktop. Tests prepare rows and settings first, then open the editor.
 * Answers to file dialogs and questions are queued before the click that needs them, and
 * shownTexts() is read after it, giving just the messages since its last call.
 */
#include "client/foundation/datagrid.h"
#include "client/foundation/loginsupport.h"
#include "client/register/TfrmMain.h"
#include "client/register/Tfrmhtgl_add.h"
#include "client/register/Tfrmzdsz_edit.h"
#include "client/register/filecopies.h"
#include "common/db/contractfiles.h"
#include "common/widgets/filedialog.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>

#include "common/widgets/dateedit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

// Lets the mode be a column of a data-driven test; unfitFileIsRefused_data() passes it through
// QTest::addColumn, which needs a registered metatype.
Q_DECLARE_METATYPE(Tfrmhtgl_add::Mode)

namespace {

// Set once while the program starts, before any test runs, so the automatic numbers expected in
// one run share the same day.
const QString Today = QDate::currentDate().toString("yyyyMMdd");

// Builds the automatic number the editor is expected to give: the serial is padded with zeros to
// four digits, so on 1 March 2026 todays(4) is HT-20260301-0004.
QString todays(int serial)
{
    return QStringLiteral("HT-%1-%2").arg(Today).arg(serial, 4, 10, QLatin1Char('0'));
}

// Gives a test a signed-in administrator and the contracts HT-A, HT-B and HT-C, in this order.
// Tests count from these three rows, so adding one here changes the expected totals of 3 and 4
// below. HT-A alone has a person for party A and a signing date; HT-C has the amount 0.
struct EditorFixture : ClientFixture
{
    EditorFixture()
    {
        signInAdministrator(dm->db());
        share::login_ok = 1;
        const QString insert = QStringLiteral("insert into pactinfo (htbh, htmc, htje, htjf, htjf_fzr, htyf, sfklx, "
                                              "htzt, lrr, htlrrq, htqdrq) values (?, ?, ?, '甲公司', ?, '乙公司', "
                                              "'收款', '执行中', '李四', ?, ?)");
        // Amounts are bound as Money rather than as text or double, the same type
        // addStoresAndPreparesTheNext() reads back from the column.
        const auto amount = [](const char *text) {
            return QVariant::fromValue(Money::parse(QString::fromLatin1(text)).value());
        };
        // entered before, by no operator of this workstation
        t.owner().exec(
            insert,
            {"HT-A", QStringLiteral("采购合同"), amount("1200.5"), QStringLiteral("张三"), "2026-03-01", "2026-02-28"});
        // An empty QVariant binds NULL, so HT-B and HT-C have no signing date at all.
        t.owner().exec(insert, {"HT-B", QStringLiteral("销售合同"), amount("10"), "", "2026-03-02", QVariant()});
        t.owner().exec(insert, {"HT-C", QStringLiteral("服务合同"), amount("0"), "", "2026-03-03", QVariant()});
        // Ordering by id puts HT-A on the first row, which is where editors opened on this list
        // begin. Rows a test inserts afterwards are not in this result, so such a test opens the
        // list again.
        list().open("select * from pactinfo order by id");
    }
    Dataset &list() { return dm->UniQry1(); }
    // The editor works on the shared list itself and not on a copy: its saves and its stepping
    // show up in list(), and the list's current row decides which contract it shows. The caller
    // owns the editor, which must go before the fixture does.
    std::unique_ptr<Tfrmhtgl_add> open(Tfrmhtgl_add::Mode mode)
    {
        return std::make_unique<Tfrmhtgl_add>(*dm, list(), mode);
    }
    // Switches automatic numbering in the company settings. Tests call it before open(), so that
    // the editor starts with the choice.
    void setAutomatic(bool on) { t.db().exec("update baseset set HTID_Add=?", {on ? 1 : 0}); }
    // Reads one column straight from the database, past the list and the editor, to prove what was
    // really written. The field name goes into the SQL text as it is, because a column cannot be
    // bound; only the number is a bound value.
    QVariant stored(const QString &number, const char *field)
    {
        return t.db().scalar(QStringLiteral("select %1 from pactinfo where htbh=?").arg(QLatin1String(field)),
                             {number});
    }
    // A file on this workstation's disk.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // The file is closed when this object goes out of scope, so the bytes are on disk by the
        // time the caller has the path. A failed or short write ends the whole run, since the
        // tests after it would be comparing with the wrong content.
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return file.fileName();
    }
    // Counts the file entries of all contracts together. The bytes are kept apart, in htwjnr,
    // which modifyKeepsAndDeletesAtOnce() counts separately.
    qint64 storedFiles() { return t.db().count("select count(*) from htwj"); }
};

// The length has to be given: without it the array would end at the first zero byte, after 8 of
// the 20 bytes. Zero bytes, 0xff and the broken UTF-8 pair c3 28 are there so that any detour
// through text would change the content and fail the comparison. The 20 bytes are also the "20 B"
// expected in the file list.
const QByteArray Scan("%PDF-1.4\0\x01\xff\xfe\0 \xc3\x28 end", 20);

QTableWidget *fileGrid(QWidget *editor)
{
    return child<QTableWidget>(editor, "GrdFiles");
}

// The file list's cells, row by row, "name|size|added by|added at" without the time of day.
QStringList fileRows(QWidget *editor)
{
    QTableWidget *grid = fileGrid(editor);
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        // left(-1) returns the whole text. The last column is cut to 10 characters, which turns a
        // date with time into the date alone, while the three characters of 未保存 come through
        // untouched.
        for (int column = 0; column < grid->columnCount(); ++column)
            cells << grid->item(row, column)->text().left(column == 3 ? 10 : -1);
        rows << cells.join(u'|');
    }
    return rows;
}

// The buttons for opening, saving and deleting work on the selected row, so a test selects one
// before it clicks them.
void chooseFile(QWidget *editor, int row)
{
    fileGrid(editor)->selectRow(row);
}

// "name=value": a line edit's or a combo's text, a date edit's date ("" for none).
void set(QWidget *editor, const QString &change)
{
    // Splits at the first "=" only, so the value may contain more of them. The text is set by
    // program and not typed, which goes round the box's key handling and the checks made on
    // leaving it; that is how 1.2.3 reaches the save check. An empty value gives an invalid date,
    // which empties a date edit.
    const QString name = change.section(u'=', 0, 0), value = change.section(u'=', 1);
    QWidget *control = editor->findChild<QWidget *>(name);
    // QVERIFY2 returns from this helper alone. A misspelled name is recorded as a failure, but the
    // calling test runs on to its next line.
    QVERIFY2(control, qPrintable(name));
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(value);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->setEditText(value);
    else if (auto *date = qobject_cast<DateEdit *>(control))
        date->setDate(QDate::fromString(value, Qt::ISODate));
}

// Fills the six boxes a save insists on: number, name, payment type, both parties and status. A
// test then spoils or adds single boxes, so that whatever message comes is due to its own change.
void fillRequired(QWidget *editor, const QString &number = QStringLiteral("HT-NEW"))
{
    for (const QString &change : QStringList{"Edthtbh=" + number, QStringLiteral("Edthtmc=测试合同"),
                                             QStringLiteral("Cmbsflx=收款"), QStringLiteral("Edthtjf=甲公司"),
                                             QStringLiteral("Edthtyf=乙公司"), QStringLiteral("Cmbhtzt=执行中")})
        set(editor, change);
}

bool focusIsOn(QWidget *editor, const char *name)
{
    // The control has to exist, as it is used without a check.
    QWidget *control = editor->findChild<QWidget *>(QLatin1String(name));
    // Asks the editor and not the application: QWidget::focusWidget() gives the child that last
    // took the focus even when the window is not shown or active, so tests that only click need no
    // showActive().
    QWidget *focus = editor->focusWidget();
    // A compound control passes the focus to an inner line edit, so the focus also counts when it
    // is inside the control or on a widget that names the control as its proxy.
    return focus && (focus == control || control->isAncestorOf(focus) || focus->focusProxy() == control);
}

// The reading side of set(), with memos in addition. An empty date edit yields "", because an
// invalid QDate formats to an empty string. Whatever is not a combo, memo or date edit must be a
// line edit, since the last line uses the cast unchecked.
QString text(QWidget *editor, const char *name)
{
    QWidget *control = child<QWidget>(editor, name);
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        return memo->toPlainText();
    if (auto *date = qobject_cast<DateEdit *>(control))
        return date->date().toString(Qt::ISODate);
    return qobject_cast<QLineEdit *>(control)->text();
}

// Needed wherever real key presses or leaving a box matter: QApplication::focusWidget() is null
// without an active window, and boxes get their focus events only there.
void showActive(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Types into a box and leaves it for the next field, as the operator does.
void typeAndLeave(QWidget *editor, const char *box, const QString &typed)
{
    QWidget *control = child<QWidget>(editor, box);
    QLineEdit *edit = qobject_cast<QLineEdit *>(control);
    // A combo takes its typing through its inner line edit, so the keys go there while the focus
    // is set on the combo itself.
    if (!edit)
        edit = qobject_cast<QComboBox *>(control)->lineEdit();
    control->setFocus();
    edit->selectAll();
    // Selecting everything and pressing Backspace empties the box by keyboard, so an empty text
    // typed after it really leaves the box blank, as amountBox() needs.
    QTest::keyClick(edit, Qt::Key_Backspace);
    // One character outside ASCII sends the whole text through insert(), so a mixed text is not
    // typed key by key either.
    const bool keys = std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() < 128; });
    keys ? QTest::keyClicks(edit, typed) : edit->insert(typed);  // no key events for Chinese
    // Moving on to another box sets off the work done on leaving. When the editor refuses the
    // entry it takes the focus back, which callers check with focusIsOn().
    child<QWidget>(editor, "Edthtbd")->setFocus();
}

// The controls Enter visits from `start`, up to and with `last`.
QStringList enterWalk(QWidget *editor, const char *start, const char *last)
{
    QStringList visited;
    child<QWidget>(editor, start)->setFocus();
    // The limit of 40 presses ends the walk when the last control is not reached, for instance
    // when Enter goes round in a circle; the list returned then differs from the expected one and
    // the test fails instead of hanging.
    for (int step = 0; step < 40 && (visited.isEmpty() || visited.last() != QLatin1String(last)); ++step) {
        // Each press goes to whatever has the focus now, so the walk follows the editor's own
        // moves. The window must be active, see showActive().
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget *focus = QApplication::focusWidget();
        if (qobject_cast<QComboBox *>(focus->parentWidget()))
            focus = focus->parentWidget();  // an editable combo's line
        visited << focus->objectName();
    }
    return visited;
}

// Stands in for the desktop's program for a file.
class UrlOpener : public QObject
{
    Q_OBJECT
public:
    // The handler is entered for file URLs in the constructor and taken out in the destructor, so
    // an opener has to live across the clicks it watches. Qt calls the slot by its name "open",
    // which is why the class needs Q_OBJECT and renaming the slot means changing the string too.
    QList<QUrl> opened;
    UrlOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

}  // namespace

// QtTest runs each private slot as a test, and one with a matching _data slot once for each row.
// Every test builds its own EditorFixture and counts on finding just its three contracts, so no
// test may rely on what another one left.
class TestContractEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void saveChecksInOrder_data()
    {
        // Changes are applied in order to a form that could be saved. An empty focus means that
        // the focus is not checked for that row.
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("focus");
        const auto row = [](const char *name, QStringList changes, const char *shown, const char *focus) {
            QTest::newRow(name) << changes << QString::fromUtf8(shown) << QString::fromUtf8(focus);
        };
        // Blanks alone count as a missing number, and the same holds for the payment type below.
        row("no number", {"Edthtbh=   "}, "提示|请填写合同编号！", "Edthtbh");
        row("quote in the number", {"Edthtbh=HT'1"}, "提示|合同编号中不能出现引号！", "Edthtbh");
        row("no name", {"Edthtmc="}, "提示|请填写合同名称！", "Edthtmc");
        // Both boxes are empty and party A was emptied first, yet the name is reported: the order
        // of the checks decides, and only the first failure is shown.
        row("name before party", {"Edthtjf=", "Edthtmc="}, "提示|请填写合同名称！", "Edthtmc");
        row("no type", {"Cmbsflx= "}, "提示|请填写收付类型！", "Cmbsflx");
        row("no party A", {"Edthtjf="}, "提示|请填写合同甲方！", "Edthtjf");
        row("no party B", {"Edthtyf="}, "提示|请填写合同乙方！", "Edthtyf");
        row("no status", {"Cmbhtzt="}, "提示|请填写合同状态！", "Cmbhtzt");
        row("start without end", {"DTStartDate=2026-05-01"}, "提示|合同的开始日期和结束日期不能只填其中的一个！", "");
        row("end without start", {"DTEndDate=2026-05-01"}, "提示|合同的开始日期和结束日期不能只填其中的一个！", "");
        row("end before start", {"DTStartDate=2026-05-02", "DTEndDate=2026-05-01"}, "提示|结束日期不能小于开始日期！",
            "DTEndDate");
        row("amount no number", {"Edthtje=1.2.3"}, "提示|输入的不是货币型数据！请检查。", "Edthtje");
        // Equal dates are allowed; only an end before the start is refused.
        row("one day", {"DTStartDate=2026-05-01", "DTEndDate=2026-05-01"}, "提示|合同〖测试合同〗信息录入成功！", "");
        row("no dates", {}, "提示|合同〖测试合同〗信息录入成功！", "");
    }
    void saveChecksInOrder()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, shown);
        QFETCH(QString, focus);
        EditorFixture f;
        const auto editor = f.open(Tfrmhtgl_add::Mode::Add);
        fillRequired(editor.get());
        for (const QString &change : changes)
            set(editor.get(), change);
        // Puts the focus on a box that no row expects, so finding it on the faulty box afterwards
        // proves that the refused save moved it there.
        child<QWidget>(editor.get(), "Edthtbd")->setFocus();
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{shown});
        if (!focus.isEmpty())
            QVERIFY(focusIsOn(editor.get(), focus.toLatin1()));
        // The expected message decides the rest: with 成功 in it a fourth contract must exist,
        // without it the three stay.
        const bool saved = shown.contains(QStringLiteral("成功"));
        QCOMPARE(f.t.db().count("select count(*) from pactinfo"), saved ? 4 : 3);
        // The list is counted as well as the table, because a refused save could leave its
        // unfinished row in the list while the database is unchanged.
        QCOMPARE(f.list().count(), saved ? 4 : 3);
    }

    // Plain add starts with its defaults, stores every control, and is ready for the next contract.
    void addStoresAndPreparesTheNext()
    {
        EditorFixture f;
        // The next number follows the contract entered last, not the highest serial: 9 and then 3
        // are stored, so 4 is offered, and 5 after that one is saved.
        f.t.db().exec("insert into pactinfo (htbh) values (?), (?)", {todays(9), todays(3)});  // latest entered: 3
        f.setAutomatic(true);
        f.list().open("select * from pactinfo order by id");
        const auto editor = f.open(Tfrmhtgl_add::Mode::Add);
        QCOMPARE(editor->windowTitle(), QStringLiteral("新增合同信息"));
        QCOMPARE(text(editor.get(), "Edthtbh"), todays(4));
        // With the number filled in already, the focus starts on the name.
        QVERIFY(focusIsOn(editor.get(), "Edthtmc"));
        QCOMPARE(text(editor.get(), "Edtlrr"), QStringLiteral("系统管理员"));
        QCOMPARE(text(editor.get(), "DTqdrq"), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(text(editor.get(), "Edthtje"), QStringLiteral("0"));
        QCOMPARE(text(editor.get(), "Cmbhtzt"), QStringLiteral("未执行"));  // the first status
        QCOMPARE(text(editor.get(), "Cmbsflx"), QString());
        QCOMPARE(child<QComboBox>(editor.get(), "Cmbzxfs")->count(), 3);  // from its list
        QVERIFY(!child<QWidget>(editor.get(), "DTxgrq")->isEnabled());
        // The editor is not shown in this test, so isVisible() would be false for every child;
        // isVisibleTo() tells whether the button would appear along with the editor.
        QVERIFY(!child<QWidget>(editor.get(), "Btnnext")->isVisibleTo(editor.get()));

        // Passes the offered number again, since the helper would otherwise replace it with
        // HT-NEW.
        fillRequired(editor.get(), todays(4));
        // The blanks around 分期执行 must be gone when it is stored, and the empty DTqdrq removes
        // today's date, which the editor had filled in.
        for (const char *change : {"Edthtje=1234.56", "Cmbzxfs= 分期执行 ", "DTStartDate=2026-05-01",
                                   "DTEndDate=2026-12-31", "DTqdrq=", "Edtzdy6=第六"})
            set(editor.get(), QString::fromUtf8(change));
        // set() does not handle memos or check boxes, so these are set directly. Blanks at both
        // ends are dropped on saving, while the line break between the two words stays.
        child<QPlainTextEdit>(editor.get(), "MeoZynr")->setPlainText(QStringLiteral("  供货\n验收  "));
        child<QCheckBox>(editor.get(), "Chkhtgd")->setChecked(true);
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{"提示|合同〖测试合同〗信息录入成功！"});

        const QString number = todays(4);
        // Compared as Money, so the way the database writes the number plays no part.
        QCOMPARE(f.stored(number, "htje").value<Money>(), Money::parse(QStringLiteral("1234.56")).value());
        QCOMPARE(f.stored(number, "htzxfs").toString(), QStringLiteral("分期执行"));
        QCOMPARE(f.stored(number, "start_date").toString(), QStringLiteral("2026-05-01"));
        QVERIFY(f.stored(number, "htqdrq").toString().isEmpty());
        QCOMPARE(f.stored(number, "htzynr").toString(), QStringLiteral("供货\n验收"));
        QCOMPARE(f.stored(number, "zdy6").toString(), QStringLiteral("第六"));
        QCOMPARE(f.stored(number, "htsfgd").toInt(), 1);
        QCOMPARE(f.stored(number, "lrr").toString(), QStringLiteral("系统管理员"));
        QCOMPARE(f.stored(number, "htlrrq").toString(), QDate::currentDate().toString(Qt::ISODate));
        QVERIFY(f.stored(number, "xgr").toString().isEmpty());
        QCOMPARE(f.list().field("htbh").toString(), number);  // the list shows it at once

        // ready for the next one
        QCOMPARE(text(editor.get(), "Edthtbh"), todays(5));
        QVERIFY(focusIsOn(editor.get(), "Edthtmc"));
        // The status is blank now, although a freshly opened editor offers 未执行. The amount and the
        // operator, checked next, do get their defaults back.
        for (const char *emptied : {"Edthtmc", "Edthtjf", "Cmbzxfs", "DTStartDate", "MeoZynr", "Edtzdy6", "Cmbhtzt"})
            QVERIFY2(text(editor.get(), emptied).isEmpty(), emptied);
        QCOMPARE(text(editor.get(), "Edthtje"), QStringLiteral("0"));
        QCOMPARE(text(editor.get(), "Edtlrr"), QStringLiteral("系统管理员"));
        QVERIFY(!child<QCheckBox>(editor.get(), "Chkhtgd")->isChecked());

        // unchecking 自动 empties the number for typing; the choice is kept for the next time
        child<QCheckBox>(editor.get(), "Chkautoid")->setChecked(false);
        QCOMPARE(text(editor.get(), "Edthtbh"), QString());
        QVERIFY(focusIsOn(editor.get(), "Edthtbh"));
        editor->reject();
        // Read after the editor has closed, so the test leaves open whether the choice is written
        // on the click or on closing.
        QCOMPARE(f.t.db().scalar("select HTID_Add from baseset").toInt(), 0);
    }

    // Checked before the insert, or refused by the unique index when another workstation saved
    // the number in between: either way nothing is written and no row stays in the list.
    void duplicateNumberIsRefused_data()
    {
        QTest::addColumn<bool>("meanwhile");
        QTest::newRow("saved before") << false;
        QTest::newRow("saved at the same moment") << true;
    }
    void duplicateNumberIsRefused()
    {
        QFETCH(bool, meanwhile);
        EditorFixture f;
        if (meanwhile) {
            // another workstation's insert of the same number, just before this one's
            if (f.t.db().dialect().engine() == Engine::PostgreSQL) {
                // PostgreSQL keeps a trigger's body in a function of its own. The condition on the
                // name stops the trigger's own insert, named 'other', from setting it off again.
                f.t.owner().exec("create function race() returns trigger as $$ begin insert into pactinfo (htbh, "
                                 "htmc) values (new.htbh, 'other'); return new; end $$ language plpgsql");
                f.t.owner().exec("create trigger race before insert on pactinfo for each row when (new.htmc <> "
                                 "'other') execute function race()");
            } else {
                // The editor's own look for duplicates finds nothing, then its insert fails on the
                // number the trigger has just stored. The failed statement takes the trigger's row
                // back with it, so the table still holds 3 contracts at the end.
                f.t.db().exec("create trigger race before insert on pactinfo when new.htmc <> 'other' begin "
                              "insert into pactinfo (htbh, htmc) values (new.htbh, 'other'); end");
            }
        }
        const auto editor = f.open(Tfrmhtgl_add::Mode::Add);
        // HT-B is stored already and is found before the insert; HT-NEW is free until the trigger
        // fires.
        fillRequired(editor.get(), meanwhile ? QStringLiteral("HT-NEW") : QStringLiteral("HT-B"));
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{"提示|合同编号重复，请检查！"});
        QVERIFY(focusIsOn(editor.get(), "Edthtbh"));
        QCOMPARE(f.list().count(), 3);
        // Browse shows that the row begun for the insert was given up, so the list can be used
        // again straight away.
        QCOMPARE(f.list().state(), Dataset::State::Browse);
        QCOMPARE(f.t.db().count("select count(*) from pactinfo"), 3);
        QCOMPARE(text(editor.get(), "Edthtmc"), QStringLiteral("测试合同"));  // kept for another try
    }

    // A new number takes all five kinds of records along, and the reminders dealt with; a number in
    // use changes nothing.
    void modifyMovesTheRecords()
    {
        EditorFixture f;
        // Each table gets one row for HT-A, so the check after the move can read the number
        // without a condition.
        for (const char *records : {"sfkjl", "htzxqk", "htbgqk", "htwyqk", "htspqk", "httxcl"})
            f.t.db().exec(QStringLiteral("insert into %1 (htbh) values ('HT-A')").arg(QLatin1String(records)));
        const auto editor = f.open(Tfrmhtgl_add::Mode::Modify);
        QCOMPARE(editor->windowTitle(), QStringLiteral("修改合同信息"));
        QCOMPARE(text(editor.get(), "Edthtje"), QStringLiteral("1200.5"));
        QCOMPARE(text(editor.get(), "Edthtjffzr"), QStringLiteral("张三"));
        QCOMPARE(text(editor.get(), "DTqdrq"), QStringLiteral("2026-02-28"));
        // Automatic numbering is off when modifying; otherwise opening a contract would replace
        // its number.
        QVERIFY(!child<QCheckBox>(editor.get(), "Chkautoid")->isChecked());
        QVERIFY(!child<QWidget>(editor.get(), "DTxgrq")->isEnabled());  // never modified

        set(editor.get(), "Edthtbh=HT-B");
        set(editor.get(), QStringLiteral("Edthtmc=改名"));
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{"提示|合同编号重复，请检查！"});
        // The old name together with the old number shows that the refused save changed no part of
        // the contract, and the next line that its records stayed as well.
        QCOMPARE(f.t.db().count("select count(*) from pactinfo where htbh='HT-A' and htmc='采购合同'"), 1);
        QCOMPARE(f.t.db().count("select count(*) from sfkjl where htbh='HT-A'"), 1);

        set(editor.get(), "Edthtbh=HT-Z");
        // The name typed before the refusal is still in the box, so this second save changes the
        // number and the name together.
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{"提示|合同〖改名〗信息修改成功！"});
        for (const char *records : {"sfkjl", "htzxqk", "htbgqk", "htwyqk", "htspqk", "httxcl"})
            QCOMPARE(f.t.db().scalar(QStringLiteral("select htbh from %1").arg(QLatin1String(records))).toString(),
                     QStringLiteral("HT-Z"));
        QCOMPARE(f.stored("HT-Z", "htmc").toString(), QStringLiteral("改名"));
        QCOMPARE(f.stored("HT-Z", "xgr").toString(), QStringLiteral("系统管理员"));
        // The first change is dated today although the date box was disabled then. Once a modifier
        // is stored, the box opens and its date is the one saved, as the next save shows.
        QCOMPARE(f.stored("HT-Z", "htxgrq").toString(), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(f.stored("HT-Z", "lrr").toString(), QStringLiteral("李四"));
        QCOMPARE(f.list().field("htbh").toString(), QStringLiteral("HT-Z"));

        // a modified contract keeps the date its modifier shows; the same number is no duplicate
        QVERIFY(child<QWidget>(editor.get(), "DTxgrq")->isEnabled());
        set(editor.get(), "DTxgrq=2026-01-15");
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{"提示|合同〖改名〗信息修改成功！"});
        QCOMPARE(f.stored("HT-Z", "htxgrq").toString(), QStringLiteral("2026-01-15"));
    }

    // Each save leaves its changes in the contract's history, which a new number carries along;
    // shown, a field tells its last change.
    void historyFollowsTheContract()
    {
        EditorFixture f;
        {
            // The block ends this editor before the viewer opens on the same list.
            const auto editor = f.open(Tfrmhtgl_add::Mode::Modify);
            set(editor.get(), "Edthtje=1300");
            // Two saves with one change each: the amount is logged under HT-A, then the new number
            // has to take that entry along.
            click(editor.get(), "BtnSave");
            set(editor.get(), "Edthtbh=HT-Z");
            click(editor.get(), "BtnSave");
            QCOMPARE(shownTexts().size(), 2);
        }
        QCOMPARE(f.t.db().count("select count(*) from htls where htbh='HT-A'"), 0);
        QStringList history;
        QSqlQuery rows = f.t.db().exec("select czlx, zd, jz, xz, czy from htls where htbh='HT-Z' order by id");
        while (rows.next())
            history << QStringList{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                                   rows.value(3).toString(), rows.value(4).toString()}
                           .join(u'|');
        // The first entry comes from the fixture's insert, made through the owner's connection, so
        // it names no operator. Amounts are logged with two decimals, 1200.5 as 1200.50. The
        // parentheses around the list keep the macro from splitting it at its commas.
        QCOMPARE(
            history,
            (QStringList{QStringLiteral("新增|||采购合同|"), QStringLiteral("修改|htje|1200.50|1300.00|系统管理员"),
                         QStringLiteral("修改|htbh|HT-A|HT-Z|系统管理员")}));

        const auto viewer = f.open(Tfrmhtgl_add::Mode::View);
        QCOMPARE(text(viewer.get(), "Edthtbh"), QStringLiteral("HT-Z"));
        const QString amountTip = child<QWidget>(viewer.get(), "Edthtje")->toolTip();
        QVERIFY2(amountTip.contains(QStringLiteral("由“1200.50”改为“1300.00”")), qPrintable(amountTip));
        QVERIFY(amountTip.contains(QStringLiteral("系统管理员")));
        // The name was not changed, so it has no tip; being entered does not count as a change.
        QCOMPARE(child<QWidget>(viewer.get(), "Edthtmc")->toolTip(), QString());
        click(viewer.get(), "Btnlast");
        QCOMPARE(text(viewer.get(), "Edthtbh"), QStringLiteral("HT-C"));
        // Stepping to a contract without changes must clear the tip, or HT-C would show the
        // history of HT-Z.
        QCOMPARE(child<QWidget>(viewer.get(), "Edthtje")->toolTip(), QString());
    }

    // A copy keeps entry date and operator but not the modifier; 自动 replaces its number.
    void copyAdd_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("own number") << false;
        QTest::newRow("automatic") << true;
    }
    void copyAdd()
    {
        QFETCH(bool, automatic);
        EditorFixture f;
        // HT-A gets a modifier so that the empty box in the copy means something; the list is
        // opened again to carry the new values.
        f.t.db().exec("update pactinfo set xgr='王五', htxgrq='2026-04-01' where htbh='HT-A'");
        f.list().open("select * from pactinfo order by id");
        f.setAutomatic(automatic);
        const auto editor = f.open(Tfrmhtgl_add::Mode::CopyAdd);
        QCOMPARE(editor->windowTitle(), QStringLiteral("复制--新增合同信息"));
        // None of the stored numbers is from today, so the automatic serial starts at 1.
        QCOMPARE(text(editor.get(), "Edthtbh"), automatic ? todays(1) : QStringLiteral("HT-A"));
        QCOMPARE(text(editor.get(), "Edthtmc"), QStringLiteral("采购合同"));
        QCOMPARE(text(editor.get(), "Edthtje"), QStringLiteral("1200.5"));
        QCOMPARE(text(editor.get(), "Edtlrr"), QStringLiteral("李四"));
        QCOMPARE(text(editor.get(), "DTlrrq"), QStringLiteral("2026-03-01"));
        QCOMPARE(text(editor.get(), "Edtxgr"), QString());
        click(editor.get(), "BtnSave");
        // With its own number kept, the copy collides with its original, so the save is refused
        // and nothing further can be checked.
        if (!automatic) {
            QCOMPARE(shownTexts(), QStringList{"提示|合同编号重复，请检查！"});
            return;
        }
        QCOMPARE(shownTexts(), QStringList{"提示|合同〖采购合同〗信息录入成功！"});
        QCOMPARE(f.stored(todays(1), "lrr").toString(), QStringLiteral("李四"));
        QCOMPARE(f.stored(todays(1), "htlrrq").toString(), QStringLiteral("2026-03-01"));
        QVERIFY(f.stored(todays(1), "xgr").toString().isEmpty());
    }

    // Add mode fills in the operator, the amount 0 and the first status. A copy takes these from
    // the current row instead, so with no row to copy they stay blank rather than falling back to
    // the defaults of Add.
    void copyAddOfAnEmptyListHasNoDefaults()
    {
        EditorFixture f;
        f.list().open("select * from pactinfo where htbh='none'");
        const auto editor = f.open(Tfrmhtgl_add::Mode::CopyAdd);
        QCOMPARE(editor->windowTitle(), QStringLiteral("复制--新增合同信息"));
        QCOMPARE(text(editor.get(), "Edtlrr"), QString());
        QCOMPARE(text(editor.get(), "Edthtje"), QString());
        QCOMPARE(text(editor.get(), "Cmbhtzt"), QString());
    }

    // Showing steps through the list without saving; the main grid follows.
    void viewNavigates()
    {
        EditorFixture f;
        // HT-A and HT-B have one file each and HT-C none, so each step must change the file list
        // and the last must empty it.
        contractfiles::add(f.t.db(), "HT-A", QStringLiteral("甲.pdf"), Scan, QStringLiteral("张三"));
        contractfiles::add(f.t.db(), "HT-B", QStringLiteral("乙.doc"), QByteArray("b"), QStringLiteral("张三"));
        // Stands for the main window's grid. It shares only the dataset with the editor, so its
        // row can move only through that.
        DataGrid grid;
        grid.setDataset(&f.list());
        DataGrid::Column number;
        number.field = QStringLiteral("htbh");
        grid.setColumns({number});
        const auto editor = f.open(Tfrmhtgl_add::Mode::View);
        QCOMPARE(editor->windowTitle(), QStringLiteral("查看合同信息"));
        QVERIFY(!child<QWidget>(editor.get(), "BtnSave")->isEnabled());
        QCOMPARE(text(editor.get(), "Edthtbh"), QStringLiteral("HT-A"));
        click(editor.get(), "Btnpre");
        QCOMPARE(shownTexts(), QStringList{"提示|已经到第一条数据记录！"});
        QCOMPARE(fileRows(editor.get()).first().section(u'|', 0, 0), QStringLiteral("甲.pdf"));
        // showing opens and saves files, never adds or deletes them
        chooseFile(editor.get(), 0);
        QVERIFY(!child<QWidget>(editor.get(), "BtnFileAdd")->isEnabled());
        QVERIFY(!child<QWidget>(editor.get(), "BtnFileDelete")->isEnabled());
        QVERIFY(child<QWidget>(editor.get(), "BtnFileOpen")->isEnabled());
        QVERIFY(child<QWidget>(editor.get(), "BtnFileSaveAs")->isEnabled());
        click(editor.get(), "Btnnext");
        QCOMPARE(text(editor.get(), "Edthtbh"), QStringLiteral("HT-B"));
        QCOMPARE(fileRows(editor.get()),
                 QStringList{QStringLiteral("乙.doc|1 B|张三|") + QDate::currentDate().toString(Qt::ISODate)});
        // The current index and the selection are checked separately, since one can move without
        // the other.
        QCOMPARE(grid.view()->currentIndex().row(), 1);
        QCOMPARE(grid.selectedRows(), QList<int>{1});
        click(editor.get(), "Btnlast");
        QCOMPARE(text(editor.get(), "Edthtmc"), QStringLiteral("服务合同"));
        QVERIFY(fileRows(editor.get()).isEmpty());
        click(editor.get(), "Btnnext");
        QCOMPARE(shownTexts(), QStringList{"提示|已经到最后一条数据记录！"});
        set(editor.get(), QStringLiteral("Edthtmc=未保存"));
        // Stepping away drops the typed name without asking: coming back to the first row shows
        // the stored one.
        click(editor.get(), "Btnfirst");
        QCOMPARE(text(editor.get(), "Edthtmc"), QStringLiteral("采购合同"));
        QCOMPARE(f.t.db().count("select count(*) from pactinfo where htmc='未保存'"), 0);
    }

    // Each picker asks its permission first and writes what was chosen into the editor.
    void pickersWriteIntoTheEditor()
    {
        EditorFixture f;
        f.t.db().exec("insert into wldwzl (dwbh, dwmc, lxr) values ('1', ?, ?)",
                      {QStringLiteral("华星公司"), QStringLiteral("赵六")});
        const auto editor = f.open(Tfrmhtgl_add::Mode::Add);

        // a code list: the chosen entry, and the pick list's items as the list window had them
        QTimer::singleShot(0, editor.get(), [] {
            // Runs inside the picker's own event loop. The click further down does not return
            // until that modal window closes, so the timer has to be started before it.
            auto *list = QApplication::activeModalWidget();
            QVERIFY(list && list->objectName() == QLatin1String("Tfrmzxfs_set"));
            child<DataGrid>(list, "DBGridEh1")->view()->selectRow(1);
            child<QAbstractButton>(list, "TBtnChoice")->click();
        });
        click(editor.get(), "Btnzxfs_set");
        QCOMPARE(text(editor.get(), "Cmbzxfs"), QStringLiteral("分期执行"));
        // The pick list is refilled, not added to: it still has 3 entries after the list window
        // closes.
        QCOMPARE(child<QComboBox>(editor.get(), "Cmbzxfs")->count(), 3);

        // a partner brings its contact person
        QTimer::singleShot(0, editor.get(), [] {
            auto *partners = QApplication::activeModalWidget();
            QVERIFY(partners);
            child<QAbstractButton>(partners, "TBtnChoice")->click();
        });
        // The picker of this box is an action within the line edit and not a button beside it.
        child<QLineEdit>(editor.get(), "Edthtyf")->actions().first()->trigger();
        QCOMPARE(text(editor.get(), "Edthtyf"), QStringLiteral("华星公司"));
        QCOMPARE(text(editor.get(), "Edthtyffzr"), QStringLiteral("赵六"));

        // without the permission nothing opens
        f.t.owner().exec("update operator set base_htfl=0, base_zdy_set=0");
        child<QLineEdit>(editor.get(), "Edthtfl")->actions().first()->trigger();
        click(editor.get(), "BtnEditzdy");
        // Two refusals, one for the category picker and one for the custom field names.
        QCOMPARE(shownTexts(), QStringList(2, QStringLiteral("提示|对不起，您没有这个权限！")));
        QVERIFY(!editor->customFieldsRenamed());
    }

    // Row 1 of the names is the second field, so lblzdy2 changes and lblzdy1 keeps its standard
    // name. The label adds the full-width colon itself. The renaming comes first, because the new
    // name is expected from an editor opened after it.
    void customFieldNamesTitleTheLabels()
    {
        EditorFixture f;
        Dataset names(&f.t.db(), "zdsz");
        names.open("select * from zdsz order by id");
        names.setCurrentRow(1);
        renameCustomField(f.t.db(), names, QStringLiteral("签约地点"));
        const auto editor = f.open(Tfrmhtgl_add::Mode::Add);
        QCOMPARE(child<QLabel>(editor.get(), "lblzdy2")->text(), QStringLiteral("签约地点："));
        QCOMPARE(child<QLabel>(editor.get(), "lblzdy1")->text(), QStringLiteral("自定义1："));
    }

    // Enter walks the form as the paper does, passing what is disabled.
    void enterOrder()
    {
        EditorFixture f;
        const auto editor = f.open(Tfrmhtgl_add::Mode::Add);
        showActive(editor.get());
        QCOMPARE(enterWalk(editor.get(), "Edthtbh", "MeoZynr"),
                 QString("Edthtmc Edthtfl Edtssxm Cmbhtxs Cmbzxfs Cmbsflx Edthtje Cmbjsfs Cmbmoneytype Cmbzrbm Cmbzrr "
                         "Edthtbd DTqdrq DTStartDate DTEndDate MeoZynr")
                     .split(' '));
        // The first custom field is on the third page, and a box on a hidden page cannot take the
        // focus.
        child<QTabWidget>(editor.get(), "PageControl1")->setCurrentIndex(2);
        QCOMPARE(enterWalk(editor.get(), "Edtzdy1", "BtnSave"),
                 QString("Edtzdy2 Edtzdy3 Edtzdy4 Edtzdy5 Edtzdy6 Edthtjf Edthtjffzr Edthtyf Edthtyffzr Cmbhtzt "
                         "Edtdzht Chkhtgd Edtswht Cmbywy Edtbz Edtlrr DTlrrq BtnSave")
                     .split(' '));
        // Ends the add before the next editor starts on the same list.
        editor->reject();

        const auto modifying = f.open(Tfrmhtgl_add::Mode::Modify);  // a contract never modified
        showActive(modifying.get());
        // The modification date is disabled for a contract without a modifier, so Enter goes from
        // the modifier straight to the save button.
        QCOMPARE(enterWalk(modifying.get(), "DTlrrq", "BtnSave"), QStringList({"Edtxgr", "BtnSave"}));
    }

    // Leaving a name box with part of a short code or name completes it; a party brings its contact.
    void leavingANameBoxCompletes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("completed");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("shown");
        // Lower-case zs matches the stored ZS, and the beginning of ZSF as well; 张三 must win over
        // 张三丰.
        QTest::newRow("responsible person") << "Cmbzrr"
                                            << "zs"
                                            << "张三"
                                            << ""
                                            << "";
        QTest::newRow("department by name") << "Cmbzrbm"
                                            << "财务"
                                            << "财务部"
                                            << ""
                                            << "";
        // Without a match the typed text stays and nothing is said, so new names can be entered.
        QTest::newRow("salesperson, no match") << "Cmbywy"
                                               << "qq"
                                               << "qq"
                                               << ""
                                               << "";
        QTest::newRow("party A") << "Edthtjf"
                                 << "HX"
                                 << "华星公司"
                                 << "赵六"
                                 << "";
        QTest::newRow("party B") << "Edthtyf"
                                 << "hx"
                                 << "华星公司"
                                 << "赵六"
                                 << "";
        QTest::newRow("quote in a person") << "Cmbzrr"
                                           << "z's"
                                           << "z's"
                                           << ""
                                           << "提示|输入的责任人名称中不能带有引号！";
        QTest::newRow("quote in a party") << "Edthtyf"
                                          << "a'"
                                          << "a'"
                                          << ""
                                          << "提示|输入的单位名称中不能带有引号！";
    }
    void leavingANameBoxCompletes()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, completed);
        QFETCH(QString, contact);
        QFETCH(QString, shown);
        EditorFixture f;
        // 张三丰 is there only to make zs ambiguous.
        f.t.db().exec("insert into zrrset (zrr, pyjm) values (?, 'LS'), (?, 'ZS'), (?, 'ZSF')",
                      {QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("张三丰")});
        f.t.db().exec("insert into departset (departname, pyjm) values (?, 'CWB')", {QStringLiteral("财务部")});
        f.t.db().exec("insert into wldwzl (dwbh, dwmc, pyjm, lxr) values ('1', ?, 'HXGS', ?)",
                      {QStringLiteral("华星公司"), QStringLiteral("赵六")});
        const auto editor = f.open(Tfrmhtgl_add::Mode::Add);
        showActive(editor.get());
        typeAndLeave(editor.get(), box.toLatin1(), typed);
        QCOMPARE(text(editor.get(), box.toLatin1()), completed);
        // For boxes that are no party this reads party B's contact, which has to stay empty.
        const char *contactBox = box == "Edthtjf" ? "Edthtjffzr" : "Edthtyffzr";
        QCOMPARE(text(editor.get(), contactBox), contact);
        QCOMPARE(shownTexts(), shown.isEmpty() ? QStringList() : QStringList{shown});
        if (!shown.isEmpty())
            QVERIFY(focusIsOn(editor.get(), box.toLatin1()));
    }

    // Only digits and "." are taken; blank means 0; no amount is said and kept in the box.
    void amountBox()
    {
        EditorFixture f;
        const auto editor = f.open(Tfrmhtgl_add::Mode::Add);
        showActive(editor.get());
        // The letter and the minus sign are dropped as they are typed, so 1a2.-5 becomes 12.5.
        typeAndLeave(editor.get(), "Edthtje", QStringLiteral("1a2.-5"));
        QCOMPARE(text(editor.get(), "Edthtje"), QStringLiteral("12.5"));
        typeAndLeave(editor.get(), "Edthtje", QString());
        QCOMPARE(text(editor.get(), "Edthtje"), QStringLiteral("0"));
        // Each of these characters is allowed, so the keys cannot catch the second point; the
        // message comes on leaving the box, which then gets the focus back.
        typeAndLeave(editor.get(), "Edthtje", QStringLiteral("1.2.3"));
        QCOMPARE(shownTexts(), QStringList{"提示|输入的不是货币型数据！请检查。"});
        QVERIFY(focusIsOn(editor.get(), "Edthtje"));
    }

    // The path goes into the field as ever; with the company's setting on, a copy waits in the
    // file list for the contract to be saved.
    void electronicFile_data()
    {
        QTest::addColumn<bool>("copied");
        QTest::newRow("copy kept in the database") << true;
        QTest::newRow("path only") << false;
    }
    void electronicFile()
    {
        QFETCH(bool, copied);
        EditorFixture f;
        f.t.db().exec("update baseset set htwj_db=?", {copied ? 1 : 0});
        const auto editor = f.open(Tfrmhtgl_add::Mode::Add);
        const QString file = f.writeFile(QStringLiteral("合同 扫描.pdf"), Scan);
        // Answers the next file dialog in advance, so none waits for an operator.
        FileDialog::setNextFileName(file);
        click(editor.get(), "Btnaddfile");
        QCOMPARE(text(editor.get(), "Edtdzht"), QDir::toNativeSeparators(file));
        // 未保存 marks a copy that is held by the editor alone, since the contract does not exist
        // yet.
        QCOMPARE(fileRows(editor.get()),
                 copied ? QStringList{QStringLiteral("合同 扫描.pdf|20 B|系统管理员|未保存")} : QStringList());

        UrlOpener opener;
        click(editor.get(), "Btnviewfile");
        set(editor.get(), "Edtdzht=  ");
        click(editor.get(), "Btnviewfile");  // nothing to open
        // One URL for two clicks: a path of blanks opens nothing. It also shows that the path,
        // kept in the box with the system's separators, leads back to the same file.
        QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    }

    // A new contract's files wait in the list and are kept with it when it is saved; leaving
    // without saving keeps nothing.
    void fileWaitsForTheNewContract_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved") << true;
        QTest::newRow("left without saving") << false;
    }
    void fileWaitsForTheNewContract()
    {
        QFETCH(bool, saved);
        EditorFixture f;
        const auto editor = f.open(Tfrmhtgl_add::Mode::Add);
        fillRequired(editor.get());
        FileDialog::setNextFileName(f.writeFile(QStringLiteral("合同 扫描.pdf"), Scan));
        click(editor.get(), "BtnFileAdd");
        QCOMPARE(fileRows(editor.get()), QStringList{QStringLiteral("合同 扫描.pdf|20 B|系统管理员|未保存")});
        // Adding the file writes nothing to the database yet; only saving the contract does.
        QCOMPARE(f.storedFiles(), 0);
        if (!saved) {
            editor->reject();
            QCOMPARE(f.storedFiles(), 0);
            return;
        }
        click(editor.get(), "BtnSave");
        QCOMPARE(shownTexts(), QStringList{"提示|合同〖测试合同〗信息录入成功！"});
        // The file is stored under the number the contract was saved with, which could still
        // change while the file was waiting.
        const QList<contractfiles::StoredFile> kept = contractfiles::list(f.t.db(), "HT-NEW");
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().name, QStringLiteral("合同 扫描.pdf"));
        QCOMPARE(kept.first().addedBy, QStringLiteral("系统管理员"));
        QCOMPARE(contractfiles::content(f.t.db(), kept.first().id), Scan);
        QVERIFY(fileRows(editor.get()).isEmpty());  // ready for the next contract
    }

    // A file the database would not take, or that cannot be read, is refused with its name.
    void unfitFileIsRefused_data()
    {
        QTest::addColumn<Tfrmhtgl_add::Mode>("mode");
        QTest::addColumn<int>("size");  // -1: no such file
        QTest::addColumn<QString>("shown");
        // 1536 * 1024 bytes are the 1.5 MB in the message, against the limit of 1 MB set in the
        // test.
        const QString over = QStringLiteral("提醒|文件“合同.pdf”大小为 1.5 MB，超过了允许的 1 MB，不能保存到数据库。");
        QTest::newRow("over the limit, new contract") << Tfrmhtgl_add::Mode::Add << 1536 * 1024 << over;
        QTest::newRow("over the limit, saved contract") << Tfrmhtgl_add::Mode::Modify << 1536 * 1024 << over;
        // The expected text stops at the colon because the system's own reason follows; that is
        // why the test compares only the beginning.
        QTest::newRow("unreadable") << Tfrmhtgl_add::Mode::Modify << -1
                                    << QStringLiteral("提醒|无法读取文件“合同.pdf”：");
    }
    void unfitFileIsRefused()
    {
        QFETCH(Tfrmhtgl_add::Mode, mode);
        QFETCH(int, size);
        QFETCH(QString, shown);
        EditorFixture f;
        f.t.db().exec("update baseset set htwj_max_mb=1");
        // With size -1 the path is formed but no file is written, so reading it must fail.
        const QString path = size < 0 ? f.dir.filePath(QStringLiteral("合同.pdf"))
                                      : f.writeFile(QStringLiteral("合同.pdf"), QByteArray(size, 'x'));
        const auto editor = f.open(mode);
        FileDialog::setNextFileName(path);
        click(editor.get(), "BtnFileAdd");
        const QStringList texts = shownTexts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().startsWith(shown), qPrintable(texts.first()));
        QVERIFY(fileRows(editor.get()).isEmpty());
        QCOMPARE(f.storedFiles(), 0);
    }

    // A saved contract's file is kept at once; deleting asks, needs the permission and removes it
    // from the database at once.
    void modifyKeepsAndDeletesAtOnce_data()
    {
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("remaining");
        const QString asked = QStringLiteral("提示|确定要删除文件“合同 扫描.pdf”吗？");
        QTest::newRow("yes") << true << QMessageBox::Yes << asked << 0;
        QTest::newRow("no") << true << QMessageBox::No << asked << 1;
        // Yes is queued here too, but the only message is the refusal: the permission is checked
        // before the question is asked.
        QTest::newRow("not permitted") << false << QMessageBox::Yes << QStringLiteral("提示|对不起，您没有这个权限！")
                                       << 1;
    }
    void modifyKeepsAndDeletesAtOnce()
    {
        QFETCH(bool, permitted);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, shown);
        QFETCH(int, remaining);
        EditorFixture f;
        f.t.owner().exec("update operator set htgl_deleteht=?", {permitted ? 1 : 0});
        const auto editor = f.open(Tfrmhtgl_add::Mode::Modify);
        FileDialog::setNextFileName(f.writeFile(QStringLiteral("合同 扫描.pdf"), Scan));
        click(editor.get(), "BtnFileAdd");
        QCOMPARE(contractfiles::list(f.t.db(), "HT-A").size(), 1);
        QCOMPARE(fileRows(editor.get()).size(), 1);
        // A date stands in the last column instead of 未保存, as the contract exists and the file
        // went into the database at once.
        QVERIFY(!fileRows(editor.get()).first().endsWith(QStringLiteral("未保存")));

        chooseFile(editor.get(), 0);
        Msg::setNextAnswer(answer);
        click(editor.get(), "BtnFileDelete");
        QCOMPARE(shownTexts(), QStringList{shown});
        QCOMPARE(f.storedFiles(), remaining);
        // The bytes must go together with the entry, or deleted files would go on filling the
        // database.
        QCOMPARE(f.t.db().count("select count(*) from htwjnr"), remaining);
        QCOMPARE(fileRows(editor.get()).size(), remaining);
    }

    // Opening writes the exact bytes into a folder only this user may enter; saving as writes
    // them where asked, and says when it cannot.
    void openAndSaveAsWriteTheBytes()
    {
        EditorFixture f;
        contractfiles::add(f.t.db(), "HT-A", QStringLiteral("合同 扫描.pdf"), Scan, QStringLiteral("张三"));
        const auto editor = f.open(Tfrmhtgl_add::Mode::Modify);
        chooseFile(editor.get(), 0);
        UrlOpener opener;
        click(editor.get(), "BtnFileOpen");
        QCOMPARE(opener.opened.size(), 1);
        const QString opened = opener.opened.first().toLocalFile();
        QCOMPARE(QFileInfo(opened).fileName(), QStringLiteral("合同 扫描.pdf"));
        // The added slash makes sure the copy is inside the folder, and not in a neighbour whose
        // name merely begins the same way.
        QVERIFY2(opened.startsWith(filecopies::privateFolder() + u'/'), qPrintable(opened));
        QFile copy(opened);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), Scan);
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
            QFile::WriteOther | QFile::ExeOther;
        // No right at all may be left for the group or for others; what the owner may do is not
        // checked.
        QCOMPARE(QFile::permissions(filecopies::privateFolder()) & others, QFile::Permissions());

        const QString target = f.dir.filePath(QStringLiteral("另存.pdf"));
        FileDialog::setNextFileName(target);
        click(editor.get(), "BtnFileSaveAs");
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), Scan);
        // The folder missing was not created, so writing there fails.
        FileDialog::setNextFileName(f.dir.filePath(QStringLiteral("missing/另存.pdf")));
        click(editor.get(), "BtnFileSaveAs");
        const QStringList texts = shownTexts();
        // A single message for the whole test: opening the file and the first saving said nothing.
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(QStringLiteral("保存失败")), qPrintable(texts.first()));
    }

    // Whatever name the database holds, the copy is written inside the private folder; Enter in
    // the list opens it, and does not save the contract.
    void hostileStoredNameStaysInThePrivateFolder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        // Slash, backslash and colon each turn into an underscore, so ../evil becomes .._evil, one
        // plain file name. A name that is empty or only dots is replaced altogether.
        QTest::newRow("parent folder") << "../evil"
                                       << ".._evil";
        QTest::newRow("folders") << "a/b"
                                 << "a_b";
        QTest::newRow("backslash and colon") << "..\\c:x"
                                             << ".._c_x";
        QTest::newRow("empty") << ""
                               << "未命名文件";
        QTest::newRow("dots") << ".."
                              << "未命名文件";
        // The ending is kept while the name is shortened. The character takes three bytes in
        // UTF-8, so 65 of them with .pdf make 199 bytes, where the stored name has 754.
        QTest::newRow("too long") << QString(250, QChar(0x5408)) + ".pdf" << QString(65, QChar(0x5408)) + ".pdf";
    }
    void hostileStoredNameStaysInThePrivateFolder()
    {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        EditorFixture f;
        // Writes both tables directly instead of calling contractfiles::add(), so the name reaches
        // the editor exactly as given. The entry finds its bytes by their SHA-256, so both rows
        // must carry the same one.
        f.t.db().exec("insert into htwjnr (sha256, nr) values (?, ?)", {contractfiles::sha256Of(Scan), Scan});
        f.t.db().exec("insert into htwj (htbh, wjmc, wjdx, sha256, lrr) values ('HT-A', ?, ?, ?, 'x')",
                      {stored, Scan.size(), contractfiles::sha256Of(Scan)});
        const auto editor = f.open(Tfrmhtgl_add::Mode::Modify);
        showActive(editor.get());
        chooseFile(editor.get(), 0);
        UrlOpener opener;
        QTest::keyClick(fileGrid(editor.get()), Qt::Key_Return);
        QCOMPARE(opener.opened.size(), 1);
        const QFileInfo copy(opener.opened.first().toLocalFile());
        QCOMPARE(copy.fileName(), written);
        // The copy's folder must have the private folder as its parent, so each copy lies one
        // level down, in a subfolder.
        QCOMPARE(QFileInfo(copy.absolutePath()).absolutePath(), filecopies::privateFolder());
        QCOMPARE(copy.size(), qint64(Scan.size()));
        QCOMPARE(shownTexts(), QStringList());
        // An empty modifier shows that Enter in the file list did not reach the save button as
        // well.
        QVERIFY(f.stored("HT-A", "xgr").toString().isEmpty());
    }

    // The window's own paths into the editor: a double click on a row modifies that contract, and
    // the modify command on an empty list shows a message instead of an editor.
    void mainWindowOpensTheModes()
    {
        EditorFixture f;
        TfrmMain w(*f.dm);
        w.showContents();
        QString caption;
        // The double click blocks until the editor closes, so its caption is taken from within and
        // the editor is closed there.
        QTimer::singleShot(0, &w, [&] {
            auto *editor = qobject_cast<Tfrmhtgl_add *>(QApplication::activeModalWidget());
            QVERIFY(editor);
            caption = editor->windowTitle() + u'|' + text(editor, "Edthtbh");
            editor->reject();
        });
        auto *grid = child<DataGrid>(&w, "DBGridEh1");
        const QModelIndex second = grid->view()->model()->index(1, 0);
        // The row is made current before the signal is sent, since emitting it by hand does not
        // move the grid as a real click would.
        grid->view()->setCurrentIndex(second);
        emit grid->view()->doubleClicked(second);
        // The number is read from row 1 of the list and not written out, so the test does not
        // depend on the order in which the window loads its contracts.
        QCOMPARE(caption, QStringLiteral("修改合同信息|") + f.list().value(1, "htbh").toString());

        f.list().open("select * from pactinfo where htbh='none'");
        child<QAction>(&w, "TBtn_editht")->trigger();
        QCOMPARE(shownTexts(), QStringList{"提示|没有要修改的合同数据！"});
    }
};

// Creates the QApplication the widgets need and runs the slots. The .moc file has to be included
// after it because classes with Q_OBJECT are defined in this source file itself.
QTEST_MAIN(TestContractEditor)
#include "tst_contracteditor.moc"
