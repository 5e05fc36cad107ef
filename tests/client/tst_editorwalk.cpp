// Every editor as an operator meets it with the keyboard alone: dates typed into empty and filled
// fields are what is saved, Ctrl+S saves, the first field that takes typing has the focus, and
// amounts read as they were entered.
#include "client/queries/Tfrmtzsjtx_add.h"
#include "client/records/Tfrmhtbg_add.h"
#include "client/records/Tfrmhtsp_add.h"
#include "client/records/Tfrmhtwy_add.h"
#include "client/records/Tfrmhtzxqk_add.h"
#include "client/records/Tfrmsfkjl_add.h"
#include "client/register/Tfrmhtgl_add.h"
#include "common/db/dialect.h"
#include "common/widgets/dateedit.h"
#include "tests/support/recordfixture.h"
#include "tests/support/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>

namespace {

// One kind of editor: the table it writes and a complete record of it, which the checks of the
// save accept (all on the register's current contract HT-A).
struct Editor
{
    // The name opens the test row names, is looked up by `editorNamed()` and picks the dialog in
    // `WalkFixture::open()`.
    const char *name;
    const char *table;
    // Null marks the contract editor: its record is the contract HT-A itself, which is updated and
    // not inserted. The string is split at ", ", so the separator must be exactly that, and the
    // names must stand in the same order as `values`.
    const char *columns;  // besides htbh, lrr, xgr
    QVariantList values;
};

// The static list lives until the program ends, so the references that `editorNamed()` returns and
// `WalkFixture` keeps stay valid. A new entry automatically gets rows in the focus, memo and Tab
// order tests, and it needs a branch in `WalkFixture::open()`.
const QList<Editor> &editors()
{
    static const QList<Editor> all = {
        {"contract", "pactinfo", nullptr, {}},
        {"payment",
         "sfkjl",
         "sfbh, fpje, sjje, sfrq, lrrq, xgrq",
         {"SF-1", "4000.5", "6000", "2026-01-02", "2026-01-02", "2026-01-03"}},
        {"execution",
         "htzxqk",
         "rq, zxjd, htzxqksm, lrrq, xgrq",
         {"2026-01-02", "一半", "按期执行", "2026-01-02", "2026-01-03"}},
        {"change",
         "htbgqk",
         "bgbh, bgxm, bgq, bgh, bgrq, sqr, sqrq, pzr, pzrq, lrrq, xgrq",
         {"BG-1", "签订日期", "2026-03-01", "2026-03-05", "2026-01-02", "张三", "2026-01-02", "李四", "2026-01-02",
          "2026-01-02", "2026-01-03"}},
        {"breach",
         "htwyqk",
         "wybh, wyyy, wyje, wyksrq, wyjsrq, lrrq, xgrq",
         {"WY-1", "迟延交货", "4000.5", "2026-01-02", "2026-01-09", "2026-01-02", "2026-01-03"}},
        {"claim",
         "htspqk",
         "spbh, spyy, spje, sprq, lrrq, xgrq",
         {"SP-1", "质量问题", "6000", "2026-01-02", "2026-01-02", "2026-01-03"}},
        {"notice",
         "tongzhi",
         "tzbh, tzmc, kstx_date, jstx_date, lrrq, xgrq",
         {"TZ-1", "年检", "2026-01-02", "2026-01-09", "2026-01-02", "2026-01-03"}},
    };
    return all;
}

// An unknown name is a mistake in a test row, so `qFatal()` ends the whole run. It does not
// return, which is why no value follows it.
const Editor &editorNamed(const QString &name)
{
    for (const Editor &editor : editors()) {
        if (name == QLatin1String(editor.name))
            return editor;
    }
    qFatal("no editor %s", qPrintable(name));
}

// Compares the characters and not the pointers, since equal literals need not share an address.
bool isNotice(const Editor &e)
{
    return QLatin1String(e.table) == QLatin1String("tongzhi");
}

// The database state behind one editor: the contract HT-A prepared for the save checks and, for
// the other editors, one complete record of the editor's table. Tests adjust it with
// `setColumn()`, then call `open()` for the dialog, and read the result back with `column()`.
struct WalkFixture : RecordFixture
{
    const Editor &editor;
    // Starts without a database, because that is reached through `dm`; the constructor sets it and
    // opens the list. For the other record editors the list is opened too, but for the contract
    // editor it is left unopened.
    Dataset notices{nullptr, QStringLiteral("tongzhi")};  // they belong to no contract

