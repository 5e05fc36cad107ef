/*
 * Runs a workstation's data module and its link against a ServerCore in the same process and
 * checks what each side ends up with: the registry, the cstate table, the open database and the
 * boxes shown to the user. A test usually builds a fixture, causes one event, lets the event loop
 * carry it across the sockets, then compares. Reading the boxes also empties their record, so each
 * comparison covers only what was shown since the last reading. Signal spies are set up before the
 * event they watch, since they record nothing earlier.
 */
#include "client/foundation/Tfrmlogin_net_set.h"
#include "common/provision/workstationlogin.h"
#include "tests/support/clientfixture.h"
#include "tests/support/ports.h"
#include "tests/support/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

// Lets QVariant carry the enum, which addColumn and QFETCH need for the rows of
// linkFailuresAreReported. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(protocol::SocketFailure)

namespace {

// The boxes shown within five seconds (reading them consumes them).
QList<Msg::Shown> nextBoxes()
{
    QList<Msg::Shown> boxes;
    // qWaitFor keeps the event loop running between polls, so a message still in a socket can
    // arrive and show its box. The wait ends at the first poll that finds something; a box shown
    // later is left for the next reading.
    const bool shown = QTest::qWaitFor([&] {
        boxes += Msg::takeShown();
        return !boxes.isEmpty();
    });
    return shown ? boxes : QList<Msg::Shown>();
}

// As when the server process is killed: its connections drop without a word, nothing listens.
void endAbruptly(ServerCore &core)
{
    // Listening ends first, so that a workstation trying again at once finds nobody. The sockets
    // are found as QObject descendants of the core, and abort() closes each at once, dropping
    // unsent data.
    core.stopListening();
    for (QTcpSocket *socket : core.findChildren<QTcpSocket *>())
        socket->abort();
}

// What tries the link again after it dropped; null when there is none.
QTimer *reconnectTimer(TDM &dm)
{
    // Found by object name, so renaming the timer in the link makes this null.
    return dm.link().findChild<QTimer *>(QStringLiteral("reconnectTimer"));
}

// Something only this session of the database keeps: a connection opened again forgets it.
void markSession(Database &db)
{
    // The last argument, false, makes the setting last for the session and not just the
    // transaction. In SQLite a negative cache_size means KiB and is likewise forgotten when the
    // connection closes.
    if (db.dialect().engine() == Engine::PostgreSQL)
        db.exec("select set_config('pact.test_mark', 'kept', false)");
    else
        db.exec("pragma cache_size=-1234");
}

bool sessionMarked(Database &db)
{
    // With true as its second argument, current_setting gives null for an unknown name instead of
    // an error, so a fresh session simply compares unequal.
    if (db.dialect().engine() == Engine::PostgreSQL)
        return db.scalar("select current_setting('pact.test_mark', true)").toString() == QLatin1String("kept");
    return db.scalar("pragma cache_size").toInt() == -1234;
}

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the test
// of the same name.
class TestClientLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void handshakeOpensTheDatabase()
    {
        ClientFixture f;
        QVERIFY(f.dm->isDatabaseOpen());
        QCOMPARE(share::link_ok, 1);
        QCOMPARE(f.dm->db().count("select count(*) from operator"), 1);
        QCOMPARE(f.core.registryCount(), 1);
        // Read through the owner's connection, so the check does not depend on the database
        // session of the workstation.
        QCOMPARE(f.t.owner().scalar("select Client_User from cstate").toString(), ServerLink::hostName());
        QVERIFY(shownTexts().isEmpty());
    }

    void serverOrdersTheWorkstationOff()
    {
        ClientFixture f;
        QSignalSpy ordered(f.dm.get(), &TDM::disconnectOrdered);
        QSignalSpy end(f.dm.get(), &TDM::endRequested);
        f.core.disconnectAll();
        QVERIFY(end.wait(5000));
        // Nothing more is waited for: once endRequested has come, the box, the closed database and
        // the emptied registry must all be in place.
        QCOMPARE(ordered.size(), 1);
        QCOMPARE(shownTexts(), QStringList{"提示|服务器端已经中止您的使用！程序将退出！"});
        QVERIFY(!f.dm->isDatabaseOpen());
        QCOMPARE(f.core.registryCount(), 0);
    }

