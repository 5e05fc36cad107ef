/*
 * Drives the main window of the contract register through its menus, buttons and dialogs, and
 * checks three things after each step: the message boxes shown, the rows in the list or grid, and
 * what the database holds. Each test builds its own fixture, so none depends on what another left
 * behind. Dialogs block the call that opens them, so their handling and the answers to questions
 * are set up before the command is triggered. The message texts are read with shownTexts(), which
 * also empties the record, so a comparison covers just the boxes since the last one.
 */
#include "client/foundation/datagrid.h"
#include "client/output/reportoutput.h"
#include "client/output/reportpreview.h"
#include "client/queries/Tfrmhtzhsearch.h"
#include "client/reference/Tfrmgsxx.h"
#include "client/reference/Tfrmsystemset.h"
#include "client/register/TfrmMain.h"
#include "client/register/Tfrmedithtflbatch.h"
#include "client/register/Tfrmeditzrbmbatch.h"
#include "client/register/Tfrmfieldviewset.h"
#include "client/register/Tfrmzdsz.h"
#include "client/register/Tfrmzdsz_edit.h"
#include "client/register/contractlist.h"
#include "common/db/contractcolumns.h"
#include "common/db/contractfiles.h"
#include "common/db/permissions.h"
#include "common/db/schema.h"
#include "common/widgets/singleinstance.h"
#include "tests/support/clientfixture.h"
#include "tests/support/pdftext.h"
#include "tests/support/widgets.h"

#include "common/widgets/dateedit.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The columns of pactinfo the tests rely on; add() leaves the others to the table's defaults.
struct Contract
{
    QString number, name, htfl;
    // Whole currency units, turned into Money when the row is written; it may be negative.
    qint64 amount;
    QDate signedOn;
    int archived;
};

// Writes the row with plain SQL, past the program's own input checks, so a test may store an empty
// name or class. The date goes in as yyyy-MM-dd text.
void add(Database &db, const Contract &c)
{
    db.exec("insert into pactinfo (htbh, htmc, htfl, htje, htqdrq, htsfgd) values (?, ?, ?, ?, ?, ?)",
            {c.number, c.name, c.htfl, QVariant::fromValue(Money::fromWhole(c.amount)),
             c.signedOn.toString("yyyy-MM-dd"), c.archived});
}

// Sorted, so that comparisons ask which contracts are listed and not in what order. Tests about
// the order read single rows instead.
QStringList numbers(const Dataset &ds)
{
    QStringList out;
    for (int r = 0; r < ds.count(); ++r)
        out << ds.value(r, "htbh").toString();
    out.sort();
    return out;
}

// Runs `check` on the file dialog once it is open, then cancels it.
void whenFileDialogOpens(QObject *context, const std::function<void()> &check)
{
    // Must be called before the command that opens the dialog, because that command does not
    // return until the dialog closes; the timer then fires inside the dialog's own event loop. As
    // long as no file dialog is the active modal window, the function posts itself again. It stops
    // when `context` is destroyed. `check` is captured by value, so it outlives the caller's
    // temporary.
    QTimer::singleShot(0, context, [context, check] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return whenFileDialogOpens(context, check);
        check();
        // Cancelling lets the blocked command go on, and no file gets chosen.
        dialog->reject();
    });
}

// Gives the first row with that number, or -1 if the list has none. Tests use it where the place
// of a contract in the list is not what they are about.
int rowOf(const Dataset &ds, const QString &number)
{
    for (int r = 0; r < ds.count(); ++r)
        if (ds.value(r, "htbh").toString() == number)
            return r;
    return -1;
}

// The window goes while `box` still holds the focus, as when the window system has not yet told
// the program that another window is active: the box is deleted with it.
void goWithTheFocus(QDialog *window, QWidget *box)
{
    // A deleted child takes itself out of its parent, so the window does not delete the box a
    // second time when it goes itself.
    delete box;
    window->reject();
}

// Every contract's number, class and department, in number order.
QStringList registerRows(Database &db)
{
    // Taken before and after an action and compared as a whole, this shows that no class or
    // department was changed. The fixed order keeps the two lists comparable.
    QStringList rows;
    QSqlQuery q = db.exec("select htbh, htfl, zrbm from pactinfo order by htbh");
    while (q.next())
        rows << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
    return rows;
}