    // Notices are walked through their own dataset, so for them the base is given the payment
    // table in place of theirs.
    explicit WalkFixture(const Editor &e) : RecordFixture(isNotice(e) ? "sfkjl" : e.table), editor(e)
    {
        // a contract the editor's checks accept, changed once before
        dm->db().exec(QStringLiteral("update pactinfo set sfklx='收款', htlrrq='2026-01-02', xgr='王五', "
                                     "htxgrq='2026-01-03', htje=? where htbh='HT-A'"),
                      {amount("10000.5")});
        // The update above went straight to the database, so the contract list is read again to
        // show the new values.
        dm->UniQry1().open(QStringLiteral("select * from pactinfo order by id"));
        // The contract editor works on the row just updated, so there is nothing to insert.
        if (!e.columns)
            return;
        QStringList columns = QString::fromLatin1(e.columns).split(QStringLiteral(", "));
        // A copy, because the values are changed below and the shared list must stay as it is for
        // the next test.
        QVariantList values = e.values;
        // Money columns must hold what `amount()` makes of the text, not the text itself. The
        // index runs over both lists, so this relies on names and values still being aligned.
        for (int c = 0; c < columns.size(); ++c) {
            if (Dialect::isMoneyColumn(columns[c]))
                values[c] = amount(qPrintable(values[c].toString()));
        }
        // The comma operator puts both calls under the one condition, so names and values grow
        // together. Notices skip this because their row carries no contract number.
        if (!isNotice(e))
            columns.prepend(QStringLiteral("htbh")), values.prepend(QStringLiteral("HT-A"));
        columns << QStringLiteral("lrr") << QStringLiteral("xgr");
        values << QStringLiteral("系统管理员") << QStringLiteral("王五");
        // One placeholder is made for each value. For a payment that is six listed columns plus
        // htbh, lrr and xgr, so nine question marks; a notice has no htbh and gets eight.
        dm->db().exec(QStringLiteral("insert into %1 (%2) values (%3)")
                          .arg(QLatin1String(e.table), columns.join(u','),
                               QStringList(QList<QString>(values.size(), QStringLiteral("?"))).join(u',')),
                      values);
        reopen();
        // Opened after the insert, so that the new notice is already in the list when the editor
        // takes it.
        notices.setDatabase(&dm->db());
        notices.open(QStringLiteral("select * from tongzhi order by id"));
    }

    bool isContract() const { return !editor.columns; }
    // The dataset whose current row the editor works on: the contract list, the notices, or the
    // record list of the base fixture. `setColumn()` and `column()` take both the table and the id
    // from it, so they address the same row.
    Dataset &list() { return isContract() ? dm->UniQry1() : isNotice(editor) ? notices : records; }

    // The column of the record the editor shows, or of the contract.
    void setColumn(const QString &column, const QVariant &value)
    {
        // Table and column names cannot be bound as parameters, so they are put into the text; the
        // value and the id are bound.
        dm->db().exec(QStringLiteral("update %1 set %2=? where id=?").arg(list().table(), column),
                      {value, list().field(QStringLiteral("id"))});
        // Without this the dataset would still hold the old value, and an editor opened next would
        // show it. Call `setColumn()` before `open()`.
        list().refetchCurrent();
    }
    // Asks the database and not the dataset, so that a test sees what was really written and not
    // just what is held in memory.
    QVariant column(const QString &column)
    {
        return stored(QStringLiteral("select %1 from %2 where id=?").arg(column, list().table()),
                      {list().field(QStringLiteral("id"))});
    }