    // The server ended without its closing sequence and started again on its port: the workstation
    // comes back into its registry by itself, without a box; its database session stays when the
    // login is the same, a new login is taken.
    // Before the login the workstation works with the login handed out, and takes a new one; once
    // an operator logged in, the session is theirs and stays.
    void workstationReturnsToARestartedServer_data()
    {
        QTest::addColumn<bool>("newLogin");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("same login") << false << false;
        QTest::newRow("new login") << true << false;
        QTest::newRow("new login, an operator logged in") << true << true;
    }
    void workstationReturnsToARestartedServer()
    {
        QFETCH(bool, newLogin);
        QFETCH(bool, loggedIn);
        // Skips only the current row; "same login" still runs on an embedded database.
        if (newLogin && TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("an embedded database has no login to change");
        ClientFixture f(true, loggedIn ? ClientFixture::Login::Administrator : ClientFixture::Login::None);
        Database &db = f.dm->db();
        // A copy, because the settings behind db may change when the link returns. db itself is a
        // reference, used below to see that the same Database object is still in use.
        const ConnectionSettings before = db.settings();
        markSession(db);
        const quint16 port = f.core.port();
        endAbruptly(f.core);
        QTRY_VERIFY(!f.dm->link().isConnected());
        // Handed out while no server is listening, so the first answer after the restart already
        // has to carry the new login.
        if (newLogin)
            workstationlogin::handOut(f.t.owner(), workstationlogin::defaultName(f.t.settings().database));
        // Declared after the fixture and therefore destroyed before it, while the owner's database
        // it works on still exists.
        ServerCore restarted(f.t.owner(), AllowList::parse(QLatin1String(serversettings::DefaultAllow)));
        QSignalSpy answered(&f.dm->link(), &ServerLink::credentialsReceived);
        QVERIFY(restarted.start(port));
        // The wait has to cover the reconnect timer firing as well as the handshake.
        QVERIFY(answered.wait(10000));
        QCOMPARE(restarted.registryCount(), 1);
        // The new connection has its own local port, and the registry must show that one, not the
        // port of the dropped connection.
        QCOMPARE(f.t.owner().scalar("select Client_Port from cstate").toString(),
                 QString::number(f.dm->link().localPort()));
        QCOMPARE(f.t.owner().scalar("select Client_User from cstate").toString(), ServerLink::hostName());
        QCOMPARE(&f.dm->db(), &db);
        QCOMPARE(db.settings().password,
                 loggedIn ? before.password : workstationlogin::handedOut(f.t.owner()).password);
        // Same login: !false || false, the mark is kept. New login before anyone logged in: !true
        // || false, the mark is gone because the session was opened anew. New login with an
        // operator: !true || true, the mark is kept.
        QCOMPARE(sessionMarked(db), !newLogin || loggedIn);
        QCOMPARE(db.count("select count(*) from operator"), 1);
        QVERIFY(shownTexts().isEmpty());
    }

    // Sent off by the server, or leaving as the program ends: the link stays down.
    void linkLeftOnPurposeStaysDown_data()
    {
        QTest::addColumn<bool>("ordered");
        QTest::newRow("server's order") << true;
        QTest::newRow("program ending") << false;
    }
    void linkLeftOnPurposeStaysDown()
    {
        QFETCH(bool, ordered);
        ClientFixture f;
        if (ordered) {
            QSignalSpy end(f.dm.get(), &TDM::endRequested);
            f.core.disconnectAll();
            QVERIFY(end.wait(5000));
        } else {
            f.dm->finish();
            // The server must have seen the workstation leave before its sockets are aborted;
            // otherwise the drop itself would end the link and this row would test a lost server.
            QTRY_COMPARE(f.core.registryCount(), 0);
            endAbruptly(f.core);
        }
        QTRY_VERIFY(!f.dm->link().isConnected());
        QTimer *retry = reconnectTimer(*f.dm);
        // Proves that the timer was found; only then does its being inactive say anything about
        // retries.
        QVERIFY(retry);
        QVERIFY(!retry->isActive());
    }

    void messagesBothWays()
    {
        ClientFixture f;
        const QString ip = QStringLiteral("127.0.0.1");
        // The server addresses a workstation by IP and port, and cstate holds the port it
        // registered.
        const QString port = f.t.owner().scalar("select Client_Port from cstate").toString();
        QVERIFY(f.core.sendMessage(ip, port, {"请于五点前", "提交报表"}));
        QCOMPARE(nextBoxes().size(), 1);  // the box of the message

        QSignalSpy received(&f.core, &ServerCore::messageReceived);
        QVERIFY(f.dm->link().sendMessage(QStringLiteral("已收到")) > 0);
        QVERIFY(received.wait(5000));
        // The first argument of the first signal. The text sent was only "已收到"; the server puts
        // the sender's host name and the two headings in front.
        QCOMPARE(received.first().first().toString(),
                 QStringLiteral("来自：") + ServerLink::hostName() + QStringLiteral("\r\n内容：\r\n已收到"));
    }

    void serverMessageBoxShowsTheTime()
    {
        ClientFixture f;
        const QString port = f.t.owner().scalar("select Client_Port from cstate").toString();
        f.core.sendMessage(QStringLiteral("127.0.0.1"), port, {"通知"});
        const QList<Msg::Shown> shown = nextBoxes();
        QCOMPARE(shown.size(), 1);
        // The time varies, so only its form is checked, while the anchors hold the rest of the
        // text fixed. \\d reaches the expression as \d, whereas \r\n are already real control
        // characters.
        QVERIFY(QRegularExpression(
                    QStringLiteral("^服务器消息 \\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\]:\r\n\r\n通知$"))
                    .match(shown.first().text)
                    .hasMatch());
    }

    void refusedConnectIsReported()
    {
        // With false the fixture leaves the start to the test, so the settings can be written
        // first.
        ClientFixture f(false);
        clientsettings::save(f.dir.path(), QStringLiteral("127.0.0.1"), QString::number(unusedPort()));
        // True only means that the attempt is under way; the refusal arrives later, through the
        // event loop. An invalid port, by contrast, makes start() return false.
        QVERIFY(f.dm->start());
        clientsettings::remove(f.dir.path());  // so that no connection dialog opens in the test
        f.dm->waitForDatabase(5000);
        QCOMPARE(shownTexts(), QStringList{"提示|连接服务器电脑失败！请确定服务器端是否打开\r\r或网络是否畅通？"});
        QCOMPARE(share::link_ok, 0);
        QVERIFY(!f.dm->isDatabaseOpen());
    }

    void linkFailuresAreReported_data()
    {
        QTest::addColumn<protocol::SocketFailure>("failure");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("send") << protocol::SocketFailure::Send << QStringList{"错误|发送消息失败！"};
        QTest::newRow("receive") << protocol::SocketFailure::Receive << QStringList{"错误|接收消息失败！"};
        QTest::newRow("leaving") << protocol::SocketFailure::Disconnect << QStringList{"错误|断开连接失败！"};
        // The empty list means that this kind of failure shows no box.
        QTest::newRow("general") << protocol::SocketFailure::Other << QStringList{};
    }

    void linkFailuresAreReported()
    {
        QFETCH(protocol::SocketFailure, failure);
        QFETCH(QStringList, shown);
        ClientFixture f;
        // Empties the record, so that boxes from the start-up do not count below.
        shownTexts();
        // Raised by hand, as no real socket error is needed. The boxes are compared straight
        // afterwards, so the handler has to run within the emit.
        emit f.dm->link().failed(failure);
        QCOMPARE(shownTexts(), shown);
    }

    void serverGoingAwayIsNoFailure()
    {
        ClientFixture f(false);
        QTcpServer server;  // hangs up as soon as the workstation has announced itself
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *peer = server.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, peer, &QTcpSocket::disconnectFromHost);
        });
        clientsettings::save(f.dir.path(), QStringLiteral("127.0.0.1"), QString::number(server.serverPort()));
        bool hungUp = false;
        connect(&f.dm->link(), &ServerLink::failed, this, [&] { hungUp = true; });
        QVERIFY(f.dm->start());
        // Waiting for the failure first makes the empty list below meaningful: the hang-up was
        // noticed and still showed nothing.
        QTRY_VERIFY(hungUp);
        QCOMPARE(shownTexts(), QStringList{});
    }

    void unknownHostDeletesTheSettings()
    {
        ClientFixture f(false);
        // The top-level domain .invalid is reserved and never resolves, so the lookup fails on any
        // network.
        clientsettings::save(f.dir.path(), QStringLiteral("no-such-host.invalid"), QStringLiteral("5177"));
        QVERIFY(f.dm->start());
        f.dm->waitForDatabase(10000);
        QCOMPARE(shownTexts(), QStringList{"提示|查找失败！"});
        QVERIFY(!clientsettings::exists(f.dir.path()));
    }

    void invalidPortOffersTheSettingsAtOnce()
    {
        ClientFixture f(false);
        clientsettings::save(f.dir.path(), QStringLiteral("127.0.0.1"), QStringLiteral("51x77"));
        QSignalSpy end(f.dm.get(), &TDM::endRequested);
        bool dialogShown = false;
        QTimer closer;
        // start() does not return while the modal dialog is open. This timer fires inside the
        // dialog's own event loop and rejects it; the cast skips ticks at which no dialog, or a
        // different one, is active.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *dialog = qobject_cast<Tfrmlogin_net_set *>(QApplication::activeModalWidget())) {
                dialogShown = true;
                dialog->reject();
            }
        });
        closer.start(10);
        QVERIFY(!f.dm->start());
        closer.stop();
        QVERIFY(dialogShown);
        QCOMPARE(shownTexts(), QStringList{"错误|'51x77' 不是有效的端口号"});
        QCOMPARE(end.size(), 1);
    }

    void loginAskedForAgainKeepsTheOpenLists()
    {
        ClientFixture f;
        f.dm->UniQry1().open("select * from pactinfo");
        Database *before = &f.dm->db();
        // The address alone would not reveal a reconnect inside the same Database object; the mark
        // does.
        markSession(*before);
        QSignalSpy answered(&f.dm->link(), &ServerLink::credentialsReceived);
        f.dm->link().askAgain();
        QVERIFY(answered.wait(5000));
        QVERIFY(f.dm->UniQry1().isOpen());  // the windows' lists and their Database stay
        QCOMPARE(&f.dm->db(), before);
        QVERIFY(sessionMarked(*before));  // the same login: the session stays
        QCOMPARE(f.dm->db().count("select count(*) from operator"), 1);
        QTRY_COMPARE(f.core.registryCount(), 1);  // left, then arrived again
        QVERIFY(shownTexts().isEmpty());
    }

    void unusableLoginIsReportedAndClosed()
    {
        ClientFixture f(false);
        // SQLite creates a missing file but not a missing directory, so this path cannot be
        // opened. It is set before start(), in time for the handshake.
        f.t.owner().exec("update baseset set fwqmc=?", {QStringLiteral("sqlite:/nonexistent/ltpact22.db")});
        f.dm->start();
        const QList<Msg::Shown> shown = nextBoxes();
        QCOMPARE(shown.size(), 1);
        // Only the fixed beginning is compared; what follows may differ.
        QVERIFY(shown.first().text.startsWith(QStringLiteral("程序中止：连接系统管理数据库失败！\n\r")));
        QTRY_COMPARE(f.core.registryCount(), 0);  // "Close" followed the failure
        QVERIFY(!f.dm->isDatabaseOpen());
    }

    void connectionDialog()
    {
        ClientFixture f;  // a link that worked before must not make a failed test look good
        Tfrmlogin_net_set::testMilliseconds = 3000;
        Tfrmlogin_net_set w(*f.dm);
        QCOMPARE(w.windowTitle(), QStringLiteral("系统登陆设置"));
        auto *server = w.findChild<QLineEdit *>(QStringLiteral("EdtServerName"));
        auto *port = w.findChild<QLineEdit *>(QStringLiteral("EdtServerPort"));
        auto *save = w.findChild<QPushButton *>(QStringLiteral("BtnSaveInI"));
        auto *test = w.findChild<QPushButton *>(QStringLiteral("BtnConnect"));
        QCOMPARE(port->text(), QStringLiteral("5177"));
        // Saving stays locked until a connection test has succeeded with the values entered.
        QVERIFY(!save->isEnabled());
        QTest::mouseClick(test, Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提醒|请填写服务器电脑信息！"});
        // Ticking the box fills in a server name, which the test then replaces with the loopback
        // address.
        w.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
        QVERIFY(!server->text().isEmpty());
        server->setText(QStringLiteral("127.0.0.1"));
        port->clear();
        QTest::mouseClick(test, Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提醒|请填写服务器电脑的端口！"});

        port->setText(QString::number(unusedPort()));
        clientsettings::remove(f.dir.path());  // no second dialog from the connect error
        // The click returns only when the attempt is over, as the state of the save button is
        // checked without waiting.
        QTest::mouseClick(test, Qt::LeftButton);
        QVERIFY(!save->isEnabled());
        // Looks for the success box alone, because the failed attempt may show boxes of its own.
        // Reading them also clears them for the exact comparison below.
        QVERIFY(!shownTexts().contains(QStringLiteral("提醒|请保存连接参数！")));

        port->setText(QString::number(f.core.port()));
        QTest::mouseClick(test, Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提醒|请保存连接参数！"});
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{"提示|连接参数保存成功，请重新登陆软件！"});
        // Read back from the directory, to show that the values were really stored and not just
        // announced.
        const auto saved = clientsettings::load(f.dir.path());
        QCOMPARE(saved->host, QStringLiteral("127.0.0.1"));
        QCOMPARE(saved->port, QString::number(f.core.port()));
    }
};

// With Qt Widgets in use this main creates a QApplication, which the dialogs need. The moc output
// is included after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestClientLink)
#include "tst_clientlink.moc"
