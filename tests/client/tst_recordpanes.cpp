/*
 * Exercises the record tabs of the main window: adding, changing, deleting and exporting records,
 * permissions, footers, column widths, and the two tabs for history and payment plan. PaneFixture
 * fills the database, signs an administrator in, opens the window and makes HT-A the current
 * contract. A test then chooses a tab, triggers its actions by name and reads the grid or the
 * messages collected by shownTexts(). The tab index ties these together: it selects the page, the
 * names in Panes and the definition in recordpanes::all(). Editors are modal, so the reply to one
 * is queued before the command that opens it.
 */
#include "client/foundation/datagrid.h"
#include "client/foundation/loginsupport.h"
#include "client/output/dbgridtoexcel.h"
#include "client/register/TfrmMain.h"
#include "client/register/recordpanes.h"
#include "common/db/money.h"
#include "common/db/permissions.h"
#include "common/widgets/filedialog.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"
#include "tests/support/xlsxreader.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

// The tabs in their order: grid, the stem of the button names, the stem of the permission columns.
struct PaneNames
{
    const char *grid;
    const char *buttons;
    const char *permissions;
};
// Indexed by the position of the tab, 0 to 4, so the order here has to follow that of the tabs.
// The history and plan tabs, 5 and 6, offer no editing and are looked up by name in their own
// tests.
const PaneNames Panes[] = {
    {"DBGridEh_Sfkjl", "TBtnsfkjl", "htgl_sfkjl"}, {"DBGridEh_Zxqk", "TBtnzxqk", "htgl_zxqk"},
    {"DBGridEh_Htbg", "TBtnhtbg", "htgl_htbg"},    {"DBGridEh_Htwy", "TBtnhtwy", "htgl_htwy"},
    {"DBGridEh_Htsp", "TBtnhtsp", "htgl_htsp"},
};

QVariant money(const char *text)
{
    // The text has to be a valid amount, since the parsed result is dereferenced without a check.
    return QVariant::fromValue(*Money::parse(QString::fromLatin1(text)));
}

// Contracts HT-A (two records of every kind), HT-B (one of every kind) and HT-C (none). In every
// table the texts of HT-A's first record sort after those of its second.
void addRegister(Database &db)
{
    for (const char *number : {"HT-A", "HT-B", "HT-C"})
        db.exec("insert into pactinfo (htbh, htmc) values (?, ?)", {number, QString(QStringLiteral("合同") + number)});
    // Puts the contract number in front of each list of values, so htbh has to be the first column
    // of every statement passed in. HT-A's `first` record is inserted before its `second` and is
    // the one the pane starts on; the delete test relies on this when it expects SF-A1 in the
    // question.
    const auto both = [&](const char *sql, const QVariantList &first, const QVariantList &second,
                          const QVariantList &other) {
        db.exec(sql, QVariantList{"HT-A"} + first);
        db.exec(sql, QVariantList{"HT-A"} + second);
        db.exec(sql, QVariantList{"HT-B"} + other);
    };
    // HT-A's footers follow from these: 100.50 + 200.00 = 300.50 invoiced and 100.00 + 50.25 =
    // 150.25 paid. The 1.00 of HT-B must not enter either sum.
    both("insert into sfkjl (htbh, sfbh, jsfs, fpje, sjje) values (?, ?, ?, ?, ?)",
         {"SF-A1", "乙", money("100.5"), money("100")}, {"SF-A2", "甲", money("200"), money("50.25")},
         {"SF-B1", "甲", money("1"), money("1")});
    both("insert into htzxqk (htbh, htzxqksm, zxjd) values (?, ?, ?)", {"乙\n第二行", "乙"}, {"甲", "甲"},
         {"甲", "甲"});
    both("insert into htbgqk (htbh, bgbh, bgq, bgh, bgsm, bz) values (?, ?, ?, ?, ?, ?)",
         {"BG-A2", "乙", "乙", "乙", "乙"}, {"BG-A1", "甲", "甲", "甲", "甲"}, {"BG-B1", "甲", "甲", "甲", "甲"});
    // The cent makes the sum 10.00 + 0.01 = 10.01, so a footer that rounds would be noticed.
    both("insert into htwyqk (htbh, wybh, wyje, cljg) values (?, ?, ?, ?)", {"WY-A2", money("10"), "乙"},
         {"WY-A1", money("0.01"), "甲"}, {"WY-B1", money("1"), "甲"});
    both("insert into htspqk (htbh, spbh, spje, spyy, bz) values (?, ?, ?, ?, ?)", {"SP-A2", money("3.5"), "乙", "乙"},
         {"SP-A1", money("0"), "甲", "甲"}, {"SP-B1", money("1"), "甲", "甲"});
}