    // The dialog is given references to `dm` and to a dataset of this fixture. Tests therefore
    // declare the fixture before the window, so that the window is destroyed first.
    std::unique_ptr<QDialog> open(RecordMode mode)
    {
        const QString name = QLatin1String(editor.name);
        // The contract editor has a mode type of its own, so the record mode is translated: Add
        // stays Add, and anything else becomes Modify.
        if (isContract())
            return std::make_unique<Tfrmhtgl_add>(
                *dm, list(), mode == RecordMode::Add ? Tfrmhtgl_add::Mode::Add : Tfrmhtgl_add::Mode::Modify);
        if (name == QLatin1String("payment"))
            return std::make_unique<Tfrmsfkjl_add>(*dm, records, mode);
        if (name == QLatin1String("execution"))
            return std::make_unique<Tfrmhtzxqk_add>(*dm, records, mode);
        if (name == QLatin1String("change"))
            return std::make_unique<Tfrmhtbg_add>(*dm, records, mode);
        if (name == QLatin1String("breach"))
            return std::make_unique<Tfrmhtwy_add>(*dm, records, mode);
        if (name == QLatin1String("claim"))
            return std::make_unique<Tfrmhtsp_add>(*dm, records, mode);
        // Reached for the notice editor, the one name not tested above. An entry added to
        // `editors()` without its own branch would end up here as well.
        return std::make_unique<Tfrmtzsjtx_add>(*dm, notices, mode);
    }
};

// Key and focus tests need an active window, since `QApplication::focusWidget()` is null while no
// window of the application has the focus. `QVERIFY` records a failure and returns from this
// helper only, not from the test that called it.
void showActive(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Into the field as Tab brings the operator there, typing as a keyboard does.
void typeInto(DateEdit *field, const QString &text)
{
    // The reason is handed to the field's focus event, and widgets may act on it; Qt's line edits,
    // for instance, select their text when entered by Tab. A plain `setFocus()` would report a
    // different reason.
    field->setFocus(Qt::TabFocusReason);
    typeKeys(field, text);
}

void saveWithKeys(QWidget *editor)
{
    // The key goes to the widget that has the focus, as a real key press would, so the shortcut
    // must work from inside a field. The editor itself receives it only when nothing has the
    // focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : editor, Qt::Key_S, Qt::ControlModifier);
}

// Line edits and memos count unless they are read-only. A combo box counts, and so does a widget
// directly inside one. The line edit of a combo box is caught by the first test, so there its own
// read-only state decides.
bool isEditable(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(w))
        return !memo->isReadOnly();
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QComboBox *>(w->parentWidget());
}

}  // namespace

