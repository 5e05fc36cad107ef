/*
 * Tests how grid columns keep their titles, fields and visibility, and how the main window's list
 * behaves around them. The first tests place bare DataGrids over a Dataset on a TestDatabase; the
 * later ones use MainFixture, which opens the main window on two contracts, and some of them
 * change the fieldshow table before applyDisplaySettings() takes it up. Messages are collected by
 * Msg, so init() discards leftovers before each test. The last two tests cover a lost database
 * session and the cursor during an export.
 */
#include "client/foundation/Tfrmrelogin.h"
#include "client/foundation/datagrid.h"
#include "client/register/TfrmMain.h"
#include "common/widgets/filedialog.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

DataGrid::Column column(const QString &field, const QString &title, bool visible = true)
{
    DataGrid::Column c;
    c.field = field;
    c.title = title;
    c.visible = visible;
    return c;
}

QString titleAt(const DataGrid &grid, int position)
{
    return grid.view()->model()->headerData(position, Qt::Horizontal).toString();
}

QString cellAt(const DataGrid &grid, int row, int position)
{
    return grid.view()->model()->index(row, position).data().toString();
}

void addContract(Database &db, const QString &number, const QString &name)
{
    db.exec("insert into pactinfo (htbh, htmc, htfl) values (?, ?, '')", {number, name});
}

// Two contracts and the main window over them, logged in.
struct MainFixture : ClientFixture
{
    // Filled in the constructor body, after the contracts are inserted. As a member of the derived
    // struct it is destroyed before the data module it was built on, which belongs to the base.
    std::unique_ptr<TfrmMain> w;
    MainFixture()
    {
        addContract(t.db(), QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        addContract(t.db(), QStringLiteral("HT-2"), QStringLiteral("销售合同"));
        share::current_czy = QStringLiteral("系统管理员");
        w = std::make_unique<TfrmMain>(*dm);
        share::login_ok = 1;
        w->showContents();
    }
    DataGrid *grid() { return child<DataGrid>(w.get(), "DBGridEh1"); }
};

// What happens to the list after the display settings were applied.
enum class Reload { Refresh, Search, TreeClick };

void reload(MainFixture &f, Reload how)
{
    switch (how) {
    case Reload::Refresh:
        click(f.w.get(), "BtnAll");
        break;
    case Reload::Search:
        child<QComboBox>(f.w.get(), "Cmbfield")->setCurrentText(QStringLiteral("合同编号"));
        // Both contract numbers contain HT, so this search keeps the two rows that the caller
        // counts.
        child<QLineEdit>(f.w.get(), "Edtsearch")->setText(QStringLiteral("HT"));
        click(f.w.get(), "BtnSearch");
        break;
    case Reload::TreeClick: {
        auto *tree = child<QTreeWidget>(f.w.get(), "TreeView1");
        // The tree signals a new current item only when it changes. Clearing it first makes the
        // next line a change even if the first item was already current.
        tree->setCurrentItem(nullptr);
        tree->setCurrentItem(tree->topLevelItem(0));
        break;
    }
    }
}

}  // namespace

// Lets the data table and QFETCH carry a Reload. It has to stand at global scope and before the
// first use.
Q_DECLARE_METATYPE(Reload)

