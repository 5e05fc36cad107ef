/*
 * Checks the register of business partners from number proposal to printing, partly through its
 * windows and partly through the functions beneath them. PartnerFixture supplies a small class
 * tree. The tests add partners to wldwzl, act on a window or call partners and partnerimport
 * directly, and compare messages, lists and table rows. Classes are stored twice, as an id and as
 * a name, and several tests check that the two go together. Lists read the table when they are
 * opened or refreshed, so rows inserted behind an open window need a refresh first.
 */
#include "client/foundation/datagrid.h"
#include "client/output/reportoutput.h"
#include "client/output/reportpreview.h"
#include "client/reference/Tfrmwldw_in_excel.h"
#include "client/reference/Tfrmwldwzl.h"
#include "client/reference/Tfrmwldwzl_add.h"
#include "client/reference/Tfrmwldwzl_search.h"
#include "client/reference/partnerimport.h"
#include "client/reference/partners.h"
#include "common/widgets/filedialog.h"
#include "tests/support/clientfixture.h"
#include "tests/support/pdftext.h"
#include "tests/support/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Partner classes: 供应商 (1) with the subclass 材料商 (2), and 客户 (3).
struct PartnerFixture : ClientFixture
{
    PartnerFixture()
    {
        share::current_czy = QStringLiteral("系统管理员");
        // The ids are given explicitly because tests compare lbid with them. The short codes in
        // pyjm are what the class search and the query form accept in place of a name.
        t.db().exec("insert into dwfl (id, pid, fl_name, pyjm) values (1, 0, ?, 'GYS'), (2, 1, ?, 'CLS'), "
                    "(3, 0, ?, 'KH')",
                    {QStringLiteral("供应商"), QStringLiteral("材料商"), QStringLiteral("客户")});
    }
    // Inserts directly, past the editor's checks. The class id and name are stored as given and
    // not matched with each other, so callers must pass a pair from the tree. Without them the
    // partner has id 0 and no class.
    void addPartner(const QString &number, const QString &name, int classId = 0, const QString &className = {},
                    const QString &contact = {})
    {
        t.db().exec("insert into wldwzl (dwbh, dwmc, lbid, flmc, lxr) values (?, ?, ?, ?, ?)",
                    {number, name, classId, className, contact});
    }
    // In list order, so comparisons cover the sorting too.
    QStringList numbers(const Dataset &list)
    {
        QStringList found;
        for (int row = 0; row < list.count(); ++row)
            found << list.value(row, QStringLiteral("dwbh")).toString();
        return found;
    }
};

QTreeWidgetItem *node(QTreeWidget *tree, const QString &text)
{
    // The search is recursive because 材料商 lies below 供应商 and not at the top level.
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    // Gives null when no node has this text, as value() returns a default for an index outside the
    // list.
    return found.value(0);
}

void fill(QWidget *window, const char *name, const QString &text)
{
    // setText emits textChanged but not textEdited. What the windows derive while text is entered,
    // such as the short code from the name, therefore has to react to textChanged.
    child<QLineEdit>(window, name)->setText(text);
}

}  // namespace