struct PaneFixture : ClientFixture
{
    // A member of the derived struct, so the window is destroyed before the base ClientFixture
    // with the data module it was given.
    std::unique_ptr<TfrmMain> w;
    PaneFixture()
    {
        // The steps build on one another: the rows exist and the administrator is signed in before
        // the window is made, and moveTo() comes last because it can find HT-A only in a list that
        // is loaded.
        addRegister(t.db());
        signInAdministrator(dm->db());
        w = std::make_unique<TfrmMain>(*dm);
        share::login_ok = 1;
        w->showContents();
        moveTo("HT-A");
    }
    // The main window's contract list. Moving its current row, opening it again or posting a
    // change to it is what the panes react to.
    Dataset &list() { return dm->UniQry1(); }
    QTabWidget *tabs() { return child<QTabWidget>(w.get(), "PageControl1"); }
    void choose(int pane) { tabs()->setCurrentIndex(pane); }
    DataGrid *grid(int pane) { return child<DataGrid>(w.get(), Panes[pane].grid); }
    void moveTo(const QString &number)
    {
        // A number that is not in the list leaves the current row where it was and reports
        // nothing, so a test has to load the contract first.
        for (int r = 0; r < list().count(); ++r) {
            if (list().value(r, "htbh").toString() == number)
                list().setCurrentRow(r);
        }
    }
    void press(int pane, const char *command)
    {
        // Pane 0 with "Add" gives TBtnsfkjl_Add. Triggering the action does not need its button on
        // screen, so a test can also press a command that belongs to a tab in the background.
        const QByteArray name = QByteArray(Panes[pane].buttons) + '_' + command;
        child<QAction>(w.get(), name.constData())->trigger();
    }
    // The contract of each record the pane's grid shows, in the grid's order.
    QStringList contractsIn(int pane)
    {
        QStringList numbers;
        // The number of rows comes from the view and the contract numbers from the dataset, which
        // relies on row r of the view being record r of the dataset.
        const QAbstractItemModel *rows = grid(pane)->view()->model();
        for (int r = 0; r < rows->rowCount(); ++r)
            numbers << grid(pane)->dataset()->value(r, "htbh").toString();
        return numbers;
    }
};

}  // namespace

