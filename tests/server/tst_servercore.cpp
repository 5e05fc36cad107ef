/*
 * Runs the server core inside the test process, against a test database and with real sockets on
 * the loopback address. A Fixture stores a database login, starts the core on a free port and
 * opens clients that send the handshake; the tests then compare what the sockets receive, the rows
 * in cstate and the signals of the core. A reply follows the writing of its row, so the tests read
 * it before they count rows. Where no reply is due, they wait for a failure signal or poll.
 */
#include "common/crypto/storedcipher.h"
#include "common/db/schema.h"
#include "common/protocol/messages.h"
#include "common/text/gbk.h"
#include "server/core/servercore.h"
#include "server/core/serversettings.h"
#include "tests/server/pgsession.h"
#include "tests/support/sockets.h"
#include "tests/support/testdb.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

namespace {

// The database is declared before the core, so it is built first and destroyed last, and the core
// can use it to its own end.
struct Fixture
{
    TestDatabase t;
    ServerCore core{t.owner(), AllowList::parse(QLatin1String(serversettings::DefaultAllow))};

    Fixture()
    {
        // The password is stored enciphered, as the core has to decipher it for its reply. An
        // update without a where clause changes rows that exist and adds none, so the settings row
        // must be there already.
        t.owner().exec(
            "update baseset set fwqmc=?, user_name=?, pwd_str=?",
            {QStringLiteral("db.example:5433"), QStringLiteral("pact"), encipherStored(QStringLiteral("口令"))});
        QString error;
        // Ends the program: a failed check macro would only return from this constructor, and the
        // test would go on with a core that does not listen.
        if (!core.start(0, &error))
            qFatal("cannot listen: %s", qPrintable(error));
    }

    // Returns once the handshake is written, not once it is answered: the row may not exist yet,
    // and a caller that needs it reads the reply first. Null if no connection is made within five
    // seconds.
    std::unique_ptr<QTcpSocket> connectClient(const QString &host)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, core.port());
        if (!socket->waitForConnected(5000))
            return nullptr;
        socket->write(protocol::connectRequest(host));
        return socket;
    }

    // The registry as the core has it (rows of the last replies are written first).
    qint64 rows() { return core.registryCount(); }
    QStringList users()
    {
        QStringList names;
        QSqlQuery q = t.owner().exec("select Client_User from cstate order by Client_User");
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
};

// Refuses the registry row of a workstation named 拒绝, on either engine.
void refuseRowsOfOneName(Database &db)
{
    // SQLite takes condition and body in the trigger itself; PostgreSQL needs a function, whose $$
    // quotes let the body hold apostrophes. Its "return new" lets the other rows through.
    if (db.settings().engine == Engine::SQLite) {
        db.exec("create trigger refuse before insert on cstate when new.Client_User='拒绝' "
                "begin select raise(abort, 'refused'); end");
        return;
    }
    db.exec("create function refuse() returns trigger language plpgsql as $$ begin "
            "if new.client_user = '拒绝' then raise exception 'refused'; end if; return new; end $$");
    db.exec("create trigger refuse before insert on cstate for each row execute function refuse()");
}

}  // namespace

class TestServerCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void handshakeRegistersTheWorkstation()
    {
        Fixture f;
        QSignalSpy changed(&f.core, &ServerCore::registryChanged);
        auto client = f.connectClient(QStringLiteral("财务室"));
        QVERIFY(client);
        QCOMPARE(nextRead(*client),
                 QByteArray("ConnectUserName_pactConnectFwqmc_db.example:5433ConnectPWD_") +
                     gbk::encode(QStringLiteral("口令")));
        QCOMPARE(f.rows(), 1);
        QSqlQuery row = f.t.owner().exec("select Client_IP, Client_User, Client_Port, Client_InTime from cstate");
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("财务室"));
        QCOMPARE(row.value(2).toString(), QString::number(client->localPort()));
        QVERIFY(row.value(3).isValid());
        QCOMPARE(changed.last().first().toLongLong(), 1);

        // an empty host name is recorded as empty
        auto nameless = f.connectClient(QString());
        QVERIFY(!nameless->readAll().size() && !nextRead(*nameless).isEmpty());
        QCOMPARE(f.rows(), 2);
        QCOMPARE(f.t.owner().count("select count(*) from cstate where Client_User=?", {QString()}), 1);
    }

    void closeRemovesOnlyThatRow()
    {
        Fixture f;
        auto a = f.connectClient(QStringLiteral("A"));
        auto b = f.connectClient(QStringLiteral("B"));
        QVERIFY(!nextRead(*a).isEmpty() && !nextRead(*b).isEmpty());
        QCOMPARE(f.rows(), 2);
        QSignalSpy changed(&f.core, &ServerCore::registryChanged);
        a->write(protocol::close());
        QTRY_COMPARE(f.rows(), 1);
        QCOMPARE(f.t.owner().scalar("select Client_User from cstate").toString(), QStringLiteral("B"));
        a->write(protocol::close());  // a second Close finds nothing
        // The second signal tells that the repeated Close has been handled; without this wait the
        // row count would be compared too early and prove nothing.
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(f.rows(), 1);
    }

    void disconnectAll()
    {
        Fixture f;
        auto a = f.connectClient(QStringLiteral("A"));
        auto b = f.connectClient(QStringLiteral("B"));
        QVERIFY(!nextRead(*a).isEmpty() && !nextRead(*b).isEmpty());
        f.core.disconnectAll();
        // Compared without polling: the rows must be gone by the time the count is asked for,
        // though the sockets may close later.
        QCOMPARE(f.rows(), 0);
        QCOMPARE(nextRead(*a), QByteArray("Disconnect"));
        QCOMPARE(nextRead(*b), QByteArray("Disconnect"));
        QTRY_COMPARE(a->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(b->state(), QAbstractSocket::UnconnectedState);
    }

    void messagesBothWays()
    {
        Fixture f;
        auto a = f.connectClient(QStringLiteral("A"));
        auto b = f.connectClient(QStringLiteral("B"));
        QVERIFY(!nextRead(*a).isEmpty() && !nextRead(*b).isEmpty());
        // Connected but without a handshake, so it has no row; at the end it must have heard
        // neither the broadcast nor anything else.
        auto unregistered = std::make_unique<QTcpSocket>();
        unregistered->connectToHost(QHostAddress::LocalHost, f.core.port());
        QVERIFY(unregistered->waitForConnected(5000));

        QSignalSpy received(&f.core, &ServerCore::messageReceived);
        a->write(protocol::clientMessage(QStringLiteral("A"), QStringLiteral("请查收合同  ")));
        QVERIFY(received.wait(5000));
        // The two blanks that end the text sent are gone, and sender and text stand with their
        // labels, parted by CR LF.
        QCOMPARE(received.first().first().toString(), QStringLiteral("来自：A\r\n内容：\r\n请查收合同"));
        QCOMPARE(f.core.receivedLog().size(), 4);
        QVERIFY(f.core.receivedLog()[0].startsWith(QStringLiteral("时间：")));
        QCOMPARE(f.core.receivedLog()[1], QStringLiteral("来自：A\r\n内容：\r\n请查收合同"));
        QCOMPARE(f.core.receivedLog()[2], QStringLiteral("-------------------------"));

        QVERIFY(f.core.sendMessage(QStringLiteral("127.0.0.1"), QString::number(b->localPort()), {"下班前", "交报表"}));
        QCOMPARE(nextRead(*b), gbk::encode(QStringLiteral("MSG\r\n下班前\r\n交报表")));
        // A workstation is found by address and port together. The address is right but nobody
        // registered from port 1, so the result is false.
        QVERIFY(!f.core.sendMessage(QStringLiteral("127.0.0.1"), QStringLiteral("1"), {"x"}));

        f.core.broadcast({"全体"});
        QCOMPARE(nextRead(*a), gbk::encode(QStringLiteral("MSG\r\n全体")));
        QCOMPARE(nextRead(*b), gbk::encode(QStringLiteral("MSG\r\n全体")));
        QVERIFY(!answered(*unregistered));
    }

    void refusedAddressIsNeitherAnsweredNorRegistered()
    {
        TestDatabase t;
        ServerCore core(t.owner(), AllowList::parse(QStringLiteral("10.0.0.0/8")));
        QVERIFY(core.start(0));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, core.port());
        // The connection itself succeeds: the address is judged after the system has accepted it,
        // and the socket is then closed without a word.
        QVERIFY(socket.waitForConnected(5000));
        socket.write(protocol::connectRequest(QStringLiteral("outsider")));
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(socket.readAll(), QByteArray());
        QCOMPARE(t.owner().count("select count(*) from cstate"), 0);
    }

    void noAnswerWithoutSettingsRow()
    {
        Fixture f;
        // Short, so that a repeated attempt would fall within the 300 ms watched at the end.
        f.core.setRetryInterval(50);
        f.t.owner().exec("delete from baseset");
        QSignalSpy failure(&f.core, &ServerCore::failure);
        auto client = f.connectClient(QStringLiteral("A"));
        QVERIFY(failure.wait(5000));
        QVERIFY(!answered(*client));
        QCOMPARE(f.rows(), 0);
        // the database answered: the request is not tried again, and the operator told once
        QTest::qWait(300);
        QCOMPARE(failure.size(), 1);
    }

    void twoHundredAtOnce()
    {
        Fixture f;
        // Sockets are held by pointer: they cannot be moved, and the lambdas keep their addresses
        // while the vector grows.
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (int i = 0; i < 200; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            QTcpSocket *socket = clients.back().get();
            // The request is written when the connection is up, so the loop starts 200 connections
            // without waiting for one of them.
            QObject::connect(socket, &QTcpSocket::connected, socket,
                             [socket, i] { socket->write(protocol::connectRequest(QStringLiteral("PC%1").arg(i))); });
            socket->connectToHost(QHostAddress::LocalHost, f.core.port());
        }
        int answered = 0;
        for (auto &socket : clients)
            answered += nextRead(*socket).startsWith("ConnectUserName_pact");
        QCOMPARE(answered, 200);
        QCOMPARE(f.rows(), 200);
        // The clients share one address, so the port is what tells their rows apart: 200 rows must
        // show 200 ports.
        QCOMPARE(f.t.owner().count("select count(distinct Client_Port) from cstate"), 200);
    }

    void aConnectionThatClosesTakesItsRow()
    {
        Fixture f;
        auto a = f.connectClient(QStringLiteral("A"));
        auto b = f.connectClient(QStringLiteral("B"));
        QVERIFY(!nextRead(*a).isEmpty() && !nextRead(*b).isEmpty());
        QCOMPARE(f.rows(), 2);
        // Noted before the abort, which resets the local port to 0.
        const QString port = QString::number(a->localPort());
        a->abort();  // gone without "Close"
        QTRY_COMPARE(f.rows(), 1);
        QCOMPARE(f.t.owner().count("select count(*) from cstate where Client_Port=?", {port}), 0);
        QCOMPARE(f.t.owner().scalar("select Client_User from cstate").toString(), QStringLiteral("B"));
    }

    void oneRefusedRowCostsOnlyItsWorkstation()
    {
        Fixture f;
        refuseRowsOfOneName(f.t.owner());
        QSignalSpy failure(&f.core, &ServerCore::failure);
        // The refused one comes between two good ones, so a failure that spread to the row before
        // or after it would show.
        auto a = f.connectClient(QStringLiteral("A"));
        auto refused = f.connectClient(QStringLiteral("拒绝"));
        auto b = f.connectClient(QStringLiteral("B"));
        QVERIFY(!nextRead(*a).isEmpty() && !nextRead(*b).isEmpty());
        QTRY_COMPARE(failure.size(), 1);
        QVERIFY(!answered(*refused));  // no login without a row
        QCOMPARE(f.rows(), 2);
        QCOMPARE(f.t.owner().count("select count(*) from cstate where Client_User in ('A', 'B')"), 2);
    }

    void replyOnlyOnceTheRowIsWritten()
    {
        Fixture f;
        QSignalSpy failure(&f.core, &ServerCore::failure);
        f.t.owner().exec("drop table cstate");
        auto client = f.connectClient(QStringLiteral("A"));
        // The failure shows that the write was tried, so the missing reply is not merely a slow
        // one.
        QVERIFY(failure.wait(5000));
        QVERIFY(!answered(*client));
    }

    void longHostNameIsCutToTheColumn()
    {
        Fixture f;
        const int width = schema::table("cstate")->column("Client_User")->width;
        // Twenty characters too many. The width counts characters, not bytes: with a width of 50,
        // a name of 70 would be cut to its first 50.
        const QString name = QString(width + 20, u'机');
        auto client = f.connectClient(name);
        QVERIFY(!nextRead(*client).isEmpty());
        QCOMPARE(f.t.owner().scalar("select Client_User from cstate").toString(), name.left(width));
    }

    // The read and write failures share one error code and differ by the flag. For the closed peer
    // the flag is set as well, yet the text stays empty: there the error code decides.
    void socketFailureKinds_data()
    {
        QTest::addColumn<QAbstractSocket::SocketError>("error");
        QTest::addColumn<bool>("writing");
        QTest::addColumn<QString>("text");
        QTest::newRow("read fails") << QAbstractSocket::NetworkError << false << "接收消息失败!";
        QTest::newRow("write fails") << QAbstractSocket::NetworkError << true << "发送消息失败!";
        QTest::newRow("refused") << QAbstractSocket::ConnectionRefusedError << false << "连接失败!";
        QTest::newRow("lookup") << QAbstractSocket::HostNotFoundError << false << "查找失败!";
        QTest::newRow("peer closed") << QAbstractSocket::RemoteHostClosedError << true << "";
        QTest::newRow("general") << QAbstractSocket::UnknownSocketError << false << "";
    }
    void socketFailureKinds()
    {
        QFETCH(QAbstractSocket::SocketError, error);
        QFETCH(bool, writing);
        QFETCH(QString, text);
        QCOMPARE(protocol::serverFailureText(protocol::failureOf(error, writing)), text);
    }

    void anEndedSessionIsReopened()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("sessions are ended on PostgreSQL");
        Fixture f;
        // The core's session is cut behind its back. The next handshake must find it dead, have it
        // reopened and be answered, without a failure being reported.
        endSession(f.t);
        QSignalSpy failure(&f.core, &ServerCore::failure);
        auto client = f.connectClient(QStringLiteral("A"));
        QVERIFY(!nextRead(*client).isEmpty());
        QCOMPARE(f.rows(), 1);
        QCOMPARE(failure.size(), 0);
    }

    // An outage is reported once. Workstations that arrive meanwhile wait and are answered once the
    // database is back; one that left meanwhile loses its row then.
    void anOutageIsReportedOnceAndEndsWithIt()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("sessions are ended on PostgreSQL");
        Fixture f;
        f.core.setRetryInterval(100);
        auto leaving = f.connectClient(QStringLiteral("L"));
        QVERIFY(!nextRead(*leaving).isEmpty());
        // New sessions are barred before the old one is ended; in the other order the core could
        // reconnect in between and there would be no outage.
        allowConnections(f.t, false);
        endSession(f.t);
        QSignalSpy failure(&f.core, &ServerCore::failure);
        auto first = f.connectClient(QStringLiteral("A"));
        auto second = f.connectClient(QStringLiteral("B"));
        QVERIFY(failure.wait(5000));
        QVERIFY(!answered(*first) && !answered(*second));
        leaving->disconnectFromHost();
        QTest::qWait(300);  // its departure fails too
        QCOMPARE(failure.size(), 1);

        allowConnections(f.t, true);
        QVERIFY(!nextRead(*first).isEmpty() && !nextRead(*second).isEmpty());
        auto third = f.connectClient(QStringLiteral("C"));
        QVERIFY(!nextRead(*third).isEmpty());
        // Polled, since the row of L goes in its own time once the database is back.
        QTRY_COMPARE(f.users(), (QStringList{"A", "B", "C"}));
        QCOMPARE(failure.size(), 1);
    }

    void uptimeDoesNotWrapAtADay()
    {
        QCOMPARE(uptimeText(0), QStringLiteral("已经运行了0小时0分钟0秒"));
        // 25 * 3600 + 61 is 90061 seconds: 25 hours, 1 minute, 1 second. Counted as a time of day
        // it would show 1 hour.
        QCOMPARE(uptimeText(25 * 3600 + 61), QStringLiteral("已经运行了25小时1分钟1秒"));
    }
};

QTEST_GUILESS_MAIN(TestServerCore)
#include "tst_servercore.moc"
