/*
 * Drives ServerCore over loopback sockets against a test database and checks three things
 * together: the bytes a workstation gets, the rows in cstate and the signals sent to the
 * operator's side. Fixture fills in the login to hand out and starts the core on a free port;
 * clients then send requests, and the tests wait for the replies. The core lives on the test's own
 * thread, so it answers only while events are processed. A reply is sent after its row is written,
 * so tests read the reply before they count rows. Tests that end database sessions are skipped
 * unless the engine is PostgreSQL.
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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The database is declared before the core, which works on its owner connection, so it is built
// first and destroyed last. Swapping the two members would leave the core with a connection that
// is already gone.
struct Fixture
{
    TestDatabase t;
    ServerCore core{t.owner(), AllowList::parse(QLatin1String(serversettings::DefaultAllow))};

    Fixture()
    {
        // The password is stored enciphered, while the handshake hands it out in clear as GBK.
        // This is an update, so the test database must already hold its settings row.
        t.owner().exec(
            "update baseset set fwqmc=?, user_name=?, pwd_str=?",
            {QStringLiteral("db.example:5433"), QStringLiteral("pact"), encipherStored(QStringLiteral("口令"))});
        QString error;
        // Port 0 takes any free port, which clients then ask for through core.port(). A failure
        // ends the whole run, since no test can do anything without a listening core.
        if (!core.start(0, &error))
            qFatal("cannot listen: %s", qPrintable(error));
    }

    // Returns once the request is written, not once it is answered: the row may not exist yet, and
    // the caller has to read the reply first. Null means that the connect itself failed.
    std::unique_ptr<QTcpSocket> connectClient(const QString &host)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, core.port());
        if (!socket->waitForConnected(5000))
            return nullptr;
        socket->write(protocol::connectRequest(host));
        return socket;
    }

    // A connection that says nothing yet.
    std::unique_ptr<QTcpSocket> connectSilently()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, core.port());
        if (!socket->waitForConnected(5000))
            return nullptr;
        return socket;
    }

    // The registry as the core has it (rows of the last replies are written first).
    qint64 rows() { return core.registryCount(); }
    QStringList users()
    {
        QStringList names;
        // Sorted by name, because the order in which rows are written need not be the order in
        // which the tests connected.
        QSqlQuery q = t.owner().exec("select Client_User from cstate order by Client_User");
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
};

// Refuses the registry row of a workstation named 拒绝, on either engine.
void refuseRowsOfOneName(Database &db)
{
    // SQLite can raise the error inside the trigger itself; PostgreSQL needs a function for it,
    // hence the two branches.
    if (db.settings().engine == Engine::SQLite) {
        db.exec("create trigger refuse before insert on cstate when new.Client_User='拒绝' "
                "begin select raise(abort, 'refused'); end");
        return;
    }
    // The function has to return new for the other names: a PostgreSQL before trigger that returns
    // null skips the row without any error.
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
        // The signal carries the number of registered workstations, so the last one sent after a
        // single handshake says 1.
        QCOMPARE(changed.last().first().toLongLong(), 1);

        // an empty host name is recorded as empty
        auto nameless = f.connectClient(QString());
        // The first read finds nothing because the core has had no events to run on yet; the reply
        // comes only during the wait in nextRead.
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
        // The signal is awaited before the rows are counted again. The count is 1 before and
        // after, so by itself it could not show that the second Close had been dealt with.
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
        // The registry is empty as soon as the call returns, before the clients have read
        // anything. The word and the closed connection reach them while events run.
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
        // Connected but never registered, as it sends no request. It must be passed over when the
        // broadcast goes out below.
        auto unregistered = std::make_unique<QTcpSocket>();
        unregistered->connectToHost(QHostAddress::LocalHost, f.core.port());
        QVERIFY(unregistered->waitForConnected(5000));

        QSignalSpy received(&f.core, &ServerCore::messageReceived);
        // The two trailing blanks are there to be trimmed: the text signalled and logged ends at
        // the last character.
        a->write(protocol::clientMessage(QStringLiteral("A"), QStringLiteral("请查收合同  ")));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.first().first().toString(), QStringLiteral("来自：A\r\n内容：\r\n请查收合同"));
        // One message adds four entries to the log. The first is the time, the second the same
        // text that the signal carried and the third a line of dashes.
        QCOMPARE(f.core.receivedLog().size(), 4);
        QVERIFY(f.core.receivedLog()[0].startsWith(QStringLiteral("时间：")));
        QCOMPARE(f.core.receivedLog()[1], QStringLiteral("来自：A\r\n内容：\r\n请查收合同"));
        QCOMPARE(f.core.receivedLog()[2], QStringLiteral("-------------------------"));

        // A workstation is addressed by the pair of address and port that its row holds, both as
        // text. The lines go out joined by CRLF behind "MSG"; port 1 below belongs to nobody, so
        // that call returns false.
        QVERIFY(f.core.sendMessage(QStringLiteral("127.0.0.1"), QString::number(b->localPort()), {"下班前", "交报表"}));
        QCOMPARE(nextRead(*b), gbk::encode(QStringLiteral("MSG\r\n下班前\r\n交报表")));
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
        QVERIFY(socket.waitForConnected(5000));
        socket.write(protocol::connectRequest(QStringLiteral("outsider")));
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(socket.readAll(), QByteArray());
        QCOMPARE(t.owner().count("select count(*) from cstate"), 0);
    }

    void noAnswerWithoutSettingsRow()
    {
        Fixture f;
        // At 50 ms between tries the wait of 300 ms below leaves room for about six, so a count
        // that stays at one shows that none was made.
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
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (int i = 0; i < 200; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            QTcpSocket *socket = clients.back().get();
            // The connects are only started here, and each socket sends its request when its own
            // connect completes, so many requests are under way at once. The socket is also the
            // context object, so the handler goes when it does.
            QObject::connect(socket, &QTcpSocket::connected, socket,
                             [socket, i] { socket->write(protocol::connectRequest(QStringLiteral("PC%1").arg(i))); });
            socket->connectToHost(QHostAddress::LocalHost, f.core.port());
        }
        int answered = 0;
        for (auto &socket : clients)
            answered += nextRead(*socket).startsWith("ConnectUserName_pact");
        QCOMPARE(answered, 200);
        QCOMPARE(f.rows(), 200);
        // 200 different ports show that each connection got a row of its own, rather than one
        // connection being written twice and another left out.
        QCOMPARE(f.t.owner().count("select count(distinct Client_Port) from cstate"), 200);
    }

    void aConnectionThatClosesTakesItsRow()
    {
        Fixture f;
        auto a = f.connectClient(QStringLiteral("A"));
        auto b = f.connectClient(QStringLiteral("B"));
        QVERIFY(!nextRead(*a).isEmpty() && !nextRead(*b).isEmpty());
        QCOMPARE(f.rows(), 2);
        // Read before the abort, after which the socket would report port 0 and the query below
        // would look for the wrong row.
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
        auto a = f.connectClient(QStringLiteral("A"));
        // The refused workstation comes between two good ones, so an error that undid or held up
        // its neighbours' rows would show on either side.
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
        // The settings row is still there, so the login could be read. Only the missing table
        // stops the row, and without the row the login must not go out.
        f.t.owner().exec("drop table cstate");
        auto client = f.connectClient(QStringLiteral("A"));
        QVERIFY(failure.wait(5000));
        QVERIFY(!answered(*client));
    }

    void longHostNameIsCutToTheColumn()
    {
        Fixture f;
        // The width counts characters, not bytes: each 机 takes three bytes in UTF-8, so a cut by
        // bytes would leave about a third of the expected name.
        const int width = schema::table("cstate")->column("Client_User")->width;
        const QString name = QString(width + 20, u'机');
        auto client = f.connectClient(name);
        QVERIFY(!nextRead(*client).isEmpty());
        QCOMPARE(f.t.owner().scalar("select Client_User from cstate").toString(), name.left(width));
    }

    void socketFailureKinds_data()
    {
        QTest::addColumn<QAbstractSocket::SocketError>("error");
        QTest::addColumn<bool>("writing");
        QTest::addColumn<QString>("text");
        QTest::newRow("read fails") << QAbstractSocket::NetworkError << false << "接收消息失败!";
        QTest::newRow("write fails") << QAbstractSocket::NetworkError << true << "发送消息失败!";
        QTest::newRow("refused") << QAbstractSocket::ConnectionRefusedError << false << "连接失败!";
        QTest::newRow("lookup") << QAbstractSocket::HostNotFoundError << false << "查找失败!";
        // A peer that closes is an ordinary end, so it has no text even in the middle of a write.
        // An empty text stands for nothing to tell the operator.
        QTest::newRow("peer closed") << QAbstractSocket::RemoteHostClosedError << true << "";
        QTest::newRow("general") << QAbstractSocket::UnknownSocketError << false << "";
    }
    void socketFailureKinds()
    {
        QFETCH(QAbstractSocket::SocketError, error);
        QFETCH(bool, writing);
        QFETCH(QString, text);
        // Two steps are checked as one: failureOf sorts the socket error into a kind, using the
        // writing flag to tell a failed send from a failed receive, and serverFailureText words
        // it.
        QCOMPARE(protocol::serverFailureText(protocol::failureOf(error, writing)), text);
    }

    void anEndedSessionIsReopened()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("sessions are ended on PostgreSQL");
        Fixture f;
        // Ended before the client connects, so the core first notices on this request. It has to
        // open a new session and answer, with no failure reported.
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
        // New connections are barred before the session is ended. With the session ended alone the
        // core would simply open another, as in anEndedSessionIsReopened.
        allowConnections(f.t, false);
        endSession(f.t);
        QSignalSpy failure(&f.core, &ServerCore::failure);
        auto first = f.connectClient(QStringLiteral("A"));
        auto second = f.connectClient(QStringLiteral("B"));
        QVERIFY(failure.wait(5000));
        QVERIFY(!answered(*first) && !answered(*second));
        leaving->disconnectFromHost();
        QTest::qWait(300);  // its departure fails too
        // With tries 100 ms apart several more have failed during the wait, and so has the removal
        // of L's row, yet the operator has been told only once.
        QCOMPARE(failure.size(), 1);

        allowConnections(f.t, true);
        // Neither client asks again: the core has kept both requests and answers them by itself
        // once a try succeeds.
        QVERIFY(!nextRead(*first).isEmpty() && !nextRead(*second).isEmpty());
        auto third = f.connectClient(QStringLiteral("C"));
        QVERIFY(!nextRead(*third).isEmpty());
        // Polled, because the row of L, which left during the outage, is removed after the
        // database returns and not necessarily before C is answered.
        QTRY_COMPARE(f.users(), (QStringList{"A", "B", "C"}));
        QCOMPARE(failure.size(), 1);
    }

    // A connection that has not spoken when the server stops listening stays, and is answered
    // when it asks, as one that had spoken would be.
    void aSilentConnectionOutlastsListening_data()
    {
        QTest::addColumn<bool>("listenAgain");
        QTest::newRow("stopped") << false;
        QTest::newRow("listening on another port") << true;
    }
    void aSilentConnectionOutlastsListening()
    {
        QFETCH(bool, listenAgain);
        Fixture f;
        auto silent = f.connectSilently();
        QVERIFY(silent);
        // connects are taken in order: once this one is answered the silent one has been taken
        auto a = f.connectClient(QStringLiteral("A"));
        QVERIFY(!nextRead(*a).isEmpty());
        const quint16 before = f.core.port();
        // Listening anew on port 0 moves the server to another port while the connections it
        // already holds stay as they are.
        if (listenAgain)
            QVERIFY(f.core.listen(0));
        else
            f.core.stopListening();
        QCOMPARE(f.core.isListening(), listenAgain);
        silent->write(protocol::connectRequest(QStringLiteral("静")));
        QVERIFY(nextRead(*silent).startsWith("ConnectUserName_pact"));
        QCOMPARE(f.rows(), 2);
        QCOMPARE(f.users(), (QStringList{"A", "静"}));

        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, before);
        // The connect is normally refused. Should another program have taken the old port by now
        // it may succeed, and then the lack of an answer shows that this server is not behind it.
        QVERIFY(!late.waitForConnected(2000) || !answered(late));
        if (listenAgain) {
            QVERIFY(f.core.port() != before);
            auto b = f.connectClient(QStringLiteral("B"));
            QVERIFY(!nextRead(*b).isEmpty());
            QCOMPARE(f.rows(), 3);
        }
    }

    // Gone before saying anything, by a close or a reset: the operator's side hears of it as of any
    // connection closing, and nothing else changes.
    void aConnectionGoneWithoutAWord_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("closed") << false;
        QTest::newRow("reset") << true;
    }
    void aConnectionGoneWithoutAWord()
    {
        QFETCH(bool, reset);
        Fixture f;
        QSignalSpy failed(&f.core, &ServerCore::socketFailed);
        QSignalSpy arrived(&f.core, &ServerCore::clientArrived);
        auto silent = f.connectSilently();
        QVERIFY(silent);
        if (reset) {
            // Linger switched on with a time of zero makes the close send a reset instead of the
            // usual orderly end.
            const linger now{1, 0};
            QVERIFY(setsockopt(int(silent->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now) == 0);
            silent->abort();
        } else {
            silent->disconnectFromHost();
        }
        QTRY_COMPARE(failed.size(), 1);
        // A reset reaches the core as a different socket error from a close, but both have to be
        // reported as the same kind.
        QCOMPARE(failed.first().first().value<protocol::SocketFailure>(), protocol::SocketFailure::Disconnect);
        auto a = f.connectClient(QStringLiteral("A"));
        QVERIFY(!nextRead(*a).isEmpty());
        QCOMPARE(f.rows(), 1);
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(failed.size(), 1);
        // Only A's socket is left below the core, so the one that never spoke was deleted and not
        // merely forgotten.
        QCOMPARE(f.core.findChildren<QTcpSocket *>().size(), 1);
    }

    // Out of descriptors, connects wait in the kernel's queue; they are answered once descriptors
    // are free again.
    void runningOutOfDescriptorsOnlyDelays()
    {
        Fixture f;
        std::vector<int> clients;
        // Plain sockets are made while descriptors can still be had. A QTcpSocket would ask for
        // its descriptor only on connecting, when the limit already forbids it.
        for (int i = 0; i < 3; ++i)
            clients.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        for (const int fd : clients)
            QVERIFY(fd >= 0);
        rlimit usual{};
        QVERIFY(getrlimit(RLIMIT_NOFILE, &usual) == 0);
        // dup takes the lowest free number. If 0 to 19 are in use it gives 20, and a limit of 20
        // then allows only numbers below 20, all of them taken.
        const int lowestFree = ::dup(0);
        QVERIFY(lowestFree >= 0);
        ::close(lowestFree);
        rlimit none = usual;
        none.rlim_cur = rlim_t(lowestFree);  // no descriptor can be made
        QVERIFY(setrlimit(RLIMIT_NOFILE, &none) == 0);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(f.core.port());
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Results are collected and checked later: a QVERIFY that failed here would return with
        // the limit still lowered and spoil the tests that follow.
        bool sent = true;
        // The kernel completes these connects and buffers the requests before the server accepts
        // anything, so both calls can succeed while it has no descriptor to spare.
        for (size_t i = 0; i < clients.size(); ++i) {
            const QByteArray request = protocol::connectRequest(QStringLiteral("PC%1").arg(i));
            sent = sent && ::connect(clients[i], reinterpret_cast<const sockaddr *>(&server), sizeof server) == 0 &&
                ::send(clients[i], request.constData(), size_t(request.size()), 0) == request.size();
        }
        QTest::qWait(400);
        bool answeredMeanwhile = false;
        for (const int fd : clients) {
            char byte = 0;
            // MSG_DONTWAIT gives -1 when nothing has come, and MSG_PEEK leaves any byte in place
            // for the real read. A result of 0, a connection closed by the server, counts as a
            // wrong answer too.
            answeredMeanwhile = answeredMeanwhile || ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) >= 0;
        }
        QVERIFY(setrlimit(RLIMIT_NOFILE, &usual) == 0);
        QVERIFY(sent);
        QVERIFY(!answeredMeanwhile);

        int answeredAfter = 0;
        std::vector<std::unique_ptr<QTcpSocket>> sockets;  // kept open: a closed one takes its row
        for (const int fd : clients) {
            QTcpSocket &socket = *sockets.emplace_back(std::make_unique<QTcpSocket>());
            // The QTcpSocket takes the descriptor over and closes it when destroyed, so it must
            // not be closed here again.
            QVERIFY(socket.setSocketDescriptor(fd));
            answeredAfter += nextRead(socket).startsWith("ConnectUserName_pact");
        }
        QCOMPARE(answeredAfter, 3);
        QCOMPARE(f.rows(), 3);
    }

    // A server that goes while connections wait to be taken closes them all.
    void connectionsWaitingAreClosedWithTheServer()
    {
        auto f = std::make_unique<Fixture>();
        auto silent = f->connectSilently();
        QVERIFY(silent);
        auto spoken = f->connectSilently();
        QVERIFY(spoken);
        spoken->write(protocol::connectRequest(QStringLiteral("A")));
        // Pushes the request out without running the event loop, which would let the core take the
        // connection too early.
        QVERIFY(spoken->waitForBytesWritten(5000));
        QThread::msleep(200);  // read by the acceptor, but never taken: no events run
        f.reset();
        QTRY_COMPARE(silent->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(spoken->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(spoken->readAll(), QByteArray());
    }

    // The server moves ended terms on when it starts, whichever workstations run, and a second
    // start finds nothing more to do.
    void startMovesEndedTermsOn()
    {
        TestDatabase t;
        const QDate today = QDate::currentDate();
        // One year and one day back, so that a single renewal is not enough. With today at
        // 2025-06-10 the term ended on 2024-06-09; one year more is still yesterday, and the
        // second reaches 2026-06-09.
        const QDate ended = today.addYears(-1).addDays(-1);
        t.owner().exec("insert into pactinfo (htbh, htmc, end_date, zdxy, xyzq, xyzqdw) values (?, ?, ?, 1, 1, ?)",
                       {"HT-1", "续约合同", ended.toString(Qt::ISODate), QStringLiteral("年")});
        t.owner().exec("insert into pactinfo (htbh, htmc, end_date) values (?, ?, ?)",
                       {"HT-2", "到期合同", ended.toString(Qt::ISODate)});
        // Each call builds a core and destroys it on return, so two calls stand for two starts of
        // the program on one database.
        const auto start = [&] {
            ServerCore core(t.owner(), AllowList::parse(QLatin1String(serversettings::DefaultAllow)));
            QVERIFY(core.start(0));
        };
        start();
        // two renewals of a year: the term that ended a year and a day ago, and the one after it
        QCOMPARE(t.owner().scalar("select end_date from pactinfo where htbh='HT-1'").toString(),
                 ended.addYears(2).toString(Qt::ISODate));
        QCOMPARE(t.owner().count("select count(*) from htbgqk where htbh='HT-1' and bgxm=? and lrr=?",
                                 {QStringLiteral("结束日期"), QStringLiteral("系统")}),
                 qint64(2));
        QCOMPARE(t.owner().scalar("select end_date from pactinfo where htbh='HT-2'").toString(),
                 ended.toString(Qt::ISODate));
        start();
        // Counted over the whole table this time: the second start added nothing, and HT-2, which
        // has no renewal terms, never got an entry.
        QCOMPARE(t.owner().count("select count(*) from htbgqk"), qint64(2));
    }

    void uptimeDoesNotWrapAtADay()
    {
        QCOMPARE(uptimeText(0), QStringLiteral("已经运行了0小时0分钟0秒"));
        // 25 * 3600 + 61 is 90061 seconds: 25 full hours, and the 61 left over make one minute and
        // one second. Hours run on past 24 and do not start again at 0.
        QCOMPARE(uptimeText(25 * 3600 + 61), QStringLiteral("已经运行了25小时1分钟1秒"));
    }
};

QTEST_GUILESS_MAIN(TestServerCore)
#include "tst_servercore.moc"
