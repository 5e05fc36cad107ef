/*
 * Runs the same tests over three trees, partner classes, contract classes and projects, which
 * share one window class and one name form but differ in table, titles, messages and some rules.
 * Trees lists what each should be called, and the data rows pass an index into it. TreeFixture
 * fills the chosen table, opens the window and works its buttons; nodes must be inserted before
 * open() for the window to show them. Because the name form is modal, its actions are queued on a
 * timer before the button is pressed. Results are read from the tree widget, the table and the
 * recorded messages.
 */
#include "client/foundation/classtree.h"
#include "client/reference/treewindow.h"
#include "common/db/treedefs.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <memory>

namespace {

// Each tree as its windows and table are named, written out here so a slip in the tree
// definitions shows.
struct Names
{
    Tree tree;
    // `tag` labels the data rows. `table` and `nameColumn` go into SQL, `nameEdit` and
    // `parentLabel` are object names inside the name form, and `root` is the text of the top node.
    const char *tag, *table, *nameColumn, *nameEdit, *parentLabel, *root;
    // `window` and `nameForm` are object names and the captions are window titles, where adding
    // and modifying use the same form under different titles.
    const char *window, *caption, *nameForm, *newCaption, *modifyCaption;
};
// The order is fixed: tests write 0, 1 and 2 for partner classes, contract classes and projects,
// and the message arrays further down are indexed the same way. A new tree also needs an entry in
// those arrays and a higher bound in the loops.
const Names Trees[] = {
    {Tree::PartnerClasses, "partner classes", "dwfl", "fl_name", "Edtdwflmc", "Lblflname", "往来单位分类", "Tfrmdwfl",
     "往来单位分类", "Tfrmdwfl_add", "新增往来单位分类", "修改往来单位分类"},
    {Tree::ContractClasses, "contract classes", "htfl", "htfl_name", "Edthtflmc", "Lblhtflname", "合同分类", "Tfrmhtfl",
     "合同分类设置", "Tfrmhtfl_add", "新增合同分类名称", "修改合同分类名称"},
    {Tree::Projects, "projects", "xmgl", "xm_name", "Edtxmflmc", "Lblxmflname", "项目分类", "Tfrmxmgl", "项目管理",
     "Tfrmxmgl_add", "新增项目分类名称", "修改项目分类名称"},
};

// The window is a member here while the data module comes from the base, so the window is
// destroyed first, before the module it was built on.
struct TreeFixture : ClientFixture
{
    const Names &names;
    std::unique_ptr<TreeWindow> w;

    // `tree` indexes Trees without a range check, so it must be 0 to 2. The current operator is a
    // global: partnerClassButtonsFollowThePermission replaces it after construction, and the next
    // fixture sets it back.
    explicit TreeFixture(int tree) : names(Trees[tree]) { share::current_czy = QStringLiteral("系统管理员"); }