// Each slot makes its own PartnerFixture. Tests with a _data slot run once for each of its rows.
class TestPartners : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numberProposal_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<QStringList>("entered");  // in entry order
        QTest::addColumn<QString>("proposed");     // empty: nothing
        QTest::newRow("first of four digits") << 4 << QStringList{} << "0001";
        QTest::newRow("first of ten") << 10 << QStringList{} << "0000000001";
        QTest::newRow("first of one") << 1 << QStringList{} << "1";
        // Without a partner to continue from, the digit count alone shapes the number. Ten digits
        // still work and eleven give no proposal.
        QTest::newRow("first, digit count out of range") << 11 << QStringList{} << "";
        QTest::newRow("after 0009") << 4 << QStringList{"0009"} << "0010";
        // The digit count pads but does not cut: 12345 has five digits against a count of 4, and
        // 12346 follows in full.
        QTest::newRow("longer than the count") << 4 << QStringList{"0009", "12345"} << "12346";
        // The partner entered last decides. 50 is higher but older, so 03 leads to 04.
        QTest::newRow("the last entered, not the highest") << 2 << QStringList{"50", "03"} << "04";
        // A-1 cannot be counted on from, and the search does not go back to the earlier 0001.
        QTest::newRow("last one not a number") << 4 << QStringList{"0001", "A-1"} << "";
        // 0007 was entered with four digits. The next number is 8, padded to the new count of six.
        QTest::newRow("new digit count from the next one") << 6 << QStringList{"0007"} << "000008";
    }
    void numberProposal()
    {
        QFETCH(int, digits);
        QFETCH(QStringList, entered);
        QFETCH(QString, proposed);
        PartnerFixture f;
        f.t.db().exec("update baseset set wldwid_length=?", {digits});
        // The order of insertion matters here, since the proposal continues from the partner
        // entered last.
        for (const QString &number : entered)
            f.addPartner(number, QStringLiteral("单位") + number);
        // No proposal becomes an empty text, so the rows can write it as "" and the same value
        // fits the editor's field below.
        QCOMPARE(partners::nextNumber(f.t.db()).value_or(QString()), proposed);

        // the editor's button proposes it and goes on to the name
        Dataset list(&f.dm->db(), QStringLiteral("wldwzl"));
        list.open(partners::AllPartners);
        Tfrmwldwzl_add editor(*f.dm, list, Tfrmwldwzl_add::Mode::Add);
        click(&editor, "BitBtn1");
        QCOMPARE(child<QLineEdit>(&editor, "Edtdwbh")->text(), proposed);
    }

    void savingChecksInOrder_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("focus");
        // Each row breaks one rule and leaves the other values valid, so the message and the focus
        // point to that rule. A single space counts as no number.
        QTest::newRow("no number") << " "
                                   << "华信"
                                   << "提示|往来单位编号不能为空！"
                                   << "Edtdwbh";
        QTest::newRow("quote in the number") << "00'1"
                                             << "华信"
                                             << "提示|往来单位编号中不能出现引号！"
                                             << "Edtdwbh";
        QTest::newRow("no name") << "0002"
                                 << ""
                                 << "提示|往来单位名称不能为空！"
                                 << "Edtdwmc";
        // This refusal has its own caption instead of 提示. The expected texts hold the caption and
        // the message, joined by "|".
        QTest::newRow("number taken") << "0001"
                                      << "华信"
                                      << "单位编号重复|该往来单位编号已存在！请重新输入。"
                                      << "Edtdwbh";
    }
    void savingChecksInOrder()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QString, focus);
        PartnerFixture f;
        f.addPartner("0001", QStringLiteral("岚拓科技"));
        Dataset list(&f.dm->db(), QStringLiteral("wldwzl"));
        list.open(partners::AllPartners);
        Tfrmwldwzl_add editor(*f.dm, list, Tfrmwldwzl_add::Mode::Add);
        editor.show();
        fill(&editor, "Edtdwbh", number);
        fill(&editor, "Edtdwmc", name);
        click(&editor, "BtnSave");
        QCOMPARE(shownTexts(), QStringList{shown});
        // A window without a focus widget yields an empty name, so the comparison fails with a
        // readable message and does not dereference null.
        QCOMPARE(editor.focusWidget() ? editor.focusWidget()->objectName() : QString(), focus);
        // One partner before and one after: the refused save reached neither the table nor the
        // open list.
        QCOMPARE(f.t.db().count("select count(*) from wldwzl"), 1);
        QCOMPARE(list.count(), 1);
    }

    void addingStaysOpenForTheNext()
    {
        PartnerFixture f;
        Dataset list(&f.dm->db(), QStringLiteral("wldwzl"));
        list.open(partners::AllPartners);
        Tfrmwldwzl_add editor(*f.dm, list, Tfrmwldwzl_add::Mode::Add);
        // The class is preset by name alone. The stored row below must then hold its id as well, 2
        // for 材料商.
        editor.presetClass(QStringLiteral("材料商"));
        editor.show();
        // The window is shown at this point, so the panel is hidden on purpose: a partner being
        // added has no neighbours to step to.
        QVERIFY(!child<QWidget>(&editor, "NavigationPanel")->isVisible());
        fill(&editor, "Edtdwbh", QStringLiteral(" 0001 "));
        fill(&editor, "Edtdwmc", QStringLiteral("华信建筑"));
        // One letter for each character: 华信建筑 gives HXJZ.
        QCOMPARE(child<QLineEdit>(&editor, "Edtpyjm")->text(), QStringLiteral("HXJZ"));  // from the name
        fill(&editor, "Edtlxr", QStringLiteral("王经理"));
        // The line break at the end is expected to be trimmed away on saving.
        child<QPlainTextEdit>(&editor, "Edtbz")->setPlainText(QStringLiteral("长期合作\n"));
        click(&editor, "BtnSave");
        QCOMPARE(shownTexts(), QStringList{"提示|往来单位资料添加成功！"});
        QVERIFY(editor.isVisible());
        // After saving, the editor is cleared for the next partner, and the preset class goes too.
        QVERIFY(child<QLineEdit>(&editor, "Edtdwbh")->text().isEmpty());
        QVERIFY(child<QLineEdit>(&editor, "Edtdwfl")->text().isEmpty());
        QCOMPARE(list.count(), 1);  // the list shows it at once
        // Read from the table itself, to compare what was stored and not what the list shows.
        QSqlQuery row = f.t.db().exec("select dwbh, dwmc, lbid, flmc, pyjm, lxr, bz from wldwzl");
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("0001"));  // stored trimmed
        QCOMPARE(row.value(2).toInt(), 2);
        QCOMPARE(row.value(3).toString(), QStringLiteral("材料商"));
        QCOMPARE(row.value(4).toString(), QStringLiteral("HXJZ"));
        QCOMPARE(row.value(6).toString(), QStringLiteral("长期合作"));
    }

    void modifyingChecksOnlyAChangedNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shown");
        // The number is compared with the other partners only. Keeping 0002 is allowed although
        // the table already contains it, in the partner's own row.
        QTest::newRow("same number") << "0002"
                                     << "提示|往来单位资料修改成功！";
        QTest::newRow("a free number") << "0009"
                                       << "提示|往来单位资料修改成功！";
        QTest::newRow("another partner's") << "0001"
                                           << "单位编号重复|该往来单位编号已存在！请重新输入。";
    }
    void modifyingChecksOnlyAChangedNumber()
    {
        QFETCH(QString, number);
        QFETCH(QString, shown);
        PartnerFixture f;
        f.addPartner("0001", QStringLiteral("岚拓科技"));
        f.addPartner("0002", QStringLiteral("华信建筑"), 3, QStringLiteral("客户"));
        // The name would give HXJZ. Storing the shorter HX shows that loading a partner keeps its
        // saved code and does not derive a new one.
        f.t.db().exec("update wldwzl set pyjm='HX' where dwbh='0002'");
        Dataset list(&f.dm->db(), QStringLiteral("wldwzl"));
        list.open(partners::AllPartners);
        // The editor in Modify mode opens on the current row, here 0002.
        list.setCurrentRow(1);
        Tfrmwldwzl_add editor(*f.dm, list, Tfrmwldwzl_add::Mode::Modify);
        editor.show();
        QCOMPARE(editor.windowTitle(), QStringLiteral("修改往来单位资料"));
        QCOMPARE(child<QLineEdit>(&editor, "Edtpyjm")->text(), QStringLiteral("HX"));  // the stored code wins
        QVERIFY(!child<QWidget>(&editor, "BitBtn1")->isVisible());
        fill(&editor, "Edtdwbh", number);
        // A second change next to the number. After a refusal no partner may have this contact,
        // which shows that the row was not saved in part.
        fill(&editor, "Edtlxr", QStringLiteral("李四"));
        click(&editor, "BtnSave");
        QCOMPARE(shownTexts(), QStringList{shown});
        // The rows with a success message are the ones that save, and the checks below follow from
        // that. In Modify mode the editor closes after saving, unlike in Add mode.
        const bool saved = shown.endsWith(QStringLiteral("成功！"));
        QCOMPARE(editor.isVisible(), !saved);
        QCOMPARE(f.t.db().count("select count(*) from wldwzl where lxr=?", {QStringLiteral("李四")}), saved ? 1 : 0);
        // Looked up by name, since the number may just have changed. A refused change must leave
        // 0002 in place.
        QCOMPARE(f.t.db().scalar("select dwbh from wldwzl where dwmc=?", {QStringLiteral("华信建筑")}).toString(),
                 saved ? number : QStringLiteral("0002"));
    }

    void navigationStopsAtTheEnds()
    {
        PartnerFixture f;
        f.addPartner("0001", QStringLiteral("岚拓科技"));
        f.addPartner("0002", QStringLiteral("华信建筑"));
        Dataset list(&f.dm->db(), QStringLiteral("wldwzl"));
        list.open(partners::AllPartners);
        Tfrmwldwzl_add editor(*f.dm, list, Tfrmwldwzl_add::Mode::Modify);
        // The editor opens on the first of two partners, so there is no previous one.
        click(&editor, "Btnpre");
        QCOMPARE(shownTexts(), QStringList{"提示|已经到第一条数据记录！"});
        // Typed on 0001 and not saved. Stepping to 0002 loads that partner over the text, and the
        // message check further down shows that no question was asked.
        fill(&editor, "Edtdwmc", QStringLiteral("未保存的名称"));
        click(&editor, "Btnnext");
        QCOMPARE(child<QLineEdit>(&editor, "Edtdwmc")->text(), QStringLiteral("华信建筑"));  // changes dropped
        // Next has already reached the second and last partner, so Btnlast has nowhere to go and
        // says so.
        click(&editor, "Btnlast");
        QCOMPARE(shownTexts(), QStringList{"提示|已经到最后一条数据记录！"});
        click(&editor, "Btnfirst");
        QCOMPARE(child<QLineEdit>(&editor, "Edtdwbh")->text(), QStringLiteral("0001"));
    }

    void classTreeFiltersExactly()
    {
        PartnerFixture f;
        f.addPartner("0001", QStringLiteral("岚拓科技"), 1, QStringLiteral("供应商"));
        f.addPartner("0002", QStringLiteral("钢材厂"), 2, QStringLiteral("材料商"));
        f.addPartner("0003", QStringLiteral("华信建筑"), 3, QStringLiteral("客户"));
        Tfrmwldwzl w(*f.dm);
        auto *tree = child<QTreeWidget>(&w, "TreeView1");
        // The top item is the heading of the tree and not a class of its own. Selecting it lifts
        // the filter, as the end of the test shows.
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("往来单位分类"));
        QCOMPARE(f.numbers(w.list()), (QStringList{"0001", "0002", "0003"}));
        tree->setCurrentItem(node(tree, QStringLiteral("供应商")));
        QCOMPARE(f.numbers(w.list()), QStringList{"0001"});  // not its subclass's partners
        // the search box finds a class by its short code, typed in lower case
        child<QLineEdit>(&w, "Edtsearch")->setText(QStringLiteral("cl"));
        // The typed "cl" is the start of CLS. Moving the tree to 材料商 also filters the list, just
        // as choosing the node by hand does.
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("材料商"));
        QCOMPARE(f.numbers(w.list()), QStringList{"0002"});
        // The code KH starts with k, so a search that merely dropped the quote would move to 客户.
        // The selection has to stay where it was.
        child<QLineEdit>(&w, "Edtsearch")->setText(QStringLiteral("k'"));  // ignored
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("材料商"));
        tree->setCurrentItem(tree->topLevelItem(0));
        QCOMPARE(w.list().count(), 3);
    }

    void doubleClickChoosesOrModifies()
    {
        PartnerFixture f;
        f.addPartner("0001", QStringLiteral("岚拓科技"), 0, {}, QStringLiteral("张三"));
        {
            // In Pick mode a double click takes the partner and hands its data back through
            // chosen(), without opening the editor.
            Tfrmwldwzl w(*f.dm, nullptr, Tfrmwldwzl::Mode::Pick);
            w.show();
            QTableView *view = child<DataGrid>(&w, "DBGridEh1")->view();
            // The signal is emitted directly, so the test does not depend on the position of the
            // cell on screen.
            Q_EMIT view->doubleClicked(view->model()->index(0, 1));
            QVERIFY(w.chosen());
            QCOMPARE(w.chosen()->name, QStringLiteral("岚拓科技"));
            QCOMPARE(w.chosen()->contact, QStringLiteral("张三"));
        }
        Tfrmwldwzl w(*f.dm);
        QVERIFY(!child<QWidget>(&w, "TBtnChoice")->isEnabled());
        // Has to be scheduled before the double click below, because the editor it opens is modal
        // and blocks until it is closed. The timeout then runs inside the editor's own event loop.
        QTimer::singleShot(0, &w, [] {
            auto *editor = qobject_cast<Tfrmwldwzl_add *>(QApplication::activeModalWidget());
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), QStringLiteral("修改往来单位资料"));
            editor->reject();
        });
        QTableView *view = child<DataGrid>(&w, "DBGridEh1")->view();
        Q_EMIT view->doubleClicked(view->model()->index(0, 1));
        // Outside Pick mode a double click leads to the editor, and chosen() stays empty.
        QVERIFY(!w.chosen());
    }

    void emptyListAndDeleting()
    {
        PartnerFixture f;
        Tfrmwldwzl w(*f.dm);
        // Each button refuses on its own account with its own text, and the messages are expected
        // in the order of the clicks.
        for (const char *button : {"TBtnModify", "TBtnDelete", "TBtnPrint", "TBtnExcel"})
            QTest::mouseClick(child<QToolButton>(&w, button), Qt::LeftButton);
        QCOMPARE(
            shownTexts(),
            (QStringList{"提示|没有要修改的往来单位资料！", "提示|没有要删除的往来单位资料！",
                         "提示|表格内没有要打印的往来单位数据！", "提示|表格内没有要导出到EXCEL的往来单位数据！"}));
        f.addPartner("0001", QStringLiteral("岚拓科技"));
        // A contract that names the partner as a party. It does not prevent the deletion, and its
        // text must still be there afterwards.
        f.t.db().exec("insert into pactinfo (htbh, htjf) values ('HT-1', ?)", {QStringLiteral("岚拓科技")});
        // The partner was inserted past the window, whose list is still empty. Without the refresh
        // the delete button would refuse as it did above.
        QTest::mouseClick(child<QToolButton>(&w, "TBtnRefresh"), Qt::LeftButton);
        // Queued first, since the question comes up while the click is being handled.
        Msg::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(child<QToolButton>(&w, "TBtnDelete"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提示|确实要删除往来单位〖0001〗，《岚拓科技》吗？"});
        QCOMPARE(f.t.db().count("select count(*) from wldwzl"), 0);
        // contracts keep the name as text
        QCOMPARE(f.t.db().count("select count(*) from pactinfo where htjf=?", {QStringLiteral("岚拓科技")}), 1);
    }

    void buttonsAskTheirPermission_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("permission");
        // The second value is the column of the operator table that holds the permission for this
        // button.
        QTest::newRow("add") << "TBtnAdd"
                             << "base_wldwzl_add";
        QTest::newRow("modify") << "TBtnModify"
                                << "base_wldwzl_edit";
        QTest::newRow("delete") << "TBtnDelete"
                                << "base_wldwzl_delete";
        QTest::newRow("import") << "TBtnInExcel"
                                << "base_wldwzl_inexcel";
    }
    void buttonsAskTheirPermission()
    {
        QFETCH(QString, button);
        QFETCH(QString, permission);
        PartnerFixture f;
        f.addPartner("0001", QStringLiteral("岚拓科技"));
        f.t.owner().exec("insert into operator (czy, pass) values (?, '')", {QStringLiteral("录入员")});
        // The column name is put into the statement because a column cannot be bound as a value.
        // Just this one permission is taken away, so the refusal must come from it.
        f.t.owner().exec(QStringLiteral("update operator set %1=0 where czy=?").arg(permission),
                         {QStringLiteral("录入员")});
        // Replaces the administrator set by the fixture, before the window is created.
        share::current_czy = QStringLiteral("录入员");
        Tfrmwldwzl w(*f.dm);
        // With yes waiting, a delete button that skipped the permission check would go through.
        // The count of 1 below would then fail.
        Msg::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(child<QToolButton>(&w, qPrintable(button)), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提示|对不起，您没有这个权限！"});
        QCOMPARE(f.t.db().count("select count(*) from wldwzl"), 1);
    }

    void queryForm_data()
    {
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("found");
        // An empty form sets no condition and lists the whole register.
        QTest::newRow("nothing filled") << false << ""
                                        << "" << QStringList{"0001", "0002", "0003"};
        QTest::newRow("fuzzy name") << false << "建"
                                    << "" << QStringList{"0002", "0003"};
        // The conditions are combined: 建 alone finds two partners, and the class narrows them to
        // the one that is a 客户.
        QTest::newRow("fuzzy name and class") << false << "建"
                                              << "客户" << QStringList{"0003"};
        QTest::newRow("exact class") << true << ""
                                     << "客户" << QStringList{"0003"};
        // 建 occurs in two names but is nobody's whole name, so the exact search finds nothing.
        QTest::newRow("exact is the whole name") << true << "建"
                                                 << "" << QStringList{};
        QTest::newRow("class by its short code") << false << ""
                                                 << "kh" << QStringList{"0003"};
        QTest::newRow("a quote is searched for") << false << "O'Brien"
                                                 << "" << QStringList{"0004"};
    }
    void queryForm()
    {
        QFETCH(bool, exact);
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QStringList, found);
        PartnerFixture f;
        f.addPartner("0001", QStringLiteral("岚拓科技"), 1, QStringLiteral("供应商"));
        f.addPartner("0002", QStringLiteral("建材厂"), 2, QStringLiteral("材料商"));
        f.addPartner("0003", QStringLiteral("华信建筑"), 3, QStringLiteral("客户"));
        // Added just for the row that looks for it. Otherwise the row with nothing filled would
        // find a fourth partner.
        if (name.contains(u'\''))
            f.addPartner("0004", QStringLiteral("O'Brien"));
        Tfrmwldwzl w(*f.dm);
        Tfrmwldwzl_search form(*f.dm);
        form.show();
        form.activateWindow();
        // Leaving the class field is what completes it, and focus events reach widgets only while
        // their window is active.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(child<QComboBox>(&form, "Edtdwfl")->count(), 3);  // every class but the root
        child<QRadioButton>(&form, exact ? "Opt2" : "Opt1")->setChecked(true);
        fill(&form, "Edtdwmc", name);
        auto *classes = child<QComboBox>(&form, "Edtdwfl");
        // The class field gets the focus before its text, so that moving on to the name field
        // below really leaves it. That step turns kh into 客户 before the search.
        classes->setFocus();
        classes->setCurrentText(className);
        child<QLineEdit>(&form, "Edtdwmc")->setFocus();  // leaving the class completes it
        click(&form, "BtnSearch");
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The form only builds the statement and its values. The window runs them, and the test
        // passes them on itself because the form was opened on its own.
        w.openList(form.query().sql, form.query().values);
        QCOMPARE(f.numbers(w.list()), found);
    }

    void importIsAllOrNothing_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");  // number, name, class
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("imported");
        const QList<QStringList> good = {{"0101", "华信建筑", "客户"}, {" 0102 ", "钢材厂", "材料商"}};
        QTest::newRow("all good") << good << "" << 2;
        QTest::newRow("empty sheet") << QList<QStringList>{} << "" << 0;
        QTest::newRow("no number in line 4") << (good + QList<QStringList>{{"", "第三家", ""}})
                                             << "要导入的EXCEL数据中，第4行的单位编号为空，不能导入！" << 0;
        // The repeated 0101 is not registered yet, but the row with the same number two lines
        // earlier counts, and the text is the same as for a registered one.
        QTest::newRow("number repeated in the sheet")
            << (good + QList<QStringList>{{"0101", "又一家", ""}})
            << "要导入的EXCEL数据中，第4行的单位编号在数据库中重复，请检查！" << 0;
        // 0001 is put into the register by the test before it imports.
        QTest::newRow("number already registered")
            << QList<QStringList>{{"0001", "华信建筑", ""}}
            << "要导入的EXCEL数据中，第2行的单位编号在数据库中重复，请检查！" << 0;
        QTest::newRow("no name") << QList<QStringList>{{"0103", " ", ""}}
                                 << "要导入的EXCEL数据中，第2行的单位名称为空，不能导入！" << 0;
        QTest::newRow("quote in a number") << QList<QStringList>{{"01'03", "华信建筑", ""}}
                                           << "要导入的EXCEL数据中，第2行的单位编号中有引号，不能导入！" << 0;
    }
    void importIsAllOrNothing()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, refusal);
        QFETCH(int, imported);
        PartnerFixture f;
        f.addPartner("0001", QStringLiteral("岚拓科技"));
        // the sheet's columns in another order than the register's
        QStringList titles = partnerimport::titles();
        // Moves the first title to the end, so an import that went by position instead of by title
        // would put values into the wrong columns.
        titles.move(0, titles.size() - 1);
        QList<QStringList> sheet;
        for (const QStringList &r : rows) {
            // A row of empty cells, filled by title. The three titles must exist in the list,
            // because indexOf gives -1 for a missing one and that is no valid position.
            QStringList cells(titles.size());
            cells[titles.indexOf(QStringLiteral("单位编号"))] = r[0];
            cells[titles.indexOf(QStringLiteral("单位名称"))] = r[1];
            cells[titles.indexOf(QStringLiteral("单位分类"))] = r[2];
            sheet << cells;
        }
        QList<int> progress;
        // The callback receives the number of rows done so far. For the two good rows that makes 1
        // and then 2.
        const partnerimport::Outcome outcome =
            partnerimport::run(f.t.db(), titles, sheet, [&](int done, int) { progress << done; });
        QCOMPARE(outcome.refusal, refusal);
        QCOMPARE(outcome.imported, imported);
        QCOMPARE(f.t.db().count("select count(*) from wldwzl"), 1 + imported);
        if (imported == 0)
            return;
        QCOMPARE(progress, (QList<int>{1, 2}));
        QSqlQuery row =
            f.t.db().exec("select dwbh, pyjm, lbid, flmc from wldwzl where dwmc=?", {QStringLiteral("钢材厂")});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("0102"));  // trimmed
        // The sheet has no short code filled in, so the import derives GCC from the name 钢材厂, as
        // the editor does.
        QCOMPARE(row.value(1).toString(), QStringLiteral("GCC"));
        QCOMPARE(row.value(2).toInt(), 2);
        // a class the tree does not know keeps its name, without an id
        f.t.db().exec("update dwfl set fl_name=? where id=3", {QStringLiteral("大客户")});
        // A second import into the same database. The number 0200 is still free, and 客户 no longer
        // names a class since the update above, so the class is the only unusual thing about this
        // row.
        QVERIFY(partnerimport::run(f.t.db(), titles, {[&] {
                                       QStringList cells(titles.size());
                                       cells[titles.indexOf(QStringLiteral("单位编号"))] = QStringLiteral("0200");
                                       cells[titles.indexOf(QStringLiteral("单位名称"))] = QStringLiteral("新客户");
                                       cells[titles.indexOf(QStringLiteral("单位分类"))] = QStringLiteral("客户");
                                       return cells;
                                   }()})
                    .refusal.isEmpty());
        QSqlQuery unknown = f.t.db().exec("select lbid, flmc from wldwzl where dwbh='0200'");
        QVERIFY(unknown.next());
        // Checked with isNull because toInt would turn both a null and a stored 0 into 0.
        QVERIFY(unknown.value(0).isNull());
        QCOMPARE(unknown.value(1).toString(), QStringLiteral("客户"));
    }

    void importNeedsEveryTitle()
    {
        PartnerFixture f;
        QStringList titles = partnerimport::titles();
        titles.removeAll(QStringLiteral("税号"));
        // Every cell is filled, so the missing title is the only thing wrong. It is reported by an
        // exception, whereas a bad row comes back as the refusal text of the outcome.
        QVERIFY_THROWS_EXCEPTION(partnerimport::ImportError,
                                 partnerimport::run(f.t.db(), titles, {QStringList(titles.size(), "1")}));
        QCOMPARE(f.t.db().count("select count(*) from wldwzl"), 0);
    }

    void importReadsRealWorkbooks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("partners");  // afterwards, with the one already registered
        // The same seven cases for both workbook formats, with the same messages expected from
        // each.
        for (const char *kind : {"xls", "xlsx"}) {
            // Adds a row named like its file, for example partners-ok.xls, and returns it so that
            // the caller can append the message and the count.
            const auto row = [kind](const char *name) -> QTestData & {
                return QTest::addRow("%s.%s", name, kind) << QStringLiteral("%1.%2").arg(name, kind);
            };
            // Three imported partners and the one registered before make 4. The refused files
            // below leave that 1.
            row("partners-ok") << "提醒|数据导入成功！本次共导入数据3条。" << 4;
            row("partners-empty-number") << "提示|要导入的EXCEL数据中，第4行的单位编号为空，不能导入！" << 1;
            row("partners-duplicate-number")
                << "提示|要导入的EXCEL数据中，第4行的单位编号在数据库中重复，请检查！" << 1;
            row("partners-unknown-class") << "提醒|数据导入成功！本次共导入数据2条。" << 3;
            // The captions differ by outcome: 错误 for a file that cannot be used, 提示 for a refused
            // row and 提醒 for a finished import.
            row("partners-missing-title") << "错误|Excel文件的第1行缺少列标题“税号”，不能导入！" << 1;
            // A sheet with titles and no rows is a successful import of nothing, not an error.
            row("partners-empty-sheet") << "提醒|数据导入成功！本次共导入数据0条。" << 1;
            // The empty text tells the test to compare just the beginning of the message, as the
            // rest depends on the reason the reader gives.
            row("not-a-workbook") << "" << 1;
        }
    }
    void importReadsRealWorkbooks()
    {
        QFETCH(QString, file);
        QFETCH(QString, shown);
        QFETCH(int, partners);
        PartnerFixture f;
        // the class is found by its name: 供应商 is class 4 here
        f.t.db().exec("update dwfl set fl_name=? where id=1", {QStringLiteral("一级供应商")});
        // The former 供应商, id 1, has just been renamed, so the name now belongs to id 4 alone. An
        // import that relied on fixed ids would store 1 and fail below.
        f.t.db().exec("insert into dwfl (id, pid, fl_name, pyjm) values (4, 0, ?, 'GYS')", {QStringLiteral("供应商")});
        f.addPartner("0001", QStringLiteral("岚拓科技"));
        Tfrmwldwzl list(*f.dm);
        Tfrmwldw_in_excel form(*f.dm);
        // Queued for the file dialog that BitBtn1 opens. TEST_DATA is a string literal supplied by
        // the build.
        FileDialog::setNextFileName(QDir(QStringLiteral(TEST_DATA)).filePath(file));
        click(&form, "BitBtn1");
        click(&form, "Btnok");
        const QStringList texts = shownTexts();
        // Checked first, because the lines below read texts[0] and need it to exist.
        QCOMPARE(texts.size(), 1);
        if (shown.isEmpty())
            QVERIFY2(texts[0].startsWith(QStringLiteral("错误|无法读取Excel文件：")), qPrintable(texts[0]));
        else
            QCOMPARE(texts[0], shown);
        QCOMPARE(f.t.db().count("select count(*) from wldwzl"), partners);
        // the path stays after a refusal, and goes after an import
        QCOMPARE(child<QLineEdit>(&form, "Edtexcelpath")->text().isEmpty(), shown.startsWith(QStringLiteral("提醒")));
        // Holds for both formats of the file. The partner W001 must carry the name of its class
        // and the id which that name has in this tree.
        if (file.startsWith(QStringLiteral("partners-ok"))) {
            QSqlQuery row = f.t.db().exec("select lbid, flmc from wldwzl where dwbh='W001'");
            QVERIFY(row.next());
            QCOMPARE(row.value(1).toString(), QStringLiteral("供应商"));
            QCOMPARE(row.value(0).toInt(), 4);
        }
    }

    void importNeedsAFile()
    {
        PartnerFixture f;
        Tfrmwldw_in_excel form(*f.dm);
        // No file has been chosen, so the import stops with a reminder and reads nothing.
        click(&form, "Btnok");
        QCOMPARE(shownTexts(), QStringList{"提醒|请选择要导入数据的外部EXCEL文件！"});
    }

    void printShowsTheListWithItsTotal()
    {
        PartnerFixture f;
        f.addPartner("0001", QStringLiteral("岚拓科技"));
        f.addPartner("0002", QStringLiteral("华信建筑"));
        Tfrmwldwzl w(*f.dm);
        QString printed;
        QTemporaryDir dir;
        // The callback runs while the preview is up and gets its pages, so it has to be set before
        // the click.
        ReportPreview::setWhileShown([&](ReportPages &pages, const QString &) {
            const QString file = dir.filePath(QStringLiteral("partners.pdf"));
            // On failure this leaves only the callback. The text then stays empty, and the check
            // after the click fails too.
            QVERIFY(reportoutput::writePdf(pages, file));
            // Spaces are removed so that the comparison does not depend on how the text was spaced
            // in the PDF.
            printed = pdfText(file).remove(u' ');
        });
        QTest::mouseClick(child<QToolButton>(&w, "TBtnPrint"), Qt::LeftButton);
        // The callback refers to local variables of this test, so it must not stay registered
        // after they are gone.
        ReportPreview::setWhileShown({});
        // The total counts the partners in the list, two here. On failure the whole extracted text
        // is printed.
        QVERIFY2(printed.contains(QStringLiteral("华信建筑")) &&
                     printed.contains(QStringLiteral("往来单位数量合计：2")),
                 qPrintable(printed));
        QCOMPARE(shownTexts(), QStringList{});
    }
};

// As the test class stands in this .cpp file, the moc output is included right after it; the meta
// object comes from there.
QTEST_MAIN(TestPartners)
#include "tst_partners.moc"
