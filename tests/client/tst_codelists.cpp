/*
 * Checks the windows that maintain the code lists and pick from them, and the tables behind them.
 * CodeListDef drives it all: table, column, window and field names and the permission column come
 * from the definition, so the same steps run for different lists. The entry and pick windows are
 * modal and hold up the call that opens them; whileOpen() therefore runs a test's steps from a
 * timer inside that call. maintainAndChoose() is one chain in which a step starts from the rows
 * and the selection left by the steps before it, so its parts can't be reordered.
 */
#include "client/foundation/datagrid.h"
#include "client/output/dbgridtoexcel.h"
#include "client/reference/codelistwindow.h"
#include "common/db/codelists.h"
#include "common/db/permissions.h"
#include "common/db/schema.h"
#include "common/widgets/filedialog.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

Q_DECLARE_METATYPE(CodeList)

namespace {

// Takes any QAbstractButton, so tool buttons and push buttons are pressed alike. click() does
// nothing on a disabled button.
void press(QWidget *window, const char *button)
{
    child<QAbstractButton>(window, button)->click();
}

// Runs `open`, which shows the modal window named `name`, and `act` on that window while it is
// open; false when no such window opened.
bool whileOpen(const QString &name, const std::function<void()> &open, const std::function<void(QDialog *)> &act)
{
    bool acted = false;
    QTimer poll;
    // The zero timer fires in the event loop of the modal window, while open() below is still
    // waiting. `act` must get the window closed, or open() never returns. Another modal window, or
    // none yet, just means another look at the next tick.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != name)
            return;
        // Stopped before `act` runs: an event loop started inside `act`, by a message box for
        // instance, would otherwise fire the timer again and start `act` a second time.
        poll.stop();
        acted = true;
        act(dialog);
    });
    poll.start(0);
    open();
    // When open() returns without the window having appeared, the timer is destroyed here together
    // with the locals its lambda refers to.
    return acted;
}

// The names the grid shows, top to bottom.
QStringList shownNames(DataGrid *grid)
{
    QStringList names;
    const QAbstractItemModel *model = grid->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

void selectName(DataGrid *grid, const QString &name)
{
    // indexOf() gives -1 for a name that is not shown; selectRow() ignores that and the old
    // selection stays.
    grid->view()->selectRow(int(shownNames(grid).indexOf(name)));
}

struct ListFixture : ClientFixture
{
    const CodeListDef &def;
    explicit ListFixture(CodeList list) : def(codelists::of(list))
    {
        share::current_czy = QStringLiteral("系统管理员");
        // start empty, whatever a new database brings
        t.db().exec(QStringLiteral("delete from %1").arg(QLatin1String(def.table)));
    }

    // name and short code of every row, in entry order
    QStringList stored()
    {
        // A list without short codes selects an empty string instead, so both kinds give two
        // columns and a row reads 销售部/XSB or 销售部/.
        const QString code = def.hasShortCode ? QStringLiteral("pyjm") : QStringLiteral("''");
        QSqlQuery q = t.db().exec(QStringLiteral("select %1, %2 from %3 order by id")
                                      .arg(QLatin1String(def.nameColumn), code, QLatin1String(def.table)));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + u'/' + q.value(1).toString();
        return rows;
    }

    QLineEdit *nameField(QDialog *entry) { return child<QLineEdit>(entry, def.nameField); }
    QString codeIn(QDialog *entry)
    {
        // findChild() returns null where the form has no Edtpyjm; the empty string then equals
        // what code() in maintainAndChoose() expects for such a list.
        auto *code = entry->findChild<QLineEdit *>(QStringLiteral("Edtpyjm"));
        return code ? code->text() : QString();
    }
};

}  // namespace