class TestGridColumns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // exportAsksWithoutTheBusyCursor() switches this off for a while, so it is set again for
        // every test and data row.
        Msg::setAnswerUnasked(true);
        Msg::takeShown();
    }

    void titlesStayWithTheirGrid()
    {
        TestDatabase t;
        addContract(t.db(), QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        Dataset list(&t.db(), QStringLiteral("pactinfo"));
        list.open("select * from pactinfo");
        DataGrid mine, twin;
        mine.setDataset(&list);
        twin.setDataset(&list);
        mine.setColumns({column("htbh", "编号"), column("htmc", "名称")});
        twin.setColumns({column("htbh", "合同编号"), column("htmc", "合同名称")});
        // Reopening the shared dataset reaches both grids, and each must still show its own
        // titles. Were the titles kept in the dataset, the later setColumns() would win and
        // position 0 would read 合同编号 in both.
        list.open(list.sql());
        QCOMPARE(titleAt(mine, 0), QStringLiteral("编号"));
        QCOMPARE(titleAt(mine, 1), QStringLiteral("名称"));
        QCOMPARE(titleAt(twin, 0), QStringLiteral("合同编号"));
    }

    void positionsMayShareAField()
    {
        TestDatabase t;
        addContract(t.db(), QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        Dataset list(&t.db(), QStringLiteral("pactinfo"));
        list.open("select * from pactinfo");
        DataGrid grid;
        grid.setDataset(&list);
        // Positions 0 and 2 both show htmc under different titles, so a column has to be
        // identified by its position: a look-up by field would find just one of the two.
        grid.setColumns({column("htmc", "名称"), column("htbh", "编号"), column("htmc", "名称二")});
        QCOMPARE(grid.view()->model()->columnCount(), 3);
        for (int position : {0, 2}) {
            QVERIFY(!grid.view()->isColumnHidden(position));
            QCOMPARE(cellAt(grid, 0, position), QStringLiteral("采购合同"));
        }
        QCOMPARE(cellAt(grid, 0, 1), QStringLiteral("HT-1"));
        QCOMPARE(titleAt(grid, 2), QStringLiteral("名称二"));
    }

    void findDialogOnCtrlF()
    {
        TestDatabase t;
        addContract(t.db(), QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        addContract(t.db(), QStringLiteral("HT-2"), QStringLiteral("销售合同"));
        addContract(t.db(), QStringLiteral("HT-3"), QStringLiteral("合同"));
        Dataset list(&t.db(), QStringLiteral("pactinfo"));
        list.open("select * from pactinfo order by htbh");
        DataGrid grid;
        grid.setDataset(&list);
        grid.setColumns({column("htbh", "编号"), column("htmc", "名称")});
        grid.show();
        QApplication::setActiveWindow(&grid);
        // Focus and key events need an active window, so the test waits for it before it presses
        // Ctrl+F.
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.view()->setFocus();
        QTest::keyClick(grid.view(), Qt::Key_F, Qt::ControlModifier);
        // The dialog must not block: keyClick() returns while it is still open, and the test finds
        // it as a child of the grid.
        auto *dialog = grid.findChild<QDialog *>();
        QVERIFY(dialog && dialog->isVisible());

        child<QLineEdit>(dialog, "EdtText")->setText(QStringLiteral("合同"));
        // 合同 is part of all three names, so Next stops at row 0, then at row 1, and Previous goes
        // back to row 0. With whole cells only, Next passes over 销售合同 in row 1 and stops at row 2,
        // whose name is exactly 合同.
        click(dialog, "BtnNext");
        QCOMPARE(list.currentRow(), 0);
        click(dialog, "BtnNext");
        QCOMPARE(list.currentRow(), 1);
        click(dialog, "BtnPrevious");
        QCOMPARE(list.currentRow(), 0);
        child<QCheckBox>(dialog, "ChkWholeCell")->setChecked(true);
        click(dialog, "BtnNext");
        QCOMPARE(list.currentRow(), 2);
        QCOMPARE(grid.selectedRows(), QList<int>{2});
        // A search without a match reports it and leaves the current row where it was, at row 2.
        child<QLineEdit>(dialog, "EdtText")->setText(QStringLiteral("租赁"));
        click(dialog, "BtnNext");
        QCOMPARE(shownTexts(), QStringList{"查找|没有找到“租赁”。"});
        QCOMPARE(list.currentRow(), 2);
    }

    void renamedTitleSurvivesReloads_data()
    {
        QTest::addColumn<Reload>("how");
        QTest::newRow("refresh") << Reload::Refresh;
        QTest::newRow("search") << Reload::Search;
        QTest::newRow("tree click") << Reload::TreeClick;
    }
    void renamedTitleSurvivesReloads()
    {
        QFETCH(Reload, how);
        MainFixture f;
        f.t.db().exec("update fieldshow set f_name=? where field='htbh'", {QStringLiteral("编号")});
        // The window takes up the changed title here; the reload that follows must not bring the
        // earlier one back.
        f.w->applyDisplaySettings();
        reload(f, how);
        QCOMPARE(titleAt(*f.grid(), 0), QStringLiteral("编号"));
        QCOMPARE(f.dm->UniQry1().count(), 2);
    }

    void reorderedDisplaySettingsShowBothPositions()
    {
        MainFixture f;
        // the first two positions both name the contract's name
        f.t.owner().exec("update fieldshow set field='htmc', f_name=? where field='htbh'", {QStringLiteral("名称")});
        f.w->applyDisplaySettings();
        DataGrid *grid = f.grid();
        for (int position : {0, 1}) {
            QVERIFY(!grid->view()->isColumnHidden(position));
            // Compared with the dataset's own first row rather than a fixed name, so the test
            // doesn't depend on the order of the list.
            QCOMPARE(cellAt(*grid, 0, position), f.dm->UniQry1().value(0, "htmc").toString());
        }
        QCOMPARE(titleAt(*grid, 0), QStringLiteral("名称"));
        // Only the settings row of htbh was changed, so position 1 keeps its field and its title.
        QCOMPARE(titleAt(*grid, 1), QStringLiteral("合同名称"));
    }

    void lostDatabaseConnectionIsRegained()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("ending a session from outside needs PostgreSQL");
        MainFixture f;
        // as when the database restarts: the workstation's session ends under it
        f.t.owner().exec("select pg_terminate_backend(pid) from pg_stat_activity "
                         "where datname = current_database() and pid <> pg_backend_pid()");
        // The owner's session spared itself, so only the program's own connection is dead when
        // this click needs it. The failure must give exactly one message; takeShown() also empties
        // the record, so the check after the second click starts clean.
        click(f.w.get(), "BtnAll");
        const QList<Msg::Shown> failed = Msg::takeShown();
        QCOMPARE(failed.size(), 1);
        QVERIFY(!failed.first().text.trimmed().isEmpty());  // the error's own text
        QVERIFY(!f.grid()->view()->isColumnHidden(0));      // the grid keeps its columns

        click(f.w.get(), "BtnAll");  // the next action opens the connection again, no new login needed
        QVERIFY(shownTexts().isEmpty());
        QCOMPARE(f.dm->UniQry1().count(), 2);
        QVERIFY(cellAt(*f.grid(), 0, 0).startsWith(QStringLiteral("HT-")));
        Tfrmrelogin relogin(*f.dm);
        // A window opened afterwards reads its user list through the regained connection.
        QCOMPARE(child<QComboBox>(&relogin, "UserCmb")->count(), 1);
    }

    void exportAsksWithoutTheBusyCursor()
    {
        MainFixture f;
        // From here on only the export question has a prepared answer. The error box that follows
        // opens for real, and the timer below has to close it.
        Msg::setAnswerUnasked(false);
        Msg::setNextAnswer(QMessageBox::Yes);  // export the list?
        FileDialog::setNextFileName(QStringLiteral("/nonexistent-folder/list.xlsx"));
        QList<bool> busyUnderBoxes;
        QTimer closer;
        // The timer fires inside the box's own event loop while trigger() is still waiting. It
        // notes whether a busy cursor was set at that moment, then closes the box so that the test
        // can go on.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                busyUnderBoxes << (QGuiApplication::overrideCursor() != nullptr);
                box->done(QMessageBox::Ok);
            }
        });
        closer.start(10);
        child<QAction>(f.w.get(), "Menu_Print_HtInfoExport")->trigger();
        closer.stop();
        Msg::setAnswerUnasked(true);
        const QStringList shown = shownTexts();
        // The folder doesn't exist, so writing fails and this error must be the last message.
        QCOMPARE(shown.last(), QStringLiteral("错误|路径不存在或者文件不可写(其它程序已经打开了此文件！)"));
        // One entry means that one box was seen, and false that no override cursor lay over it.
        // The next check makes sure that none is left behind after the failed export.
        QCOMPARE(busyUnderBoxes, QList<bool>{false});
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QTEST_MAIN(TestGridColumns)
#include "tst_gridcolumns.moc"
