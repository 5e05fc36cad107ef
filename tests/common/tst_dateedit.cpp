/*
 * Tests DateEdit, a text field for dates with a drop-down calendar, by sending it keys and clicks
 * as an operator would. Form puts the field in a window with a second field, so that focus can
 * come in and go out by Tab. A test then looks at the text, the date and the focus, and in many
 * cases at the messages shown, which shown() fetches. Window focus is needed throughout, so a Form
 * waits until its window is active before a test goes on.
 */
#include "common/widgets/dateedit.h"
#include "common/widgets/msg.h"
#include "tests/support/widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with a date field, another field after it and a way out.
struct Form
{
    // Declared ahead of the two fields because they take it as parent while the members are
    // initialised. As their parent it also deletes them, so the raw pointers need no delete.
    QWidget window;
    DateEdit *date = new DateEdit(&window);
    QLineEdit *next = new QLineEdit(&window);

    explicit Form(const QDate &shown = {}, bool mayBeEmpty = false)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(date);
        layout->addWidget(next);
        date->setDate(shown);
        date->setMayBeEmpty(mayBeEmpty);
        window.show();
        QApplication::setActiveWindow(&window);
        // Key presses and focus changes depend on an active window. QVERIFY would just return from
        // the constructor and let the test run on, so this stops the program.
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("window not active");
        // Drops messages left from earlier, so that a test sees those of its own form.
        Msg::takeShown();
    }
    void enter()
    {
        // The focus goes to the other field first, since setFocus() on a field that already has it
        // sends no focus event. Arriving by Tab selects the date, so what is typed replaces it.
        next->setFocus();
        date->setFocus(Qt::TabFocusReason);
    }
    // Tab into the field from the next one, type, Tab out.
    void type(const QString &text)
    {
        enter();
        typeKeys(date, text);
        QTest::keyClick(date, Qt::Key_Tab);
    }
};

QStringList shown()
{
    QStringList texts = shownTexts();
    // Cuts each text after its first '|' and keeps the rest, so "a|b|c" becomes "b|c".
    for (QString &text : texts)
        text = text.section(u'|', 1);
    return texts;
}

}  // namespace

class TestDateEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls a slot of this name once, ahead of the tests, so the setting holds for them
    // all.
    void initTestCase() { Msg::setAnswerUnasked(true); }

    // A whole date typed in any accepted form, over an empty or a filled field.
    void typedDates_data()
    {
        QTest::addColumn<QDate>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        const QDate filled(2025, 1, 15);
        const std::pair<const char *, QDate> forms[] = {
            {"2026-11-30", {2026, 11, 30}}, {"2026/11/30", {2026, 11, 30}}, {"20261130", {2026, 11, 30}},
            {"2026.11.30", {2026, 11, 30}}, {"2026-1-5", {2026, 1, 5}},     {"2026年11月30日", {2026, 11, 30}},
            {"2028-02-29", {2028, 2, 29}},  {" 2027-03-04 ", {2027, 3, 4}},
        };
        // Each of the eight forms is tried twice, over an empty field and over one that holds a
        // date, which makes 16 rows.
        for (const auto &[typed, date] : forms) {
            QTest::addRow("empty, %s", typed) << QDate() << QString::fromUtf8(typed) << date;
            QTest::addRow("filled, %s", typed) << filled << QString::fromUtf8(typed) << date;
        }
    }
    void typedDates()
    {
        QFETCH(QDate, before);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        Form f(before);
        // Set up after the form has put in its first date, so that change is not recorded. The
        // test looks at the last signal because typing may send others on the way.
        QSignalSpy changed(f.date, &DateEdit::dateChanged);
        f.type(typed);
        QCOMPARE(shown(), QStringList());
        QCOMPARE(f.date->date(), date);
        // Leaving the field rewrites what was typed in one form: 2026-1-5 becomes 2026-01-05.
        QCOMPARE(f.date->text(), date.toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(changed.last().first().toDate(), date);
        QVERIFY(f.next->hasFocus());
    }

    // A click into a filled field selects the date, so that typing replaces it.
    void aClickSelectsTheDate()
    {
        Form f(QDate(2025, 1, 15));
        f.next->setFocus();
        QTest::mouseClick(f.date, Qt::LeftButton, {}, QPoint(5, f.date->height() / 2));
        QVERIFY(f.date->hasFocus());
        QCOMPARE(f.date->selectedText(), QStringLiteral("2025-01-15"));
        typeKeys(f.date, QStringLiteral("2027-03-04"));
        QCOMPARE(f.date->date(), QDate(2027, 3, 4));
    }

    // What is no date is kept on screen, said, and the field keeps the focus; a field that must
    // hold a date says so when it is left empty.
    void notADate_data()
    {
        QTest::addColumn<bool>("mayBeEmpty");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("no such month") << false << "2026-13-01"
                                       << "“2026-13-01”不是正确的日期！";
        QTest::newRow("no such day") << true << "2026-02-30"
                                     << "“2026-02-30”不是正确的日期！";
        QTest::newRow("not 29 February") << true << "20270229"
                                         << "“20270229”不是正确的日期！";
        QTest::newRow("part of a date") << true << "2026-11"
                                        << "“2026-11”不是正确的日期！";
        QTest::newRow("twice typed") << true << "2026120120261201"
                                     << "“2026120120261201”不是正确的日期！";
        QTest::newRow("two-digit year") << true << "26-11-30"
                                        << "“26-11-30”不是正确的日期！";
        QTest::newRow("letters") << true << "abc"
                                 << "“abc”不是正确的日期！";
        QTest::newRow("words typed into the wrong field") << false << "合同标的"
                                                          << "“合同标的”不是正确的日期！";
        QTest::newRow("empty where a date is needed") << false << ""
                                                      << "日期不能为空！";
    }
    void notADate()
    {
        QFETCH(bool, mayBeEmpty);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        Form f(QDate(2025, 1, 15), mayBeEmpty);
        f.enter();
        // Needed for the row that types nothing: without this key the old date would stay and the
        // field would not be empty.
        QTest::keyClick(f.date, Qt::Key_Backspace);  // the selected date goes
        typeKeys(f.date, typed);
        QTest::keyClick(f.date, Qt::Key_Tab);
        const QStringList texts = shown();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith(said), qPrintable(texts[0]));
        QVERIFY(f.date->hasFocus());
        QCOMPARE(f.date->text(), typed);
        QVERIFY(!f.date->date().isValid());
        QVERIFY(!DateEdit::checkAll(&f.window));
        QCOMPARE(shown().size(), 1);
    }

    // Delete empties a field that may be empty; elsewhere it deletes as in any field.
    void deleteEmpties()
    {
        Form optional(QDate(2025, 1, 15), true);
        optional.date->setFocus();
        // Moving the cursor clears the selection, so Delete meets a cursor behind "2025". The
        // optional field is emptied all the same; the required one below loses just the hyphen at
        // that place, which leaves 202501-15.
        optional.date->setCursorPosition(4);
        QTest::keyClick(optional.date, Qt::Key_Delete);
        QCOMPARE(optional.date->text(), QString());
        QTest::keyClick(optional.date, Qt::Key_Tab);
        QCOMPARE(shown(), QStringList());
        QVERIFY(!optional.date->date().isValid());

        Form required(QDate(2025, 1, 15));
        required.date->setFocus();
        required.date->setCursorPosition(4);
        QTest::keyClick(required.date, Qt::Key_Delete);
        QCOMPARE(required.date->text(), QStringLiteral("202501-15"));
    }

    // The calendar drops down at the field's date, or at today for an empty field; the day
    // chosen there is the field's.
    void calendarOpensAtTheDate_data()
    {
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QDate>("opensAt");
        QTest::newRow("empty, F4") << QDate() << int(Qt::Key_F4) << 0 << QDate::currentDate();
        QTest::newRow("filled, Alt+Down")
            << QDate(2025, 1, 15) << int(Qt::Key_Down) << int(Qt::AltModifier) << QDate(2025, 1, 15);
    }
    void calendarOpensAtTheDate()
    {
        QFETCH(QDate, shown);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QDate, opensAt);
        Form f(shown, true);
        f.date->setFocus();
        QTest::keyClick(f.date, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCalendarWidget *calendar = f.date->calendar();
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), opensAt);
        QCOMPARE(calendar->monthShown(), opensAt.month());
        // The keys go to the calendar's inner view, which handles moving between days and choosing
        // one.
        auto *days = calendar->findChild<QAbstractItemView *>();
        QTest::keyClick(days, Qt::Key_Right);  // the next day
        QTest::keyClick(days, Qt::Key_Return);
        QCOMPARE(f.date->date(), opensAt.addDays(1));
        // The calendar may go away some turns of the event loop later, so the check is repeated
        // until it holds or times out.
        QTRY_VERIFY(!f.date->calendar());
    }

    // Up and Down move a day, Page Up and Page Down a month.
    void keysStep()
    {
        // Up goes forward in time. From 31 January it gives 1 February, and Page Up 1 March; Down
        // then gives 28 February, as 2026 is no leap year, and Page Down 28 January.
        Form f(QDate(2026, 1, 31));
        f.date->setFocus();
        QTest::keyClick(f.date, Qt::Key_Up);
        QCOMPARE(f.date->date(), QDate(2026, 2, 1));
        QTest::keyClick(f.date, Qt::Key_PageUp);
        QCOMPARE(f.date->date(), QDate(2026, 3, 1));
        QTest::keyClick(f.date, Qt::Key_Down);
        QCOMPARE(f.date->date(), QDate(2026, 2, 28));
        QTest::keyClick(f.date, Qt::Key_PageDown);
        QCOMPARE(f.date->date(), QDate(2026, 1, 28));
    }

    // Fields that are disabled or read-only are not the operator's to mend.
    void checkAllPassesOverFieldsOutOfReach()
    {
        Form f(QDate(2025, 1, 15));
        f.date->setText(QStringLiteral("2026-13"));
        f.date->setEnabled(false);
        QVERIFY(DateEdit::checkAll(&f.window));
        // Enabled again before it is made read-only, so that the second check passes for that
        // reason alone.
        f.date->setEnabled(true);
        f.date->setReadOnly(true);
        QVERIFY(DateEdit::checkAll(&f.window));
        QCOMPARE(shown(), QStringList());
    }
};

QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
