/*
 * Drives the notice windows through their named widgets and compares the result with the tongzhi
 * table behind them. A test fills a NoticeFixture, opens the list window, the editor or the search
 * dialog over its database, clicks buttons, and then reads the message boxes, the stored rows and
 * the list. The editor works on a Dataset handed to it, so what it saves can be checked in that
 * list as well as in the table. Modal dialogs block the caller, so whileOpen schedules the answer
 * before it triggers them. Answers to questions and file names are queued before the click that
 * needs them.
 */
#include "client/foundation/datagrid.h"
#include "client/output/dbgridtoexcel.h"
#include "client/queries/Tfrmtzsjtx.h"
#include "client/queries/Tfrmtzsjtx_add.h"
#include "client/queries/Tfrmtzsjtx_search.h"
#include "common/widgets/filedialog.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include "common/widgets/dateedit.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The same form in which the editor stores lrrq and xgrq, so tests can compare those columns as
// plain text.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The automatic number of today with this serial.
QString todays(int serial)
{
    // Serial 11 gives a number ending in -0011. The width of 4 pads but does not cut, so serial
    // 10000 would come out with five digits.
    return QStringLiteral("TZ-%1-%2")
        .arg(QDate::currentDate().toString("yyyyMMdd"))
        .arg(serial, 4, 10, QLatin1Char('0'));
}

// A workstation whose operator manages the notices.
struct NoticeFixture : ClientFixture
{
    NoticeFixture()
    {
        // The editor writes this name into lrr of a new notice and into xgr at the first change,
        // so tests expect it literally. It is shared state: a test may replace it midway, and the
        // next fixture sets it back.
        share::current_czy = QStringLiteral("系统管理员");
        share::login_ok = 1;
    }
    // Notices entered in this order, with their fields as "column=value" pairs.
    void add(const QString &number, const QStringList &fields = {})
    {
        // The number comes first in both lists, because columns and values are paired by position
        // in the insert below.
        QStringList columns{QStringLiteral("tzbh")};
        QVariantList values{number};
        for (const QString &field : fields) {
            // Only the first "=" separates: "tzmc=a=b" gives the column tzmc and the value "a=b",
            // since section(u'=', 1) runs to the end of the text.
            columns << field.section(u'=', 0, 0);
            values << field.section(u'=', 1);
        }
        // One placeholder for each value, so three values give "?,?,?". Values are bound and may
        // hold apostrophes, as in "bz=带上'证件'", but column names go into the statement as they are
        // and must be real columns.
        const QString marks = QStringList(QList<QString>(values.size(), QStringLiteral("?"))).join(u',');
        dm->db().exec(QStringLiteral("insert into tongzhi (%1) values (%2)").arg(columns.join(u','), marks), values);
    }
    // Asks the table itself, so a test can tell what was saved from what a list or form happens to
    // show.
    QVariant stored(const QString &sql, const QVariantList &values = {}) { return dm->db().scalar(sql, values); }
    int count() { return stored(QStringLiteral("select count(*) from tongzhi")).toInt(); }
};

// Keeps the row order, so comparing the result checks the sorting as well as the content.
QStringList listed(const Dataset &list)
{
    QStringList values;
    for (int r = 0; r < list.count(); ++r)
        values << list.value(r, QStringLiteral("tzbh")).toString();
    return values;
}

QString text(QWidget *window, const char *edit)
{
    return child<QLineEdit>(window, edit)->text();
}

// Runs `answer` on the modal window that `open` shows, then closes that window.
bool whileOpen(QWidget *window, const std::function<void()> &open, const std::function<void(QWidget *)> &answer)
{
    // Set only inside the timeout, so the function returns false when `open` comes back without
    // having shown a dialog.
    bool opened = false;
    QTimer timer;  // gone with this scope, should nothing open
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, window, [&] {
        // The cast gives null when nothing is modal or when the modal widget is not a dialog. The
        // comparison with window covers a window that is itself the modal one and opened nothing
        // further.
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        opened = modal && modal != window;
        if (!opened)
            return;
        // The answer may already close the dialog, as a successful search does. If it is still
        // visible it has to be rejected here, otherwise its event loop would go on and `open`
        // would not return.
        answer(modal);
        if (modal->isVisible())
            modal->reject();
    });
    // Started before `open`, because `open` blocks inside the dialog's own event loop. The zero
    // timeout is delivered by that loop, when the dialog is already up.
    timer.start(0);
    open();
    return opened;
}

