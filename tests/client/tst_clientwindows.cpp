/*
 * Drives the login, change of operator, lock, password change, operator, permission and main
 * windows against a test database, with the clicks and keys a user would give. Each test builds a
 * ClientFixture before its window, because the window works on the fixture's data module and must
 * be destroyed first. The windows report through messages: shownTexts() is expected to hold just
 * the texts since it was last read, so reads and clicks must stay in step. A question with no
 * Msg::setNextAnswer() before it counts as No. share::current_czy and share::login_ok are global
 * and carry the logged-in state between windows.
 */
#include "client/foundation/Tfrmlikai.h"
#include "client/foundation/Tfrmlogin.h"
#include "client/foundation/Tfrmrelogin.h"
#include "client/foundation/Tfrmsetquanxian.h"
#include "client/foundation/Tfrmsetquanxian_add.h"
#include "client/foundation/Tfrmsetquanxian_edit.h"
#include "client/register/TfrmMain.h"
#include "common/crypto/passwords.h"
#include "common/db/operators.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

void type(QWidget *window, const char *field, const QString &text)
{
    child<QLineEdit>(window, field)->setText(text);
}

// Kept as a hash, as a database from before keeps it: on PostgreSQL the first login proves it
// and makes it the operator's database password.
void addOperator(TestDatabase &t, const QString &name, const QString &password)
{
    t.owner().exec("insert into operator (czy, pass) values (?, ?)", {name, passwords::hash(password)});
}

enum class Window { Login, ChangeOperator, PasswordChange };

// The caller owns the window, and the data module must outlive it. PasswordChange leaves the
// switch by break and is built by the last line, so a value is returned on every path without a
// default label.
std::unique_ptr<QDialog> open(Window window, TDM &dm)
{
    switch (window) {
    case Window::Login:
        return std::make_unique<Tfrmlogin>(dm);
    case Window::ChangeOperator:
        return std::make_unique<Tfrmrelogin>(dm);
    case Window::PasswordChange:
        break;
    }
    return std::make_unique<Tfrmsetquanxian_edit>(dm, QStringLiteral("系统管理员"));
}

// Keyboard focus exists only in the active window: without the wait, QApplication::focusWidget()
// can still be null when a test sends its first key. A failed QVERIFY returns from this helper
// alone; the calling test runs on, marked as failed.
void showActive(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

}  // namespace

// QTest::addColumn and QFETCH need Window as a metatype. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace and before the first use in the test class.
Q_DECLARE_METATYPE(Window)

class TestClientWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loginWaitsForTheLink()
    {
        // With false the data module is not started yet, so the window is first seen without a
        // link; the test starts it itself further down.
        ClientFixture f(false);
        Tfrmlogin w(*f.dm);
        QCOMPARE(w.windowTitle(), QStringLiteral("操作员登陆   (正在连接到服务器电脑，请稍候...)"));
        QVERIFY(!child<QPushButton>(&w, "SureBtn")->isEnabled());
        QVERIFY(child<QLabel>(&w, "Lblhint")->text().contains(QStringLiteral("admin")));
        f.dm->start();
        f.dm->waitForDatabase(10000);
        w.poll();
        QCOMPARE(w.windowTitle(), QStringLiteral("操作员登陆   (已经连接到服务器)"));
        QVERIFY(child<QPushButton>(&w, "SureBtn")->isEnabled());
        QCOMPARE(child<QComboBox>(&w, "UserCmb")->currentText(), QStringLiteral("系统管理员"));
    }

    void loginAfterTwoWrongPasswords()
    {
        ClientFixture f;
        Tfrmlogin w(*f.dm);
        type(&w, "PasswordEdt", "wrong");
        click(&w, "SureBtn");
        type(&w, "PasswordEdt", "wrong again");
        QTest::keyClick(child<QLineEdit>(&w, "PasswordEdt"), Qt::Key_Return);
        QCOMPARE(shownTexts(), QStringList({"提示|密码错误，请重新输入！", "提示|密码错误，请重新输入！"}));
        type(&w, "PasswordEdt", " admin ");  // outer blanks are not part of a password
        click(&w, "SureBtn");
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(share::login_ok, 1);
        QCOMPARE(share::current_czy, QStringLiteral("系统管理员"));
    }

    void threeWrongPasswordsEndTheLogin()
    {
        ClientFixture f;
        Tfrmlogin w(*f.dm);
        // A new QDialog already has result() 0, which equals Rejected. Only a window that was
        // shown can prove, by disappearing, that the third wrong password closed it.
        w.show();
        for (int i = 0; i < 3; ++i) {
            type(&w, "PasswordEdt", "wrong");
            click(&w, "SureBtn");
        }
        QCOMPARE(shownTexts().last(), QStringLiteral("提示|对不起，错误密码连续输入超过了三次！"));
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!w.isVisible());
        QCOMPARE(share::login_ok, 0);
    }

    void changeOfOperator()
    {
        ClientFixture f;
        addOperator(f.t, QStringLiteral("张三"), QStringLiteral("zs"));
        share::current_czy = QStringLiteral("系统管理员");
        {
            Tfrmrelogin w(*f.dm);
            QCOMPARE(child<QComboBox>(&w, "UserCmb")->count(), 2);
            child<QComboBox>(&w, "UserCmb")->setCurrentIndex(1);
            type(&w, "PasswordEdt", "zs");
            click(&w, "SureBtn");
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QCOMPARE(share::current_czy, QStringLiteral("张三"));
        }
        // A new window counts from zero, whatever happened in the one before: tries 1 and 2 give
        // the plain message, try 3 the final one, and the data module asks for the end of the run
        // once.
        Tfrmrelogin w(*f.dm);
        QSignalSpy end(f.dm.get(), &TDM::endRequested);
        for (int i = 0; i < 3; ++i) {
            type(&w, "PasswordEdt", "wrong");
            click(&w, "SureBtn");
        }
        QCOMPARE(shownTexts(),
                 QStringList({"提示|密码错误，请重新输入！", "提示|密码错误，请重新输入！",
                              "提示|对不起，错误密码连续输入超过三次！"}));
        QCOMPARE(end.size(), 1);
        // The server takes the client's message in its own time, so the registry is polled until
        // it is empty; a plain QCOMPARE could look too early.
        QTRY_COMPARE(f.core.registryCount(), 0);  // "Close" went to the server
    }

    void lockTakesOnlyTheCurrentOperatorsPassword()
    {
        ClientFixture f;
        addOperator(f.t, QStringLiteral("张三"), QStringLiteral("zs"));
        share::current_czy = QStringLiteral("张三");
        Tfrmlikai w(*f.dm);
        w.show();
        // QDialog closes on Escape by default, so the lock has to keep that key from doing so;
        // still being visible is the proof.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        type(&w, "Edtpass", "admin");  // another operator's password
        click(&w, "BitBtn1");
        QCOMPARE(shownTexts(), QStringList{"密码错误|请输入正确的登陆密码解除锁定！"});
        QVERIFY(w.isVisible());
        type(&w, "Edtpass", "zs");
        QTest::keyClick(child<QLineEdit>(&w, "Edtpass"), Qt::Key_Return);
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void lockOfAnOperatorDeletedElsewhereEndsTheRun()
    {
        ClientFixture f;
        addOperator(f.t, QStringLiteral("张三"), QStringLiteral("zs"));
        share::current_czy = QStringLiteral("张三");
        Tfrmlikai w(*f.dm);
        w.show();
        // The row goes after the window was built, and the password typed next is the right one,
        // so the message can come only from a lookup made at the click.
        f.t.owner().exec("delete from operator where czy=?", {QStringLiteral("张三")});
        QSignalSpy end(f.dm.get(), &TDM::endRequested);
        type(&w, "Edtpass", "zs");
        click(&w, "BitBtn1");
        QCOMPARE(shownTexts(), QStringList{"提示|操作员“张三”已被其它客户端删除，程序将退出！"});
        QVERIFY(!w.isVisible());
        QCOMPARE(end.size(), 1);
        QTRY_COMPARE(f.core.registryCount(), 0);  // "Close" went to the server
    }

    void enterMovesBetweenControls_data()
    {
        QTest::addColumn<Window>("window");
        // Object names in the order Enter should visit them. The first gets the focus by hand, so
        // a row with three names tests two presses. What Enter does in the last field is not part
        // of this list.
        QTest::addColumn<QStringList>("order");
        QTest::newRow("login") << Window::Login << QStringList{"UserCmb", "PasswordEdt"};
        QTest::newRow("change of operator") << Window::ChangeOperator << QStringList{"UserCmb", "PasswordEdt"};
        QTest::newRow("password change") << Window::PasswordChange
                                         << QStringList{"Edtoldpass", "Edtnewpass1", "Edtnewpass2"};
    }
    void enterMovesBetweenControls()
    {
        QFETCH(Window, window);
        QFETCH(QStringList, order);
        ClientFixture f;
        const std::unique_ptr<QDialog> w = open(window, *f.dm);
        showActive(w.get());
        w->findChild<QWidget *>(order.first())->setFocus();
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
        }
        QVERIFY(shownTexts().isEmpty());
    }

    void lastEnterOfThePasswordChangePressesOk()
    {
        ClientFixture f;
        Tfrmsetquanxian_edit w(*f.dm, QStringLiteral("系统管理员"));
        showActive(&w);
        type(&w, "Edtoldpass", "admin");
        type(&w, "Edtnewpass1", "one");
        type(&w, "Edtnewpass2", "two");
        child<QLineEdit>(&w, "Edtnewpass2")->setFocus();
        QTest::keyClick(child<QLineEdit>(&w, "Edtnewpass2"), Qt::Key_Return);
        QCOMPARE(shownTexts(), QStringList{"提示|两次输入的密码不一致！"});
    }

    void passwordChangeChecksInOrder()
    {
        ClientFixture f;
        Tfrmsetquanxian_edit w(*f.dm, QStringLiteral("系统管理员"));
        QCOMPARE(child<QLineEdit>(&w, "EdtName")->text(), QStringLiteral("系统管理员"));
        QVERIFY(!child<QLineEdit>(&w, "EdtName")->isEnabled());
        // Each click gets one check further: wrong old password, no new password, no confirmation,
        // two that differ. The old password is judged first: at the first click the new ones are
        // empty as well, and that is not what gets reported.
        type(&w, "Edtoldpass", "nope");
        click(&w, "BtnOk");
        type(&w, "Edtoldpass", "admin");
        click(&w, "BtnOk");
        type(&w, "Edtnewpass1", " 新密码 ");
        click(&w, "BtnOk");
        type(&w, "Edtnewpass2", "另一个");
        click(&w, "BtnOk");
        QCOMPARE(shownTexts(),
                 QStringList({"出错了|输入的旧密码错误，您无权修改！", "提示|请输入要修改的新密码！",
                              "提示|请输入确认密码！", "提示|两次输入的密码不一致！"}));
        // Matches although Edtnewpass1 still holds blanks around the same word: both fields are
        // trimmed before they are compared.
        type(&w, "Edtnewpass2", "新密码");
        click(&w, "BtnOk");
        QCOMPARE(shownTexts(), QStringList{"提示|操作员密码修改成功！请牢记新密码。"});
        // set and checked with the same trimming: the new password logs in
        QCOMPARE(operators::checkPassword(f.t.db(), QStringLiteral("系统管理员"), QStringLiteral("新密码")),
                 operators::Check::Right);
    }

    void addingAndDeletingOperators()
    {
        ClientFixture f;
        share::current_czy = QStringLiteral("系统管理员");
        Tfrmsetquanxian_add w(*f.dm);
        click(&w, "AddBtn");
        // No password is given yet, so the message about the quote shows that the name is checked
        // before the password.
        type(&w, "UserEdt", "O'Neil");
        click(&w, "AddBtn");
        type(&w, "UserEdt", "张三");
        click(&w, "AddBtn");
        type(&w, "UserEdt", "系统管理员");
        type(&w, "PassEdt", "pw");
        click(&w, "AddBtn");
        QCOMPARE(shownTexts(),
                 QStringList({"提示|请填写操作员名！", "提示|操作员姓名中不能出现引号！",
                              "提示|请填写该操作员的登陆密码！", "提醒|操作员名称重复，请检查！"}));
        type(&w, "UserEdt", " 张三 ");
        type(&w, "PassEdt", "pw");
        click(&w, "AddBtn");
        QCOMPARE(shownTexts(), QStringList{"提示|操作员添加成功！"});
        QVERIFY(child<QLineEdit>(&w, "UserEdt")->text().isEmpty());
        auto *grid = child<QTableView>(&w, "DBGrid1");
        const QModelIndexList highlighted = grid->selectionModel()->selectedRows();  // the added operator
        QCOMPARE(highlighted.size(), 1);
        QCOMPARE(highlighted.first().data().toString(), QStringLiteral("张三"));
        QCOMPARE(operators::checkPassword(f.t.db(), QStringLiteral("张三"), "pw"), operators::Check::Right);
        QVERIFY(operators::isAllowed(f.t.db(), QStringLiteral("张三"), "htgl_addht"));  // the defaults
        QVERIFY(!operators::isAllowed(f.t.db(), QStringLiteral("张三"), "xtgl_setquanxian"));

        QCOMPARE(grid->model()->rowCount(), 2);
        // Row 0 is the administrator and row 1 the new operator, who now counts as logged in. Both
        // deletions are refused without a question: the first because of who is selected, the
        // second because of who is logged in.
        share::current_czy = QStringLiteral("张三");
        grid->selectRow(0);
        click(&w, "DeleteBtn");
        grid->selectRow(1);
        click(&w, "DeleteBtn");
        // Row 1 is still selected. With the administrator logged in again the same row may go, so
        // each of the two clicks asks. The first is answered No and has to keep the operator, or
        // the second would have nothing to ask about.
        share::current_czy = QStringLiteral("系统管理员");
        click(&w, "DeleteBtn");  // No
        Msg::setNextAnswer(QMessageBox::Yes);
        click(&w, "DeleteBtn");
        QCOMPARE(shownTexts(),
                 QStringList({"提醒|不能删除超级用户——系统管理员！", "提醒|不能删除当前登陆操作员！",
                              "提示|确实要删除操作员〖张三〗吗？", "提示|确实要删除操作员〖张三〗吗？"}));
        QCOMPARE(f.t.db().count("select count(*) from operator"), 1);
    }

    void grantingAndTheNextClick()
    {
        ClientFixture f;
        addOperator(f.t, QStringLiteral("张三"), QStringLiteral("zs"));
        {
            Tfrmsetquanxian w(*f.dm);
            auto *tree = child<QTreeWidget>(&w, "RzCheckTree");
            QCOMPARE(tree->topLevelItemCount(), 6);
            QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("系统管理"));
            QCOMPARE(tree->topLevelItem(5)->child(1)->text(0), QStringLiteral("数据初始化"));
            QCOMPARE(w.itemOf("sjwh_sjcsh")->checkState(0), Qt::Checked);  // the administrator first
            click(&w, "BitBtn1");
            QCOMPARE(shownTexts(), QStringList{"提示|不能给超级用户——系统管理员授权！"});

            child<QTableView>(&w, "DBGrid1")->selectRow(1);  // loads 张三's permissions
            QCOMPARE(w.itemOf("sjwh_sjcsh")->checkState(0), Qt::Unchecked);
            QCOMPARE(w.itemOf("xtgl_modi_pass")->checkState(0), Qt::Checked);
            // Ticking a group ticks the permissions under it, so the single one has to be cleared
            // afterwards; the other way round the group would tick it again. The permission
            // cleared here is the one the operator lacks in the main window at the end of this
            // test.
            tree->topLevelItem(0)->setCheckState(0, Qt::Checked);  // the whole group
            QCOMPARE(w.itemOf("xtgl_setquanxian")->checkState(0), Qt::Checked);
            w.itemOf("xtgl_modi_pass")->setCheckState(0, Qt::Unchecked);
            Msg::setNextAnswer(QMessageBox::Yes);
            click(&w, "BitBtn1");
            QCOMPARE(shownTexts(), QStringList({"提示|确实要给操作员【张三】授权吗？", "提醒|该操作员授权成功！"}));
        }
        QVERIFY(operators::isAllowed(f.t.db(), QStringLiteral("张三"), "xtgl_setquanxian"));
        {
            // Rows 0 to 2 are the administrator and the two added operators. The third is deleted
            // after the window has loaded and selected it, so the question still names it and only
            // the saving finds it gone.
            addOperator(f.t, QStringLiteral("李四"), QStringLiteral("ls"));
            Tfrmsetquanxian w(*f.dm);
            child<QTableView>(&w, "DBGrid1")->selectRow(2);
            f.t.owner().exec("delete from operator where czy=?", {QStringLiteral("李四")});
            Msg::setNextAnswer(QMessageBox::Yes);
            click(&w, "BitBtn1");
            QCOMPARE(shownTexts(),
                     QStringList({"提示|确实要给操作员【李四】授权吗？",
                                  "授权失败|操作员【李四】不存在，可能已经被其它客户端删除！"}));
        }

        // the main window asks at each click
        share::current_czy = QStringLiteral("张三");
        TfrmMain main(*f.dm);
        share::login_ok = 1;
        main.show();
        child<QAction>(&main, "Menu_system_passedit")->trigger();
        QCOMPARE(shownTexts(), QStringList{"提示|对不起，您没有这个权限！"});
        // The Yes set for the last grant was used up by it, so this question gets the default No.
        main.close();  // No: the window stays
        QCOMPARE(shownTexts(), QStringList{"提示|确定要退出岚拓合同管理系统 SQL网络版吗？"});
    }
};

QTEST_MAIN(TestClientWindows)
#include "tst_clientwindows.moc"