// Each test builds its own `WalkFixture`, opens the real dialog on it and mostly drives it by key
// presses. Results are read from the database, from the messages shown or from the focus.
class TestEditorWalk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every date an editor binds, empty and filled before, takes a date typed in one of the
    // accepted forms and saves it as typed.
    void typedDatesAreSaved_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("others");  // "column=value" set first, so that the save is accepted
        const std::tuple<const char *, const char *, const char *, const char *> dates[] = {
            {"contract", "DTqdrq", "htqdrq", ""},
            {"contract", "DTStartDate", "start_date", "end_date=2030-12-31"},
            {"contract", "DTEndDate", "end_date", "start_date=2020-01-01"},
            {"contract", "DTlrrq", "htlrrq", ""},
            {"contract", "DTxgrq", "htxgrq", ""},
            {"payment", "DTsfrq", "sfrq", ""},
            {"payment", "DTlrrq", "lrrq", ""},
            {"payment", "DTxgrq", "xgrq", ""},
            {"execution", "DTrq", "rq", ""},
            {"execution", "DTlrrq", "lrrq", ""},
            {"execution", "DTxgrq", "xgrq", ""},
            {"change", "DTbgrq", "bgrq", ""},
            {"change", "DTsqrq", "sqrq", ""},
            {"change", "DTlrrq", "lrrq", ""},
            {"change", "DTxgrq", "xgrq", ""},
            {"breach", "DTStart", "wyksrq", ""},
            {"breach", "DTEnd", "wyjsrq", ""},
            {"breach", "DTlrrq", "lrrq", ""},
            {"breach", "DTxgrq", "xgrq", ""},
            {"claim", "DTsprq", "sprq", ""},
            {"claim", "DTlrrq", "lrrq", ""},
            {"claim", "DTxgrq", "xgrq", ""},
            {"notice", "DTkstx", "kstx_date", ""},
            {"notice", "DTjstx", "jstx_date", "kstx_date=2020-01-01"},
            {"notice", "DTlrrq", "lrrq", ""},
            {"notice", "DTxgrq", "xgrq", ""},
        };
        // Each date gives two rows, so the 26 entries make 52. The date's own column is appended
        // after the others: the empty row for DTStartDate carries
        // "end_date=2030-12-31;start_date=". The filled value 2025-01-15 differs from the typed
        // day, so a save that changes nothing fails.
        for (const auto &[editor, field, column, others] : dates) {
            for (const bool filled : {false, true}) {
                QTest::addRow("%s %s %s", editor, field, filled ? "filled" : "empty")
                    << editor << field << column
                    << (QString::fromLatin1(others) +
                        (filled ? QStringLiteral(";%1=2025-01-15").arg(column) : QStringLiteral(";%1=").arg(column)));
            }
        }
    }
    void typedDatesAreSaved()
    {
        QFETCH(QString, editor);
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(QString, others);
        WalkFixture f(editorNamed(editor));
        // Leading empty parts are skipped, so ";htqdrq=" gives one pair. Nothing after the equals
        // sign stores null, which is how a field is made empty before the editor opens.
        for (const QString &pair : others.split(u';', Qt::SkipEmptyParts)) {
            const QString value = pair.section(u'=', 1);
            f.setColumn(pair.section(u'=', 0, 0), value.isEmpty() ? QVariant() : QVariant(value));
        }
        // The counter runs on across the data rows: the first takes "2026-11-30", the second
        // "2026/11/30", and the sixth starts over. A row run by itself therefore uses the first
        // form. All five forms name the same day, so one expected value serves every row.
        static int form = 0;  // each accepted form in turn
        const QStringList typed{"2026-11-30", "2026/11/30", "20261130", "2026.11.30", "2026年11月30日"};
        const QString text = typed[form++ % typed.size()];

        auto window = f.open(RecordMode::Modify);
        showActive(window.get());
        auto *date = child<DateEdit>(window.get(), qPrintable(field));
        QVERIFY2(date->isEnabled(), "a date the record has is changed where it is shown");
        typeInto(date, text);
        saveWithKeys(window.get());
        const QStringList shown = shownTexts();
        // Exactly one message is allowed, so a warning shown beside the success message fails as
        // well.
        QVERIFY2(shown.size() == 1 && shown[0].contains(QStringLiteral("成功")), qPrintable(shown.join(u'\n')));
        QCOMPARE(f.column(column).toString(), QStringLiteral("2026-11-30"));
        // The field is rewritten in the stored form after the save: "2026.11.30" is then shown as
        // "2026-11-30".
        QCOMPARE(date->text(), QStringLiteral("2026-11-30"));
    }

    // The change panel's dates and the approval date are shown for every change record.
    void changeRecordDatesAreSaved_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        // The fixture stores 2026-03-01, 2026-03-05 and 2026-01-02 in these three columns. None of
        // them is the typed day, so a date that was not saved is noticed.
        QTest::newRow("before") << "Pel_Date_bgq"
                                << "bgq";
        QTest::newRow("after") << "Pel_Date_bgh"
                               << "bgh";
        QTest::newRow("approved") << "DTpzrq"
                                  << "pzrq";
    }
    void changeRecordDatesAreSaved()
    {
        QFETCH(QString, field);
        QFETCH(QString, column);
        WalkFixture f(editorNamed(QStringLiteral("change")));
        auto window = f.open(RecordMode::Modify);
        showActive(window.get());
        typeInto(child<DateEdit>(window.get(), qPrintable(field)), QStringLiteral("20261130"));
        saveWithKeys(window.get());
        QCOMPARE(f.column(column).toString(), QStringLiteral("2026-11-30"));
    }

    // A new contract and a new breach with their dates typed into the empty fields.
    void typedDatesAreSavedWhenAdding()
    {
        {
            // Each half has its own block, so the first window and its fixture are gone before the
            // second pair is built.
            WalkFixture f(editorNamed(QStringLiteral("contract")));
            auto window = f.open(RecordMode::Add);
            showActive(window.get());
            const std::pair<const char *, const char *> fields[] = {
                {"Edthtbh", "HT-NEW"}, {"Edthtmc", "新合同"}, {"Edthtjf", "甲公司"}, {"Edthtyf", "乙公司"}};
            for (const auto &[name, text] : fields)
                child<QLineEdit>(window.get(), name)->setText(QString::fromUtf8(text));
            child<QComboBox>(window.get(), "Cmbsflx")->setEditText(QStringLiteral("收款"));
            child<QComboBox>(window.get(), "Cmbhtzt")->setEditText(QStringLiteral("执行中"));
            typeInto(child<DateEdit>(window.get(), "DTStartDate"), QStringLiteral("2026-11-30"));
            // Month and day may be typed with one digit; the stored value is padded to 2027-03-04.
            // It lies after the start date typed above.
            typeInto(child<DateEdit>(window.get(), "DTEndDate"), QStringLiteral("2027/3/4"));
            saveWithKeys(window.get());
            // Looked up by the new number, because `column()` would ask for the current row of the
            // list, which need not be the added one.
            QCOMPARE(f.stored("select start_date from pactinfo where htbh='HT-NEW'").toString(), "2026-11-30");
            QCOMPARE(f.stored("select end_date from pactinfo where htbh='HT-NEW'").toString(), "2027-03-04");
        }
        {
            WalkFixture f(editorNamed(QStringLiteral("breach")));
            auto window = f.open(RecordMode::Add);
            showActive(window.get());
            child<QLineEdit>(window.get(), "Edtwybh")->setText(QStringLiteral("WY-NEW"));
            child<QLineEdit>(window.get(), "Edtwyyy")->setText(QStringLiteral("迟延交货"));
            typeInto(child<DateEdit>(window.get(), "DTStart"), QStringLiteral("2026-11-30"));
            saveWithKeys(window.get());
            QCOMPARE(shownTexts(), QStringList{"提示|该合同违约信息录入成功！"});
            QCOMPARE(f.stored("select wyksrq from htwyqk where wybh='WY-NEW'").toString(), "2026-11-30");
            // The end date was never typed, so it must be stored empty and not filled with some
            // default day.
            QVERIFY(f.stored("select wyjsrq from htwyqk where wybh='WY-NEW'").toString().isEmpty());
        }
    }

    // Text that is no date stops the save with a word, and nothing is written.
    void aDateThatIsNoDateIsNotSaved()
    {
        WalkFixture f(editorNamed(QStringLiteral("breach")));
        auto window = f.open(RecordMode::Modify);
        showActive(window.get());
        auto *start = child<DateEdit>(window.get(), "DTStart");
        start->setFocus(Qt::TabFocusReason);
        // Well formed, but February has no 30th day, so checking the pattern alone would not be
        // enough to refuse it.
        typeKeys(start, QStringLiteral("2026-02-30"));
        saveWithKeys(window.get());
        const QStringList shown = shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(QStringLiteral("“2026-02-30”不是正确的日期")), qPrintable(shown[0]));
        // After the message the focus must be on the offending field, so that the operator can
        // correct it at once. The column still holds the fixture's 2026-01-02.
        QCOMPARE(QApplication::focusWidget(), start);
        QCOMPARE(f.column(QStringLiteral("wyksrq")).toString(), QStringLiteral("2026-01-02"));
    }

    // The focus starts in the first field that can be typed into, never a read-only header.
    void firstEditableFieldHasTheFocus_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("adding");
        // Both modes are covered because adding and changing may leave different fields open to
        // typing.
        for (const Editor &editor : editors()) {
            QTest::addRow("%s adding", editor.name) << QString::fromLatin1(editor.name) << true;
            QTest::addRow("%s changing", editor.name) << QString::fromLatin1(editor.name) << false;
        }
    }
    void firstEditableFieldHasTheFocus()
    {
        QFETCH(QString, editor);
        QFETCH(bool, adding);
        WalkFixture f(editorNamed(editor));
        auto window = f.open(adding ? RecordMode::Add : RecordMode::Modify);
        showActive(window.get());
        // Null if no widget took the focus, which is checked before `isEditable()` looks at it.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY2(isEditable(focused), qPrintable(focused->objectName()));
    }

    // Tab goes on from a memo to the next field, as from every other field; it types no tab.
    void tabLeavesEveryMemo_data()
    {
        QTest::addColumn<QString>("editor");
        for (const Editor &editor : editors()) {
            // The row is left out because the test demands at least one memo and would fail for
            // this editor.
            if (QLatin1String(editor.name) != QLatin1String("payment"))  // it has none
                QTest::addRow("%s", editor.name) << QString::fromLatin1(editor.name);
        }
    }
    void tabLeavesEveryMemo()
    {
        QFETCH(QString, editor);
        WalkFixture f(editorNamed(editor));
        auto window = f.open(RecordMode::Modify);
        showActive(window.get());
        const QList<QPlainTextEdit *> memos = window->findChildren<QPlainTextEdit *>();
        QVERIFY(!memos.isEmpty());
        for (QPlainTextEdit *memo : memos) {
            // A memo hidden within the window cannot take the focus, so Tab is not tried on it.
            if (!memo->isVisibleTo(window.get()))
                continue;
            memo->setFocus(Qt::TabFocusReason);
            const QString before = memo->toPlainText();
            QTest::keyClick(memo, Qt::Key_Tab);
            // Both checks are needed: by default a plain text edit keeps the focus and inserts a
            // tab character, so the focus must move and the text must stay the same.
            QVERIFY2(!memo->hasFocus(), qPrintable(memo->objectName()));
            QCOMPARE(memo->toPlainText(), before);
        }
    }

    // Tab meets the fields that take typing in the order they are read: row by row, left to right.
    void tabFollowsTheReadingOrder_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("adding");
        for (const Editor &editor : editors()) {
            QTest::addRow("%s adding", editor.name) << QString::fromLatin1(editor.name) << true;
            QTest::addRow("%s changing", editor.name) << QString::fromLatin1(editor.name) << false;
        }
    }
    // Walks the Tab ring once from the starting focus and collects the fields that take typing. It
    // then turns the list so that the topmost left field comes first, and checks each neighbouring
    // pair.
    void tabFollowsTheReadingOrder()
    {
        QFETCH(QString, editor);
        QFETCH(bool, adding);
        WalkFixture f(editorNamed(editor));
        auto window = f.open(adding ? RecordMode::Add : RecordMode::Modify);
        showActive(window.get());
        QList<QWidget *> met;
        QWidget *first = QApplication::focusWidget();
        QVERIFY(first);
        // Ends when the focus is back where it began. The limit of 200 presses stops the loop if
        // the ring never returns to that widget.
        for (int presses = 0; presses < 200; ++presses) {
            QWidget *w = QApplication::focusWidget();
            if (presses > 0 && w == first)
                break;
            // Buttons and read-only fields may be passed on the way but are not judged. A widget
            // met twice is kept once, or the pair check would compare it with itself.
            if (isEditable(w) && !met.contains(w))
                met << w;
            QTest::keyClick(w, Qt::Key_Tab);
        }
        QVERIFY(met.size() > 2);
        // Fields can sit in different panels, so their positions are brought to the window's
        // coordinates before they are compared.
        const auto at = [&](const QWidget *w) { return w->mapTo(window.get(), QPoint(0, 0)); };
        // first in reading order: the higher row, then the left; fields of one row share their middle
        const auto before = [&](const QWidget *a, const QWidget *b) {
            // Both middles use half of the smaller height, so a tall memo is compared by its top
            // part. With heights 20 and 60 at y 100 and 104, the middles are 110 and 114; they
            // differ by no more than 10, so it is one row and x decides. At y 100 and 130 the
            // higher field comes first.
            const int middleA = at(a).y() + std::min(a->height(), b->height()) / 2;
            const int middleB = at(b).y() + std::min(a->height(), b->height()) / 2;
            if (std::abs(middleA - middleB) > std::min(a->height(), b->height()) / 2)
                return middleA < middleB;
            return at(a).x() < at(b).x();
        };
        const int start = int(std::min_element(met.begin(), met.end(), before) - met.begin());
        // The walk may start in the middle of the order: if it met C, D, A, B, the smallest is at
        // index 2 and the turn gives A, B, C, D.
        std::rotate(met.begin(), met.begin() + start, met.end());  // Tab wraps round
        for (int i = 0; i + 1 < met.size(); ++i) {
            QVERIFY2(before(met[i], met[i + 1]),
                     qPrintable(met[i]->objectName() + QStringLiteral(" before ") + met[i + 1]->objectName()));
        }
    }

    // Amounts read as the operator wrote them: no added zeros.
    void amountsAreShownPlain_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::newRow("contract") << "contract"
                                  << "Edthtje"
                                  << "10000.5";
        QTest::newRow("invoiced") << "payment"
                                  << "Edtfpje"
                                  << "4000.5";
        QTest::newRow("paid") << "payment"
                              << "Edtsjje"
                              << "6000";
        QTest::newRow("breach") << "breach"
                                << "Edtwyje"
                                << "4000.5";
        QTest::newRow("claim") << "claim"
                               << "Edtspje"
                               << "6000";
        // The payment editor also shows the amount of its contract, which the fixture set to
        // 10000.5, next to the payment's own 4000.5 and 6000.
        QTest::newRow("header of a record") << "payment"
                                            << "Edthtje"
                                            << "10000.5";
    }
    void amountsAreShownPlain()
    {
        QFETCH(QString, editor);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        WalkFixture f(editorNamed(editor));
        auto window = f.open(RecordMode::Modify);
        // The text is read without showing the window, since neither keys nor focus are involved;
        // the amounts must be in place once the dialog is built.
        QCOMPARE(child<QLineEdit>(window.get(), qPrintable(field))->text(), shown);
    }
};

QTEST_MAIN(TestEditorWalk)
#include "tst_editorwalk.moc"