// Adds to the selection and does not clear it first: rows chosen earlier stay chosen. Naming one
// cell is enough, since the Rows flag widens it to the full row.
void selectRows(DataGrid *grid, const QList<int> &rows)
{
    auto *view = grid->view();
    for (int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A logged-in main window over three contracts whose values sit on the borders the tests need:
// amounts 0, 500 and -5, dates 30, 0 and 31 days back, one contract without a class, one archived.
struct MainFixture : ClientFixture
{
    std::unique_ptr<TfrmMain> w;
    MainFixture()
    {
        const QDate today = QDate::currentDate();
        add(t.db(), {"HT-2010-001", "采购合同", "采购类", 0, today.addDays(-30), 0});
        add(t.db(), {"HT-2010-002", "销售合同", "办公用品", 500, today, 0});
        add(t.db(), {"HT-2011-003", "服务合同", "", -5, today.addDays(-31), 1});
        // The second class has the first one's id as its pid, which puts it below it in the tree.
        // The pyjm column holds the initials from which keywords are completed.
        t.db().exec("insert into htfl (id, pid, htfl_name, pyjm) values (1, 0, ?, 'CGL'), (2, 1, ?, 'BGYP')",
                    {QStringLiteral("采购类"), QStringLiteral("办公用品")});
        // The tests run as the administrator, so commands are not refused;
        // commandsAskTheirPermission changes this to another operator.
        share::current_czy = QStringLiteral("系统管理员");
        w = std::make_unique<TfrmMain>(*dm);
        // Set once the window is built and before its contents are loaded; the tests that build
        // their own logged-in window keep the same order.
        share::login_ok = 1;
        w->showContents();
    }
    // The dataset behind the window's grid. Tests also open it with a query of their own to put
    // the list into a certain state.
    Dataset &list() { return dm->UniQry1(); }
    // Fits the fields searched by text. The title is set first because it decides which input
    // panel is in use; amounts, dates and yes/no fields have other inputs and are driven by hand
    // in quickSearchPerPanel.
    void searchFor(const QString &title, const QString &keyword = {})
    {
        child<QComboBox>(w.get(), "Cmbfield")->setCurrentText(title);
        child<QLineEdit>(w.get(), "Edtsearch")->setText(keyword);
        click(w.get(), "BtnSearch");
    }
};

}  // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsTheRegister()
    {
        MainFixture f;
        QCOMPARE(f.w->windowTitle(), QStringLiteral("岚拓合同管理系统 V2.2 SQL网络版    [测试公司]"));
        QCOMPARE(f.list().count(), 3);
        QVERIFY(f.w->panelText(3).startsWith(QStringLiteral("星期")));
        auto *grid = child<DataGrid>(f.w.get(), "DBGridEh1");
        QCOMPARE(grid->footerText(0), QStringLiteral("合同合计："));
        QCOMPARE(grid->footerText(1), QStringLiteral("3"));
        // 0 + 500 - 5, so a negative amount lowers the total.
        QCOMPARE(grid->footerText(4), QStringLiteral("495.00"));
        QCOMPARE(grid->view()->model()->headerData(1, Qt::Horizontal).toString(),  // the grid's columns by position
                 QStringLiteral("合同名称"));
    }

    // A long register shows its first screen at once; the footers wait for the whole list.
    void longRegisterShowsItsFirstScreenFirst()
    {
        ClientFixture f;
        {
            // One transaction around the inserts spares a commit for each of the 250 rows. The
            // block ends before the window is built, so the window reads the finished data.
            Transaction batch(f.t.db());
            // Padded to four digits: 7 gives HT-0007, which makes the order as text the same as
            // the order as numbers.
            for (int i = 1; i <= 250; ++i)
                add(f.t.db(),
                    {QStringLiteral("HT-%1").arg(i, 4, 10, QChar(u'0')), "合同", "", 2, QDate(2026, 1, 1), 0});
            batch.commit();
        }
        share::current_czy = QStringLiteral("系统管理员");
        TfrmMain w(*f.dm);
        share::login_ok = 1;
        w.showContents();
        auto *grid = child<DataGrid>(&w, "DBGridEh1");
        // The first load stops at 200 rows. A total at this point would read 400.00 instead of
        // 500.00, which is why both footers must still be empty.
        QCOMPARE(grid->view()->model()->rowCount(), 200);
        QCOMPARE(grid->footerText(1), QString());
        QCOMPARE(grid->footerText(4), QString());
        // Runs the event loop until the remaining 50 rows have come in. The plain comparisons
        // below rely on the footers being filled by then.
        QTRY_COMPARE(grid->view()->model()->rowCount(), 250);
        QCOMPARE(grid->footerText(1), QStringLiteral("250"));
        QCOMPARE(grid->footerText(4), QStringLiteral("500.00"));
    }

    void quickSearchPerPanel()
    {
        MainFixture f;
        // Part of a number is enough: both contracts of 2010 begin with this text, the one of 2011
        // does not.
        f.searchFor(QStringLiteral("合同编号"), QStringLiteral("HT-2010"));
        QCOMPARE(numbers(f.list()), QStringList({"HT-2010-001", "HT-2010-002"}));
        // The quotation mark is refused before any query runs, so the two contracts of the search
        // above stay listed.
        f.searchFor(QStringLiteral("合同名称"), QStringLiteral("采购'合同"));
        QCOMPARE(shownTexts(), QStringList{"提示|输入的查询条件中不能带有引号！"});
        QCOMPARE(f.list().count(), 2);  // the list as it was

        child<QComboBox>(f.w.get(), "Cmbfield")->setCurrentText(QStringLiteral("合同金额"));
        // isVisibleTo asks whether the panel would show if the window did. The fixture never shows
        // its window, so isVisible would be false for both panels.
        QVERIFY(child<QWidget>(f.w.get(), "Pel_Number")->isVisibleTo(f.w.get()));
        QVERIFY(!child<QWidget>(f.w.get(), "Pel_Edt")->isVisibleTo(f.w.get()));
        child<QComboBox>(f.w.get(), "Cmbtj")->setCurrentText("<=");
        // With <= 0 the contracts of 0 and -5 are found and the one of 500 is not; zero itself
        // counts as a match.
        child<QLineEdit>(f.w.get(), "Edttj_value")->setText("0");
        click(f.w.get(), "BtnSearch");
        QCOMPARE(numbers(f.list()), QStringList({"HT-2010-001", "HT-2011-003"}));

        // the last 30 days up to today, both ends included
        child<QComboBox>(f.w.get(), "Cmbfield")->setCurrentText(QStringLiteral("签订日期"));
        // The start date is filled in when the field is chosen. The contract signed exactly 30
        // days ago is found, the one signed 31 days ago is not.
        QCOMPARE(child<DateEdit>(f.w.get(), "DT_Date1")->date(), QDate::currentDate().addDays(-30));
        click(f.w.get(), "BtnSearch");
        QCOMPARE(numbers(f.list()), QStringList({"HT-2010-001", "HT-2010-002"}));

        // Searched without touching a further input: what the panel offers at first asks for the
        // archived contracts.
        child<QComboBox>(f.w.get(), "Cmbfield")->setCurrentText(QStringLiteral("合同是否归档"));
        click(f.w.get(), "BtnSearch");
        QCOMPARE(numbers(f.list()), QStringList{"HT-2011-003"});

        // Besides bringing back the whole list this empties the field choice, so the search that
        // follows has nothing to search by and only says so.
        click(f.w.get(), "BtnAll");
        QCOMPARE(f.list().count(), 3);
        QVERIFY(child<QComboBox>(f.w.get(), "Cmbfield")->currentText().isEmpty());
        click(f.w.get(), "BtnSearch");
        QCOMPARE(shownTexts(), QStringList{"提示|请选择搜索字段！"});
    }

    void initialsCompleteTheKeyword()
    {
        MainFixture f;
        // The typed letters need only begin the stored initials, in either case: bgy finds BGYP.
        QCOMPARE(contractlist::completion(f.dm->db(), QStringLiteral("合同分类"), "bgy").value_or(QString()),
                 QStringLiteral("办公用品"));
        // Contract numbers are not completed at all. The result is then empty, which is different
        // from a completion to an empty text.
        QVERIFY(!contractlist::completion(f.dm->db(), QStringLiteral("合同编号"), "HT"));
        // The search has to use the completed word: no class contains cgl, so a search for the
        // typed letters would find nothing.
        f.searchFor(QStringLiteral("合同分类"), QStringLiteral("cgl"));  // completed before the search
        QCOMPARE(child<QLineEdit>(f.w.get(), "Edtsearch")->text(), QStringLiteral("采购类"));
        QCOMPARE(numbers(f.list()), QStringList{"HT-2010-001"});
    }

    void treeFiltersByExactClass()
    {
        MainFixture f;
        auto *tree = child<QTreeWidget>(f.w.get(), "TreeView1");
        // One root stands above the classes. Choosing it lifts the filter, which also brings back
        // the contract without a class.
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *purchase = tree->topLevelItem(0)->child(0);
        QCOMPARE(purchase->text(0), QStringLiteral("采购类"));
        QCOMPARE(purchase->child(0)->text(0), QStringLiteral("办公用品"));
        // Changing the current item is what starts the filter; no click is needed. The contract of
        // the class below, HT-2010-002, must not appear.
        tree->setCurrentItem(purchase);  // its sub-class is not included
        QCOMPARE(numbers(f.list()), QStringList{"HT-2010-001"});
        tree->setCurrentItem(tree->topLevelItem(0));
        QCOMPARE(f.list().count(), 3);
    }

    void sortingByTitles()
    {
        MainFixture f;
        auto *grid = child<DataGrid>(f.w.get(), "DBGridEh1");
        // The same title clicked again turns the order round. Ascending puts -5 on top, descending
        // puts 500 there.
        grid->titleClicked(4);  // 合同金额: ascending first
        QCOMPARE(f.list().value(0, "htbh").toString(), QStringLiteral("HT-2011-003"));
        grid->titleClicked(4);
        QCOMPARE(f.list().value(0, "htbh").toString(), QStringLiteral("HT-2010-002"));
        // A title without sorting must leave the previous order in place and not fall back to an
        // unsorted list.
        grid->titleClicked(21);  // 合同主要内容 is no sort button
        QCOMPARE(f.list().value(0, "htbh").toString(), QStringLiteral("HT-2010-002"));
    }

    void batchEditNeedsASelection()
    {
        MainFixture f;
        // The call does more than count: with nothing chosen it shows the reminder itself and
        // returns 0, so a caller need only stop.
        QCOMPARE(f.w->rowsForBatchEdit(), 0);
        QCOMPARE(shownTexts(), QStringList{"提醒|请在表格内用Shift或Ctrl键并配合鼠标左键选择要批量修改的合同！"});
        auto *view = child<DataGrid>(f.w.get(), "DBGridEh1")->view();
        // Two rows with a gap between them, as chosen with the Ctrl key; the row in between must
        // not be counted.
        view->selectionModel()->select(view->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->select(view->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(f.w->rowsForBatchEdit(), 2);
        QVERIFY(shownTexts().isEmpty());
    }

    void displaySettingsByPosition()
    {
        MainFixture f;
        // The display settings are rows of fieldshow, one looked up by its field name. Changing
        // them in the database has no effect on the grid until applyDisplaySettings reads them.
        f.t.db().exec("update fieldshow set is_show=0 where field='htbd'");
        f.t.db().exec("update fieldshow set f_name=?, f_width=77 where field='htbh'", {QStringLiteral("编号")});
        f.w->applyDisplaySettings();
        auto *grid = child<DataGrid>(f.w.get(), "DBGridEh1");
        QVERIFY(grid->view()->isColumnHidden(14));  // htbd; the grid's columns by position
        QCOMPARE(grid->view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("编号"));
        QCOMPARE(grid->view()->columnWidth(0), 77);
    }

    void deletingOneAndMany()
    {
        MainFixture f;
        // A payment record and a reminder that hang on the contract. Both must go with it, which
        // the two counts of 0 below check.
        f.t.db().exec("insert into sfkjl (htbh, sfbh) values ('HT-2010-001', 'SF-1')");
        // a reminder dealt with goes too: a new contract of that number has its own
        f.t.db().exec("insert into httxcl (htbh, txlx, sjrq) values ('HT-2010-001', '合同到期', '2027-01-31')");
        auto *grid = child<DataGrid>(f.w.get(), "DBGridEh1");
        grid->view()->selectRow(rowOf(f.list(), "HT-2010-001"));
        // The answer has to be waiting before the trigger, because the question is asked and
        // answered inside that call.
        Msg::setNextAnswer(QMessageBox::Yes);
        child<QAction>(f.w.get(), "Menu_htgl_delete")->trigger();
        QCOMPARE(shownTexts(), QStringList{"提示|确实要删除该合同(合同编号：HT-2010-001，合同名称：采购合同)吗？"});
        QCOMPARE(f.list().count(), 2);
        QCOMPARE(f.t.db().count("select count(*) from sfkjl"), 0);
        QCOMPARE(f.t.db().count("select count(*) from httxcl"), 0);

        // a batch where one contract was deleted elsewhere deletes nothing
        selectRows(grid, {rowOf(f.list(), "HT-2011-003"), rowOf(f.list(), "HT-2010-002")});
        // Equality with exactly these two rows also shows that no selection is left over from the
        // deletion before.
        QCOMPARE(grid->selectedRows(), QList<int>({rowOf(f.list(), "HT-2011-003"), rowOf(f.list(), "HT-2010-002")}));
        // Deleted through a second connection, as another client would do it, so this window's
        // list still shows a contract that is gone.
        f.t.openAnother()->exec("delete from pactinfo where htbh='HT-2010-002'");
        Msg::setNextAnswer(QMessageBox::Yes);
        child<QAction>(f.w.get(), "Menu_htgl_delete")->trigger();
        QCOMPARE(
            shownTexts(),
            QStringList({"提示|确实要批量删除选择中的这些合同资料吗？  (共计：2条)",
                         "批量删除错误|所选择合同编号为：HT-2010-002 的合同资料不存在，可能已被其它客户端删除！"}));
        // Of three contracts one was deleted above and one by the other connection. HT-2011-003
        // stays, although it was chosen and confirmed too.
        QCOMPARE(f.t.db().count("select count(*) from pactinfo"), 1);

        // Nothing is selected after this query, yet the delete command takes the one listed
        // contract. With the list empty the same command asks nothing and only says there is
        // nothing to delete.
        f.list().open("select * from pactinfo");
        Msg::setNextAnswer(QMessageBox::Yes);
        child<QAction>(f.w.get(), "Menu_htgl_delete")->trigger();
        QCOMPARE(f.list().count(), 0);
        child<QAction>(f.w.get(), "Menu_htgl_delete")->trigger();
        QCOMPARE(shownTexts().last(), QStringLiteral("提示|没有要删除的合同数据！"));
    }

    void contractVanishingDuringTheDeleteRollsBack()
    {
        if (TestDatabase::engine() != Engine::SQLite)
            QSKIP("the trigger that makes the row vanish is written for SQLite");
        ClientFixture f;
        add(f.t.db(), {"HT-A", "甲", "", 1, QDate::currentDate(), 0});
        add(f.t.db(), {"HT-B", "乙", "", 1, QDate::currentDate(), 0});
        // Deleting the change record of HT-A removes HT-B on the side. HT-B is thus still there
        // when the deletion starts and gone before it is finished, a state that a check at the
        // start cannot notice.
        f.t.db().exec("create trigger vanish after delete on htbgqk begin delete from pactinfo where htbh='HT-B'; end");
        f.t.db().exec("insert into htbgqk (htbh, bgbh) values ('HT-A', 'BG-1')");
        QString missing;
        try {
            contractlist::deleteContracts(f.dm->db(), {"HT-A", "HT-B"}, &missing);
            // Reached only if no exception came; QFAIL also leaves the test, so the counts below
            // are not read in that case.
            QFAIL("deleted although a contract vanished");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::RowMissing);
        }
        // Everything is back, including what the trigger removed: it ran within the same
        // transaction.
        QCOMPARE(f.t.db().count("select count(*) from pactinfo"), 2);
        QCOMPARE(f.t.db().count("select count(*) from htbgqk"), 1);
    }

    void commandsNameTheirActionsAndPermissions()
    {
        ClientFixture f;
        TfrmMain w(*f.dm);
        QStringList sources;
        // Compares the command table with the real window. A misspelt name in the table would
        // otherwise go unnoticed until someone used that menu item.
        for (const TfrmMain::Command &c : TfrmMain::commands()) {
            // An entry may have no permission, which is allowed. A name that is given must be a
            // real permission column.
            QVERIFY2(!c.permission || isPermissionColumn(QLatin1String(c.permission)), c.permission);
            // a menu item, or a button of the search bar
            QVERIFY2(w.findChild<QAction *>(QLatin1String(c.action)) ||
                         w.findChild<QAbstractButton *>(QLatin1String(c.action)),
                     c.action);
            sources << QLatin1String(c.action);
            // Further places that run the same command, such as a tool button or a popup entry;
            // these must exist as well.
            for (const char *source : c.alsoFrom) {
                QVERIFY2(w.findChild<QAction *>(QLatin1String(source)) ||
                             w.findChild<QAbstractButton *>(QLatin1String(source)),
                         source);
                sources << QLatin1String(source);
            }
        }
        // a source in two entries would run two commands
        QCOMPARE(QSet<QString>(sources.begin(), sources.end()).size(), sources.size());
    }

    void everySourceRunsItsCommand_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        // With an empty list or nothing selected each command stops at its own message. That
        // message tells which command a source has started, without anything being printed,
        // exported or deleted.
        const QString noDelete = QStringLiteral("提示|没有要删除的合同数据！");
        const QString noExport = QStringLiteral("提示|表格内没有要导出的合同信息记录！");
        QTest::newRow("delete menu") << "Menu_htgl_delete" << noDelete;
        QTest::newRow("delete tool button") << "TBtn_deleteht" << noDelete;
        QTest::newRow("delete popup") << "pop_DeleteHt" << noDelete;
        QTest::newRow("export menu") << "Menu_Print_HtInfoExport" << noExport;
        QTest::newRow("export popup") << "pop_ExportToExcel" << noExport;
        const QString noContract = QStringLiteral("提示|表格内没有要打印的当前合同信息！");
        QTest::newRow("print menu") << "Menu_Print_HtAndWyinfo" << noContract;
        QTest::newRow("print tool button") << "TBtn_printht" << noContract;
        QTest::newRow("print popup") << "pop_PrintHtinfo" << noContract;
        const QString noModify = QStringLiteral("提示|没有要修改的合同数据！");
        QTest::newRow("modify menu") << "Menu_htgl_modify" << noModify;
        QTest::newRow("modify popup") << "pop_EditHt" << noModify;
        const QString noneChosen = QStringLiteral("提醒|请在表格内用Shift或Ctrl键并配合鼠标左键选择要批量修改的合同！");
        QTest::newRow("batch class menu") << "Menu_htgl_edithtfl" << noneChosen;
        QTest::newRow("batch department popup") << "pop_BatchEditZrbm" << noneChosen;
    }

    void everySourceRunsItsCommand()
    {
        QFETCH(QString, source);
        QFETCH(QString, shown);
        MainFixture f;
        // No contract has this number, so the list is open but empty, and no row is selected.
        f.list().open("select * from pactinfo where htbh='none'");
        // Looked up as an action, so sources listed in the data must be actions, the tool buttons'
        // included. The button of the search bar would not be found this way.
        f.w->findChild<QAction *>(source)->trigger();
        QCOMPARE(shownTexts(), QStringList{shown});
    }

    void systemSettingsCheckTheDigitCount_data()
    {
        // In the rows that are refused, the last column is 4, the value written before the dialog
        // opens, which shows that nothing was saved.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("saved");  // wldwid_length afterwards
        QTest::newRow("ten digits") << "合同管家"
                                    << "10"
                                    << "提示|系统参数保存成功！" << 10;
        QTest::newRow("eleven") << "合同管家"
                                << "11"
                                << "提醒|往来单位编号位数最多只能为10位！" << 4;
        QTest::newRow("zero") << "合同管家"
                              << "0"
                              << "提醒|往来单位编号位数不能为零！" << 4;
        // An emptied field counts as 1 and is saved, while a typed zero is refused.
        QTest::newRow("emptied means one") << "合同管家"
                                           << ""
                                           << "提示|系统参数保存成功！" << 1;
        QTest::newRow("no title") << "  "
                                  << "5"
                                  << "提醒|软件名称不能为空！" << 4;
    }
    void systemSettingsCheckTheDigitCount()
    {
        QFETCH(QString, title);
        QFETCH(QString, digits);
        QFETCH(QString, shown);
        QFETCH(int, saved);
        MainFixture f;
        f.t.db().exec("update baseset set wldwid_length=4");
        const QString before = f.w->windowTitle();
        // Registered before the menu item is triggered, since the trigger returns only when the
        // dialog has closed.
        whenDialogOpens<Tfrmsystemset>(f.w.get(), [&](Tfrmsystemset *d) {
            child<QLineEdit>(d, "Edtsoftname")->setText(title);
            child<QLineEdit>(d, "wldwid_len_Edt")->setText(digits);
            click(d, "BitBtn1");
            // A refused input leaves the dialog open. Without closing it here the trigger below
            // would never return.
            if (d->isVisible())
                d->reject();
        });
        child<QAction>(f.w.get(), "Menu_system_xtcs_set")->trigger();
        QCOMPARE(shownTexts(), QStringList{shown});
        QCOMPARE(f.t.db().scalar("select wldwid_length from baseset").toInt(), saved);
        // the title changes at once, and only when saved
        QCOMPARE(f.w->windowTitle(), shown.endsWith("保存成功！") ? QStringLiteral("合同管家    [测试公司]") : before);
    }

    // The file settings show what the settings row holds and are saved with the rest; the size
    // limit stays within 1 to 2000 MB.
    void systemSettingsKeepTheFileSettings_data()
    {
        QTest::addColumn<bool>("storing");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("savedMb");
        // 5000 comes out as 2000 and 0 as 1: the number box pulls a value into its range, so no
        // message is expected in these rows either.
        QTest::newRow("switched on, larger") << true << 120 << 120;
        QTest::newRow("switched off") << false << 50 << 50;
        QTest::newRow("over the top") << true << 5000 << 2000;
        QTest::newRow("below one") << true << 0 << 1;
    }
    void systemSettingsKeepTheFileSettings()
    {
        QFETCH(bool, storing);
        QFETCH(int, typed);
        QFETCH(int, savedMb);
        ClientFixture f;
        // The stored switch starts as the opposite of what the row wants, so the test fails if the
        // dialog saves without taking over the check box.
        f.t.db().exec("update baseset set htwj_db=?, htwj_max_mb=?", {storing ? 0 : 1, 7});
        Tfrmsystemset d(*f.dm);
        QCOMPARE(child<QCheckBox>(&d, "Chkhtwj_db")->isChecked(), !storing);
        QCOMPARE(child<QSpinBox>(&d, "Spnhtwj_max_mb")->value(), 7);
        child<QCheckBox>(&d, "Chkhtwj_db")->setChecked(storing);
        child<QSpinBox>(&d, "Spnhtwj_max_mb")->setValue(typed);
        click(&d, "BitBtn1");
        QCOMPARE(shownTexts(), QStringList{"提示|系统参数保存成功！"});
        QCOMPARE(contractfiles::storedInDatabase(f.t.db()), storing);
        // The setting is kept in megabytes and read in bytes: 120 becomes 120 * 1024 * 1024 =
        // 125829120.
        QCOMPARE(contractfiles::limitBytes(f.t.db()), qint64(savedMb) * 1024 * 1024);
    }

    void companyInformationSavesTrimmedAndRetitles()
    {
        MainFixture f;
        // Gives the program a title that differs from the product's name, so the last check can
        // tell which of the two the window took.
        f.t.db().exec("update baseset set softname=?", {QStringLiteral("合同管家")});
        whenDialogOpens<Tfrmgsxx>(f.w.get(), [](Tfrmgsxx *d) {
            // A company name that is already set cannot be edited. The other fields can.
            QVERIFY(!child<QLineEdit>(d, "GsNameEdt")->isEnabled());
            QCOMPARE(child<QLineEdit>(d, "GsNameEdt")->text(), QStringLiteral("测试公司"));
            // The spaces around the name must be gone in the stored row.
            child<QLineEdit>(d, "FrEdt")->setText(QStringLiteral(" 张三 "));
            child<QLineEdit>(d, "PhoneEdt")->setText(QStringLiteral("010-12345678"));
            child<QLineEdit>(d, "AddressEdt")->setText(QStringLiteral("北京市海淀区"));
            click(d, "SureBtn");
        });
        child<QAction>(f.w.get(), "Menu_base_gsxxedit")->trigger();
        QCOMPARE(shownTexts(), QStringList{"成功|公司信息修改成功！"});
        QSqlQuery row = f.t.db().exec("select gs_fr, gs_dh, gs_dz from baseset");
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("张三"));
        QCOMPARE(row.value(2).toString(), QStringLiteral("北京市海淀区"));
        // the product's own name, not the program title
        QCOMPARE(f.w->windowTitle(), QStringLiteral("岚拓合同管理系统 V2.2 SQL网络版   [测试公司]"));
    }

    // A database made without a company name: the titles show the program title alone.
    void emptyCompanyNameLeavesTheTitleAlone()
    {
        MainFixture f;
        // With the company name empty the brackets must vanish too, not stay behind as an empty
        // pair.
        f.t.db().exec("update baseset set gs_name='', softname=?", {QStringLiteral("合同管家")});
        f.w->showContents();
        QCOMPARE(f.w->windowTitle(), QStringLiteral("合同管家"));
        // Saving the settings sets the title by another path than showContents, so it is checked
        // again with nothing changed in the dialog.
        whenDialogOpens<Tfrmsystemset>(f.w.get(), [](Tfrmsystemset *d) { click(d, "BitBtn1"); });
        child<QAction>(f.w.get(), "Menu_system_xtcs_set")->trigger();
        QCOMPARE(shownTexts(), QStringList{"提示|系统参数保存成功！"});
        QCOMPARE(f.w->windowTitle(), QStringLiteral("合同管家"));
    }

    // The company information gives such a database its name; from then on the name is fixed.
    void emptyCompanyNameIsFilledOnce()
    {
        MainFixture f;
        f.t.db().exec("update baseset set gs_name=''");
        // Carried out of the handler and checked afterwards: a failing check inside the handler
        // would leave only the handler, with the dialog still open.
        bool editable = false;
        whenDialogOpens<Tfrmgsxx>(f.w.get(), [&editable](Tfrmgsxx *d) {
            auto *name = child<QLineEdit>(d, "GsNameEdt");
            editable = name->isEnabled();
            name->setText(QStringLiteral(" 新公司 "));
            click(d, "SureBtn");
            // Closes the dialog if the save was refused, so that the test fails at its checks and
            // does not hang.
            if (d->isVisible())
                d->reject();
        });
        child<QAction>(f.w.get(), "Menu_base_gsxxedit")->trigger();
        QVERIFY(editable);
        QCOMPARE(shownTexts(), QStringList{"成功|公司信息修改成功！"});
        QCOMPARE(f.t.db().scalar("select gs_name from baseset").toString(), QStringLiteral("新公司"));
        // Titles are compared to the letter: after the company dialog there are three spaces
        // before the bracket, after showContents and the system settings four.
        QCOMPARE(f.w->windowTitle(), QStringLiteral("岚拓合同管理系统 V2.2 SQL网络版   [新公司]"));

        // Opened a second time, now with a stored name: the same field must be locked.
        bool fixed = false;
        whenDialogOpens<Tfrmgsxx>(f.w.get(), [&fixed](Tfrmgsxx *d) {
            fixed = !child<QLineEdit>(d, "GsNameEdt")->isEnabled();
            d->reject();
        });
        child<QAction>(f.w.get(), "Menu_base_gsxxedit")->trigger();
        QVERIFY(fixed);
    }

    void batchClassEditChangesTheChosenContracts()
    {
        MainFixture f;
        // The first and the last of three rows; the one between is HT-2010-002, which already has
        // the class chosen below.
        selectRows(child<DataGrid>(f.w.get(), "DBGridEh1"), {0, 2});
        whenDialogOpens<Tfrmedithtflbatch>(f.w.get(), [](Tfrmedithtflbatch *d) {
            QCOMPARE(child<QLabel>(d, "Lblhtcount")->text(), QStringLiteral("2"));
            // Saving without a class is refused and leaves the dialog open, so the same dialog can
            // go on to the valid choice.
            click(d, "BtnSave");
            QCOMPARE(shownTexts(), QStringList{"提醒|请选择要修改成的合同分类！"});
            child<QLineEdit>(d, "Edthtfl")->setText(QStringLiteral("办公用品"));
            Msg::setNextAnswer(QMessageBox::Yes);
            click(d, "BtnSave");
        });
        child<QAction>(f.w.get(), "Menu_htgl_edithtfl")->trigger();
        QCOMPARE(shownTexts(),
                 (QStringList{"提示|确实要将选择的2个合同分类全部修改成新的合同分类：办公用品 吗？",
                              "提醒|合同分类批量修改成功！"}));
        // 3 is the two changed contracts plus HT-2010-002, which had this class from the start.
        QCOMPARE(f.t.db().count("select count(*) from pactinfo where htfl=?", {QStringLiteral("办公用品")}), 3);
        // the list is read again
        QCOMPARE(f.list().value(2, QStringLiteral("htfl")).toString(), QStringLiteral("办公用品"));
    }

    void batchDepartmentEditCompletesAndRefusesQuotes()
    {
        MainFixture f;
        f.t.db().exec("insert into departset (departname, pyjm) values (?, 'CWB')", {QStringLiteral("财务部")});
        selectRows(child<DataGrid>(f.w.get(), "DBGridEh1"), {1});
        whenDialogOpens<Tfrmeditzrbmbatch>(f.w.get(), [](Tfrmeditzrbmbatch *d) {
            auto *box = child<QComboBox>(d, "Cmbzrbm");
            // Hands the box a focus-out event directly, so completion runs at once and does not
            // depend on which window the system holds active.
            const auto leave = [box] {
                QFocusEvent left(QEvent::FocusOut);
                QApplication::sendEvent(box, &left);
            };
            // The quotation mark is caught twice, on leaving the box and again on saving. The two
            // messages differ by one word, which shows that both checks ran.
            box->setCurrentText(QStringLiteral("财'务"));
            leave();
            click(d, "BtnSave");
            QCOMPARE(
                shownTexts(),
                (QStringList{"提示|输入的责任部门名称中不能带有引号！", "提示|输入的责任部门名称中不能出现引号！"}));
            // Leaving the box completes cw to the department whose initials, CWB, begin with it.
            box->setCurrentText(QStringLiteral("cw"));  // the short code, typed in lower case
            leave();
            QCOMPARE(box->currentText(), QStringLiteral("财务部"));
            // No keeps the dialog open and the contracts as they were. The second save asks the
            // same question again, hence two equal questions and one success message below.
            Msg::setNextAnswer(QMessageBox::No);
            click(d, "BtnSave");  // asked, not changed
            Msg::setNextAnswer(QMessageBox::Yes);
            click(d, "BtnSave");
        });
        child<QAction>(f.w.get(), "pop_BatchEditZrbm")->trigger();
        QCOMPARE(shownTexts(),
                 (QStringList{"提示|确实要将选择的1个合同分类全部修改成新的责任部门：财务部 吗？",
                              "提示|确实要将选择的1个合同分类全部修改成新的责任部门：财务部 吗？",
                              "提醒|责任部门批量修改成功！"}));
        // Only the one selected contract has the new department.
        QCOMPARE(f.t.db().count("select count(*) from pactinfo where zrbm=?", {QStringLiteral("财务部")}), 1);
    }

    // A window closed right after its name box was completed or refused: nothing more is said or
    // written, whichever way it closes (the operator may still be in the box). Once a department
    // batch crashed here: 财务'部 typed, refused, 财务部 typed, 取消.
    void closingAfterCompletion_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<int>("leave");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("retyped");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QStringList>("shown");
        struct Window
        {
            // The action that opens the window, the box to type in and the button that cancels,
            // each by object name.
            const char *name, *action, *field, *cancel;
            Qt::Key leave;
            const char *typed, *retyped;
            // Null where leaving the box says nothing; it becomes an empty list of expected
            // messages.
            const char *shown;  // what leaving said, if anything
        };
        // The two rows for the department batch differ in the key. Tab only leaves the box and
        // gets the message of that check; Enter gets the message of the save button's check.
        const Window windows[] = {
            {"department batch, Enter", "pop_BatchEditZrbm", "Cmbzrbm", "BtnExit", Qt::Key_Return, "财务'部", "财务部",
             "提示|输入的责任部门名称中不能出现引号！"},
            {"department batch, Tab", "pop_BatchEditZrbm", "Cmbzrbm", "BtnExit", Qt::Key_Tab, "财务'部", "财务部",
             "提示|输入的责任部门名称中不能带有引号！"},
            // chosen from the tree only: typing leaves the box empty
            {"class batch", "pop_BatchEditHtfl", "Edthtfl", "BtnExit", Qt::Key_Return, "办公'用品", "办公用品",
             "提醒|请选择要修改成的合同分类！"},
            {"contract department", "Menu_htgl_add", "Cmbzrbm", "BtnExit", Qt::Key_Tab, "财务'部", "财务部",
             "提示|输入的责任部门名称中不能带有引号！"},
            {"contract party", "Menu_htgl_add", "Edthtjf", "BtnExit", Qt::Key_Tab, "华'联", "华联公司",
             "提示|输入的单位名称中不能带有引号！"},
            {"combined search department", "Btnzuhe_search", "Cmbzrbm", "CancelBtn", Qt::Key_Tab, "财务'部", "财务部",
             nullptr},
        };
        // Each window is closed in four ways, which makes 24 rows with names such as "contract
        // party, Esc".
        for (const Window &w : windows) {
            for (const char *closing : {"取消", "Esc", "window closed", "box deleted"}) {
                QTest::addRow("%s, %s", w.name, closing)
                    << w.action << w.field << w.cancel << int(w.leave) << QString::fromUtf8(w.typed)
                    << QString::fromUtf8(w.retyped) << QString::fromUtf8(closing)
                    << (w.shown ? QStringList{QString::fromUtf8(w.shown)} : QStringList());
            }
        }
    }

    void closingAfterCompletion()
    {
        QFETCH(QString, action);
        QFETCH(QString, field);
        QFETCH(QString, cancel);
        QFETCH(int, leave);
        QFETCH(QString, typed);
        QFETCH(QString, retyped);
        QFETCH(QString, closing);
        QFETCH(QStringList, shown);
        MainFixture f;
        // The department and the company that the retyped names stand for, so that completion has
        // something to find while the window closes.
        f.t.db().exec("insert into departset (departname, pyjm) values (?, 'CWB')", {QStringLiteral("财务部")});
        f.t.db().exec("insert into wldwzl (dwmc, pyjm, lxr) values (?, 'HLGS', ?)",
                      {QStringLiteral("华联公司"), QStringLiteral("李四")});
        const QStringList before = registerRows(f.t.db());
        // The batch windows open only with contracts selected; the other windows do not need the
        // selection.
        selectRows(child<DataGrid>(f.w.get(), "DBGridEh1"), {0, 1});
        // Turns true at the very end of the handler. A check that fails inside it returns early,
        // and the test below then fails instead of passing with half the steps done.
        bool driven = false;
        whenDialogOpens<QDialog>(f.w.get(), [&](QDialog *d) {
            // Keys go to the widget with the focus, which a window has only once it is active.
            QVERIFY(QTest::qWaitForWindowActive(d));
            auto *box = child<QWidget>(d, field.toLatin1());
            box->setFocus(Qt::MouseFocusReason);
            typeText(typed);
            pressKey(Qt::Key(leave));
            box->setFocus(Qt::MouseFocusReason);  // back in the box, if the refusal did not bring it there
            // Selects the refused text so that typing replaces it; otherwise the new name would be
            // added to the old one.
            pressKey(Qt::Key_A, Qt::ControlModifier);
            typeText(retyped);
            // The case under test needs the focus in the box at the moment of closing. If it had
            // moved, the test would pass without trying anything.
            QVERIFY(box->hasFocus());
            if (closing == QLatin1String("取消"))
                click(d, cancel.toLatin1());
            else if (closing == QLatin1String("Esc"))
                pressKey(Qt::Key_Escape);
            else if (closing == QLatin1String("window closed"))
                d->close();
            else
                goWithTheFocus(d, box);
            driven = true;
        });
        // The combined search is opened by a button and has no action of that name, so it takes
        // the other branch.
        if (auto *menuItem = f.w->findChild<QAction *>(action))
            menuItem->trigger();
        else
            click(f.w.get(), action.toLatin1());
        QVERIFY(driven);
        // Just the message from leaving the box the first time, or none. A second one would mean
        // that closing had set off the check again.
        QCOMPARE(shownTexts(), shown);
        QCOMPARE(registerRows(f.t.db()), before);
    }

    void customFieldNamesReachTheGrid()
    {
        MainFixture f;
        auto *grid = child<DataGrid>(f.w.get(), "DBGridEh1");
        // Looks the title up by field name, since the place of a custom field in the grid does not
        // matter here. An unknown field gives an empty text.
        const auto titleOf = [grid](const QString &field) {
            for (const DataGrid::Column &c : grid->columns())
                if (c.field == field)
                    return c.title;
            return QString();
        };
        const QString original = titleOf(QStringLiteral("zdy1"));
        whenDialogOpens<Tfrmzdsz>(f.w.get(), [](Tfrmzdsz *names) {
            QCOMPARE(child<DataGrid>(names, "DBGrid1")->dataset()->count(), 6);
            // A dialog within a dialog: its handler is registered inside the outer one, before the
            // button that opens it is clicked.
            whenDialogOpens<Tfrmzdsz_edit>(names, [](Tfrmzdsz_edit *edit) {
                // The name with a quotation mark is refused and the dialog stays open. The second
                // try is saved without its outer spaces and closes it.
                child<QLineEdit>(edit, "NewNameEdt")->setText(QStringLiteral("质保'期"));
                click(edit, "SureBtn");
                child<QLineEdit>(edit, "NewNameEdt")->setText(QStringLiteral(" 质保期 "));
                click(edit, "SureBtn");
            });
            click(names, "ModifyBtn");
            names->reject();
        });
        child<QAction>(f.w.get(), "Menu_base_zdy")->trigger();
        QCOMPARE(shownTexts(), (QStringList{"提示|现字段名称中不能出现引号！", "提示|新字段名称修改成功！"}));
        // The grid has the new title without a restart, and the table checked next holds the same
        // name.
        QCOMPARE(titleOf(QStringLiteral("zdy1")), QStringLiteral("质保期"));
        QCOMPARE(f.t.db().scalar("select new_name from zdsz where zd='zdy1'").toString(), QStringLiteral("质保期"));

        // The defaults come back for all custom fields at once, and the grid follows: the title
        // read at the start is there again.
        whenDialogOpens<Tfrmzdsz>(f.w.get(), [](Tfrmzdsz *names) {
            click(names, "MorenBtn");
            names->reject();
        });
        child<QAction>(f.w.get(), "Menu_base_zdy")->trigger();
        QCOMPARE(shownTexts(), QStringList{"提示|所有的字段名称已恢复为默认值！"});
        QCOMPARE(titleOf(QStringLiteral("zdy1")), original);
    }

    void displaySettingsHideColumnsButNotTheMandatoryOnes()
    {
        MainFixture f;
        // Sets the state of each item, so whatever was selected before and is not in `titles` is
        // dropped.
        const auto select = [](QListWidget *list, const QStringList &titles) {
            for (int row = 0; row < list->count(); ++row)
                list->item(row)->setSelected(titles.contains(list->item(row)->text()));
        };
        whenDialogOpens<Tfrmfieldviewset>(f.w.get(), [&](Tfrmfieldviewset *d) {
            auto *shown = child<QListWidget>(d, "ListBox1");
            // A choice that mixes a mandatory column with a free one is refused as a whole; the
            // free one can still be chosen and moved in the next step.
            select(shown, {QStringLiteral("合同编号"), QStringLiteral("合同分类")});
            click(d, "BitBtn2");
            QCOMPARE(shownTexts(), QStringList{"提醒|合同编号和合同名称为必须显示项，不能设置成不显示！"});
            select(shown, {QStringLiteral("合同分类")});
            click(d, "BitBtn2");
            // Exactly one: the field has moved to the list of hidden ones and was not already put
            // there by the refused attempt.
            QVERIFY(
                child<QListWidget>(d, "CheckList")->findItems(QStringLiteral("合同分类"), Qt::MatchExactly).size() ==
                1);
            click(d, "Btnok");
        });
        child<QAction>(f.w.get(), "pop_GridViewSet")->trigger();
        QCOMPARE(shownTexts(), QStringList{"提示|表格字段显示设置成功！"});
        // Hidden fields stay in the table with is_show at 0; the grid reads this and keeps the
        // column, only not visible.
        QCOMPARE(f.t.db().scalar("select is_show from fieldshow where field='htfl'").toInt(), 0);
        for (const DataGrid::Column &c : child<DataGrid>(f.w.get(), "DBGridEh1")->columns())
            if (c.field == QStringLiteral("htfl"))
                QVERIFY(!c.visible);
    }

    void layoutSaveKeepsWidthsAndUniquePlaces()
    {
        MainFixture f;
        // stored places with gaps: places written for the shown columns alone would meet a hidden one's
        f.t.db().exec("update fieldshow set index_id=index_id*2");
        f.t.db().exec("update fieldshow set is_show=0 where field='htfl'");
        f.w->applyDisplaySettings();
        auto *grid = child<DataGrid>(f.w.get(), "DBGridEh1");
        grid->view()->setColumnWidth(1, 333);
        child<QAction>(f.w.get(), "pop_GridViewSave")->trigger();
        QCOMPARE(shownTexts(), QStringList{"提示|表格属性保存成功！"});
        QCOMPARE(f.t.db().scalar("select f_width from fieldshow where field=?", {grid->columns()[1].field}).toInt(),
                 333);
        // As many different places as rows means that no two columns share one, hidden columns
        // included.
        QCOMPARE(f.t.db().count("select count(distinct index_id) from fieldshow"),
                 f.t.db().count("select count(*) from fieldshow"));
        // Read back from the table, so the width seen now is the saved one and not just what the
        // view still had.
        f.w->applyDisplaySettings();
        QCOMPARE(grid->view()->columnWidth(1), 333);
    }

    void commandsAskTheirPermission_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("delete") << "Menu_htgl_delete";
        // The popup entry is a second way to the same command and must not get past the
        // permission.
        QTest::newRow("delete from the popup") << "pop_DeleteHt";
        QTest::newRow("operators") << "Menu_system_czy_add_edit";
        QTest::newRow("permissions") << "Menu_system_czy_quanxian";
        QTest::newRow("report layouts") << "Menu_Print_ModifyPrintPage";
    }

    void commandsAskTheirPermission()
    {
        QFETCH(QString, action);
        MainFixture f;
        // A new operator to whom no permission has been given.
        f.t.owner().exec("insert into operator (czy, pass) values (?, '')", {QStringLiteral("录入员")});
        share::current_czy = QStringLiteral("录入员");
        // A Yes lies ready, so if the permission were not asked the deletion would go through, and
        // the count of 3 at the end would show it.
        Msg::setNextAnswer(QMessageBox::Yes);
        f.w->findChild<QAction *>(action)->trigger();
        QCOMPARE(shownTexts(), QStringList{"提示|对不起，您没有这个权限！"});
        QCOMPARE(f.t.db().count("select count(*) from pactinfo"), 3);
    }

    // After a login the reminders show by themselves when the installation asks for them.
    void remindersAfterLogin()
    {
        MainFixture f;
        f.t.db().exec("update baseset set httx_alert=1");
        QString shown;
        // Runs while the reminder window is open and blocking. It notes the name and closes the
        // window; if no window is open by then, the name stays empty and the test fails.
        QTimer::singleShot(1500, f.w.get(), [&shown] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown = modal->objectName();
                modal->close();
            }
        });
        f.w->showContents();
        // Waits by running the event loop, which the reminder window needs in order to appear at
        // all.
        QTRY_COMPARE_WITH_TIMEOUT(shown, QStringLiteral("Tfrmhttx"), 5000);
    }

    // While working, a contract coming into the reminder window is told without a box (here, with
    // no system tray, in the status bar), every 15 minutes unless the workstation says otherwise.
    void remindersWhileWorking()
    {
        MainFixture f;
        auto *timer = f.w->findChild<QTimer *>("reminderTimer");
        // The timer exists from the start but stands still until the settings ask for reminders
        // and the contents are loaded again.
        QVERIFY(timer && !timer->isActive());  // the installation does not ask for reminders
        f.t.db().exec("update baseset set httx_alert=1, httx_days=7");
        f.w->showContents();  // the window at login would follow in a second; the test is over by then
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 15 * 60 * 1000);

        // Raises the timer's signal directly, so the test need not wait 15 minutes.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QCOMPARE(f.w->statusBar()->currentMessage(), QString());  // what the login's window listed
        // Starts in two days, well within the seven set above, and is not among what was known at
        // the last check.
        f.t.db().exec("insert into pactinfo (htbh, htmc, start_date) values ('HT-NEW', '新合同', ?)",
                      {QDate::currentDate().addDays(2).toString("yyyy-MM-dd")});
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QCOMPARE(f.w->statusBar()->currentMessage(),
                 QStringLiteral("合同及通知提醒：即将开始的合同 1 项：HT-NEW 新合同"));
        // A modal window would interrupt the operator's work; the status bar is the only place the
        // news may appear.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void listPrintCoversEveryContractWhateverTheListShows()
    {
        MainFixture f;
        // Narrows the list to one contract, so a print that followed the list would lack the other
        // two.
        f.searchFor(QStringLiteral("合同名称"), QStringLiteral("销售"));
        QCOMPARE(f.list().count(), 1);
        QString printed;
        // Called while the preview is shown. It writes the pages to a PDF file and takes the text
        // out of it, so what is checked is the printed result and not the query.
        ReportPreview::setWhileShown([&](ReportPages &pages, const QString &title) {
            QCOMPARE(title, QStringLiteral("合同资料列表"));
            QTemporaryDir dir;
            QVERIFY(reportoutput::writePdf(pages, dir.filePath("list.pdf")));
            // Spaces are taken out so that gaps in the extracted text cannot split a contract
            // number.
            printed = pdfText(dir.filePath("list.pdf"), {}).remove(u' ');
        });
        f.w->findChild<QAction *>("Menu_Print_HtAll")->trigger();
        // The handler is kept outside the test and refers to its local variables, so it has to be
        // taken away before they go.
        ReportPreview::setWhileShown({});
        QVERIFY(shownTexts().isEmpty());
        for (const char *number : {"HT-2010-001", "HT-2010-002", "HT-2011-003"})
            QVERIFY2(printed.contains(QLatin1String(number)), number);
    }

    void contractFieldsAgreeWithTheTable()
    {
        const TableDef *contracts = schema::table("pactinfo");
        QList<int> searchOrders;
        for (const ContractColumn &c : contractColumns()) {
            // Null when the table has no such column, that is, when a field name in the list is
            // misspelt or outdated.
            const ColumnDef *column = contracts->column(QLatin1String(c.field));
            QVERIFY2(column, c.field);
            // Money, bit and date columns have a kind of their own; whatever else the table holds
            // is treated as text.
            const FieldKind kind = column->kind == ColumnKind::Money ? FieldKind::Money
                : column->kind == ColumnKind::Bit                    ? FieldKind::Bit
                : column->kind == ColumnKind::DateText               ? FieldKind::Date
                                                                     : FieldKind::Text;
            QVERIFY2(c.kind == kind, c.field);
            // A place of 0 means that the field is not offered in the quick search.
            if (c.searchOrder > 0)
                searchOrders << c.searchOrder;
        }
        // the quick search's places are 1, 2, 3, … without gaps or twins
        std::sort(searchOrders.begin(), searchOrders.end());
        // 1, 2, 4 fails at the third place because 4 is not 3, and 1, 2, 2 fails there as well, so
        // gaps and twins are both caught.
        for (int i = 0; i < searchOrders.size(); ++i)
            QCOMPARE(searchOrders[i], i + 1);
    }

    void quickSearchOffersItsFieldsInOrder()
    {
        MainFixture f;
        auto *fields = child<QComboBox>(f.w.get(), "Cmbfield");
        QStringList items;
        for (int i = 0; i < fields->count(); ++i)
            items << fields->itemText(i);
        // The text begins with a space, so splitting it gives an empty first entry: the blank
        // choice that stands before the fields.
        QCOMPARE(items,
                 QStringLiteral(" 合同编号 合同名称 合同分类 收付类型 合同金额 货币类型 结算方式 签订日期 "
                                "合同状态 所属项目 合同形式 执行方式 责任部门 责任人 业务员 合同标的 开始日期 "
                                "结束日期 合同甲方 甲方负责人 合同乙方 乙方负责人 合同主要内容 合同异常情况 "
                                "电子合同路径 实物合同位置 合同是否归档 录入日期 录入人 修改人 修改日期 备注")
                     .split(u' '));
    }

    void secondStartKeepsTheWindowState_data()
    {
        // What matters is that a minimised window comes back without losing its maximised state,
        // and that a window already open is left as it is.
        QTest::addColumn<Qt::WindowStates>("before");
        QTest::addColumn<Qt::WindowStates>("after");
        QTest::newRow("maximised stays maximised")
            << Qt::WindowStates(Qt::WindowMaximized) << Qt::WindowStates(Qt::WindowMaximized);
        QTest::newRow("normal stays normal") << Qt::WindowStates() << Qt::WindowStates();
        QTest::newRow("minimised comes back") << Qt::WindowStates(Qt::WindowMinimized) << Qt::WindowStates();
        QTest::newRow("minimised from maximised comes back maximised")
            << (Qt::WindowMinimized | Qt::WindowMaximized) << Qt::WindowStates(Qt::WindowMaximized);
    }

    void secondStartKeepsTheWindowState()
    {
        QFETCH(Qt::WindowStates, before);
        QFETCH(Qt::WindowStates, after);
        // A bare widget is enough, since bringToFront takes any window.
        QWidget window;
        window.setWindowState(before);
        window.show();
        bringToFront(&window);
        // Whether the window is active is up to the window system, so that flag is left out of the
        // comparison.
        QCOMPARE(window.windowState() & ~Qt::WindowActive, after);
    }

    void treeWidthComesBackAfterRestart_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("screenWidth");
        // Widths on both sides of what a window might choose by itself, on large and small
        // screens, so that a default cannot pass for the saved value.
        QTest::newRow("narrow tree, wide screen") << 140 << 1900;
        QTest::newRow("wide tree, wide screen") << 330 << 1900;
        QTest::newRow("narrow tree, small screen") << 150 << 900;
    }

    // The window gets its full size only after it is shown (as a maximised window does).
    void treeWidthComesBackAfterRestart()
    {
        QFETCH(int, width);
        QFETCH(int, screenWidth);
        MainFixture f;
        // Showing and resizing come after the contents are loaded. The events must be processed
        // before sizes are read, or the layout would still be the old one.
        const auto showFull = [&] {
            f.w->show();
            f.w->resize(screenWidth, 800);
            QCoreApplication::processEvents();
        };
        showFull();
        auto *splitter = child<QSplitter>(f.w.get(), "Splitter2");
        splitter->setSizes({width, splitter->width() - width});
        // Read back from the tree, because the splitter may adjust the width it was asked for.
        // This figure is what has to be stored and restored.
        const int saved = child<QTreeWidget>(f.w.get(), "TreeView1")->width();
        child<QAction>(f.w.get(), "pop_savetreeviewwidth")->trigger();
        QCOMPARE(shownTexts(), QStringList{"提醒|导航栏宽度保存成功！"});
        QCOMPARE(f.t.db().scalar("select main_treeview_width from baseset").toInt(), saved);

        // the next start loads the contents before the window is shown
        f.w = std::make_unique<TfrmMain>(*f.dm);
        share::login_ok = 1;
        f.w->showContents();
        showFull();
        QCOMPARE(child<QTreeWidget>(f.w.get(), "TreeView1")->width(), saved);
    }

    void keywordWildcardsMatchThemselves_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        // In a LIKE pattern the underscore stands for any character, so unescaped it would match
        // all four numbers. Only the one that contains it may be found.
        QTest::newRow("underscore") << "_" << QStringList{"HT_1"};
        QTest::newRow("underscore inside") << "T_" << QStringList{"HT_1"};
        QTest::newRow("percent") << "%" << QStringList{"HT%2"};
        QTest::newRow("escape character") << "\\" << QStringList{"HT\\3"};
        // The backslash must be searched as itself and must not swallow the character after it.
        QTest::newRow("escape before a letter") << "\\3" << QStringList{"HT\\3"};
        QTest::newRow("plain text") << "ht" << QStringList{"HT%2", "HTX4", "HT\\3", "HT_1"};
    }

    void keywordWildcardsMatchThemselves()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        ClientFixture f;
        // HTX4 holds no special character; it is the one that turns up wrongly when a wildcard is
        // not escaped.
        for (const char *number : {"HT_1", "HT%2", "HT\\3", "HTX4"})
            add(f.t.db(), {number, "", "", 0, QDate::currentDate(), 0});
        contractlist::Refusal refused;
        const auto q = contractlist::keywordSearch(f.dm->db(), QStringLiteral("合同编号"), keyword, &refused);
        // Empty if the search was refused, so this has to hold before the query is used.
        QVERIFY(q);
        f.dm->UniQry1().open(q->sql, q->values);
        // numbers() sorts its result, so the expected list is sorted the same way.
        found.sort();
        QCOMPARE(numbers(f.dm->UniQry1()), found);
    }

    void completionWildcardsMatchThemselves_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("completed");
        // As a wildcard, z_ would also fit ZSF, the code of the name stored first, and complete to
        // the wrong person.
        QTest::newRow("underscore in the short code") << "z_" << QStringLiteral("张_三");
        // The sign occurs in the name and not in its code BF, so completion has to look into the
        // names as well.
        QTest::newRow("percent in the name") << "%" << QStringLiteral("百分%");
        QTest::newRow("no name with the escape character") << "\\" << QString();
        QTest::newRow("plain initials") << "zs" << QStringLiteral("张三丰");
    }

    void completionWildcardsMatchThemselves()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, completed);
        ClientFixture f;
        for (const auto &[name, code] : {std::pair{"张三丰", "ZSF"}, {"张_三", "Z_S"}, {"百分%", "BF"}})
            f.t.db().exec("insert into ywyset (ywy, pyjm) values (?, ?)",
                          {QString::fromUtf8(name), QString::fromUtf8(code)});
        // No match becomes an empty text here, which is what the row with the escape character
        // expects.
        QCOMPARE(contractlist::completion(f.dm->db(), QStringLiteral("业务员"), keyword).value_or(QString()),
                 completed);
    }

    void contractDeletedElsewhereLeavesTheList_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QStringList>("left");
        // A single contract and a batch report the loss with different boxes, but in both cases
        // the list afterwards has the same two contracts left.
        QTest::newRow("one") << QStringList{"HT-2010-002"}
                             << "提醒|准备删除的这条合同记录不存在，可能已经被其它客户端删除！"
                             << QStringList{"HT-2010-001", "HT-2011-003"};
        QTest::newRow("several")
            << QStringList{"HT-2011-003", "HT-2010-002"}
            << "批量删除错误|所选择合同编号为：HT-2010-002 的合同资料不存在，可能已被其它客户端删除！"
            << QStringList{"HT-2010-001", "HT-2011-003"};
    }

    void contractDeletedElsewhereLeavesTheList()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, warning);
        QFETCH(QStringList, left);
        MainFixture f;
        QList<int> rows;
        for (const QString &number : selected)
            rows << rowOf(f.list(), number);
        selectRows(child<DataGrid>(f.w.get(), "DBGridEh1"), rows);
        // In both rows of the data the last contract is HT-2010-002, so the current row is the one
        // that is about to vanish.
        f.list().setCurrentRow(rows.last());
        f.t.openAnother()->exec("delete from pactinfo where htbh='HT-2010-002'");
        Msg::setNextAnswer(QMessageBox::Yes);
        child<QAction>(f.w.get(), "Menu_htgl_delete")->trigger();
        QCOMPARE(shownTexts().last(), warning);
        // Although nothing was deleted from here, the list is read again and the contract that is
        // gone leaves it. HT-2011-003, selected in the second row, stays.
        QCOMPARE(numbers(f.list()), left);
        // Three less the one deleted by the other connection.
        QCOMPARE(f.t.db().count("select count(*) from pactinfo"), 2);
    }

    // The combined search replaces the list; 显示全部 brings the whole register back.
    void combinedSearchFromTheSearchBar()
    {
        MainFixture f;
        whenDialogOpens<Tfrmhtzhsearch>(f.w.get(), [](Tfrmhtzhsearch *d) {
            // The conditions are combined with "and": all three names contain this word, and just
            // one of the contracts is archived.
            child<QLineEdit>(d, "Edthtmc")->setText(QStringLiteral("合同"));
            child<QComboBox>(d, "Cmbsfgd")->setCurrentText(QStringLiteral("已归档"));
            click(d, "SearchBtn");
        });
        click(f.w.get(), "Btnzuhe_search");
        QCOMPARE(numbers(f.list()), QStringList{"HT-2011-003"});
        click(f.w.get(), "BtnAll");
        QCOMPARE(f.list().count(), 3);
    }

    void noBusyCursorOverTheExportDialog()
    {
        MainFixture f;
        // Starts as true, so the test cannot pass if the check on the dialog never ran.
        bool busy = true;
        bool opened = false;
        whenFileDialogOpens(f.w.get(), [&] {
            opened = true;
            // Null means that no override cursor is set, so the operator sees the normal pointer
            // while choosing a file.
            busy = QGuiApplication::overrideCursor() != nullptr;
        });
        Msg::setNextAnswer(QMessageBox::Yes);
        // Returns only after the file dialog has been cancelled by the handler above, so both
        // flags are settled by the next line.
        child<QAction>(f.w.get(), "Menu_Print_HtInfoExport")->trigger();
        QVERIFY(opened);
        QVERIFY(!busy);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