class TestCodeLists : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Enter moves on from the name and then saves: the keyboard alone adds an entry.
    void enterSaves_data()
    {
        QTest::addColumn<CodeList>("list");
        for (const CodeListDef &def : codelists::all()) {
            if (def.enter != CodeListDef::Enter::Nothing)
                QTest::newRow(def.table) << def.list;
        }
    }
    void enterSaves()
    {
        QFETCH(CodeList, list);
        const CodeListDef &def = codelists::of(list);
        ClientFixture f;
        share::current_czy = QStringLiteral("系统管理员");
        // The window adds through this dataset, so its count shows the save. The table is not
        // emptied here, unlike in ListFixture, hence the comparison with the count before.
        Dataset entries(&f.dm->db(), QLatin1String(def.table));
        entries.open(codelists::listQuery(def));
        const qint64 before = entries.count();
        CodeEntryWindow window(*f.dm, def, entries, CodeEntryWindow::Mode::Add);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *name = child<QLineEdit>(&window, def.nameField);
        name->setFocus();
        name->setText(QStringLiteral("键盘录入"));
        // Return is pressed until a row appears, at most four times, so the test doesn't depend on
        // how many fields lie between the name and the save. The limit makes a form that never
        // saves fail instead of looping.
        for (int presses = 0; presses < 4 && entries.count() == before; ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(entries.count(), before + 1);
    }

    void definitionsMakeTheTables()
    {
        TestDatabase t;
        for (const CodeListDef &def : codelists::all()) {
            const QString table = QLatin1String(def.table);
            // The permission name is put into SQL text as a column name further down, so it must
            // be one of the real permission columns.
            QVERIFY2(isPermissionColumn(QLatin1String(def.permission)), def.permission);
            QStringList columns{QStringLiteral("id"), QLatin1String(def.nameColumn)};
            if (def.hasShortCode)
                columns << QStringLiteral("pyjm");
            QStringList defined;
            for (const ColumnDef &c : schema::table(table)->columns)
                defined << c.name;
            // Exact and in order: a column in the schema that the definition doesn't know fails
            // here just as a missing one does.
            QCOMPARE(defined, columns);
            t.db().exec(QStringLiteral("select %1 from %2").arg(columns.join(u','), table));
            // the unique index closes the gap between two workstations' count queries
            const QString insert =
                QStringLiteral("insert into %1 (%2) values (?)").arg(table, QLatin1String(def.nameColumn));
            t.db().exec(insert, {QStringLiteral("重名")});
            try {
                // The second insert of the same name must throw. If it doesn't, QFAIL ends the
                // test with the table's name; a DbError of another kind fails the comparison in
                // the handler.
                t.db().exec(insert, {QStringLiteral("重名")});
                QFAIL(def.table);
            } catch (const DbError &e) {
                QCOMPARE(e.kind(), DbError::Kind::Duplicate);
            }
        }
    }

    void maintainAndChoose_data()
    {
        QTest::addColumn<CodeList>("list");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("subject");        // as the edit captions and the delete question name an entry
        // The expected messages are written as title|text. Titles and wording differ between lists
        // and between adding and modifying, so they are spelled out per row instead of being built
        // from the subject.
        QTest::addColumn<QStringList>("refused");    // an empty name, a name with a quote
        QTest::addColumn<QStringList>("duplicate");  // on add, on modify
        QTest::addColumn<QStringList>("saved");      // added, modified
        // Whether the list can also be opened to choose an entry. Only contract status can't: its
        // choice button is hidden, and pickCode() opens no window and returns nothing.
        QTest::addColumn<bool>("choice");
        // clang-format off
        QTest::newRow("contract status") << CodeList::ContractStatus << "合同状态设置" << "合同状态"
            << QStringList{"提示|请填写合同状态！", "提示|合同状态名称中不能出现引号！"}
            << QStringList{"提示|合同状态重复，请检查！", "提示|合同状态重复，请检查！"}
            << QStringList{"提醒|保存成功！", "提示|修改成功！"} << false;
        QTest::newRow("contract form") << CodeList::ContractForm << "合同形式设置" << "合同形式"
            << QStringList{"提示|请填写合同形式名称！", "提示|合同形式名称中不能出现引号！"}
            << QStringList{"提示|该合同形式名称重复！请检查。", "提示|该合同形式名称重复！请检查。"}
            << QStringList{"提醒|保存成功！", "提醒|修改成功！"} << true;
        QTest::newRow("execution method") << CodeList::ExecutionMethod << "执行方式设置" << "合同执行方式"
            << QStringList{"提示|请填写合同执行方式名称！", "提示|合同执行方式名称中不能出现引号！"}
            << QStringList{"提醒|所填写的这个合同执行方式名称已经存在！", "提醒|该合同执行方式名称重复，请检查！"}
            << QStringList{"提醒|保存成功！", "提醒|修改成功！"} << true;
        QTest::newRow("settlement method") << CodeList::SettlementMethod << "结算方式设置" << "结算方式"
            << QStringList{"提示|请填写结算方式名称！", "提示|结算方式名称中不能出现引号！"}
            << QStringList{"提示|结算方式名称重复！请检查。", "提示|结算方式名称重复！请检查。"}
            << QStringList{"提醒|保存成功！", "提醒|修改成功！"} << true;
        QTest::newRow("currency") << CodeList::Currency << "货币类型设置" << "货币类型"
            << QStringList{"提示|请填写货币类型名称！", "提示|货币类型名称中不能出现引号！"}
            << QStringList{"提醒|添加的货币类型名称重复！", "提醒|所修改的货币类型名称重复！"}
            << QStringList{"提醒|保存成功！", "提醒|修改成功！"} << true;
        QTest::newRow("department") << CodeList::Department << "责任部门设置" << "责任部门"
            << QStringList{"提示|请填写责任部门名称！", "提示|责任部门名称中不能出现引号！"}
            << QStringList{"提示|责任部门名称重复，请检查！", "提示|责任部门名称重复，请检查！"}
            << QStringList{"提醒|保存成功！", "提示|修改成功！"} << true;
        QTest::newRow("responsible person") << CodeList::ResponsiblePerson << "责任人设置" << "责任人"
            << QStringList{"提示|请填写责任人！", "提示|责任人姓名中不能出现引号！"}
            << QStringList{"提示|责任人重复！请检查。", "提示|责任人重复！请检查。"}
            << QStringList{"成功|保存成功！", "成功|修改成功！"} << true;
        QTest::newRow("salesperson") << CodeList::Salesperson << "业务员设置" << "业务员"
            << QStringList{"提示|请填写业务员姓名！", "提示|业务员姓名中不能出现引号！"}
            << QStringList{"提示|业务员重复！请检查。", "提示|业务员重复！请检查。"}
            << QStringList{"成功|保存成功！", "成功|修改成功！"} << true;
        // clang-format on
    }

    void maintainAndChoose()
    {
        QFETCH(CodeList, list);
        QFETCH(QString, caption);
        QFETCH(QString, subject);
        QFETCH(QStringList, refused);
        QFETCH(QStringList, duplicate);
        QFETCH(QStringList, saved);
        QFETCH(bool, choice);
        ListFixture f(list);
        const QString entryName = QLatin1String(f.def.editWindow);
        // the short code shows and is stored only in the lists that have one
        const auto code = [&f](const char *text) { return f.def.hasShortCode ? QString::fromLatin1(text) : QString(); };

        CodeListWindow w(*f.dm, list, CodeListWindow::Purpose::Maintain);
        w.show();
        auto *grid = child<DataGrid>(&w, "DBGridEh1");
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(grid->footerText(0), QStringLiteral("共0条记录"));
        QVERIFY(!child<QAbstractButton>(&w, "TBtnChoice")->isEnabled());
        QCOMPARE(child<QAbstractButton>(&w, "TBtnChoice")->isVisibleTo(&w), choice);
        // With an empty table each of these must answer with a message and open nothing; a modal
        // window here would block the test.
        for (const char *button : {"TBtnModify", "TBtnDelete", "TBtnExport"})
            press(&w, button);
        QCOMPARE(shownTexts(),
                 QStringList({"提示|表格内没有要修改的数据！", "提示|表格内没有要删除的数据！",
                              "提示|表格内没有要导出的数据！"}));
        // The result of whileOpen() is left unchecked, since no window opens for contract status.
        // Where one does, the refused choice leaves it open, and reject() is needed to get
        // pickCode() to return.
        whileOpen(
            QLatin1String(f.def.listWindow), [&] { pickCode(nullptr, *f.dm, list); },
            [](QDialog *window) {
                press(window, "TBtnChoice");
                window->reject();
            });
        QCOMPARE(shownTexts(), choice ? QStringList{"提示|表格内没有要选择的" + subject + "！"} : QStringList());

        // add: a blank name and one with a quote are refused; two names, then the first again; the
        // form stays open and empties after each save
        QStringList seen;
        QVERIFY(whileOpen(
            entryName, [&] { press(&w, "TBtnAdd"); },
            [&](QDialog *entry) {
                seen << entry->windowTitle();
                for (const char *refusedName : {"  ", "销售'部"}) {
                    f.nameField(entry)->setText(QString::fromUtf8(refusedName));
                    press(entry, "BtnSave");
                }
                // Traced for a list with codes: 销售部 gives XSB and both fields are empty after
                // saving, seen as "/"; 采购部 does the same with CGB; the second 销售部 is refused and
                // stays in the form as 销售部/XSB.
                for (const char *name : {"销售部", "采购部", "销售部"}) {
                    f.nameField(entry)->setText(QString::fromUtf8(name));
                    seen << f.codeIn(entry);
                    press(entry, "BtnSave");
                    seen << f.nameField(entry)->text() + u'/' + f.codeIn(entry);
                }
                press(entry, "BtnExit");
            }));
        QCOMPARE(
            seen,
            QStringList({"新增" + subject, code("XSB"), "/", code("CGB"), "/", code("XSB"), "销售部/" + code("XSB")}));
        QCOMPARE(shownTexts(), refused + QStringList({saved[0], saved[0], duplicate[0]}));
        QCOMPARE(f.stored(), QStringList({"销售部/" + code("XSB"), "采购部/" + code("CGB")}));
        QCOMPARE(grid->footerText(0), QStringLiteral("共2条记录"));

        // the list exports as the grid shows it
        QTemporaryDir out;
        w.findChild<TDBGridToExcel *>()->OpenAfterExport = false;
        // The file name is set before the press because the export asks for one during it. The
        // temporary directory removes itself and the file at the end of the test.
        FileDialog::setNextFileName(out.filePath(QStringLiteral("list.xlsx")));
        press(&w, "TBtnExport");
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("list.xlsx"))));
        QCOMPARE(shownTexts(), QStringList());

        // modify without a name change (opened by a double-click): no duplicate check; a code
        // typed over stays, also when the entry is opened again
        seen.clear();
        selectName(grid, "销售部");
        const QModelIndex first = grid->view()->currentIndex();
        QVERIFY(whileOpen(
            entryName,
            [&] {
                // as the platform sends it: a click, then the double-click
                const QPoint at = grid->view()->visualRect(first).center();
                // visualRect() is in viewport coordinates and item views take their mouse events
                // there, so both events go to the viewport, not to the view.
                QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, at);
            },
            [&](QDialog *entry) {
                seen << entry->windowTitle() << f.nameField(entry)->text();
                // Only the code is changed, so nothing derives it from the name again. The next
                // modify reads XS back from the saved row and then gets YXB by changing the name
                // to 营销部.
                if (auto *typed = entry->findChild<QLineEdit *>(QStringLiteral("Edtpyjm")))
                    typed->setText(QStringLiteral("XS"));
                press(entry, "BtnSave");
            }));
        QCOMPARE(seen, QStringList({"修改" + subject, "销售部"}));
        QCOMPARE(shownTexts(), QStringList{saved[1]});
        // modify with a name change: the code follows the name
        seen.clear();
        QVERIFY(whileOpen(
            entryName, [&] { press(&w, "TBtnModify"); },
            [&](QDialog *entry) {
                seen << f.codeIn(entry);
                f.nameField(entry)->setText(QStringLiteral("营销部"));
                seen << f.codeIn(entry);
                press(entry, "BtnSave");
            }));
        QCOMPARE(seen, QStringList({code("XS"), code("YXB")}));
        QCOMPARE(shownTexts(), QStringList{saved[1]});
        QCOMPARE(f.stored(), QStringList({"营销部/" + code("YXB"), "采购部/" + code("CGB")}));
        QCOMPARE(shownNames(grid), QStringList({"营销部", "采购部"}));
        // modify to another entry's name: refused, the form stays open
        bool stillOpen = false;
        QVERIFY(whileOpen(
            entryName, [&] { press(&w, "TBtnModify"); },
            [&](QDialog *entry) {
                f.nameField(entry)->setText(QStringLiteral("采购部"));
                press(entry, "BtnSave");
                // Taken inside the callback, as the window is closed by the time whileOpen()
                // returns; a failing QVERIFY in here would leave only the lambda.
                stillOpen = entry->isVisible();
                press(entry, "BtnExit");
            }));
        QVERIFY(stillOpen);
        QCOMPARE(shownTexts(), QStringList{duplicate[1]});
        QCOMPARE(f.stored(), QStringList({"营销部/" + code("YXB"), "采购部/" + code("CGB")}));

        // choosing asks the list's permission first
        const QString permission = QStringLiteral("update operator set %1=?").arg(QLatin1String(f.def.permission));
        // Without a where clause this takes the permission from all operators, the administrator
        // included. It is granted again below, or the choosing step would be refused too.
        f.t.owner().exec(permission, {0});
        std::optional<CodePick> picked;
        // The reject() is there in case the window opens against expectation: the test then fails
        // instead of hanging.
        QVERIFY(!whileOpen(
            QLatin1String(f.def.listWindow), [&] { picked = pickCode(nullptr, *f.dm, list); },
            [](QDialog *window) { window->reject(); }));
        QVERIFY(!picked);
        QCOMPARE(shownTexts(), choice ? QStringList{"提示|对不起，您没有这个权限！"} : QStringList());
        f.t.owner().exec(permission, {1});

        // choose: the chosen name and the names in the order the grid shows after a title click
        QStringList order;
        const bool opened = whileOpen(
            QLatin1String(f.def.listWindow), [&] { picked = pickCode(nullptr, *f.dm, list); },
            [&](QDialog *window) {
                auto *pickGrid = child<DataGrid>(window, "DBGridEh1");
                // Clicks the title until the order differs from the stored one, 营销部 before 采购部.
                // Otherwise picked->names could equal the table's order by chance, and the check
                // would not notice that the grid's sorting was ignored.
                do
                    pickGrid->titleClicked(0);
                while (shownNames(pickGrid) == QStringList({"营销部", "采购部"}));
                order = shownNames(pickGrid);
                selectName(pickGrid, "营销部");
                press(window, "TBtnChoice");
            });
        QCOMPARE(opened, choice);
        if (choice) {
            QVERIFY(picked);
            QCOMPARE(picked->chosen, QStringLiteral("营销部"));
            QCOMPARE(picked->names, order);
        } else {
            QVERIFY(!picked);
        }

        // delete: asked first; No keeps the entry
        selectName(grid, "采购部");
        const QString question = "提示|确实要删除" + subject + "〖采购部〗吗？";
        // No answer is set, so the question gets No and both rows stay; the second press relies on
        // the selection being kept.
        press(&w, "TBtnDelete");
        QCOMPARE(shownTexts(), QStringList{question});
        QCOMPARE(f.stored().size(), 2);
        Msg::setNextAnswer(QMessageBox::Yes);
        press(&w, "TBtnDelete");
        QCOMPARE(shownTexts(), QStringList{question});
        QCOMPARE(f.stored(), QStringList{"营销部/" + code("YXB")});
        QCOMPARE(grid->footerText(0), QStringLiteral("共1条记录"));
    }
};

QTEST_MAIN(TestCodeLists)
#include "tst_codelists.moc"