// For dialogs opened by a button. The click becomes the `open` step of the function above, with
// the button found by its object name.
bool whileOpen(QWidget *window, const char *button, const std::function<void(QWidget *)> &answer)
{
    return whileOpen(
        window, [=] { click(window, button); }, answer);
}

}  // namespace

// A slot ending in _data supplies rows to the slot of the same name, which then runs once for each
// row. Every test builds its own NoticeFixture and so starts from its own notices.
class TestNotifications : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Automatic numbers continue from the latest entered notice of the day; after serial 9999
    // none is proposed and the field keeps what it holds.
    void numbers_data()
    {
        QTest::addColumn<QStringList>("entered");  // in order of entry
        QTest::addColumn<QString>("proposed");
        QTest::newRow("first of the day") << QStringList() << todays(1);
        QTest::newRow("next of the day") << QStringList{todays(1)} << todays(2);
        QTest::newRow("after a hand-numbered 0010") << QStringList{todays(3), todays(10)} << todays(11);
        // Serial 0010 was entered first and 0003 after it, so the proposal is 0004 although a
        // higher number exists.
        QTest::newRow("from the latest entered, not the highest") << QStringList{todays(10), todays(3)} << todays(4);
        QTest::newRow("another day's number ignored") << QStringList{"TZ-20000101-0007"} << todays(1);
        // The serial after 9999 would need five digits, so the expected proposal is empty.
        QTest::newRow("no fifth digit") << QStringList{todays(9999)} << "";
    }
    void numbers()
    {
        QFETCH(QStringList, entered);
        QFETCH(QString, proposed);
        NoticeFixture f;
        for (const QString &number : entered)
            f.add(number);
        // This flag makes the editor open with a proposed number. With 0, as in
        // editorOpenedOnTheRow, the number of a new notice starts empty.
        f.dm->db().exec("update baseset set TZID_Add=1");
        Dataset list(&f.dm->db(), QStringLiteral("tongzhi"));
        list.open("select * from tongzhi order by id desc");
        Tfrmtzsjtx_add editor(*f.dm, list, RecordMode::Add);
        QCOMPARE(text(&editor, "Edttzbh"), proposed);
        // The name gets the focus even in the row after 9999, where the number field is still
        // empty.
        QCOMPARE(editor.focusWidget(), child<QWidget>(&editor, "Edttzmc"));

        auto *automatic = child<QCheckBox>(&editor, "Chkautoid");
        // Switching the automatic number off clears the field and moves the focus there for
        // typing. Switching it on again overwrites the typed text with the proposal. Only where
        // there is no proposal, after 9999, does TZ-TYPED stay.
        automatic->setChecked(false);
        QCOMPARE(text(&editor, "Edttzbh"), QString());
        QCOMPARE(editor.focusWidget(), child<QWidget>(&editor, "Edttzbh"));
        child<QLineEdit>(&editor, "Edttzbh")->setText("TZ-TYPED");
        automatic->setChecked(true);
        QCOMPARE(text(&editor, "Edttzbh"), proposed.isEmpty() ? QStringLiteral("TZ-TYPED") : proposed);
    }

    // The checks come in their order and write nothing; an unchanged number is not a duplicate of
    // its own notice.
    void checks_data()
    {
        QTest::addColumn<bool>("modify");  // the current notice TZ-A instead of a new one
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("focus");
        const int info = int(Msg::Kind::Information), error = int(Msg::Kind::Error);
        // The name is empty too, so this row also shows that the number is checked before the
        // name. Two spaces count as no number.
        QTest::newRow("no number") << false << "  "
                                   << ""
                                   << "请填写通知编号！" << info << "Edttzbh";
        QTest::newRow("quote before the name") << false << "TZ'1"
                                               << ""
                                               << "通知编号中不能出现引号！" << info << "Edttzbh";
        QTest::newRow("no name") << false << "TZ-1"
                                 << " "
                                 << "请填写通知名称！" << info << "Edttzmc";
        // The spaces around TZ-B do not hide the duplicate: the number is compared in its trimmed
        // form.
        QTest::newRow("number in use") << false << " TZ-B "
                                       << "会议"
                                       << "通知编号重复，请检查！" << error << "Edttzbh";
        QTest::newRow("changed to a number in use") << true << "TZ-B"
                                                    << "会议"
                                                    << "通知编号重复，请检查！" << error << "Edttzbh";
        // The one row that saves. Its empty focus column tells checks() to expect the new name in
        // the table instead of a refusal.
        QTest::newRow("own number kept") << true << "TZ-A"
                                         << "会议"
                                         << "通知〖TZ-A〗记录修改成功！" << info << "";
    }
    void checks()
    {
        QFETCH(bool, modify);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(int, kind);
        QFETCH(QString, focus);
        NoticeFixture f;
        // TZ-A is entered last and therefore stands first in the list ordered by id desc. That
        // makes it the current notice which the editor opens on in Modify mode.
        f.add("TZ-B", {"tzmc=培训"});
        f.add("TZ-A", {"tzmc=旧名"});
        Dataset list(&f.dm->db(), QStringLiteral("tongzhi"));
        list.open("select * from tongzhi order by id desc");
        Tfrmtzsjtx_add editor(*f.dm, list, modify ? RecordMode::Modify : RecordMode::Add);
        // Has to come before the number is typed, because switching the automatic number off
        // clears the field.
        child<QCheckBox>(&editor, "Chkautoid")->setChecked(false);
        child<QLineEdit>(&editor, "Edttzbh")->setText(number);
        child<QLineEdit>(&editor, "Edttzmc")->setText(name);
        // Empties the record of message boxes, so the count below covers just the click on Btnok.
        Msg::takeShown();
        click(&editor, "Btnok");
        const QList<Msg::Shown> boxes = Msg::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QStringLiteral("提示"));
        QCOMPARE(boxes[0].text, shown);
        QCOMPARE(int(boxes[0].kind), kind);
        // Two in each case: a refused add inserts nothing, and a successful change updates its row
        // in place.
        QCOMPARE(f.count(), 2);
        if (focus.isEmpty()) {
            QCOMPARE(f.stored("select tzmc from tongzhi where tzbh='TZ-A'").toString(), name);
            return;
        }
        QCOMPARE(editor.focusWidget(), child<QWidget>(&editor, focus.toLatin1()));
        // After a refusal TZ-A still has its old name. In the Modify row this shows that the name
        // was not written ahead of the failed number check.
        QCOMPARE(f.stored("select tzmc from tongzhi where tzbh='TZ-A'").toString(), QStringLiteral("旧名"));
    }

    // An add stores trimmed texts and the reminder days as they stand (the end may come first),
    // shows at once in the list, and leaves the form empty with the next number.
    void addStaysOpenForTheNext()
    {
        NoticeFixture f;
        f.dm->db().exec("update baseset set TZID_Add=1");
        Tfrmtzsjtx window(*f.dm);
        // The editor works on the window's own list, which is how the new notice can appear there
        // without a refresh.
        Tfrmtzsjtx_add editor(*f.dm, window.list(), RecordMode::Add);
        QCOMPARE(editor.windowTitle(), QStringLiteral("新增通知记录"));
        // isVisibleTo rather than isVisible, because the editor has not been shown: isVisible
        // would be false for each of its widgets and prove nothing.
        QVERIFY(!child<QWidget>(&editor, "NavigationPanel")->isVisibleTo(&editor));
        QVERIFY(!child<QWidget>(&editor, "DTxgrq")->isEnabled());
        QCOMPARE(text(&editor, "Edtlrr"), QStringLiteral("系统管理员"));
        QCOMPARE(child<DateEdit>(&editor, "DTkstx")->date(), QDate::currentDate());
        QCOMPARE(child<DateEdit>(&editor, "DTjstx")->date(), QDate::currentDate().addDays(7));
        QCOMPARE(child<QComboBox>(&editor, "Cmbzycd")->count(), 4);
        QCOMPARE(child<QComboBox>(&editor, "Cmbtznb")->itemText(3), QStringLiteral("其它通知"));

        // The texts carry spaces at both ends to show the trimming. The line break inside the
        // content has to survive it.
        child<QLineEdit>(&editor, "Edttzmc")->setText(QStringLiteral("  项目会议 "));
        child<QPlainTextEdit>(&editor, "Edttznr")->setPlainText(QStringLiteral(" 下午三点\n三楼 "));
        child<QLineEdit>(&editor, "Edttzry")->setText(QStringLiteral(" 全体 "));
        child<QComboBox>(&editor, "Cmbzycd")->setEditText(QStringLiteral(" 很重要 "));
        child<QComboBox>(&editor, "Cmbtznb")->setEditText(QStringLiteral("会议通知"));
        // The reminder starts on 10 May and ends on 1 May. Both days are expected in the table
        // unchanged and not swapped.
        child<DateEdit>(&editor, "DTkstx")->setDate(QDate(2026, 5, 10));
        child<DateEdit>(&editor, "DTjstx")->setDate(QDate(2026, 5, 1));
        child<QLineEdit>(&editor, "Edtbz")->setText(QStringLiteral(" 带本 "));
        click(&editor, "Btnok");
        QCOMPARE(shownTexts(), QStringList{"提示|通知〖" + todays(1) + "〗记录录入成功！"});
        QCOMPARE(listed(window.list()), QStringList{todays(1)});
        // In standard SQL a concatenation with a null part is null, so a match also shows that
        // none of these columns was left null, including the still empty xgr.
        const QString stored = QStringLiteral(
            "select tzmc||'/'||tznr||'/'||tzry||'/'||zycd||'/'||tznb||'/'||kstx_date||'/'||jstx_date||'/'||bz||'/'||"
            "lrr||'/'||lrrq||'/'||xgr from tongzhi");
        QCOMPARE(f.stored(stored).toString(),
                 QStringLiteral("项目会议/下午三点\n三楼/全体/很重要/会议通知/2026-05-10/"
                                "2026-05-01/带本/系统管理员/") +
                     today() + u'/');

        // Saving leaves the editor open, and the number it proposes already counts the notice just
        // stored: serial 1 is taken, so 2 follows.
        QCOMPARE(text(&editor, "Edttzbh"), todays(2));
        QCOMPARE(editor.focusWidget(), child<QWidget>(&editor, "Edttzmc"));
        for (const char *edit : {"Edttzmc", "Edttzry", "Edtbz"})
            QCOMPARE(text(&editor, edit), QString());
        QCOMPARE(child<QPlainTextEdit>(&editor, "Edttznr")->toPlainText(), QString());
        QCOMPARE(child<QComboBox>(&editor, "Cmbzycd")->currentText(), QString());
        QCOMPARE(child<QComboBox>(&editor, "Cmbtznb")->currentText(), QString());
        // The end date returns from 1 May 2026 to its default of seven days from today; it does
        // not carry over to the next notice.
        QCOMPARE(child<DateEdit>(&editor, "DTjstx")->date(), QDate::currentDate().addDays(7));
        QCOMPARE(text(&editor, "Edtlrr"), QStringLiteral("系统管理员"));
        // The checkbox state outlives the form: once the editor is closed, the flag that was 1 at
        // the start reads 0, even though the form was rejected.
        child<QCheckBox>(&editor, "Chkautoid")->setChecked(false);
        editor.reject();
        QCOMPARE(f.stored("select TZID_Add from baseset").toInt(), 0);
    }

    // The first operator who changes a notice stays its modifier; later changes keep the name and
    // store the date the form shows.
    void modifierIsTheFirstToChange()
    {
        NoticeFixture f;
        // Entered by somebody else on an earlier day. Both values must come through the change
        // untouched, while xgr and xgrq are filled in.
        f.add("TZ-A", {"tzmc=会议", "lrr=王五", "lrrq=2026-01-05"});
        Dataset list(&f.dm->db(), QStringLiteral("tongzhi"));
        list.open("select * from tongzhi order by id desc");
        Tfrmtzsjtx_add editor(*f.dm, list, RecordMode::Modify);
        QCOMPARE(editor.windowTitle(), QStringLiteral("修改通知记录"));
        QVERIFY(!child<QWidget>(&editor, "DTxgrq")->isEnabled());
        QVERIFY(!child<QCheckBox>(&editor, "Chkautoid")->isChecked());
        // Nothing was edited, yet saving records the operator and today's date as the
        // modification.
        click(&editor, "Btnok");
        QCOMPARE(shownTexts(), QStringList{"提示|通知〖TZ-A〗记录修改成功！"});
        QCOMPARE(f.stored("select xgr||'/'||xgrq||'/'||lrr||'/'||lrrq from tongzhi").toString(),
                 "系统管理员/" + today() + "/王五/2026-01-05");
        // The editor stays open after a change, and now that the notice has a modifier its
        // modification date can be edited.
        QVERIFY(child<QWidget>(&editor, "DTxgrq")->isEnabled());

        // Another operator takes over while the editor is open. The second save stores the date
        // from the form, 2 June, but leaves the first name in xgr.
        share::current_czy = QStringLiteral("李四");
        child<DateEdit>(&editor, "DTxgrq")->setDate(QDate(2026, 6, 2));
        click(&editor, "Btnok");
        QCOMPARE(f.stored("select xgr||'/'||xgrq from tongzhi").toString(), QStringLiteral("系统管理员/2026-06-02"));
        QCOMPARE(text(&editor, "Edtxgr"), QStringLiteral("系统管理员"));
        // The open list must agree with the table and the form, since the editor reloads its
        // fields from it when stepping.
        QCOMPARE(list.field("xgr").toString(), QStringLiteral("系统管理员"));
    }

    // Changing steps through the list; prior and next stop at the ends and say so.
    void navigation()
    {
        NoticeFixture f;
        for (const char *number : {"TZ-1", "TZ-2", "TZ-3"})
            f.add(number, {"kstx_date=2026-03-01"});
        Dataset list(&f.dm->db(), QStringLiteral("tongzhi"));
        list.open("select * from tongzhi order by id desc");
        Tfrmtzsjtx_add editor(*f.dm, list, RecordMode::Modify);
        QVERIFY(child<QWidget>(&editor, "NavigationPanel")->isVisibleTo(&editor));
        QCOMPARE(text(&editor, "Edttzbh"), QStringLiteral("TZ-3"));
        QCOMPARE(child<DateEdit>(&editor, "DTkstx")->date(), QDate(2026, 3, 1));
        QStringList seen;
        // From TZ-3, the first row, Btnpre cannot move and reports it. Next gives TZ-2, last gives
        // TZ-1, another next stays on TZ-1 and reports, and first returns to TZ-3. Just the two
        // blocked steps produce a message.
        for (const char *button : {"Btnpre", "Btnnext", "Btnlast", "Btnnext", "Btnfirst"}) {
            click(&editor, button);
            seen << text(&editor, "Edttzbh");
        }
        QCOMPARE(seen, QStringList({"TZ-3", "TZ-2", "TZ-1", "TZ-1", "TZ-3"}));
        QCOMPARE(shownTexts(), QStringList({"提示|已经到第一条数据记录！", "提示|已经到最后一条数据记录！"}));
    }

    // Enter walks the form in its order; the modification date only when it may be changed.
    void enterOrder()
    {
        NoticeFixture f;
        // TZ-A already has a modifier and TZ-B has none. TZ-B is entered later, so it comes first
        // in the list and is the one the editor opens on.
        f.add("TZ-A", {"xgr=王五", "xgrq=2026-02-01"});
        f.add("TZ-B");
        Dataset list(&f.dm->db(), QStringLiteral("tongzhi"));
        list.open("select * from tongzhi order by id desc");
        Tfrmtzsjtx_add editor(*f.dm, list, RecordMode::Modify);
        // Puts the focus on `from`, then sends Return to whichever widget holds it and notes where
        // it lands. The step counts below end on arrival at Btnok, so Return is not sent to the
        // button and nothing is saved.
        const auto walk = [&](const char *from, int steps) {
            QWidget *at = child<QWidget>(&editor, from);
            at->setFocus();
            QStringList path;
            for (int i = 0; i < steps; ++i) {
                QTest::keyClick(editor.focusWidget(), Qt::Key_Return);
                path << editor.focusWidget()->objectName();
            }
            return path;
        };
        QCOMPARE(walk("Edttzbh", 2), QStringList({"Edttzmc", "Edttznr"}));
        QCOMPARE(walk("Edtbz", 3), QStringList({"DTlrrq", "Edtlrr", "Btnok"}));  // TZ-B has no modifier
        // Moves on to TZ-A, whose modifier enables DTxgrq. The same walk now stops at that date
        // between Edtlrr and Btnok.
        click(&editor, "Btnnext");
        QCOMPARE(
            walk("Edttzry", 9),
            QStringList({"Cmbzycd", "Cmbtznb", "DTkstx", "DTjstx", "Edtbz", "DTlrrq", "Edtlrr", "DTxgrq", "Btnok"}));
    }

    // Newest first, with the count in the footer; deleting asks first.
    void listAndDelete()
    {
        NoticeFixture f;
        for (const char *number : {"TZ-1", "TZ-2", "TZ-3"})
            f.add(number);
        Tfrmtzsjtx window(*f.dm);
        QCOMPARE(window.windowTitle(), QStringLiteral("通知管理"));
        QCOMPARE(listed(window.list()), QStringList({"TZ-3", "TZ-2", "TZ-1"}));
        auto *grid = child<DataGrid>(&window, "DBGridEh1");
        QCOMPARE(grid->footerText(0), QStringLiteral("合计："));
        QCOMPARE(grid->footerText(1), QStringLiteral("3"));

        // Row 1 is TZ-2, the middle one, so a deletion that took the first or last row would show
        // in the list below.
        window.list().setCurrentRow(1);
        // Queued before the click, because the question is asked and answered while the click is
        // still being handled.
        Msg::setNextAnswer(QMessageBox::No);
        click(&window, "TBtnDelete_tx");
        QCOMPARE(f.count(), 3);
        Msg::setNextAnswer(QMessageBox::Yes);
        click(&window, "TBtnDelete_tx");
        // The question appears in both rounds, but only the second answer removes the notice.
        QCOMPARE(shownTexts(), QStringList(2, QStringLiteral("提示|确实要删除当前选中的通知记录吗？")));
        QCOMPARE(listed(window.list()), QStringList({"TZ-3", "TZ-1"}));
        QCOMPARE(f.stored("select count(*) from tongzhi where tzbh='TZ-2'").toInt(), 0);
        QCOMPARE(grid->footerText(1), QStringLiteral("2"));
    }

    // 修改 and a double click on a row open the editor on the current notice, 新增 an empty one.
    void editorOpenedOnTheRow()
    {
        NoticeFixture f;
        f.add("TZ-1");
        f.add("TZ-2");
        // Without automatic numbers the editor for a new notice has an empty number, so its entry
        // below is the title and a trailing space.
        f.dm->db().exec("update baseset set TZID_Add=0");
        Tfrmtzsjtx window(*f.dm);
        // Row 1 is TZ-1, the older notice. Opening on it shows that the editor follows the current
        // row and does not start at the top.
        window.list().setCurrentRow(1);
        QStringList opened;
        const auto note = [&](QWidget *editor) { opened << editor->windowTitle() + u' ' + text(editor, "Edttzbh"); };
        QVERIFY(whileOpen(&window, "TBtnEdit_tx", note));
        QVERIFY(whileOpen(&window, "TBtnAdd_tx", note));

        // The cell rectangle and the mouse events below need a window that has been laid out.
        window.show();
        QTableView *view = child<DataGrid>(&window, "DBGridEh1")->view();
        const QRect cell = view->visualRect(view->model()->index(0, 1));
        QVERIFY(whileOpen(
            &window,
            [&] {
                // The cell belongs to row 0, TZ-2, while the current row was set to 1. The mouse
                // therefore has to move the current row before the editor opens.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            },
            note));
        QCOMPARE(opened, QStringList({"修改通知记录 TZ-1", "新增通知记录 ", "修改通知记录 TZ-2"}));
    }

    // An empty list refuses to be changed, deleted, exported or printed.
    void emptyListRefuses()
    {
        NoticeFixture f;
        Tfrmtzsjtx window(*f.dm);
        // The clicks are made without whileOpen, since each button should answer with a message
        // and open no dialog. The messages follow the order of the buttons.
        for (const char *button : {"TBtnEdit_tx", "TBtnDelete_tx", "TBtnExport", "TBtnPrint"})
            click(&window, button);
        QCOMPARE(shownTexts(),
                 QStringList({"提示|表格内没有要修改的通知数据！", "提示|表格内没有要删除的通知数据！",
                              "提示|表格内没有要导出的通知数据！", "提示|表格内没有要打印的通知数据！"}));
    }

    // The export asks first; printing shows the preview.
    void exportAndPrint()
    {
        NoticeFixture f;
        f.add("TZ-1");
        Tfrmtzsjtx window(*f.dm);
        auto *exporter = window.findChild<TDBGridToExcel *>();
        exporter->OpenAfterExport = false;
        // A fresh directory, so the file cannot exist beforehand, and it is removed with its
        // content at the end of the test.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("notices.xlsx"));
        Msg::setNextAnswer(QMessageBox::No);
        click(&window, "TBtnExport");
        QVERIFY(!QFileInfo::exists(file));
        Msg::setNextAnswer(QMessageBox::Yes);
        // The name is queued for the file dialog that the export shows once its question has been
        // answered with yes.
        FileDialog::setNextFileName(file);
        click(&window, "TBtnExport");
        QCOMPARE(shownTexts().count(QStringLiteral("提示|确实要导出通知记录到EXCEL文件吗？")), 2);
        QVERIFY(QFileInfo(file).size() > 0);

        QString preview;
        // The class name is taken inside the callback, while the preview is open, since whileOpen
        // closes it before returning.
        QVERIFY(whileOpen(&window, "TBtnPrint", [&](QWidget *dialog) { preview = dialog->metaObject()->className(); }));
        QCOMPARE(preview, QStringLiteral("ReportPreview"));  // the one preview of every print
    }

    // The search offers the input of the chosen field.
    void inputOfTheField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("none chosen") << "" << QStringList{"SearchStrEdt"} << QStringList();
        QTest::newRow("text") << "通知人员" << QStringList{"SearchStrEdt"} << QStringList();
        QTest::newRow("importance") << "重要程度" << QStringList{"Cmbdjlx"}
                                    << QStringList({"不重要", "重要", "最重要", "非常重要"});
        QTest::newRow("category") << "通知类别" << QStringList{"Cmbdjlx"}
                                  << QStringList({"会议通知", "劳动通知", "培训通知", "其它通知"});
        QTest::newRow("date") << "修改日期" << QStringList({"DTP1", "LblTo", "DTP2"}) << QStringList();
    }
    void inputOfTheField()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, items);
        NoticeFixture f;
        Tfrmtzsjtx_search dialog(f.dm->db().dialect());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("查找"));
        auto *fields = child<QComboBox>(&dialog, "TiaoJianCmb");
        QCOMPARE(fields->count(), 13);
        // Fills the list with the importance items first. The category row then shows that
        // choosing a field replaces these items and does not add to them.
        fields->setCurrentIndex(fields->findText(QStringLiteral("重要程度")));  // another list first
        // An empty field name is not found, so findText gives -1 and the index is cleared: that is
        // the "none chosen" row.
        fields->setCurrentIndex(fields->findText(field));
        // isVisible below is true only for widgets of a window that is shown.
        dialog.show();
        QStringList visible;
        for (const char *input : {"SearchStrEdt", "Cmbdjlx", "DTP1", "LblTo", "DTP2"}) {
            if (child<QWidget>(&dialog, input)->isVisible())
                visible << QLatin1String(input);
        }
        QCOMPARE(visible, shown);
        auto *list = child<QComboBox>(&dialog, "Cmbdjlx");
        QStringList offered;
        // The items are read only while the list is visible. For a text or date field it may still
        // hold the importance items from the first choice, which do not count as offered.
        for (int i = 0; visible.contains("Cmbdjlx") && i < list->count(); ++i)
            offered << list->itemText(i);
        QCOMPARE(offered, items);
    }

    // A search replaces the list until 所有通知.
    void search_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");  // text, list item, or "from/to"
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("found");
        // The spaces around the text are ignored. TZ-C comes before TZ-A, as search results keep
        // the newest first.
        QTest::newRow("name in part") << "通知名称"
                                      << " 会议 " << false << QStringList({"TZ-C", "TZ-A"});
        QTest::newRow("name in part, any case") << "通知名称"
                                                << "abc" << false << QStringList{"TZ-C"};
        QTest::newRow("name whole, a part is not") << "通知名称"
                                                   << "会议" << true << QStringList();
        QTest::newRow("name whole") << "通知名称"
                                    << "项目会议" << true << QStringList{"TZ-A"};
        // 重要 is also part of 最重要 and 非常重要, so a partial match would find three notices. Importance
        // is compared as a whole even when Opt1 is chosen.
        QTest::newRow("importance exact in part mode") << "重要程度"
                                                       << "重要" << false << QStringList{"TZ-A"};
        QTest::newRow("category in part") << "通知类别"
                                          << "培训" << false << QStringList{"TZ-B"};
        // The start days are 1, 8 and 9 March. The range from 1 to 8 March takes both of its ends
        // and leaves out TZ-C by one day.
        QTest::newRow("start day, both ends included")
            << "开始提醒时间"
            << "2026-03-01/2026-03-08" << false << QStringList({"TZ-B", "TZ-A"});
        QTest::newRow("entry day range") << "录入日期"
                                         << "2026-02-02/2026-02-28" << true << QStringList{"TZ-C"};
        QTest::newRow("empty text in part lists all") << "备注"
                                                      << " " << false << QStringList({"TZ-C", "TZ-B", "TZ-A"});
        // TZ-A was entered without bz. A whole match on empty text has to find it, and must leave
        // out the two notices with a remark.
        QTest::newRow("empty text whole lists the empty") << "备注"
                                                          << "" << true << QStringList{"TZ-A"};
        QTest::newRow("no modifier whole") << "修改人"
                                           << "" << true << QStringList({"TZ-B", "TZ-A"});
        QTest::newRow("apostrophe in part") << "备注"
                                            << "'证件'" << false << QStringList{"TZ-B"};
        QTest::newRow("apostrophe whole") << "备注"
                                          << "带上'证件'" << true << QStringList{"TZ-B"};
        // TZ-B holds 5000元. If the percent sign acted as a wildcard, "50%" would match it too.
        QTest::newRow("wildcard means itself") << "通知内容"
                                               << "50%" << false << QStringList{"TZ-C"};
    }
    void search()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, exact);
        QFETCH(QStringList, found);
        NoticeFixture f;
        f.add("TZ-A",
              {"tzmc=项目会议", "zycd=重要", "tznb=会议通知", "kstx_date=2026-03-01", "lrrq=2026-02-01",
               "tznr=全部到场"});
        f.add("TZ-B",
              {"tzmc=安全培训", "zycd=非常重要", "tznb=培训通知", "kstx_date=2026-03-08", "lrrq=2026-03-01",
               "bz=带上'证件'", "tznr=5000元"});
        f.add("TZ-C",
              {"tzmc=ABC会议纪要", "zycd=最重要", "tznb=其它通知", "kstx_date=2026-03-09", "lrrq=2026-02-28", "bz=备用",
               "xgr=王五", "tznr=完成50%"});
        Tfrmtzsjtx window(*f.dm);
        // The dialog is filled and sent inside the callback. A failed check in there leaves just
        // the callback, after which whileOpen closes the dialog and the failure is still recorded.
        QVERIFY(whileOpen(&window, "TBtnSearch", [&](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("查找"));
            QVERIFY(child<QRadioButton>(dialog, "Opt1")->isChecked());
            auto *fields = child<QComboBox>(dialog, "TiaoJianCmb");
            fields->setCurrentIndex(fields->findText(field));
            // The chosen field decides which input is visible, so the field is set first and the
            // value goes into the input that appears.
            if (child<QWidget>(dialog, "DTP1")->isVisible()) {
                child<DateEdit>(dialog, "DTP1")->setDate(QDate::fromString(value.section(u'/', 0, 0), Qt::ISODate));
                child<DateEdit>(dialog, "DTP2")->setDate(QDate::fromString(value.section(u'/', 1), Qt::ISODate));
            } else if (child<QWidget>(dialog, "Cmbdjlx")->isVisible()) {
                // 培训 is not one of the items. setCurrentText takes such a text only in an editable
                // combo box, so this row depends on the list accepting typed text.
                child<QComboBox>(dialog, "Cmbdjlx")->setCurrentText(value);
            } else {
                child<QLineEdit>(dialog, "SearchStrEdt")->setText(value);
            }
            child<QRadioButton>(dialog, exact ? "Opt2" : "Opt1")->setChecked(true);
            click(dialog, "SearchBtn");
        }));
        QCOMPARE(listed(window.list()), found);
        click(&window, "TBtnAlltx");
        QCOMPARE(window.list().count(), 3);
    }

    void searchNeedsAField()
    {
        NoticeFixture f;
        f.add("TZ-1", {"tzmc=年会"});
        Tfrmtzsjtx window(*f.dm);
        // The name 年会 does not contain 会议, so a search that ran in spite of the missing field
        // would change this count from 1 to 0.
        const int all = window.list().count();
        bool stayed = false;
        QVERIFY(whileOpen(&window, "TBtnSearch", [&](QWidget *dialog) {
            child<QLineEdit>(dialog, "SearchStrEdt")->setText(QStringLiteral("会议"));
            click(dialog, "SearchBtn");
            // Noted inside the callback, because whileOpen rejects a dialog that is still open and
            // it would look closed afterwards.
            stayed = dialog->isVisible() && dialog->focusWidget() == child<QWidget>(dialog, "TiaoJianCmb");
        }));
        QVERIFY(stayed);
        QCOMPARE(window.list().count(), all);
        QCOMPARE(shownTexts(), QStringList{"提示|请选择查询依据！"});
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it.
// Without that line the meta object would be missing when linking.
QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