    // id, pid, name, short code
    void node(int id, int pid, const QString &name, const QString &code = {})
    {
        // Table and column names cannot be bound, so they come from Trees into the text, while the
        // values are bound. That is why names with a percent sign or a quote need no escaping.
        t.db().exec(QStringLiteral("insert into %1 (id, pid, %2, pyjm) values (?, ?, ?, ?)")
                        .arg(QLatin1String(names.table), QLatin1String(names.nameColumn)),
                    {id, pid, name, code});
    }
    // 采购类 (1) under the root, 办公用品 (2) under it, 销售类 (3) under the root
    void threeNodes()
    {
        // A pid of 0 means directly under the root. The root has a row of its own with id 0 and
        // pid -1, so rows() starts with it and the node with id 1 is found at index 1.
        node(1, 0, QStringLiteral("采购类"), QStringLiteral("CGL"));
        node(2, 1, QStringLiteral("办公用品"), QStringLiteral("BGYP"));
        node(3, 0, QStringLiteral("销售类"), QStringLiteral("XSL"));
    }
    TreeWindow *open(TreePurpose purpose = TreePurpose::Maintain)
    {
        // The fixture keeps ownership; the returned pointer is valid until the next open() or the
        // end of the fixture.
        w = std::make_unique<TreeWindow>(treeDef(names.tree), *dm, purpose);
        return w.get();
    }
    QTreeWidget *view() { return child<QTreeWidget>(w.get(), "TreeView1"); }
    void select(const QString &name) { view()->setCurrentItem(classtree::nodeNamed(view(), name)); }
    // Gives an empty string when no node is current, so a lost selection shows as a failed
    // comparison and not as a crash.
    QString selected() { return view()->currentItem() ? view()->currentItem()->text(0) : QString(); }
    // Every row as "id/pid/name/code", in id order.
    QStringList rows()
    {
        // Sorted by id so that the result does not depend on the order the database happens to
        // return. A node without a short code ends in "/", as in "0/-1/合同分类/".
        QSqlQuery q = t.db().exec(QStringLiteral("select id, pid, %1, pyjm from %2 order by id")
                                      .arg(QLatin1String(names.nameColumn), QLatin1String(names.table)));
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1/%2/%3/%4")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
        return out;
    }
    // Presses `button` of the tree window; `act` gets the name form once it is open. A form that
    // stays open after `act` is closed; true when it was.
    bool withNameForm(const char *button, const std::function<void(QDialog *)> &act)
    {
        // The flag is shared and not a plain local because the timer holds its own copy of the
        // callback: if no form opened, the callback could run after this function has returned.
        auto stayedOpen = std::make_shared<bool>(false);
        // Has to be queued before the click, which does not return until the modal form is closed.
        // The timer fires inside the form's own event loop, when the form is the active modal
        // widget.
        QTimer::singleShot(0, w.get(), [act, stayedOpen] {
            auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(form);
            act(form);
            // A successful save closes the form, so one that is still visible has refused the
            // input. It must be rejected here, or its event loop would go on and the click below
            // would never return.
            if (form->isVisible()) {
                *stayedOpen = true;
                form->reject();
            }
        });
        click(w.get(), button);
        return *stayedOpen;
    }
    bool saveName(const char *button, const QString &name)
    {
        // The result is that of withNameForm(): true means the form stayed open, so the save was
        // refused. Tests that expect success therefore check for false.
        return withNameForm(button, [this, name](QDialog *form) {
            child<QLineEdit>(form, names.nameEdit)->setText(name);
            click(form, "BtnSave");
        });
    }
};

// Every node in display order, one "-" per level below the root.
QStringList displayOrder(QTreeWidget *view)
{
    QStringList out;
    // The iterator goes depth first, parents before children, and includes nodes inside collapsed
    // branches, so the result does not depend on what is expanded.
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        int depth = 0;
        // The top node has no parent and gets depth 0. 纸张 under 办公用品 under 采购类 under the root
        // takes three steps up and becomes "---纸张".
        for (const QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
            ++depth;
        out << QString(depth, u'-') + (*it)->text(0);
    }
    return out;
}

// Data for tests that need nothing but the tree; the value is the index into Trees.
void treeRows()
{
    QTest::addColumn<int>("tree");
    for (int i = 0; i < 3; ++i)
        QTest::newRow(Trees[i].tag) << i;
}

}  // namespace

