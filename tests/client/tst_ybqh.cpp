/*
 * Drives the postcode and area code window and its add/modify editor against a workstation
 * database seeded with a few known rows. A test seeds ybqh, opens the window, acts through named
 * child widgets, and then compares up to three views of the result: the messages shown, the rows
 * in the database and the window's in-memory list. The editor works on the list that the window
 * owns, so a save must reach both the database and that list. Modal dialogs block the click that
 * opens them, so code that inspects one is queued on a timer before the click.
 */
#include "client/foundation/datagrid.h"
#include "client/tools/Tfrmybqhinfo.h"
#include "client/tools/Tfrmybqhinfo_add.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using Mode = Tfrmybqhinfo_add::Mode;

// A workstation whose ybqh holds these rows, "province/city/area code/postcode", in this order.
struct PostcodeFixture : ClientFixture
{
    // A row must have four parts, because f[0] to f[3] are read unchecked. Empty parts survive the
    // split, so "江苏省/宁波市//" would give two empty codes.
    explicit PostcodeFixture(const QStringList &rows)
    {
        for (const QString &row : rows) {
            const QStringList f = row.split(u'/');
            dm->db().exec(QStringLiteral("insert into ybqh (province, city, tel_id, post_id) values (?, ?, ?, ?)"),
                          {f[0], f[1], f[2], f[3]});
        }
    }
    // Reads the table back in the slash format the constructor takes, so a result compares
    // directly with the seeded list. A null column reads as an empty part. Ordering by id makes a
    // newly added city come last.
    QStringList stored()
    {
        QStringList rows;
        QSqlQuery q = dm->db().exec(QStringLiteral("select province, city, tel_id, post_id from ybqh order by id"));
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()}
                        .join(u'/');
        return rows;
    }
};

// Row 0 is Ningbo and row 1 is Nanjing. The tests that modify or delete act on row 1, and expected
// results reuse TwoCities[0] as the row that must stay untouched.
const QStringList TwoCities{"浙江省/宁波市/0574/315000", "江苏省/南京市/025/210000"};

// Reads the window's list rather than the database, so comparing it with stored() shows whether
// the two still agree.
QStringList cities(const Dataset &list)
{
    QStringList out;
    for (int r = 0; r < list.count(); ++r)
        out << list.value(r, QStringLiteral("city")).toString();
    return out;
}

void fill(QWidget *editor, const QStringList &values)
{
    // Same order as the parts of a fixture row: province, city, area code, postcode.
    const char *edits[] = {"ShengEdt", "CityEdt", "QuhaoEdt", "YoubianEdt"};
    // value(i) gives an empty string past the end of the list, so a short list clears the
    // remaining fields: {"江苏省", "宁波市"} leaves both code fields blank.
    for (int i = 0; i < 4; ++i)
        child<QLineEdit>(editor, edits[i])->setText(values.value(i));
}

// Runs `check` on the editor that clicking `button` opens, then closes it.
bool whileEditorOpen(QWidget *window, const char *button, const std::function<void(QWidget *)> &check)
{
    bool opened = false;
    // Queued before the click, because click() does not come back while a modal editor is running.
    // The timer then fires inside the editor's own event loop, and `opened` is set by the time
    // click() returns.
    QTimer::singleShot(0, window, [&] {
        auto *editor = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // The name check keeps a message box or another modal dialog from passing as the editor.
        opened = editor && editor->objectName() == QLatin1String("Tfrmybqhinfo_add");
        if (opened) {
            check(editor);
            // Ends the modal loop. Without it the click that opened the editor would keep waiting.
            editor->reject();
        }
    });
    click(window, button);
    return opened;
}

}  // namespace