class TestRecordPanes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // 新增 and 修改 open the pane's own editor: adding on the current contract, changing the
    // pane's current record.
    void addAndModifyOpenTheEditor_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<QString>("adding");
        QTest::addColumn<QString>("modifying");
        QTest::newRow("payments") << 0 << "新增收付款记录"
                                  << "修改收付款记录";
        QTest::newRow("execution") << 1 << "新增合同执行情况"
                                   << "修改合同执行情况";
        QTest::newRow("changes") << 2 << "合同变更--新增"
                                 << "合同变更--修改";
        QTest::newRow("breaches") << 3 << "合同违约--新增"
                                  << "合同违约--修改";
        QTest::newRow("claims") << 4 << "合同索赔--新增"
                                << "合同索赔--修改";
    }
    void addAndModifyOpenTheEditor()
    {
        QFETCH(int, pane);
        QFETCH(QString, adding);
        QFETCH(QString, modifying);
        PaneFixture f;
        f.choose(pane);
        QString seen;
        // Has to be called before each command that opens an editor. The timer fires in the
        // editor's own event loop, notes its title and contract number in `seen`, and rejects the
        // dialog so that nothing is saved and the command returns.
        const auto answer = [&] {
            QTimer::singleShot(0, f.w.get(), [&] {
                auto *editor = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(editor);
                seen = editor->windowTitle() + u'|' + child<QLineEdit>(editor, "Edthtbh")->text();
                editor->reject();
            });
        };
        answer();
        f.press(pane, "Add");
        QCOMPARE(seen, adding + QStringLiteral("|HT-A"));
        answer();
        f.press(pane, "Edit");
        QCOMPARE(seen, modifying + QStringLiteral("|HT-A"));

        // with the keyboard alone: Enter on a record, and the buttons reached with Tab
        QTableView *grid = f.grid(pane)->view();
        // Enter acts on the current cell, so one is set before the key is sent.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        answer();
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(seen, modifying + QStringLiteral("|HT-A"));
        // The suffixes carry their own underscore because the name is put together here without
        // press(). associatedObjects() gives the objects the action was added to; at least one of
        // them has to be a tool button that accepts focus by Tab.
        for (const char *command : {"_Add", "_Edit", "_Delete", "_Export"}) {
            const QByteArray name = QByteArray(Panes[pane].buttons) + command;
            const QList<QObject *> shown = child<QAction>(f.w.get(), name.constData())->associatedObjects();
            QVERIFY(std::any_of(shown.begin(), shown.end(), [](QObject *o) {
                auto *button = qobject_cast<QToolButton *>(o);
                return button && (button->focusPolicy() & Qt::TabFocus);
            }));
        }
    }

    void tabsAndButtonsAsCaptioned()
    {
        PaneFixture f;
        // The blanks around the captions belong to them, and the comparison is exact. The five
        // editing tabs come first, then history and plan.
        QStringList captions;
        for (int pane = 0; pane < f.tabs()->count(); ++pane)
            captions << f.tabs()->tabText(pane);
        QCOMPARE(captions,
                 QStringList({"  收付款记录  ", "  执行情况  ", "  合同变更  ", "  合同违约  ", "  合同索赔  ",
                              "  变更历史  ", "  付款计划  "}));
        QStringList buttons;
        for (const char *command : {"Add", "Edit", "Delete", "Export"})
            buttons << child<QAction>(f.w.get(), QByteArray(QByteArray("TBtnhtwy_") + command).constData())->text();
        QCOMPARE(buttons, QStringList({" 新增  ", " 修改  ", " 删除  ", " 导出  "}));
        QCOMPARE(f.grid(0)->view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("收付编号"));
    }

    void onlyTheActiveTabFollowsTheList()
    {
        PaneFixture f;
        QCOMPARE(f.tabs()->currentIndex(), 0);
        QCOMPARE(f.contractsIn(0), QStringList({"HT-A", "HT-A"}));
        f.choose(2);
        QCOMPARE(f.contractsIn(2), QStringList({"HT-A", "HT-A"}));
        // The visible tab 2 follows the move at once, while tab 0 in the background goes on
        // showing HT-A.
        f.moveTo("HT-B");
        QCOMPARE(f.contractsIn(2), QStringList{"HT-B"});
        QCOMPARE(f.contractsIn(0), QStringList({"HT-A", "HT-A"}));  // kept until chosen
        f.choose(0);
        QCOMPARE(f.contractsIn(0), QStringList{"HT-B"});
        // Now the roles are exchanged: tab 0 is active and becomes empty, since HT-C has no
        // records, and tab 2 keeps the row of HT-B.
        f.moveTo("HT-C");
        QCOMPARE(f.contractsIn(0), QStringList());
        QCOMPARE(f.contractsIn(2), QStringList{"HT-B"});

        f.choose(3);
        f.w->showContents();  // each showing starts on the first tab
        QCOMPARE(f.tabs()->currentIndex(), 0);
    }

    void followsReloadsAndNumberChangesButNotOtherEdits()
    {
        PaneFixture f;
        // Written over a second connection, so the pane does not learn of it. From here the number
        // of rows tells whether the pane was read again: 2 means it was not, 3 means it was.
        f.t.openAnother()->exec("insert into sfkjl (htbh, sfbh) values ('HT-A', 'SF-A3')");
        // an editor of records may be open on the pane while the contract's other fields change
        f.list().edit();
        f.list().setField("htmc", QStringLiteral("改名"));
        f.list().post();
        QCOMPARE(f.contractsIn(0).size(), 2);

        f.list().open("select * from pactinfo where htbh=?", {"HT-A"});  // the same contract, read again
        QCOMPARE(f.contractsIn(0).size(), 3);

        // The record is moved in the table first, so that a pane reading for HT-D finds exactly
        // one. The pane goes on showing three rows until the contract's new number is posted.
        f.t.db().exec("update sfkjl set htbh='HT-D' where sfbh='SF-A1'");
        f.list().edit();
        f.list().setField("htbh", QStringLiteral("HT-D"));
        QCOMPARE(f.contractsIn(0).size(), 3);  // not before it is saved
        f.list().post();
        QCOMPARE(f.contractsIn(0), QStringList{"HT-D"});
    }

    void refusalsPerPane_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<QStringList>("noRecord");  // modify, delete, export
        QTest::addColumn<QString>("noContract");    // add
        QTest::newRow("payments") << 0
                                  << QStringList{"表格内没有要修改的收付款记录！", "表格内没有要删除的收付款记录！",
                                                 "表格内没有要导出的收付款记录！"}
                                  << "表格内没有要添加收付款记录的合同！";
        QTest::newRow("executions") << 1
                                    << QStringList{"表格内没有要修改的合同执行情况记录！",
                                                   "表格内没有要删除的合同执行情况记录！",
                                                   "表格内没有要导出的合同执行情况记录！"}
                                    << "表格内没有要添加执行情况的合同！";
        QTest::newRow("changes") << 2
                                 << QStringList{"表格内没有要修改的合同变更记录！", "表格内没有要删除的合同变更记录！",
                                                "表格内没有要导出的合同变更记录！"}
                                 << "表格内没有要准备变更的合同！";
        QTest::newRow("breaches") << 3
                                  << QStringList{"表格内没有要修改的合同违约记录！", "表格内没有要删除的合同违约记录！",
                                                 "表格内没有要导出的合同违约记录！"}
                                  << "表格内没有要准备违约登记的合同！";
        QTest::newRow("claims") << 4
                                << QStringList{"表格内没有要修改的合同索赔记录！", "表格内没有要删除的合同索赔记录！",
                                               "表格内没有要导出的合同索赔记录！"}
                                << "表格内没有要准备索赔登记的合同！";
    }

    void refusalsPerPane()
    {
        QFETCH(int, pane);
        QFETCH(QStringList, noRecord);
        QFETCH(QString, noContract);
        PaneFixture f;
        f.moveTo("HT-C");
        f.choose(pane);
        // The commands run in the order of the texts in noRecord. An administrator is signed in,
        // so the refusals concern the missing record and not a permission.
        for (const char *command : {"Edit", "Delete", "Export"})
            f.press(pane, command);
        QStringList expected;
        for (const QString &text : noRecord)
            expected << "提示|" + text;
        QCOMPARE(shownTexts(), expected);

        // Going back to HT-A fills the pane first, so the test sees it emptied when the list loses
        // its contracts. The earlier refusals were taken away by shownTexts(), which leaves the
        // message of Add as the single one below.
        f.moveTo("HT-A");
        f.list().open("select * from pactinfo where htbh=?", {"none"});
        QCOMPARE(f.grid(pane)->view()->model()->rowCount(), 0);
        f.press(pane, "Add");
        QCOMPARE(shownTexts(), QStringList{"提示|" + noContract});
    }

    void everyGridEmptyWithAnEmptyList()
    {
        PaneFixture f;
        f.list().open("select * from pactinfo where htbh=?", {"none"});
        // The five panes described in Panes. Choosing a tab while there is no current contract has
        // to leave its grid empty without raising a message.
        for (int pane = 0; pane < 5; ++pane) {
            f.choose(pane);
            QCOMPARE(f.contractsIn(pane), QStringList());
        }
        QVERIFY(shownTexts().isEmpty());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("question");
        // The payments pane names the record in its question; the changes pane below asks without
        // a number.
        QTest::newRow("payment, named") << 0 << "sfkjl"
                                        << "确实要删除该收付款记录(收付编号：SF-A1)吗？";
        QTest::newRow("change") << 2 << "htbgqk"
                                << "确实要删除该合同变更记录吗？";
    }

    void deleteAsksFirst()
    {
        QFETCH(int, pane);
        QFETCH(QString, table);
        QFETCH(QString, question);
        PaneFixture f;
        f.choose(pane);
        const QString count = "select count(*) from " + table + " where htbh='HT-A'";
        // The answer is set before the command, because the question is asked and answered while
        // press() runs.
        Msg::setNextAnswer(QMessageBox::No);
        f.press(pane, "Delete");
        QCOMPARE(shownTexts(), QStringList{"提示|" + question});
        QCOMPARE(f.t.db().count(count), 2);
        QCOMPARE(f.contractsIn(pane).size(), 2);

        // Confirming removes one of the two records from the table and the grid alike, and the
        // contract itself has to stay.
        Msg::setNextAnswer(QMessageBox::Yes);
        f.press(pane, "Delete");
        QCOMPARE(f.t.db().count(count), 1);
        QCOMPARE(f.contractsIn(pane).size(), 1);
        QCOMPARE(f.t.db().count("select count(*) from pactinfo where htbh='HT-A'"), 1);

        // gone elsewhere meanwhile: the error is shown and the pane stays as it was
        shownTexts();
        // The last record disappears over another connection while the pane still shows it.
        // Confirming the deletion then gives two messages, the question and the error, and the row
        // stays on show. The messages of the earlier deletions were discarded just before, so they
        // do not count here.
        f.t.openAnother()->exec("delete from " + table + " where htbh='HT-A'");
        Msg::setNextAnswer(QMessageBox::Yes);
        f.press(pane, "Delete");
        const QStringList shown = shownTexts();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown.last().startsWith("错误|"), qPrintable(shown.last()));
        QCOMPARE(f.contractsIn(pane).size(), 1);
    }

    void commandsAskTheirPermission_data()
    {
        QTest::addColumn<int>("pane");
        for (int pane = 0; pane < 5; ++pane)
            QTest::newRow(Panes[pane].buttons) << pane;
    }

    void commandsAskTheirPermission()
    {
        QFETCH(int, pane);
        PaneFixture f;
        // A new operator, from whom the three rights of this pane are then taken. For pane 0 the
        // columns are htgl_sfkjl_add, htgl_sfkjl_edit and htgl_sfkjl_delete.
        f.t.owner().exec("insert into operator (czy, pass) values (?, '')", {QStringLiteral("录入员")});
        const QLatin1String stem(Panes[pane].permissions);
        f.t.owner().exec(QStringLiteral("update operator set %1_add=0, %1_edit=0, %1_delete=0").arg(stem));
        // The window was opened by the administrator. Changing the current operator is enough for
        // the refusals below, so the commands go by the operator of the moment they run.
        share::current_czy = QStringLiteral("录入员");
        f.choose(pane);
        const QString refusal = QStringLiteral("提示|对不起，您没有这个权限！");
        for (const char *command : {"Add", "Edit", "Delete"})
            f.press(pane, command);
        // a double-click on a data row modifies; on the title row it does nothing
        QTableView *view = f.grid(pane)->view();
        // The signal is emitted directly for a data row and brings the fourth refusal after those
        // of the three commands. The real double-click on the header must add none, hence four
        // messages and not five.
        emit view->doubleClicked(view->model()->index(0, 0));
        QTest::mouseDClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(shownTexts(), QStringList(4, refusal));

        // the delete asks its own column (adding and modifying would open the editors)
        f.t.owner().exec(QStringLiteral("update operator set %1_delete=1").arg(stem));
        // The right was granted while the window was open and takes effect without signing in
        // again: the command now gets as far as its question. Answering No keeps the record.
        Msg::setNextAnswer(QMessageBox::No);
        f.press(pane, "Delete");
        const QStringList shown = shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QStringLiteral("提示|确实要删除该")), qPrintable(shown[0]));
    }

    void permissionColumnsNamed()
    {
        using recordpanes::Command;
        for (int pane = 0; pane < 5; ++pane) {
            // Relies on recordpanes::all() having the same order as Panes.
            const recordpanes::Pane &def = recordpanes::all()[size_t(pane)];
            // The suffix of Modify is _edit, not _modify. The name built for each command also has
            // to be one that isPermissionColumn() knows.
            for (const auto &[command, suffix] : {std::pair(Command::Add, "_add"), std::pair(Command::Modify, "_edit"),
                                                  std::pair(Command::Delete, "_delete")}) {
                const QByteArray column = recordpanes::permission(def, command);
                QCOMPARE(column, QByteArray(QByteArray(Panes[pane].permissions) + suffix));
                QVERIFY2(isPermissionColumn(QLatin1String(column)), column.constData());
            }
            // Exporting has no column of its own, which permission() reports as an empty name.
            QVERIFY(recordpanes::permission(def, Command::Export).isEmpty());
        }
    }

    void exportOnlyFromTheActiveTab()
    {
        PaneFixture f;
        QTemporaryDir dir;
        f.w->findChild<TDBGridToExcel *>()->OpenAfterExport = false;
        // Visiting tab 2 fills its grid, and going back to tab 0 leaves those rows in place. The
        // export below is thus ignored because of the tab and not for want of data.
        f.choose(2);
        f.choose(0);
        f.press(2, "Export");  // its grid has rows, but the tab is not the active one
        QVERIFY(shownTexts().isEmpty());

        // Declining ends the export after the question; no file name has been set up at this
        // point.
        Msg::setNextAnswer(QMessageBox::No);
        f.press(0, "Export");
        QCOMPARE(shownTexts(), QStringList{"提示|确实要导出收付款数据到EXCEL文件吗？"});

        const QString file = dir.filePath("payments.xlsx");
        // The file name, like the answer, is set ahead of the command, so no dialog waits for
        // input.
        FileDialog::setNextFileName(file);
        Msg::setNextAnswer(QMessageBox::Yes);
        f.press(0, "Export");
        const QList<XlsxSheet> sheets = readXlsx(file);
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0].cells.value("B1"), QStringLiteral("收付编号"));
        QCOMPARE(sheets[0].cells.value("B3"), QStringLiteral("SF-A2"));
        // Row 1 holds the titles and rows 2 and 3 the two records, so a last row of 3 means that
        // the footer is not exported.
        QCOMPARE(sheets[0].lastRow, 3);
    }

    void footers_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("sumAt");  // -1: no sum
        QTest::addColumn<QString>("sum");
        QTest::newRow("invoiced") << 0 << "合计：" << 3 << "300.50";
        QTest::newRow("paid") << 0 << "合计：" << 4 << "150.25";
        QTest::newRow("executions") << 1 << "合计：" << -1 << "";
        QTest::newRow("changes") << 2 << "合计：" << -1 << "";
        QTest::newRow("breaches") << 3 << "合计：" << 4 << "10.01";
        // This pane has a label of its own. The sum is 3.50 + 0.00.
        QTest::newRow("claims") << 4 << "商品合计：" << 6 << "3.50";
    }

    void footers()
    {
        QFETCH(int, pane);
        QFETCH(QString, label);
        QFETCH(int, sumAt);
        QFETCH(QString, sum);
        PaneFixture f;
        f.choose(pane);
        DataGrid *grid = f.grid(pane);
        // Column 0 carries the label and column 1 the number of records; a sum stands under its
        // own amount column.
        QCOMPARE(grid->footerText(0), label);
        QCOMPARE(grid->footerText(1), QStringLiteral("2"));
        if (sumAt >= 0)
            QCOMPARE(grid->footerText(sumAt), sum);
    }

    // A long number and the other columns are shown whole where the grid has room.
    void columnsFitWhatTheyShow()
    {
        PaneFixture f;
        const QString number = QStringLiteral("HT-20261214-0001");
        // The number links the two tables, so it is changed in both. The list is opened again
        // afterwards, since moveTo() looks for the new number in the loaded rows.
        f.t.db().exec("update pactinfo set htbh=? where htbh='HT-B'", {number});
        f.t.db().exec("update sfkjl set htbh=?, sfbh='SF-20261214-0001', jsfs='银行承兑汇票结算' where htbh='HT-B'",
                      {number});
        f.list().open("select * from pactinfo order by id");
        f.moveTo(number);
        f.choose(0);
        QTableView *view = f.grid(0)->view();
        QCOMPARE(view->model()->rowCount(), 1);
        // Each of these columns has to leave six pixels beyond the width of its text.
        for (int column : {0, 1, 2}) {
            const QString text = view->model()->index(0, column).data().toString();
            QVERIFY2(view->columnWidth(column) >= view->fontMetrics().horizontalAdvance(text) + 6, qPrintable(text));
        }
        QCOMPARE(view->columnWidth(5), 90);  // never narrower than it was set

        // The pane's own dataset, so the posted record appears as row 1 without a reload. Its
        // longer text in column 2 has to widen the column at that moment.
        Dataset &records = *f.grid(0)->dataset();  // a record added as an editor adds it
        records.append();
        records.setField("htbh", number);
        records.setField("jsfs", QStringLiteral("银行承兑汇票结算（六个月期）"));
        records.post();
        const QString wider = view->model()->index(1, 2).data().toString();
        QVERIFY2(view->columnWidth(2) >= view->fontMetrics().horizontalAdvance(wider) + 6, qPrintable(wider));
    }

    // 变更历史 shows the current contract's history newest first, reads it again when the list's
    // contract is changed, and offers only export and print (the print preview is gridprinter's).
    void historyPane()
    {
        PaneFixture f;
        f.choose(5);
        DataGrid *grid = child<DataGrid>(f.w.get(), "DBGridEh_Htls");
        // The fixture's plain insert has already left one entry for HT-A.
        QCOMPARE(grid->dataset()->count(), 1);
        QCOMPARE(grid->dataset()->value(0, "czlx").toString(), QStringLiteral("新增"));
        f.list().edit();
        f.list().setField("htmc", QStringLiteral("改名"));
        f.list().post();
        // Saving the new name adds a second entry, which takes row 0. It holds the new value and
        // the name of the administrator whom the fixture signed in.
        QCOMPARE(grid->dataset()->count(), 2);
        QCOMPARE(grid->dataset()->value(0, "xz").toString(), QStringLiteral("改名"));
        QCOMPARE(grid->dataset()->value(0, "czy").toString(), QStringLiteral("系统管理员"));
        f.moveTo("HT-B");
        QCOMPARE(grid->dataset()->count(), 1);
        QStringList buttons;
        // Searching by the start of the name finds any further button of this pane too, which
        // would then fail the comparison.
        for (const QAction *a : f.w->findChildren<QAction *>(QRegularExpression("^TBtnhtls_")))
            buttons << a->objectName() + u'=' + a->text();
        buttons.sort();
        // The parentheses around the list are needed: the preprocessor would otherwise take its
        // comma for one between arguments of QCOMPARE.
        QCOMPARE(buttons, (QStringList{"TBtnhtls_Export= 导出  ", "TBtnhtls_Print= 打印  "}));
    }

    // 付款计划 shows the current contract's instalments oldest due first, with what its payments
    // settled of each (HT-A's two payments: 150.25) and the footer's sums; export and print only.
    void planPane()
    {
        PaneFixture f;
        f.t.db().exec("update pactinfo set sfklx='付款' where htbh='HT-A'");
        // The later date is inserted first, so the expected order has to come from sorting by due
        // date and not from the order of insertion.
        for (const char *due : {"2099-02-28", "2099-01-31"})
            f.t.db().exec("insert into htfkjh (htbh, qc, dqrq, je, yt) values ('HT-A', 1, ?, ?, '货款')",
                          {QLatin1String(due), money("100")});
        // The list is read again because sfklx was changed in the table behind it, and HT-A is
        // then made current once more.
        f.list().open("select * from pactinfo order by id");
        f.moveTo("HT-A");
        f.choose(6);
        DataGrid *grid = child<DataGrid>(f.w.get(), "DBGridEh_Htfkjh");
        // A reference to the pane's dataset, which follows the contract list; after the move to
        // HT-C further down the same reference shows no rows.
        const Dataset &rows = *grid->dataset();
        QStringList shown;
        for (int r = 0; r < rows.count(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->view()->model()->columnCount(); ++c)
                cells << grid->view()->model()->index(r, c).data().toString();
            shown << cells.join(u'|');
        }
        // The 150.25 settles the earlier instalment in full and leaves 50.25 for the later one, of
        // which 49.75 stays open. Hence the first is 已付 and the second 部分.
        QCOMPARE(
            shown,
            (QStringList{"1|2099-01-31|100.00|100.00|0.00|已付|货款|", "1|2099-02-28|100.00|50.25|49.75|部分|货款|"}));
        QCOMPARE(grid->footerText(0), QStringLiteral("合计："));
        QCOMPARE(grid->footerText(1), QStringLiteral("2"));
        // Columns 2 to 4 are summed over both instalments: 200.00 planned, 100.00 + 50.25 = 150.25
        // settled and 0.00 + 49.75 = 49.75 open.
        QCOMPARE(grid->footerText(2), QStringLiteral("200.00"));
        QCOMPARE(grid->footerText(3), QStringLiteral("150.25"));
        QCOMPARE(grid->footerText(4), QStringLiteral("49.75"));
        f.moveTo("HT-C");
        QCOMPARE(rows.count(), 0);
        QStringList buttons;
        for (const QAction *a : f.w->findChildren<QAction *>(QRegularExpression("^TBtnhtfkjh_")))
            buttons << a->objectName();
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"TBtnhtfkjh_Export", "TBtnhtfkjh_Print"}));
    }

    void memoAndNoteTitlesDoNotSort_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<int>("unsorted");
        QTest::addColumn<int>("sorted");  // a title that does sort the same two records
        // The three numbers are the pane, the column whose title must not sort, and a column of
        // the same pane whose title does.
        QTest::newRow("execution note") << 1 << 1 << 2;
        QTest::newRow("change before") << 2 << 3 << 1;
        QTest::newRow("change after") << 2 << 4 << 1;
        QTest::newRow("change note") << 2 << 7 << 1;
        QTest::newRow("change remark") << 2 << 11 << 1;
        QTest::newRow("breach result") << 3 << 7 << 1;
        QTest::newRow("claim reason") << 4 << 4 << 1;
        QTest::newRow("claim remark") << 4 << 7 << 1;
    }

    void memoAndNoteTitlesDoNotSort()
    {
        QFETCH(int, pane);
        QFETCH(int, unsorted);
        QFETCH(int, sorted);
        PaneFixture f;
        f.choose(pane);
        DataGrid *grid = f.grid(pane);
        // The id of the top record shows whether the rows moved. A click on the memo title has to
        // leave it in row 0. The click on the other title has to push it to row 1, which with two
        // records means they changed places, and this also proves that a title click does sort in
        // this pane.
        const QVariant first = grid->dataset()->value(0, "id");
        grid->titleClicked(unsorted);
        QCOMPARE(grid->dataset()->value(0, "id"), first);
        grid->titleClicked(sorted);
        QCOMPARE(grid->dataset()->value(1, "id"), first);
    }
};

QTEST_MAIN(TestRecordPanes)
#include "tst_recordpanes.moc"
