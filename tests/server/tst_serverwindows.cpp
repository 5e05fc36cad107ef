/*
 * Works the server's windows through their menus, buttons and fields, with a running ServerCore, a
 * test database and loopback workstations behind them. Message boxes and file choosers are
 * answered in advance: a test queues an answer, a text or a file name, triggers the window and
 * then takes the list of boxes shown, which empties it for the next step. Modal windows hold up
 * the call that opens them, so a timer set beforehand works them from inside. Server, windows and
 * clients share one thread, so whatever depends on a reply is awaited with events running.
 */
#include "common/db/backup.h"
#include "common/db/seed.h"
#include "common/protocol/messages.h"
#include "common/provision/workstationlogin.h"
#include "common/text/inifile.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/msg.h"
#include "common/widgets/singleinstance.h"
#include "server/core/servercore.h"
#include "server/core/serversettings.h"
#include "server/windows/TfrmLocatPort_Set.h"
#include "server/windows/TfrmSerData_Set.h"
#include "server/windows/TfrmServerMain.h"
#include "server/windows/TfrmServerRecvMsg.h"
#include "server/windows/TfrmServerSendMsg.h"
#include "server/windows/Tfrmdatabackup.h"
#include "server/windows/Tfrmdatarestore.h"
#include "tests/server/pgsession.h"
#include "tests/support/ports.h"
#include "tests/support/testdb.h"
#include "tests/support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

#include <functional>

#include <memory>
#include <vector>

namespace {

// The main window serving on a free port, with workstations on loopback.
struct ServerFixture
{
    // The order of the members matters: the window uses the core and the core the database, and
    // members are destroyed in reverse. The clients come last, so they disconnect while the rest
    // still stands.
    TestDatabase t;
    QTemporaryDir dir;
    ServerCore core{t.owner(), AllowList::parse(QLatin1String(serversettings::DefaultAllow))};
    TfrmServerMain w{core, t.owner(), dir.path()};
    std::vector<std::unique_ptr<QTcpSocket>> clients;

    ServerFixture()
    {
        core.setBackupFallback(dir.path());
        // The port is saved first because w.start() takes it from the settings in this folder.
        // Without it tests would compete for the default port.
        if (!serversettings::savePort(dir.path(), unusedPort()) || !w.start())
            qFatal("the server does not start");
    }

    // A connected workstation; null when it was not answered.
    QTcpSocket *connectClient(const QString &host)
    {
        // The fixture owns the socket, and the pointer returned stays good when the vector grows,
        // as only the unique_ptr moves. Letting a socket go would close it and take its row from
        // the registry.
        clients.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket *socket = clients.back().get();
        socket->connectToHost(QHostAddress::LocalHost, core.port());
        if (!socket->waitForConnected(5000))
            return nullptr;
        socket->write(protocol::connectRequest(host));
        // the server answers on this thread: wait with the event loop running
        if (!QTest::qWaitFor([socket] { return socket->bytesAvailable() > 0; }))
            return nullptr;
        // The login is thrown away, so what a test reads later starts with whatever the server
        // sent afterwards.
        socket->readAll();
        return socket;
    }

    // This counts what the window shows, registryRows what the database holds. The grid can lag
    // behind the table, so tests poll it after a connect.
    int gridRows() { return child<QTableView>(&w, "DBGServer")->model()->rowCount(); }
    qint64 registryRows() { return t.owner().count("select count(*) from cstate"); }
    TfrmServerSendMsg *sendWindow() { return w.findChild<TfrmServerSendMsg *>(); }

    // Runs the restore menu item with this password typed; `inWindow` handles the restore window
    // when it opens. Whether it opened.
    bool restoreThroughMenu(const QString &password, const std::function<void(Tfrmdatarestore *)> &inWindow = {})
    {
        // Queued before the menu item is triggered, because the password question comes up inside
        // that call.
        Msg::setNextText(password);
        bool opened = false;
        // trigger() does not return while the restore window is open, so its handling is queued
        // now and runs in that window's own event loop. The window is closed at the end, or the
        // call would never come back.
        QTimer::singleShot(0, &w, [&] {
            if (auto *window = qobject_cast<Tfrmdatarestore *>(QApplication::activeModalWidget())) {
                opened = true;
                if (inWindow)
                    inWindow(window);
                window->close();
            }
        });
        child<QAction>(&w, "Menu_DataBase_restore")->trigger();
        return opened;
    }
};

// Chooses the file and starts the restore, answering Yes.
void restoreFrom(Tfrmdatarestore *window, const QString &file)
{
    // Both dialogs are answered ahead of the click that opens them: first the file chooser, then
    // the question whether to overwrite the present data.
    FileDialog::setNextFileName(file);
    QTest::mouseClick(child<QToolButton>(window, "PathSearchBtn"), Qt::LeftButton);
    Msg::setNextAnswer(QMessageBox::Yes);
    click(window, "BackBtn");
}

}  // namespace

class TestServerWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so boxes or hooks left by a test that
    // failed halfway do not reach the next one.
    void init()
    {
        Msg::setAnswerUnasked(true);
        // A hook holds references to local variables of the test that set it, so it has to be
        // dropped before another box can call it.
        Msg::setWhileShown({});
        Msg::takeShown();
    }

    void messageThenCloseWhileTheBoxIsOpen()
    {
        ServerFixture f;
        QTcpSocket *client = f.connectClient(QStringLiteral("PC-1"));
        QVERIFY(client);
        QTRY_COMPARE(f.gridRows(), 1);
        bool goneWhileOpen = false;
        // Runs while the box is up. The Close arrives and removes the row at that moment, so the
        // message handler returns into a state that has changed beneath it.
        Msg::setWhileShown([&] {
            client->write(protocol::close());
            goneWhileOpen = QTest::qWaitFor([&] { return f.registryRows() == 0; });
        });
        client->write(protocol::clientMessage(QStringLiteral("PC-1"), QStringLiteral("请回电")));
        QStringList boxes;
        // Taking the boxes also empties the list, so each poll adds its catch to what was found
        // before instead of replacing it.
        QVERIFY(QTest::qWaitFor([&] {
            boxes += shownTexts();
            return !boxes.isEmpty();
        }));
        QCOMPARE(boxes, QStringList{"提示|收到客户端发来的消息：\r\n来自：PC-1\r\n内容：\r\n请回电"});
        QVERIFY(goneWhileOpen);
        QTRY_COMPARE(f.w.panelText(1), QStringLiteral("连接数：0"));
    }

    void aWorkstationGoneWhileTheErrorBoxIsOpen()
    {
        ServerFixture f;
        // Without the settings row the request below must fail, and that failure is what brings up
        // the error box.
        f.t.owner().exec("delete from baseset");
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, f.core.port());
        QVERIFY(client.waitForConnected(5000));
        bool goneWhileOpen = false;
        Msg::setWhileShown([&] {
            client.abort();
            // Waits until the server's own socket object has been deleted, with its request still
            // being handled under the box. Whatever runs after the box must not touch that socket.
            goneWhileOpen = QTest::qWaitFor([&] { return f.core.findChildren<QTcpSocket *>().isEmpty(); });
        });
        client.write(protocol::connectRequest(QStringLiteral("PC-1")));
        QList<Msg::Shown> boxes;
        QVERIFY(QTest::qWaitFor([&] {
            boxes += Msg::takeShown();
            return !boxes.isEmpty();
        }));
        QCOMPARE(boxes.first().kind, Msg::Kind::Error);
        QVERIFY(goneWhileOpen);
        QCOMPARE(f.registryRows(), 0);
    }

    void handlersShowDatabaseErrors()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("sessions are ended on PostgreSQL");
        ServerFixture f;
        f.core.setRetryInterval(0);
        QVERIFY(f.connectClient(QStringLiteral("PC-1")));
        QTRY_COMPARE(f.gridRows(), 1);
        allowConnections(f.t, false);
        endSession(f.t);
        // Both menu items have to consult the database, which is out of reach now, so each must
        // show an error box of its own rather than let the error escape.
        child<QAction>(&f.w, "Menu_System_portset")->trigger();
        child<QAction>(&f.w, "Menu_Message_send")->trigger();
        const QList<Msg::Shown> boxes = Msg::takeShown();
        QCOMPARE(boxes.size(), 2);
        for (const Msg::Shown &box : boxes)
            QVERIFY2(box.kind == Msg::Kind::Error && !box.text.isEmpty(), qPrintable(box.text));
        // closing without the database asks nothing
        f.w.show();
        // With workstations registered, closing normally asks first, as mainWindow shows. When the
        // database cannot be read the window has to close all the same, or the operator could not
        // end the program.
        QVERIFY(f.w.close());
        QCOMPARE(shownTexts(), QStringList());
        allowConnections(f.t, true);
    }

    void selectionStaysOnTheWorkstation()
    {
        ServerFixture f;
        QVERIFY(f.connectClient(QStringLiteral("A")) && f.connectClient(QStringLiteral("B")));
        QTRY_COMPARE(f.gridRows(), 2);
        // Row 1 is B. The arrival of C changes the grid, and the selection has to follow the
        // workstation through that, or the question below would name another one.
        child<QTableView>(&f.w, "DBGServer")->selectRow(1);
        QVERIFY(f.connectClient(QStringLiteral("C")));
        QTRY_COMPARE(f.gridRows(), 3);
        child<QAction>(&f.w, "Menu_System_closecurrent")->trigger();
        QCOMPARE(shownTexts(), QStringList{"提示|是否要断开当前的客户端：B 吗？"});
    }

    void messageToAVanishedWorkstationFails()
    {
        ServerFixture f;
        QTcpSocket *client = f.connectClient(QStringLiteral("PC-1"));
        QVERIFY(client);
        QTRY_COMPARE(f.gridRows(), 1);
        TfrmServerSendMsg *send = f.sendWindow();
        child<QPlainTextEdit>(send, "Memo1")->setPlainText(QStringLiteral("在吗"));
        send->show();
        client->abort();
        // The abort is noticed only when events run. Sending sooner could still find the server's
        // socket and succeed.
        QTRY_VERIFY(f.core.findChildren<QTcpSocket *>().isEmpty());
        click(send, "BtnSendMsg");
        QCOMPARE(shownTexts(), QStringList{"错误|发送消息失败!"});
        // The window stays open after a failure, so the text typed is still there. It is hidden by
        // the test itself afterwards.
        QVERIFY(send->isVisible());
        send->hide();
    }

    // The rows pair a socket error with the boxes expected for it. A failed send is shown only
    // while the send window is open, and a workstation that disconnects brings up no box at all.
    void socketErrorBoxes_data()
    {
        QTest::addColumn<QAbstractSocket::SocketError>("error");
        QTest::addColumn<bool>("sending");
        QTest::addColumn<bool>("sendWindowOpen");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("receive") << QAbstractSocket::NetworkError << false << false
                                 << QStringList{"错误|接收消息失败!"};
        QTest::newRow("send, window open")
            << QAbstractSocket::NetworkError << true << true << QStringList{"错误|发送消息失败!"};
        QTest::newRow("send, window closed") << QAbstractSocket::NetworkError << true << false << QStringList();
        QTest::newRow("connect") << QAbstractSocket::ConnectionRefusedError << false << false
                                 << QStringList{"错误|连接失败!"};
        QTest::newRow("lookup") << QAbstractSocket::HostNotFoundError << false << false
                                << QStringList{"错误|查找失败!"};
        QTest::newRow("disconnect") << QAbstractSocket::RemoteHostClosedError << false << false << QStringList();
    }
    void socketErrorBoxes()
    {
        QFETCH(QAbstractSocket::SocketError, error);
        QFETCH(bool, sending);
        QFETCH(bool, sendWindowOpen);
        QFETCH(QStringList, boxes);
        ServerFixture f;
        QTcpSocket *client = f.connectClient(QStringLiteral("PC-1"));
        QVERIFY(client);
        // The core is the parent of its sockets, so with one workstation connected the only child
        // found is the server's end of that connection.
        const QList<QTcpSocket *> atServer = f.core.findChildren<QTcpSocket *>();
        QCOMPARE(atServer.size(), 1);
        f.sendWindow()->setVisible(sendWindowOpen);
        if (sending)  // still queued when the error comes
            QVERIFY(f.core.sendMessage(QStringLiteral("127.0.0.1"), QString::number(client->localPort()), {"x"}));
        // The signal is sent by hand, as loopback connections do not produce these errors on
        // demand.
        emit atServer.first()->errorOccurred(error);
        QCoreApplication::processEvents();
        QCOMPARE(shownTexts(), boxes);
        f.sendWindow()->hide();
    }

    void receivedMessagesWindowFollows()
    {
        ServerFixture f;
        // Built directly on the core instead of through the menu, and shown before the message
        // comes. The text can then only appear if the open window follows the core's log.
        TfrmServerRecvMsg r(f.core, f.dir.path());
        r.show();
        QTcpSocket *client = f.connectClient(QStringLiteral("PC-1"));
        QVERIFY(client);
        client->write(protocol::clientMessage(QStringLiteral("PC-1"), QStringLiteral("新消息")));
        QTRY_VERIFY(child<QPlainTextEdit>(&r, "Memo1")->toPlainText().contains(QStringLiteral("新消息")));
    }

    void aLaterCopyBringsTheWindowBack_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("hidden to the tray") << false;
        QTest::newRow("minimised") << true;
    }
    void aLaterCopyBringsTheWindowBack()
    {
        QFETCH(bool, minimised);
        ServerFixture f;
        // A random key keeps this pair apart from a copy of the program, or another test run, on
        // the same machine.
        const QString key = QUuid::createUuid().toString();
        SingleInstance first(key);
        first.raiseOnRequest(&f.w);
        f.w.show();
        if (minimised)
            f.w.showMinimized();
        else
            f.w.hide();
        // The second object with the same key stands for a later start of the program. It finds
        // that it is not the first, and the window of the first one has to come back.
        SingleInstance later(key);
        QVERIFY(!later.isFirst());
        QTRY_VERIFY(f.w.isVisible() && !f.w.isMinimized());
    }

    void portStaysWhenTheFileCannotBeWritten()
    {
        TestDatabase t;
        QTemporaryDir dir;
        ServerCore core(t.owner(), AllowList::parse(QLatin1String(serversettings::DefaultAllow)));
        const quint16 serving = unusedPort();
        QVERIFY(core.listen(serving));
        // A folder with the settings file's name makes the write fail whatever rights the test
        // runs with; taking away write permission would not stop root.
        QVERIFY(QDir(dir.path()).mkdir(QLatin1String(serversettings::FileName)));  // cannot be written
        TfrmLocatPort_Set w(core, dir.path());
        child<QLineEdit>(&w, "Edtport")->setText(QString::number(unusedPort()));
        QTest::mouseClick(child<QPushButton>(&w, "BtnSure"), Qt::LeftButton);
        QCOMPARE(Msg::takeShown().first().kind, Msg::Kind::Error);
        QVERIFY(core.isListening());
        // The core is still on the port it had, so a failed save leaves no server listening where
        // the settings do not say.
        QCOMPARE(core.port(), serving);
    }

    void savingWithoutTheSettingsRowFails()
    {
        QTemporaryDir dir;
        TfrmSerData_Set w(dir.path());
        // On SQLite this field takes the folder for the database. Installing creates ltpact22.db
        // in it, and the test of the connection then enables saving.
        child<QLineEdit>(&w, "Edtdataname")->setText(dir.filePath(QStringLiteral("data")));
        Msg::setNextText(QStringLiteral("岚拓科技"));
        QTest::mouseClick(child<QPushButton>(&w, "BtnInstallDatabase"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "BtnTest"), Qt::LeftButton);
        // The row is removed after the test of the connection has passed, so the save button is
        // enabled and only the save itself can discover the loss.
        Database::open(ConnectionSettings::sqlite(dir.filePath(QStringLiteral("data/ltpact22.db"))))
            ->exec("delete from baseset");
        Msg::takeShown();
        QTest::mouseClick(child<QPushButton>(&w, "BtnSaveInI"), Qt::LeftButton);
        const QList<Msg::Shown> boxes = Msg::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, Msg::Kind::Error);
        QVERIFY(!serversettings::exists(dir.path()));  // nothing half-saved
    }

    void settingsWindowOnSqlite()
    {
        QTemporaryDir dir;
        QVERIFY(serversettings::savePort(dir.path(), 6001));  // a port chosen before is kept
        TfrmSerData_Set w(dir.path());
        QCOMPARE(w.windowTitle(), QStringLiteral("数据库连接设置"));
        auto *server = child<QLineEdit>(&w, "Edtdataname");
        auto *save = child<QPushButton>(&w, "BtnSaveInI");
        QCOMPARE(child<QLineEdit>(&w, "Edtdata")->text(), QStringLiteral("ltpact22"));
        // Saving stays locked until a connection test has succeeded; neither the failed test nor
        // the installation further down unlocks it.
        QVERIFY(!save->isEnabled());

        server->clear();
        QTest::mouseClick(child<QPushButton>(&w, "BtnTest"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提醒|请填写服务器电脑名称！"});

        server->setText(dir.filePath(QStringLiteral("data")));
        QTest::mouseClick(child<QPushButton>(&w, "BtnTest"), Qt::LeftButton);  // nothing there yet
        QCOMPARE(Msg::takeShown().first().kind, Msg::Kind::Error);
        QVERIFY(!save->isEnabled());

        Msg::setNextText(QStringLiteral("岚拓科技"));
        QTest::mouseClick(child<QPushButton>(&w, "BtnInstallDatabase"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList({"安装数据库|公司名称：", "提示|数据库创建成功！请测试一下连接。"}));
        QVERIFY(!save->isEnabled());  // saving needs a test of the contract database itself

        QTest::mouseClick(child<QPushButton>(&w, "BtnTest"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提醒|与服务器数据库连接成功，请保存设置！"});
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提示|连接参数保存成功，请重新登陆软件！"});

        const auto settings = serversettings::load(dir.path());
        QVERIFY(settings);
        QCOMPARE(serversettings::port(dir.path()), quint16(6001));
        // The settings keep the connection as one string. Parsing it and opening the database from
        // the result shows that what was saved leads back to the database just created.
        const auto connection = serversettings::parseConnectionString(settings->dsn);
        QVERIFY(connection);
        const auto db = Database::open(*connection);
        QSqlQuery row = db->exec("select fwqmc, gs_name from baseset");
        QVERIFY(row.next());
        // This column is what the handshake hands to workstations as the server, so on SQLite it
        // holds the full path behind "sqlite:" and not a host name.
        QCOMPARE(row.value(0).toString(), QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("data/ltpact22.db")));
        QCOMPARE(row.value(1).toString(), QStringLiteral("岚拓科技"));
    }

    // The settings window opens from the running server's menu too: saving the same connection
    // hands workstations a new login password, at once.
    void runningServerIssuesANewWorkstationLogin()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("SQLite has no logins");
        ServerFixture f;
        // Read before the window opens, to compare with the login after the save: the user stays
        // the same and only the password changes.
        const workstationlogin::HandOver before = workstationlogin::handedOut(f.t.owner());
        const ConnectionSettings &owner = f.t.settings();
        bool saved = false;
        QTimer::singleShot(0, &f.w, [&] {
            auto *window = qobject_cast<TfrmSerData_Set *>(QApplication::activeModalWidget());
            // A check that fails in here returns from the lambda only. The flag saved then stays
            // false, and the check after the menu call fails the test as well.
            QVERIFY(window);
            child<QComboBox>(window, "CmbEngine")->setCurrentIndex(1);
            child<QLineEdit>(window, "Edtdataname")->setText(owner.host + u':' + QString::number(owner.port));
            child<QLineEdit>(window, "Edtdata")->setText(owner.database);
            child<QLineEdit>(window, "Edtuser")->setText(owner.user);
            child<QLineEdit>(window, "Edtpass")->setText(owner.password);
            QTest::mouseClick(child<QPushButton>(window, "BtnTest"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(window, "BtnSaveInI"), Qt::LeftButton);
            saved = window->result() == QDialog::Accepted;
            // A window that did not accept is closed here; otherwise trigger() would go on waiting
            // and the test would hang.
            if (!saved)
                window->reject();
        });
        child<QAction>(&f.w, "Menu_DataBase_set")->trigger();
        QVERIFY(saved);
        QCOMPARE(shownTexts(),
                 QStringList({"提醒|与服务器数据库连接成功，请保存设置！", "提示|连接参数保存成功，请重新登陆软件！"}));
        const workstationlogin::HandOver after = workstationlogin::handedOut(f.t.owner());
        QCOMPARE(after.user, before.user);
        QVERIFY(after.password != before.password);
        // Opening the database with the new pair proves that the password was changed in the
        // database as well, not only in the row handed to workstations.
        QVERIFY(Database::open(ConnectionSettings::fromHandOver(after.server, after.user, after.password))->responds());
    }

    void settingsWindowChecksAndLoginPair()
    {
        QTemporaryDir dir;
        TfrmSerData_Set w(dir.path());
        child<QComboBox>(&w, "CmbEngine")->setCurrentIndex(1);
        QVERIFY(child<QLineEdit>(&w, "Edtuser")->isEnabled());
        // Database name and user are both emptied, yet one box appears, for the database name: the
        // checks run in order and stop at the first gap.
        child<QLineEdit>(&w, "Edtdata")->clear();
        child<QLineEdit>(&w, "Edtuser")->clear();
        QTest::mouseClick(child<QPushButton>(&w, "BtnTest"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提醒|请填写数据库名称！"});
        child<QLineEdit>(&w, "Edtdata")->setText(QStringLiteral("ltpact22"));
        QTest::mouseClick(child<QPushButton>(&w, "BtnInstallDatabase"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提醒|请填写用户名名称！"});

        // The two boxes act as a pair with exactly one ticked: ticking the second clears the
        // first, and clearing the second ticks the first again.
        auto *mixed = child<QCheckBox>(&w, "CheckBox1");
        auto *system = child<QCheckBox>(&w, "CheckBox2");
        QVERIFY(mixed->isChecked() && !system->isChecked());
        system->setChecked(true);
        QVERIFY(!mixed->isChecked());
        system->setChecked(false);
        QVERIFY(mixed->isChecked());
    }

    void mainWindow()
    {
        TestDatabase t;
        QTemporaryDir dir;
        const quint16 port = unusedPort();
        // Has to be saved before w.start(), which listens on the port found in the settings; the
        // status panel is then expected to show this number.
        QVERIFY(serversettings::savePort(dir.path(), port));
        ServerCore core(t.owner(), AllowList::parse(QLatin1String(serversettings::DefaultAllow)));
        TfrmServerMain w(core, t.owner(), dir.path());
        QCOMPARE(w.windowTitle(), QStringLiteral("岚拓合同管理系统 V2.2 SQL网络版（服务器端）"));
        QVERIFY(w.start());
        QCOMPARE(w.panelText(0), QStringLiteral("已经运行了0小时0分钟0秒"));
        QCOMPARE(w.panelText(1), QStringLiteral("连接数：0"));
        QVERIFY(w.panelText(2).startsWith(QStringLiteral("本机IP：")));
        QVERIFY(w.panelText(2).endsWith(QStringLiteral(" 端口：%1").arg(port)));

        // Nobody is connected yet, so both items end with a notice, and the send window is not
        // offered.
        child<QAction>(&w, "Menu_Message_send")->trigger();
        child<QAction>(&w, "Menu_System_closecurrent")->trigger();
        QCOMPARE(shownTexts(), QStringList({"提示|没有连接有客户端，无法发送消息！", "提示|表格内没有登陆的用户！"}));

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client.waitForConnected(5000));
        // Written out instead of built with protocol::connectRequest, so the test also pins the
        // bytes on the wire: "Connect" followed directly by the name.
        client.write("ConnectPC-1");
        QTRY_COMPARE(w.panelText(1), QStringLiteral("连接数：1"));
        auto *grid = child<QTableView>(&w, "DBGServer");
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("客户端名称"));

        // Changing the port is refused while a workstation is registered, since those connected
        // were told the present one.
        child<QAction>(&w, "Menu_System_portset")->trigger();
        QCOMPARE(shownTexts(), QStringList{"提示|已经连接了客户端，暂时不能设置服务器电脑的端口！"});

        // closing asks; No keeps the window and the client
        w.show();
        // No answer was queued for this question, and the window has to stay. The Yes queued
        // further down is meant for the next question only.
        w.close();
        QVERIFY(w.isVisible());
        QCOMPARE(shownTexts(), QStringList{"提示|确定关闭服务器端吗？客户机将断开连接！"});

        grid->selectRow(0);
        Msg::setNextAnswer(QMessageBox::Yes);
        child<QAction>(&w, "Menu_System_closecurrent")->trigger();
        QCOMPARE(shownTexts(), QStringList{"提示|是否要断开当前的客户端：PC-1 吗？"});
        QByteArray received;
        // The login was never read, so it arrives ahead of the word and possibly in several
        // pieces. The reads are collected and only the end is compared.
        QTRY_VERIFY((received += client.readAll()).endsWith("Disconnect"));
        QCOMPARE(w.panelText(1), QStringLiteral("连接数：0"));
    }

    void portWindow()
    {
        TestDatabase t;
        QTemporaryDir dir;
        ServerCore core(t.owner(), AllowList::parse(QLatin1String(serversettings::DefaultAllow)));
        TfrmLocatPort_Set w(core, dir.path());
        auto *field = child<QLineEdit>(&w, "Edtport");
        // The folder holds no settings yet, so the field starts with the default port.
        QCOMPARE(field->text(), QStringLiteral("5177"));
        field->clear();
        // Typed key by key, because a QLineEdit checks typed input but takes what setText gives it
        // as it is.
        QTest::keyClicks(field, QStringLiteral("6a0b"));  // letters are dropped
        QCOMPARE(field->text(), QStringLiteral("60"));
        field->clear();
        QTest::mouseClick(child<QPushButton>(&w, "BtnSure"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提示|请输入端口信息！"});

        const quint16 port = unusedPort();
        field->setText(QString::number(port));
        QSignalSpy changed(&w, &TfrmLocatPort_Set::portChanged);
        QTest::mouseClick(child<QPushButton>(&w, "BtnSure"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提示|默认端口设置成功！"});
        QCOMPARE(core.port(), port);
        QCOMPARE(serversettings::port(dir.path()), port);
        QCOMPARE(changed.size(), 1);

        // a port in use is refused and nothing is written
        QTcpServer occupier;
        // Bound on all addresses, so the port is taken whichever address the core tries to listen
        // on.
        QVERIFY(occupier.listen(QHostAddress::Any, 0));
        field->setText(QString::number(occupier.serverPort()));
        QTest::mouseClick(child<QPushButton>(&w, "BtnSure"), Qt::LeftButton);
        QCOMPARE(Msg::takeShown().first().kind, Msg::Kind::Error);
        QCOMPARE(serversettings::port(dir.path()), port);
        // A refused port must not cost the one in use: the core goes on serving there, and
        // settings and server still agree.
        QVERIFY(core.isListening());  // still serving where the file says
        QCOMPARE(core.port(), port);
    }

    // The folder shown is the server's own until one is chosen; the day's file goes there and the
    // folder and time are kept for the next time.
    void backupWindow()
    {
        TestDatabase t;
        QTemporaryDir dir;
        Tfrmdatabackup w(t.owner(), dir.path());
        auto *folder = child<QLineEdit>(&w, "BackPathEdt");
        QCOMPARE(folder->text(), dir.path() + u'/');
        QCOMPARE(child<QLabel>(&w, "Lbllastback")->text(), QStringLiteral("暂时还未备份过数据"));
        // The window is never shown, so isVisible() would be false in any case. isVisibleTo()
        // tells whether the bar would appear along with the window.
        QVERIFY(!child<QProgressBar>(&w, "ProgressBar1")->isVisibleTo(&w));

        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("备份")));
        FileDialog::setNextFileName(dir.filePath(QStringLiteral("备份")));
        QTest::mouseClick(child<QToolButton>(&w, "PathSearchBtn"), Qt::LeftButton);
        QCOMPARE(folder->text(), dir.filePath(QStringLiteral("备份/")));
        const QString file = folder->text() + backup::fileName(QDate::currentDate());

        // The same button is pressed twice, first with No and then with Yes. The file is absent
        // after the first press, so its presence later is due to the second.
        Msg::setNextAnswer(QMessageBox::No);
        click(&w, "BackBtn");
        QCOMPARE(shownTexts(), QStringList{"提示|确实要备份数据吗？"});
        QVERIFY(!QFile::exists(file));

        Msg::setNextAnswer(QMessageBox::Yes);
        click(&w, "BackBtn");
        QCOMPARE(
            shownTexts(),
            QStringList({"提示|确实要备份数据吗？", "提示|数据在服务器电脑中成功备份为\r\r〖" + file + "〗文件！"}));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(QFile::exists(file));

        // A new window on the same folder starts with nothing in memory, so the path and the time
        // it shows must have been stored by the backup before.
        Tfrmdatabackup again(t.owner(), dir.path());
        QCOMPARE(child<QLineEdit>(&again, "BackPathEdt")->text(), dir.filePath(QStringLiteral("备份/")));
        QVERIFY(child<QLabel>(&again, "Lbllastback")->text().startsWith(QDate::currentDate().toString(Qt::ISODate)));

        // The folder chosen last time is gone when the button is pressed. Only the notice appears,
        // without the question, so the folder is checked before the operator is asked.
        QVERIFY(QDir(dir.filePath(QStringLiteral("备份"))).removeRecursively());
        click(&again, "BackBtn");
        QCOMPARE(shownTexts(), QStringList{"请检查|存放备份文件的目标文件夹不存在！"});
    }

    void restoreGuard_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("opens");
        const QString asked = QStringLiteral("密码验证|系统管理员密码：      ");
        // Blanks alone count as no entry: the question is the only box, with no word of a wrong
        // password, and the restore window stays shut.
        QTest::newRow("blank") << "   " << QStringList{asked} << false;
        QTest::newRow("wrong") << "admin2" << QStringList{asked, "提示|输入的系统管理员密码错误！无权恢复数据。"}
                               << false;
        // The blanks around the password are trimmed before it is compared, so " 恢复口令 " matches
        // the 恢复口令 set in the test.
        QTest::newRow("right, blanks around") << " 恢复口令 " << QStringList{asked} << true;
    }
    void restoreGuard()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, boxes);
        QFETCH(bool, opens);
        ServerFixture f;
        f.t.setPassword(QStringLiteral("系统管理员"), QStringLiteral("恢复口令"));
        QCOMPARE(f.restoreThroughMenu(typed), opens);
        QCOMPARE(shownTexts(), boxes);
    }

    // Restored: the workstations were sent away and the server ends; the rows are the backup's.
    void restoreEndsTheServer()
    {
        ServerFixture f;
        // The row is written, backed up and then deleted, so the single row found at the end can
        // only have come out of the backup.
        f.t.owner().exec("insert into pactinfo (htbh) values ('HT-1')");
        const QString file = backup::run(f.t.owner(), f.dir.path());
        f.t.owner().exec("delete from pactinfo");
        QTcpSocket *client = f.connectClient(QStringLiteral("PC-1"));
        QVERIFY(client);
        f.w.show();
        QVERIFY(f.restoreThroughMenu(QString::fromLatin1(InitialAdminPassword), [&](Tfrmdatarestore *window) {
            QCOMPARE(child<QLabel>(window, "Label0")->text(), QStringLiteral("请选择一个要恢复的数据库文件："));
            click(window, "BackBtn");
            // mid(1) leaves out the password question, the first box of this run. Taking the list
            // here also keeps it out of the comparison after the restore.
            QCOMPARE(shownTexts().mid(1), QStringList{"提示|请选择要恢复的备份数据文件！"});
            restoreFrom(window, file);
            QVERIFY(window->restored());
        }));
        // Only the boxes since the last look are left: the warning answered with Yes and the
        // notice of success.
        QCOMPARE(shownTexts(),
                 QStringList({"提示|恢复数据将断开所有的客户端，并将现在的数据覆盖，确认吗？",
                              "提示|数据恢复成功，请重新登陆软件！"}));
        QByteArray received;
        QTRY_VERIFY((received += client->readAll()).endsWith("Disconnect"));
        QVERIFY(!f.w.isVisible());
        QVERIFY(!f.core.isListening());
        // Counted over a connection opened now, so the number comes from the database as the
        // restore left it and not from the session used before.
        QCOMPARE(Database::open(f.t.settings())->count("select count(*) from pactinfo"), 1);
        // the program's end is asked for; the next test goes on
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    }

    // A file that cannot be restored leaves the database, and the server serves on.
    void failedRestoreServesOn()
    {
        ServerFixture f;
        QTcpSocket *client = f.connectClient(QStringLiteral("PC-1"));
        QVERIFY(client);
        QFile wrong(f.dir.filePath(QStringLiteral("wrong.bak")));
        QVERIFY(wrong.open(QIODevice::WriteOnly) && wrong.write("no backup") > 0);
        wrong.close();
        QVERIFY(f.restoreThroughMenu(QString::fromLatin1(InitialAdminPassword), [&](Tfrmdatarestore *window) {
            restoreFrom(window, wrong.fileName());
            QVERIFY(!window->restored());
            // The bar has to be back at zero, so that the window does not look as if part of the
            // restore had been done.
            QVERIFY(!child<QProgressBar>(window, "ProgressBar1")->value());
        }));
        const QStringList boxes = shownTexts();
        // Three boxes: the password question, the warning that the data will be overwritten, and
        // the error, which is therefore the last one at index 2.
        QCOMPARE(boxes.size(), 3);
        QVERIFY(boxes[2].startsWith(QStringLiteral("错误|所选文件不是本系统的备份文件：")));
        QVERIFY(f.core.isListening());
        // The workstation's row is still there, so the file was found unfit before anyone was
        // disconnected.
        QCOMPARE(f.registryRows(), 1);
    }

    void receivedMessagesSavedAndOpened()
    {
        TestDatabase t;
        QTemporaryDir dir;
        // The core is never started: this window needs only its log, which the test fills through
        // replaceLog, so no connection and no allowed address is required.
        ServerCore core(t.owner(), AllowList());
        TfrmServerRecvMsg w(core, dir.path());
        QTest::mouseClick(child<QPushButton>(&w, "BtnSave"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提示|没有要保存的消息记录！"});

        core.replaceLog(
            {QStringLiteral("时间：2026-12-13 09:00:00"), QStringLiteral("来自：PC1"), QStringLiteral("---")});
        QTest::mouseClick(child<QPushButton>(&w, "BtnSave"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提醒|消息保存完毕！"});
        const QStringList logs = QDir(dir.path()).entryList({QStringLiteral("*.log")});
        QCOMPARE(logs.size(), 1);
        // The name is made of date and time, such as 2026-12-13-090000.log, and holds no colon,
        // which some file systems do not accept.
        QVERIFY(
            QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}-\\d{6}\\.log$")).match(logs.first()).hasMatch());

        // Emptied before the file is opened, so the entries compared below must have been read
        // from disk.
        core.replaceLog({});
        Msg::setNextAnswer(QMessageBox::Yes);
        FileDialog::setNextFileName(QDir(dir.path()).filePath(logs.first()));
        QTest::mouseClick(child<QPushButton>(&w, "BtnOpen"), Qt::LeftButton);
        QCOMPARE(core.receivedLog(), QStringList({"时间：2026-12-13 09:00:00", "来自：PC1", "---"}));
        // QPlainTextEdit gives its lines back joined by a plain newline, whatever line ends the
        // file was written with.
        QCOMPARE(child<QPlainTextEdit>(&w, "Memo1")->toPlainText(),
                 QStringLiteral("时间：2026-12-13 09:00:00\n来自：PC1\n---"));
    }
};

// Widgets need a full QApplication, so this program uses QTEST_MAIN and, unlike the two tests of
// the server without windows, needs a Qt platform to run on.
QTEST_MAIN(TestServerWindows)
#include "tst_serverwindows.moc"