// A test function builds its own fixture and expects ybqh to hold just the rows it passed in, so
// the functions do not depend on their order.
class TestYbqh : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The editor on the second row when modifying. Values are stored trimmed; a province and city
    // pair is entered once; a row keeping its own pair is not a duplicate of itself.
    void save_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QStringList>("entered");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("stored");
        // Messages are compared as "title|text".
        const QStringList saved{"成功|保存成功！"};
        QTest::newRow("add") << true << QStringList{" 广东省 ", "广州市", " 020", "510000 "} << saved
                             << (TwoCities + QStringList{"广东省/广州市/020/510000"});
        // A city name alone may repeat. Ningbo is already stored under 浙江省, and the new pair with
        // 江苏省 is accepted with both codes left empty.
        QTest::newRow("add: same city in another province")
            << true << QStringList{"江苏省", "宁波市"} << saved << (TwoCities + QStringList{"江苏省/宁波市//"});
        // The blanks show that the comparison is made on trimmed values: " 江苏省" and "南京市 " still
        // clash with the stored row.
        QTest::newRow("add: same province and city")
            << true << QStringList{" 江苏省", "南京市 ", "025"}
            << QStringList{"记录重复|要保存的省份和城市名与数据库中已有记录重复！"} << TwoCities;
        // Blanks alone count as not filled in.
        QTest::newRow("add: no province")
            << true << QStringList{"  ", "广州市"} << QStringList{"提示|请填写省份名称！"} << TwoCities;
        QTest::newRow("add: no city") << true << QStringList{"广东省", ""} << QStringList{"提示|请填写城市名称！"}
                                      << TwoCities;
        QTest::newRow("modify: area code alone") << false << QStringList{"江苏省", "南京市", "0250", "210000"} << saved
                                                 << QStringList{TwoCities[0], "江苏省/南京市/0250/210000"};
        // Row 1 is given the pair of row 0. The save is refused as a whole, so the database must
        // still equal TwoCities.
        QTest::newRow("modify: renamed to another row's pair")
            << false << QStringList{"浙江省", "宁波市", "025", "210000"}
            << QStringList{"记录重复|修改后的省份和城市名与数据库中已有记录重复！"} << TwoCities;
        QTest::newRow("modify: renamed") << false << QStringList{"江苏省", "苏州市", "0512", "215000"} << saved
                                         << QStringList{TwoCities[0], "江苏省/苏州市/0512/215000"};
    }
    void save()
    {
        QFETCH(bool, adding);
        QFETCH(QStringList, entered);
        QFETCH(QStringList, shown);
        PostcodeFixture f(TwoCities);
        Tfrmybqhinfo window(*f.dm);
        // Picks the Nanjing row before the editor is built, since a modifying editor saves to the
        // current row.
        window.list().setCurrentRow(1);
        Tfrmybqhinfo_add editor(*f.dm, window.list(), adding ? Mode::Add : Mode::Modify, &window);
        fill(&editor, entered);
        click(&editor, "SaveBtn");
        QCOMPARE(shownTexts(), shown);
        // QTEST compares with the data column of that name, here the rows expected in the
        // database.
        QTEST(f.stored(), "stored");
        const bool saved = shown.first().startsWith(QStringLiteral("成功"));
        // the grid shows what was saved without a new query
        QStringList storedCities;
        // Section 1 is the city: "广东省/广州市/020/510000" gives 广州市.
        for (const QString &row : f.stored())
            storedCities << row.section(u'/', 1, 1);
        QCOMPARE(cities(window.list()), storedCities);
        // adding stays open with empty fields for the next city; modifying closes when saved
        if (adding && saved)
            QVERIFY(child<QLineEdit>(&editor, "ShengEdt")->text().isEmpty());
        // A dialog's result is Rejected until it is accepted, so a refused save and an editor left
        // open after adding both read as not accepted.
        QCOMPARE(editor.result() == QDialog::Accepted, !adding && saved);
    }

    // Matching is by substring of the chosen field, with the value bound (quotes and wildcards are
    // plain text); an empty text lists every row, in the database's order.
    void search_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        // 010 and 0710 contain "10", while 0574 and 025 do not.
        QTest::newRow("区号 10") << "区号"
                                 << "10" << QStringList{"北京市", "襄阳市"};
        // The character is found at the end of 浙江 as well as at the start of 江苏, so a prefix match
        // would lose the first city.
        QTest::newRow("省份 江") << "省份"
                                 << "江" << QStringList{"宁波市", "南京市"};
        QTest::newRow("城市, blanks around") << "城市"
                                             << " 京 " << QStringList{"南京市", "北京市"};
        QTest::newRow("邮编") << "邮编"
                              << "4410" << QStringList{"襄阳市"};
        QTest::newRow("empty text") << "邮编"
                                    << "" << QStringList{"宁波市", "南京市", "北京市", "襄阳市"};
        // As a live LIKE wildcard, % would list all four cities. Taken as plain text it matches
        // none.
        QTest::newRow("wildcard") << "城市"
                                  << "%" << QStringList{};
        QTest::newRow("quote") << "省份"
                               << "江'" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        PostcodeFixture f(TwoCities + QStringList{"北京市/北京市/010/100000", "湖北省/襄阳市/0710/441000"});
        Tfrmybqhinfo window(*f.dm);
        QCOMPARE(cities(window.list()), QStringList({"宁波市", "南京市", "北京市", "襄阳市"}));
        child<QComboBox>(&window, "CmbTiaoJian")->setCurrentText(field);
        child<QLineEdit>(&window, "TxtSearch")->setText(text);
        click(&window, "SearchBtn");
        QTEST(cities(window.list()), "listed");
        // A search without hits empties the list and shows no message.
        QVERIFY(shownTexts().isEmpty());
    }

    // Return in the text field has to search just as the button does. The condition is left at its
    // default, province, so "浙" finds the 浙江省 row.
    void searchOnEnter()
    {
        PostcodeFixture f(TwoCities);
        Tfrmybqhinfo window(*f.dm);
        auto *conditions = child<QComboBox>(&window, "CmbTiaoJian");
        QCOMPARE(conditions->currentText(), QStringLiteral("省份"));
        QCOMPARE(conditions->count(), 4);
        auto *text = child<QLineEdit>(&window, "TxtSearch");
        text->setText(QStringLiteral("浙"));
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(cities(window.list()), QStringList{"宁波市"});
    }

    // Modify loads the current row (a double click too); add starts empty.
    void editorOpening()
    {
        PostcodeFixture f(TwoCities);
        Tfrmybqhinfo window(*f.dm);
        window.show();
        QTableView *grid = child<DataGrid>(&window, "DBGrid1")->view();
        // The row is chosen through the view here, so the test also covers the view's selection
        // reaching the list that the editor reads.
        grid->selectRow(1);
        // A failed QCOMPARE returns from the lambda alone, so whileEditorOpen still goes on to
        // close the editor.
        QVERIFY(whileEditorOpen(&window, "EditBtn", [](QWidget *editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("修改邮编区号"));
            QCOMPARE(child<QLineEdit>(editor, "CityEdt")->text(), QStringLiteral("南京市"));
            QCOMPARE(child<QLineEdit>(editor, "QuhaoEdt")->text(), QStringLiteral("025"));
        }));
        QVERIFY(whileEditorOpen(&window, "AddBtn", [](QWidget *editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("新增邮编区号"));
            QVERIFY(child<QLineEdit>(editor, "ShengEdt")->text().isEmpty());
        }));
        bool opened = false;
        // whileEditorOpen presses a named button, so its timer technique is repeated for the
        // double click. Row 1 was selected before, so finding 宁波市 proves that the double-clicked
        // row 0 was loaded.
        QTimer::singleShot(0, &window, [&] {
            auto *editor = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            opened = editor && child<QLineEdit>(editor, "CityEdt")->text() == QStringLiteral("宁波市");
            if (editor)
                editor->reject();
        });
        // as the platform sends it: a click, then the double click
        const QPoint first = grid->visualRect(grid->model()->index(0, 1)).center();
        // visualRect gives viewport coordinates, so the events go to the viewport and not to the
        // view around it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first);
        QVERIFY(opened);
    }

    void remove()
    {
        PostcodeFixture f(TwoCities);
        Tfrmybqhinfo window(*f.dm);
        window.list().setCurrentRow(1);
        // The answer has to be set before the click, because the question is asked and answered
        // while click() runs.
        Msg::setNextAnswer(QMessageBox::No);
        click(&window, "DeleteBtn");
        QCOMPARE(shownTexts(), QStringList{"提示|确实要删除【江苏省】省，城市为〖南京市〗的记录吗？？"});
        QCOMPARE(f.stored(), TwoCities);
        Msg::setNextAnswer(QMessageBox::Yes);
        click(&window, "DeleteBtn");
        // After Yes, the row is gone from both the database and the list on screen.
        QCOMPARE(f.stored(), QStringList{TwoCities[0]});
        QCOMPARE(cities(window.list()), QStringList{"宁波市"});
    }

    void emptyList()
    {
        PostcodeFixture f({});
        Tfrmybqhinfo window(*f.dm);
        click(&window, "EditBtn");
        click(&window, "DeleteBtn");
        // The messages stand in click order, modify first. With no current row each button reports
        // that and opens nothing.
        QCOMPARE(shownTexts(),
                 QStringList({"提示|表格内没有要修改的邮编区号数据！", "提示|没有要删除的邮编区号数据！"}));
    }
};

QTEST_MAIN(TestYbqh)
#include "tst_ybqh.moc"