class TestTrees : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before every data row. The message record belongs to the process and not to
    // a fixture, so taking what is in it keeps one row's messages out of the next row's
    // comparison.
    void init()
    {
        Msg::setAnswerUnasked(true);
        Msg::takeShown();
    }

    void fillsInIdOrder_data() { treeRows(); }
    void fillsInIdOrder()
    {
        QFETCH(int, tree);
        TreeFixture f(tree);
        f.threeNodes();
        f.node(4, 2, QStringLiteral("纸张"));
        f.node(5, 99, QStringLiteral("无主"));  // its parent is gone
        f.open();
        const QString root = QString::fromUtf8(f.names.root);
        // 无主 has the parent id 99, for which there is no row, so it is left out instead of being
        // hung under the root. 纸张 has a higher id than 销售类 but comes first, as id order counts
        // among siblings.
        QCOMPARE(displayOrder(f.view()), QStringList({root, "-采购类", "--办公用品", "---纸张", "-销售类"}));
        QCOMPARE(f.selected(), root);
        // The root and the first level open expanded and the second level does not, so 办公用品 is in
        // view at the start while 纸张 is hidden below it.
        QVERIFY(f.view()->topLevelItem(0)->isExpanded());
        QVERIFY(f.view()->topLevelItem(0)->child(0)->isExpanded());
        QVERIFY(!f.view()->topLevelItem(0)->child(0)->child(0)->isExpanded());
    }

    void addsUnderTheSelectedNode_data() { treeRows(); }
    void addsUnderTheSelectedNode()
    {
        QFETCH(int, tree);
        TreeFixture f(tree);
        f.open();
        // Nothing is selected by the test, so the node goes under the root, which is current after
        // opening.
        QVERIFY(!f.saveName("BtnAddlb", QStringLiteral("甲类")));
        QCOMPARE(f.selected(), QString::fromUtf8(f.names.root));  // rebuilt: back at the root
        // Adding rebuilds the tree and moves the selection to the root. Without this line the
        // second node would become a sibling of 甲类 and not its child.
        f.select(QStringLiteral("甲类"));
        const bool stayed = f.withNameForm("BtnAddlb", [&](QDialog *form) {
            QCOMPARE(form->objectName(), QString::fromUtf8(f.names.nameForm));
            QCOMPARE(form->windowTitle(), QString::fromUtf8(f.names.newCaption));
            QCOMPARE(child<QLabel>(form, f.names.parentLabel)->text(), QStringLiteral("甲类"));
            child<QLineEdit>(form, f.names.nameEdit)->setText(QStringLiteral("乙类"));
            // The short code follows the name as it changes, by the initials of the pinyin: 乙类
            // gives YL. The test never fills this box itself, yet YL is what ends up in the table.
            QCOMPARE(child<QLineEdit>(form, "Edtpyjm")->text(), QStringLiteral("YL"));
            click(form, "BtnSave");
        });
        QVERIFY(!stayed);
        // The pid of each row is the id of the node selected when it was added: 0 for 甲类 and 1 for
        // 乙类. The root keeps an empty code.
        QCOMPARE(f.rows(),
                 QStringList(
                     {QStringLiteral("0/-1/%1/").arg(QString::fromUtf8(f.names.root)), "1/0/甲类/JL", "2/1/乙类/YL"}));
        QCOMPARE(displayOrder(f.view()).mid(1), QStringList({"-甲类", "--乙类"}));
        QCOMPARE(shownTexts(), QStringList());
    }

    void nameFormRefusals_data()
    {
        QTest::addColumn<int>("tree");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        const char *const empty[] = {"请填写往来单位分类名称！", "请填写合同分类名称！", "请填写项目分类名称！"};
        const char *const quote[] = {"往来单位分类名称中不能出现引号！", "合同分类名称中不能出现引号！",
                                     "项目分类名称中不能出现引号！"};
        const char *const taken[] = {"所填写的往来单位分类名称已经存在！请检查。",
                                     "所填写的合同分类名称已经存在！请检查。",
                                     "所填写的项目分类名称已经存在！请检查。"};
        // In the "taken" rows the name belongs to a child of 采购类 while 销售类 is selected, so
        // comparing it with siblings alone would let it through.
        for (int i = 0; i < 3; ++i) {
            const char *tag = Trees[i].tag;
            // Two blanks count as no name. The leading blank in the "taken" row is likewise
            // ignored, so " 办公用品" still meets the existing 办公用品.
            QTest::addRow("%s, blank", tag) << i << "BtnAddlb"
                                            << "  " << QString(QStringLiteral("提示|") + QString::fromUtf8(empty[i]));
            QTest::addRow("%s, quote", tag)
                << i << "BtnAddlb"
                << "采购'类" << QString(QStringLiteral("提示|") + QString::fromUtf8(quote[i]));
            // a name anywhere in the tree, not only among the siblings
            QTest::addRow("%s, taken", tag)
                << i << "BtnAddlb"
                << " 办公用品" << QString(QStringLiteral("重复|") + QString::fromUtf8(taken[i]));
            QTest::addRow("%s, renamed to a taken name", tag)
                << i << "BtnEdtlb"
                << "办公用品" << QString(QStringLiteral("重复|") + QString::fromUtf8(taken[i]));
        }
    }
    void nameFormRefusals()
    {
        QFETCH(int, tree);
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        TreeFixture f(tree);
        f.threeNodes();
        f.open();
        // The same node serves both buttons: with BtnAddlb it is the parent of the new name, with
        // BtnEdtlb it is the node being renamed.
        f.select(QStringLiteral("销售类"));
        const QStringList before = f.rows();
        // True means that the form was still open after BtnSave, so the operator can correct the
        // name without typing everything again.
        QVERIFY(f.saveName(button.toLatin1().constData(), name));  // the form stays open
        QCOMPARE(shownTexts(), QStringList{shown});
        QCOMPARE(f.rows(), before);
    }

    void renames_data()
    {
        QTest::addColumn<int>("tree");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("partnerClass");  // wldwzl.flmc of a partner of that class afterwards
        QTest::newRow("partner classes") << 0 << "原料类"
                                         << "原料类";
        // Saving under the unchanged name must not count as a duplicate: the check for taken names
        // has to leave out the node itself. The new short code is stored all the same.
        QTest::newRow("partner classes, own name") << 0 << "采购类"
                                                   << "采购类";
        QTest::newRow("contract classes") << 1 << "原料类"
                                          << "采购类";
        QTest::newRow("projects") << 2 << "原料类"
                                  << "采购类";
    }
    void renames()
    {
        QFETCH(int, tree);
        QFETCH(QString, newName);
        QFETCH(QString, partnerClass);
        TreeFixture f(tree);
        f.threeNodes();
        // The partner refers to the class twice, by id in lbid and by a copy of its name in flmc.
        // The id survives a rename, but the copy has to be updated along with it.
        f.t.db().exec("insert into wldwzl (dwbh, dwmc, lbid, flmc) values ('01', '甲公司', 1, ?)", {"采购类"});
        // The contract holds class and project as plain names. No rename changes these, not even
        // one in the tree they were taken from.
        f.t.db().exec("insert into pactinfo (htbh, htfl, ssxm) values ('HT-1', ?, ?)", {"采购类", "采购类"});
        f.open();
        f.select(QStringLiteral("采购类"));
        const bool stayed = f.withNameForm("BtnEdtlb", [&](QDialog *form) {
            QCOMPARE(form->windowTitle(), QString::fromUtf8(f.names.modifyCaption));
            QCOMPARE(child<QLabel>(form, f.names.parentLabel)->text(), QString::fromUtf8(f.names.root));
            QCOMPARE(child<QLineEdit>(form, "Edtpyjm")->text(), QStringLiteral("CGL"));  // the stored code
            child<QLineEdit>(form, f.names.nameEdit)->setText(newName);
            // Entered after the name, because a change of name can refill the code box, as adding
            // a node shows; in the other order NEW might be overwritten.
            child<QLineEdit>(form, "Edtpyjm")->setText(QStringLiteral("NEW"));
            click(form, "BtnSave");
        });
        QVERIFY(!stayed);
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(f.rows().at(1), QStringLiteral("1/0/%1/NEW").arg(newName));
        // After a rename the node is selected again under its new name, unlike after adding, where
        // the selection goes back to the root.
        QCOMPARE(f.selected(), newName);
        QCOMPARE(f.t.db().scalar("select flmc from wldwzl").toString(), partnerClass);
        QCOMPARE(f.t.db().scalar("select htfl from pactinfo").toString(), QStringLiteral("采购类"));
        QCOMPARE(f.t.db().scalar("select ssxm from pactinfo").toString(), QStringLiteral("采购类"));
    }

    // The partners' copy of the class name fails to follow: the class keeps its old name too.
    void renameOfAPartnerClassIsOneTransaction()
    {
        TreeFixture f(0);
        f.threeNodes();
        f.open();
        // With the partners' table gone, the second update of the rename cannot succeed, which
        // forces a failure after the class row's own change has begun.
        f.t.owner().exec("drop table wldwzl");
        f.select(QStringLiteral("采购类"));
        QVERIFY(f.saveName("BtnEdtlb", QStringLiteral("原料类")));  // the form stays open
        // The kind is compared and not the text, since the wording of such an error comes from the
        // database.
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, Msg::Kind::Error);
        // Name and short code both have their old values, so the change to the class was rolled
        // back together with the failed one.
        QCOMPARE(f.rows().at(1), QStringLiteral("1/0/采购类/CGL"));
        QCOMPARE(f.selected(), QStringLiteral("采购类"));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("tree");
        QTest::addColumn<QString>("node");  // empty: the root
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("emptied");  // another workstation emptied the table meanwhile
        QTest::addColumn<QString>("shown");
        const char *const subject[] = {"往来单位分类", "合同分类", "项目分类"};
        for (int i = 0; i < 3; ++i) {
            const char *tag = Trees[i].tag;
            const QString s = QString::fromUtf8(subject[i]);
            QTest::addRow("%s, modify root", tag)
                << i << ""
                << "BtnEdtlb" << false << QString("错误|【" + s + "】为系统默认，不能被修改！");
            QTest::addRow("%s, delete root", tag)
                << i << ""
                << "BtnDeletelb" << false << QString("错误|【" + s + "】为系统默认，不能被删除！");
            // The table is emptied after the window was filled, so the node is still on the screen
            // and can be selected. The button has to look into the table to notice that there is
            // nothing left.
            QTest::addRow("%s, modify, emptied", tag)
                << i << "销售类"
                << "BtnEdtlb" << true << QString("提示|没有要修改的" + s + "数据！");
            QTest::addRow("%s, delete, emptied", tag)
                << i << "销售类"
                << "BtnDeletelb" << true << QString("提示|没有要删除的" + s + "数据！");
        }
        QTest::newRow("partner classes, delete with children")
            << 0 << "采购类"
            << "BtnDeletelb" << false << "错误|所删除的往来单位分类下还有子分类，不能被删除！";
        QTest::newRow("contract classes, delete with children")
            << 1 << "采购类"
            << "BtnDeletelb" << false << "错误|所删除的合同分类下还有子类别，不能被删除！";
        QTest::newRow("projects, delete with children")
            << 2 << "采购类"
            << "BtnDeletelb" << false << "错误|所删除的项目分类下还有子类别，不能被删除！";
        // which check comes first when the root is selected and the table was emptied
        QTest::newRow("partner classes, emptied root") << 0 << ""
                                                       << "BtnEdtlb" << true << "提示|没有要修改的往来单位分类数据！";
        // Two refusals apply at once here, and the trees differ in which wins: contract classes
        // report the protected root first, while partner classes and projects report the missing
        // data first.
        QTest::newRow("contract classes, emptied root")
            << 1 << ""
            << "BtnEdtlb" << true << "错误|【合同分类】为系统默认，不能被修改！";
        QTest::newRow("projects, emptied root") << 2 << ""
                                                << "BtnDeletelb" << true << "提示|没有要删除的项目分类数据！";
        // The root of these two trees cannot be chosen. Partner classes have no such row because
        // their root is a valid choice, as chooses_data shows.
        QTest::newRow("contract classes, choose root")
            << 1 << ""
            << "BtnSelect" << false << "错误|【合同分类】为系统默认，不能被选择！";
        QTest::newRow("projects, choose root") << 2 << ""
                                               << "BtnSelect" << false << "错误|【项目分类】为系统默认，不能被选择！";
    }
    void refusals()
    {
        QFETCH(int, tree);
        QFETCH(QString, node);
        QFETCH(QString, button);
        QFETCH(bool, emptied);
        QFETCH(QString, shown);
        TreeFixture f(tree);
        f.threeNodes();
        // Opened for choosing and not for maintaining, because BtnSelect is enabled just then and
        // some rows press it. The other buttons work for this purpose too.
        f.open(TreePurpose::ChangeAfter);
        f.select(node.isEmpty() ? QString::fromUtf8(f.names.root) : node);
        if (emptied)
            f.t.db().exec(QStringLiteral("delete from %1").arg(QLatin1String(f.names.table)));
        // Taken after the table was emptied, so the comparison below shows what the button did and
        // not what the test did.
        const QStringList before = f.rows();
        click(f.w.get(), button.toLatin1().constData());
        QCOMPARE(shownTexts(), QStringList{shown});
        QCOMPARE(f.rows(), before);
        QVERIFY(f.w->chosen().isEmpty());
        // The root and three nodes stay on the screen even when the table is empty: a refusal does
        // not rebuild the tree.
        QCOMPARE(displayOrder(f.view()).size(), 4);
    }

    void deletes_data()
    {
        QTest::addColumn<int>("tree");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        const char *const subject[] = {"往来单位分类", "合同分类", "项目分类"};
        for (int i = 0; i < 3; ++i) {
            const QString question =
                QStringLiteral("提示|确实要删除%1【办公用品】吗？").arg(QString::fromUtf8(subject[i]));
            QTest::addRow("%s, yes", Trees[i].tag) << i << int(QMessageBox::Yes) << question;
            QTest::addRow("%s, no", Trees[i].tag) << i << int(QMessageBox::No) << question;
        }
    }
    void deletes()
    {
        QFETCH(int, tree);
        QFETCH(int, answer);
        QFETCH(QString, question);
        TreeFixture f(tree);
        f.threeNodes();
        f.t.db().exec("insert into pactinfo (htbh, htfl) values ('HT-1', ?)", {"办公用品"});
        f.open();
        // A node without children, since one with children is refused before any question is
        // asked.
        f.select(QStringLiteral("办公用品"));
        // The answer has to be set before the click, as the question is asked and answered while
        // the click is being handled.
        Msg::setNextAnswer(QMessageBox::StandardButton(answer));
        click(f.w.get(), "BtnDeletelb");
        QCOMPARE(shownTexts(), QStringList{question});
        const bool gone = answer == QMessageBox::Yes;
        // Four rows are the root and the three nodes, so a confirmed deletion leaves three.
        QCOMPARE(f.rows().size(), gone ? 3 : 4);
        QCOMPARE(displayOrder(f.view()).contains(QStringLiteral("--办公用品")), !gone);
        // A class in use can be deleted. The contract keeps the name as text, and the confirmation
        // does not mention it.
        QCOMPARE(f.t.db().scalar("select htfl from pactinfo").toString(), QStringLiteral("办公用品"));
    }

    void chooses_data()
    {
        QTest::addColumn<int>("tree");
        QTest::addColumn<int>("purpose");
        QTest::addColumn<bool>("byDoubleClick");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("chosen");  // empty: nothing chosen, the window stays
        QTest::newRow("partner class, double-click") << 0 << int(TreePurpose::PartnerEditor) << true << "办公用品"
                                                     << "办公用品";
        QTest::newRow("partner class, the root") << 0 << int(TreePurpose::PartnerEditor) << true << "往来单位分类"
                                                 << "往来单位分类";
        // A double click chooses nothing while the tree is being maintained. The maintaining rows
        // use the double click because BtnSelect is disabled for that purpose.
        QTest::newRow("partner class, maintaining") << 0 << int(TreePurpose::Maintain) << true << "办公用品"
                                                    << "";
        QTest::newRow("contract class, select") << 1 << int(TreePurpose::ContractEditor) << false << "办公用品"
                                                << "办公用品";
        QTest::newRow("contract class, double-click") << 1 << int(TreePurpose::BatchEdit) << true << "销售类"
                                                      << "销售类";
        QTest::newRow("contract class, maintaining") << 1 << int(TreePurpose::Maintain) << true << "销售类"
                                                     << "";
        QTest::newRow("project, select") << 2 << int(TreePurpose::ChangeBefore) << false << "采购类"
                                         << "采购类";
        QTest::newRow("project, maintaining") << 2 << int(TreePurpose::Maintain) << true << "采购类"
                                              << "";
    }
    void chooses()
    {
        QFETCH(int, tree);
        QFETCH(int, purpose);
        QFETCH(bool, byDoubleClick);
        QFETCH(QString, node);
        QFETCH(QString, chosen);
        TreeFixture f(tree);
        f.threeNodes();
        f.open(TreePurpose(purpose));
        // The window is shown without exec(), so the test is not blocked and isVisible() can tell
        // afterwards whether the choice closed it.
        f.w->show();
        f.select(node);
        // Emitting the signal stands for the mouse, so the test needs no coordinates of the node
        // and no particular scroll position.
        if (byDoubleClick)
            Q_EMIT f.view()->itemDoubleClicked(f.view()->currentItem(), 0);
        else
            click(f.w.get(), "BtnSelect");
        QCOMPARE(f.w->chosen(), chosen);
        // 0 is QDialog::Rejected, which is also the result of a dialog that has not been closed
        // yet; the visibility check tells the two apart.
        QCOMPARE(f.w->result(), chosen.isEmpty() ? 0 : int(QDialog::Accepted));
        QCOMPARE(f.w->isVisible(), chosen.isEmpty());
        QCOMPARE(shownTexts(), QStringList());
    }

    void selectionModeShowsHintAndSelect_data()
    {
        QTest::addColumn<int>("tree");
        QTest::addColumn<bool>("choosing");
        QTest::addColumn<bool>("selectShown");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("texts");  // search label and hint, pop-up items
        // Partner classes never show BtnSelect, not even when choosing; the hint names the double
        // click as the way to do it.
        QTest::newRow("partner classes")
            << 0 << true << false << "鼠标左键双击选择"
            << "查找分类名称：|输入往来单位名称或名称拼音简码查找|新建分类|修改分类|删除分类";
        QTest::newRow("contract classes")
            << 1 << true << true << "(双击选择合同分类)"
            << "查找合同分类：|输入合同分类名称或名称拼音简码查找|新建合同分类|修改合同分类|删除合同分类";
        QTest::newRow("contract classes, maintaining")
            << 1 << false << true << "(双击选择合同分类)"
            << "查找合同分类：|输入合同分类名称或名称拼音简码查找|新建合同分类|修改合同分类|删除合同分类";
        QTest::newRow("projects")
            << 2 << true << true << "(双击选择项目)"
            << "查找项目名称：|输入项目类别名称或名称拼音简码查找|新建项目名称|修改项目名称|删除项目名称";
    }
    void selectionModeShowsHintAndSelect()
    {
        QFETCH(int, tree);
        QFETCH(bool, choosing);
        QFETCH(bool, selectShown);
        QFETCH(QString, hint);
        QFETCH(QString, texts);
        TreeFixture f(tree);
        f.open(choosing ? TreePurpose::ChangeBefore : TreePurpose::Maintain);
        // The two search texts and the pop-up items are joined into one string, so a missing,
        // extra or reordered item fails the comparison as well.
        QStringList labels{child<QLabel>(f.w.get(), "LblSearch")->text(),
                           child<QLineEdit>(f.w.get(), "Edtsearch")->toolTip()};
        for (const QAction *item : f.view()->actions())
            labels << item->text();
        QCOMPARE(labels.join(u'|'), texts);
        // Shown before the visibility checks, because a child of a hidden window is never visible.
        f.w->show();
        QCOMPARE(f.w->objectName(), QString::fromUtf8(f.names.window));
        QCOMPARE(f.w->windowTitle(), QString::fromUtf8(f.names.caption));
        auto *label = child<QLabel>(f.w.get(), "Lblhint");
        QCOMPARE(label->text(), hint);
        // The hint appears just when choosing. The button behaves differently: in the trees that
        // have it, it stays in view while maintaining and is merely disabled.
        QCOMPARE(label->isVisible(), choosing);
        auto *select = child<QPushButton>(f.w.get(), "BtnSelect");
        QCOMPARE(select->isVisible(), selectShown);
        QCOMPARE(select->isEnabled(), choosing);
    }

    void pickGivesTheChosenName()
    {
        TreeFixture f(1);
        f.threeNodes();
        // pick() builds the window itself and blocks until it closes, so the choice is queued
        // beforehand. The data module is the timer's context because the window does not exist
        // yet.
        QTimer::singleShot(0, f.dm.get(), [] {
            QWidget *window = QApplication::activeModalWidget();
            QVERIFY(window);
            QCOMPARE(window->objectName(), QStringLiteral("Tfrmhtfl"));
            auto *view = child<QTreeWidget>(window, "TreeView1");
            view->setCurrentItem(classtree::nodeNamed(view, QStringLiteral("销售类")));
            click(window, "BtnSelect");
        });
        const std::optional<QString> chosen = Tfrmhtfl::pick(nullptr, *f.dm, TreePurpose::ContractEditor);
        QVERIFY(chosen);
        QCOMPARE(*chosen, QStringLiteral("销售类"));
        // Leaving by BtnExit gives no value at all, so the caller can tell "nothing chosen" from a
        // chosen name.
        QTimer::singleShot(0, f.dm.get(), [] { click(QApplication::activeModalWidget(), "BtnExit"); });
        QVERIFY(!Tfrmxmgl::pick(nullptr, *f.dm, TreePurpose::ContractEditor));
    }

    void search_data()
    {
        QTest::addColumn<int>("tree");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("shown");
        for (int i = 0; i < 3; ++i) {
            const char *tag = Trees[i].tag;
            // "gy" is found inside BGYP, so the short code matches at any position and without
            // regard to case.
            QTest::addRow("%s, short code in lower case", tag) << i << "gy"
                                                               << "办公用品"
                                                               << "";
            QTest::addRow("%s, part of a name", tag) << i << " 销售 "
                                                     << "销售类"
                                                     << "";
            // As a wildcard "%" would match the first row; taken literally it is found just in
            // 100%纯棉.
            QTest::addRow("%s, a percent sign means itself", tag) << i << "%"
                                                                  << "100%纯棉"
                                                                  << "";
            QTest::addRow("%s, cleared: the first row", tag) << i << "" << Trees[i].root << "";
        }
        // A quote leaves the selection where it was and shows the message, even after a part that
        // would match: 采 alone occurs in 采购类.
        QTest::newRow("partner classes, quote") << 0 << "采'"
                                                << "办公用品"
                                                << "失败|往来单位分类栏内数值里不能出现引号，否则无法快速查找定位！";
        QTest::newRow("contract classes, quote") << 1 << "'"
                                                 << "办公用品"
                                                 << "失败|合同分类栏内数值里不能出现引号，否则无法快速查找定位！";
        QTest::newRow("projects, quote") << 2 << "'"
                                         << "办公用品"
                                         << "失败|项目名称栏内数值里不能出现引号，否则无法快速查找定位！";
    }
    void search()
    {
        QFETCH(int, tree);
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        QFETCH(QString, shown);
        TreeFixture f(tree);
        f.threeNodes();
        // Added for the percent sign rows; it sits under 销售类, so finding it also shows that the
        // search reaches below the first level.
        f.node(4, 3, QStringLiteral("100%纯棉"), QStringLiteral("100%CM"));
        f.open();
        f.select(QStringLiteral("办公用品"));
        auto *box = child<QLineEdit>(f.w.get(), "Edtsearch");
        box->setText(QStringLiteral("x"));  // so that clearing is a change
        // The "x" typed before is itself a search and can move the selection, as it occurs in the
        // code XSL of 销售类. The start position is therefore set again, and any message is dropped
        // before the search under test.
        f.select(QStringLiteral("办公用品"));
        Msg::takeShown();
        box->setText(typed);
        QCOMPARE(f.selected(), selected);
        QCOMPARE(shownTexts(), shown.isEmpty() ? QStringList() : QStringList{shown});
    }

    void partnerClassButtonsFollowThePermission_data()
    {
        QTest::addColumn<int>("tree");
        QTest::addColumn<int>("granted");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("partner classes, granted") << 0 << 1 << true;
        QTest::newRow("partner classes, refused") << 0 << 0 << false;
        // The permission base_wldwfl concerns partner classes alone, so the other two trees stay
        // editable for an operator who lacks it.
        QTest::newRow("contract classes, partner classes refused") << 1 << 0 << true;
        QTest::newRow("projects, partner classes refused") << 2 << 0 << true;
    }
    void partnerClassButtonsFollowThePermission()
    {
        QFETCH(int, tree);
        QFETCH(int, granted);
        QFETCH(bool, enabled);
        TreeFixture f(tree);
        f.t.owner().exec("insert into operator (czy, pass, base_wldwfl) values ('张三', '', ?)", {granted});
        // Replaces the administrator set by the fixture. It has to happen before open(), so that
        // the window is built for this operator.
        share::current_czy = QStringLiteral("张三");
        f.open();
        for (const char *button : {"BtnAddlb", "BtnEdtlb", "BtnDeletelb"})
            QCOMPARE(child<QPushButton>(f.w.get(), button)->isEnabled(), enabled);
        // The pop-up menu offers the same three actions as the buttons, so both ways have to be
        // blocked together. The count guards against an action that the loop would otherwise
        // accept unnoticed.
        const QList<QAction *> popup = f.view()->actions();
        QCOMPARE(popup.size(), 3);
        for (const QAction *item : popup)
            QCOMPARE(item->isEnabled(), enabled);
    }
};

QTEST_MAIN(TestTrees)
#include "tst_trees.moc"
