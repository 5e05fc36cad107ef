#include "common/crypto/storedcipher.h"
#include "common/db/schema.h"
#include "common/protocol/messages.h"
#include "common/text/gbk.h"
#include "common/text/trim.h"
#include "server/core/servercore.h"
#include "server/core/serversettings.h"
#include "tests/support/sockets.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QMap>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <random>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// What a workstation that is not ours may send: reads the protocol does not expect, at volume,
// from many connections and from refused addresses. The server must go on answering real
// workstations, keep the registry exact, and let nothing through from a peer it has not answered.

namespace {

using Registry = QMap<QString, QString>;  // port → host name, as cstate has it

const QByteArray Answer("ConnectUserName_pact");

QString portOf(const QTcpSocket &socket)
{
    return QString::number(socket.localPort());
}

int hostNameWidth()
{
    return schema::table("cstate")->column("Client_User")->width;
}

// The text the server shows for a workstation's message.
QString shown(const QString &hostName, const QString &text)
{
    return trimBlanks(QStringLiteral("来自：") + hostName + QStringLiteral("\r\n内容：\r\n") + text);
}

// The server trims a read's bytes before decoding: blanks before half a character at the end stay.
QByteArray withoutBlanksAtEnd(QByteArray bytes)
{
    while (!bytes.isEmpty() && quint8(bytes.back()) <= 0x20)
        bytes.chop(1);
    return bytes;
}

// A connect request as a hostile peer may word it, and the host name the registry must show.
struct Request
{
    const char *name;
    QByteArray bytes;
    QString hostName;
};

QList<Request> requests()
{
    const QString longName(hostNameWidth() + 50, u'机');
    return {
        {"GBK host name", protocol::connectRequest("财务室"), "财务室"},
        {"empty host name", "Connect", ""},
        {"host name Close", "ConnectClose", "Close"},
        {"host name that is a message", protocol::connectRequest("MSG来自：x"), "MSG来自：x"},
        {"host name Backup", "ConnectBackup", "Backup"},
        {"CR LF inside the host name", "ConnectA\r\nB", "A\r\nB"},
        {"blanks around the request", gbk::encode(" \r\nConnect机房 \r\n"), "机房"},
        {"NUL inside the host name", QByteArray("ConnectA\0B", 10), "AB"},
        {"connect request and Close in one write", "ConnectPC1Close", "PC1Close"},
        {"two connect requests in one write", "ConnectPC1ConnectPC2", "PC1ConnectPC2"},
        {"half a GBK character at the end", "ConnectPC\xb2", "PC"},  // the half is dropped
        {"over-long host name", protocol::connectRequest(longName), longName.left(hostNameWidth())},
    };
}

struct Fixture
{
    TestDatabase t;
    QTemporaryDir backups;
    ServerCore core;
    QSignalSpy messages{&core, &ServerCore::messageReceived};
    QSignalSpy backupsAnswered{&core, &ServerCore::backupAnswered};
    QSignalSpy failures{&core, &ServerCore::failure};
    QSignalSpy socketFailures{&core, &ServerCore::socketFailed};

    explicit Fixture(const QString &allow = QLatin1String(serversettings::DefaultAllow))
        : core(t.owner(), AllowList::parse(allow))
    {
        t.owner().exec("update baseset set fwqmc=?, user_name=?, pwd_str=?",
                       {QStringLiteral("db.example:5433"), QStringLiteral("pact"), encipherStored("口令")});
        core.setBackupFallback(backups.path());
        QString error;
        if (!core.start(0, &error))
            qFatal("cannot listen: %s", qPrintable(error));
    }

    // A connection (a refused one the server drops at once).
    std::unique_ptr<QTcpSocket> open()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, core.port());
        if (!socket->waitForConnected(5000))
            return nullptr;
        return socket;
    }

    // The server's end of a connection: the core makes it once the connection has said something.
    QTcpSocket *serverSide(const QTcpSocket &client) const
    {
        for (QTcpSocket *s : core.findChildren<QTcpSocket *>()) {
            if (s->peerPort() == client.localPort())
                return s;
        }
        return nullptr;
    }

    // One read, sent and handled by the server before this returns.
    bool send(QTcpSocket &socket, const QByteArray &bytes)
    {
        QTcpSocket *end = serverSide(socket);
        if (!end) {
            // the first read: handled as the core makes the connection's socket
            socket.write(bytes);
            socket.flush();
            return QTest::qWaitFor([&] { return serverSide(socket); });
        }
        QSignalSpy handled(end, &QTcpSocket::readyRead);  // after the server's own handler
        socket.write(bytes);
        socket.flush();
        return handled.wait(5000);
    }

    // A connect request and its answer.
    bool request(QTcpSocket &socket, const QByteArray &bytes)
    {
        socket.write(bytes);
        return nextRead(socket).startsWith(Answer);
    }

    // A real workstation is still answered and recorded.
    bool answersAWorkstation(std::unique_ptr<QTcpSocket> &socket)
    {
        socket = open();
        return socket && request(*socket, protocol::connectRequest("好客户")) &&
            registry().value(portOf(*socket)) == QStringLiteral("好客户");
    }

    // The rows, which must be one per connection and all from loopback.
    Registry registry()
    {
        const qint64 counted = core.registryCount();  // writes what is still queued first
        Registry rows;
        qsizetype count = 0;
        QSqlQuery q = t.owner().exec("select Client_IP, Client_Port, Client_User from cstate");
        while (q.next()) {
            ++count;
            if (q.value(0).toString() != QStringLiteral("127.0.0.1"))
                rows.insert(QStringLiteral("address ") + q.value(0).toString(), q.value(2).toString());
            rows.insert(q.value(1).toString(), q.value(2).toString());
        }
        if (count != rows.size())
            rows.insert(QStringLiteral("rows"), QString::number(count));
        if (counted != count)
            rows.insert(QStringLiteral("registryCount"), QString::number(counted));
        return rows;
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &arguments : messages)
            texts << arguments.first().toString();
        return texts;
    }

    bool backupWritten() const { return !QDir(backups.path()).isEmpty(); }
};

// Hostile reads: random and crafted, each a whole read whose effect is known.
class Generator
{
public:
    explicit Generator(quint64 seed) : m_random(seed) {}

    int below(qsizetype n) { return int(std::uniform_int_distribution<qsizetype>(0, n - 1)(m_random)); }

    // Text without capitals: no part of it, wherever it is cut, starts a message.
    QString text(int longest)
    {
        static const QString letters =
            QStringLiteral("合同付款财务室机房消息通知你好请查收，。：abcdefghijklmnopqrstuvwxyz0123456789 ");
        QString text;
        for (int n = below(longest + 1); n > 0; --n)
            text += letters[below(letters.size())];
        return text;
    }

    // Random bytes that start no message: nothing but "Other" at the server.
    QByteArray binary(int longest) { return binaryOfSize(1 + below(longest)); }

    QByteArray binaryOfSize(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(below(256));
        return withoutMarkerStart(bytes);
    }

    static QByteArray withoutMarkerStart(QByteArray bytes)
    {
        for (char &c : bytes) {
            if (quint8(c) > 0x20) {
                if (c == 'C' || c == 'M' || c == 'B')
                    c = 'x';
                break;
            }
        }
        return bytes;
    }

    static bool startsAMessage(const QByteArray &bytes) { return withoutMarkerStart(bytes) != bytes; }

    // A message cut in two reads at a random place, or inside a GBK character; the second part
    // starts no message. Returns the two parts.
    std::pair<QByteArray, QByteArray> splitMessage(bool insideACharacter)
    {
        for (;;) {
            const QByteArray whole = protocol::clientMessage(text(8), QStringLiteral("付") + text(30));
            const int at = 3 + below(whole.size() - 3);
            const QByteArray first = whole.left(at);
            const QByteArray second = whole.mid(at);
            const bool inside = gbk::encode(gbk::decode(first)) != first;
            if (inside == insideACharacter && !startsAMessage(second))
                return {first, second};
        }
    }

private:
    std::mt19937_64 m_random;
};

// A hostile connection and what the registry must show for it.
struct Peer
{
    std::unique_ptr<QTcpSocket> socket;
    QString port;
    bool registered = false;
    QString hostName;
};

// A loopback connection from a chosen local port (0: any), which may be taken again at once.
std::unique_ptr<QTcpSocket> connectedFrom(quint16 localPort, quint16 serverPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(localPort);
    sockaddr_in server = local;
    server.sin_port = htons(serverPort);
    auto socket = std::make_unique<QTcpSocket>();
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr *>(&server), sizeof server) != 0 ||
        !socket->setSocketDescriptor(fd)) {
        qWarning("cannot connect from port %u: %s", localPort, strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    return socket;
}

quint64 seedFromEnvironment()
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("PACT_HOSTILE_SEED").toULongLong(&ok);
    return ok ? seed : 20261214;
}

}  // namespace

class TestHostileProtocol : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each crafted request is answered once, recorded under the host name it carries, and gone
    // with its connection.
    void craftedRequests_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("hostName");
        for (const Request &r : requests())
            QTest::newRow(r.name) << r.bytes << r.hostName;
        const QString huge(512 * 1024, u'机');  // a megabyte in GBK, read in many pieces
        QTest::newRow("a megabyte of host name") << protocol::connectRequest(huge) << huge.left(hostNameWidth());
    }
    void craftedRequests()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, hostName);
        Fixture f;
        auto peer = f.open();
        QVERIFY(peer);
        QVERIFY(f.request(*peer, bytes));
        QCOMPARE(f.registry(), (Registry{{portOf(*peer), hostName}}));
        peer->disconnectFromHost();
        QTRY_COMPARE(f.registry(), Registry());
        std::unique_ptr<QTcpSocket> good;
        QVERIFY(f.answersAWorkstation(good));
        QCOMPARE(f.failures.size(), 0);
    }

    // A connection that asks again keeps one row, under the name it gave last.
    void aRepeatedRequestKeepsOneRow()
    {
        Fixture f;
        auto peer = f.open();
        QVERIFY(peer);
        QVERIFY(f.request(*peer, protocol::connectRequest("甲")));
        QVERIFY(f.request(*peer, protocol::connectRequest("乙")));
        QCOMPARE(f.registry(), (Registry{{portOf(*peer), "乙"}}));
        QVERIFY(f.send(*peer, protocol::close()));
        QCOMPARE(f.registry(), Registry());
    }

    // Reads from an admitted connection that never made a connect request: nobody gets in,
    // nothing reaches the operator, no backup runs.
    void readsThatLetNobodyIn_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::newRow("connect request in two reads") << QList<QByteArray>{"Conn", "ectPC1"};
        QTest::newRow("Close and a connect request in one write") << QList<QByteArray>{"CloseConnectPC1"};
        QTest::newRow("lower case") << QList<QByteArray>{"connectPC1"};
        QTest::newRow("message") << QList<QByteArray>{protocol::clientMessage("PC1", "你好")};
        QTest::newRow("message with markers inside")
            << QList<QByteArray>{protocol::clientMessage("Close", QString::fromLatin1("Connect\0Backup\r\n", 16))};
        QTest::newRow("backup") << QList<QByteArray>{protocol::backupRequest()};
        QTest::newRow("empty after trimming") << QList<QByteArray>{" \r\n\t"};
        QTest::newRow("half a GBK character") << QList<QByteArray>{"\xb2"};
        QTest::newRow("GBK character in two reads") << QList<QByteArray>{"x\xb2", "\xe2y"};
        QTest::newRow("a megabyte of random bytes") << QList<QByteArray>{Generator(7).binaryOfSize(1024 * 1024)};
    }
    void readsThatLetNobodyIn()
    {
        QFETCH(QList<QByteArray>, reads);
        Fixture f;
        auto peer = f.open();
        QVERIFY(peer);
        for (const QByteArray &read : reads)
            QVERIFY(f.send(*peer, read));
        QCOMPARE(f.registry(), Registry());
        std::unique_ptr<QTcpSocket> good;
        QVERIFY(f.answersAWorkstation(good));
        QCOMPARE(f.messageTexts(), QStringList());
        QCOMPARE(f.backupsAnswered.size(), 0);
        QVERIFY(!f.backupWritten());
        QVERIFY(!answered(*peer));
    }

    // Ten thousand reads over forty connections, crafted and random, each handled before the
    // next is sent so that the registry and the messages shown are known exactly.
    void tenThousandHostileReads()
    {
        const quint64 seed = seedFromEnvironment();
        qInfo("seed %llu (PACT_HOSTILE_SEED replays another)", seed);
        Generator g(seed);
        Fixture f;
        const QList<Request> crafted = requests();
        std::vector<Peer> peers(40);
        for (Peer &p : peers) {
            p.socket = f.open();
            QVERIFY(p.socket);
            p.port = portOf(*p.socket);
        }
        QStringList shownTexts;  // what the operator must have been shown, in order
        int reads = 0;
        while (reads < 10000) {
            Peer &p = peers[g.below(peers.size())];
            QTcpSocket &s = *p.socket;
            const int kind = g.below(100);
            if (kind < 2) {
                const Request &r = crafted[g.below(crafted.size())];
                QVERIFY2(f.request(s, r.bytes), r.name);
                p.registered = true;
                p.hostName = r.hostName;
                ++reads;
            } else if (kind < 4) {
                QVERIFY(f.send(s, protocol::close()));
                p.registered = false;
                ++reads;
            } else if (kind < 20) {
                const QString from = g.text(8);
                const QString text = g.below(4) ? g.text(40) : QString::fromLatin1("Close\r\nConnectPC\0Backup", 24);
                QVERIFY(f.send(s, protocol::clientMessage(from, text)));
                if (p.registered)
                    shownTexts << shown(from, text);
                ++reads;
            } else if (kind < 30) {
                const auto [first, second] = g.splitMessage(kind < 25);
                QVERIFY(f.send(s, first));
                QVERIFY(f.send(s, second));
                if (p.registered)
                    shownTexts << gbk::decode(withoutBlanksAtEnd(first.mid(3)));
                reads += 2;
            } else if (kind < 35) {
                QVERIFY(f.send(s, g.below(2) ? QByteArray(" \r\n\t\0", 5) : QByteArray("\xb2")));
                ++reads;
            } else if (kind < 38 && !p.registered) {
                QVERIFY(f.send(s, protocol::backupRequest()));
                ++reads;
            } else {
                QVERIFY(f.send(s, g.binary(512)));
                ++reads;
            }
        }

        // a megabyte of random bytes, and one of host name, on two more connections
        Peer &noise = peers.emplace_back();
        noise.socket = f.open();
        QVERIFY(noise.socket);
        noise.socket->write(g.binaryOfSize(1024 * 1024));
        Peer &huge = peers.emplace_back();
        huge.socket = f.open();
        QVERIFY(huge.socket);
        huge.port = portOf(*huge.socket);
        QVERIFY(f.request(*huge.socket, protocol::connectRequest(QString(512 * 1024, u'机'))));
        huge.registered = true;
        huge.hostName = QString(hostNameWidth(), u'机');
        reads += 2;
        qInfo("%d reads over %zu connections", reads, peers.size());

        Registry expected;
        for (const Peer &p : peers) {
            if (p.registered)
                expected.insert(p.port, p.hostName);
        }
        std::unique_ptr<QTcpSocket> good;
        QVERIFY(f.answersAWorkstation(good));
        expected.insert(portOf(*good), QStringLiteral("好客户"));
        QCOMPARE(f.registry(), expected);

        // every hostile connection closes; the server has read all they sent once it has seen
        // each of them go
        for (Peer &p : peers)
            p.socket->disconnectFromHost();
        QTRY_COMPARE(f.socketFailures.size(), qsizetype(peers.size()));
        QCOMPARE(f.registry(), (Registry{{portOf(*good), "好客户"}}));
        QCOMPARE(f.messageTexts(), shownTexts);
        QCOMPARE(f.backupsAnswered.size(), 0);
        QVERIFY(!f.backupWritten());
        QCOMPARE(f.failures.size(), 0);
        std::unique_ptr<QTcpSocket> another;
        QVERIFY(f.answersAWorkstation(another));
    }

    // Hundreds of connections from one address opening and closing at once, some never saying
    // anything or only half a request: the registry holds exactly those that were answered and
    // stayed.
    void floodFromOneAddress()
    {
        Fixture f;
        enum Kind { Abort, RequestThenAbort, Stay, HalfRequest, Silent, RequestThenLeave, Kinds };
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < 360; ++i) {
            QTcpSocket *s = sockets.emplace_back(std::make_unique<QTcpSocket>()).get();
            QObject::connect(s, &QTcpSocket::connected, s, [s, i] {
                switch (Kind(i % Kinds)) {
                case Abort:
                    s->abort();
                    break;
                case RequestThenAbort:
                    s->write(protocol::connectRequest(QStringLiteral("走%1").arg(i)));
                    s->flush();
                    s->abort();
                    break;
                case Stay:
                    s->write(protocol::connectRequest(QStringLiteral("留%1").arg(i)));
                    break;
                case HalfRequest:
                    s->write("Conn");
                    break;
                case Silent:
                    break;
                case RequestThenLeave:
                    s->write(protocol::connectRequest(QStringLiteral("别%1").arg(i)));
                    s->disconnectFromHost();
                    break;
                case Kinds:
                    break;
                }
            });
            s->connectToHost(QHostAddress::LocalHost, f.core.port());
        }
        Registry expected;
        for (int i = Stay; i < int(sockets.size()); i += Kinds) {
            QVERIFY(nextRead(*sockets[i]).startsWith(Answer));
            expected.insert(portOf(*sockets[i]), QStringLiteral("留%1").arg(i));
        }
        std::unique_ptr<QTcpSocket> good;
        QVERIFY(f.answersAWorkstation(good));
        expected.insert(portOf(*good), QStringLiteral("好客户"));
        QTRY_COMPARE(f.registry(), expected);

        sockets.clear();  // the rest go without a word
        QTRY_COMPARE(f.registry(), (Registry{{portOf(*good), "好客户"}}));
        std::unique_ptr<QTcpSocket> another;
        QVERIFY(f.answersAWorkstation(another));
        QCOMPARE(f.failures.size(), 0);
    }

    // A workstation gone without a word whose port comes back at once, for a new connection that
    // the server takes before it has seen the old one go: the old row goes all the same.
    void aPortTakenAgainLeavesNoRow_data()
    {
        QTest::addColumn<bool>("newOneAsks");
        QTest::newRow("new connection silent") << false;
        QTest::newRow("new connection asks") << true;
    }
    void aPortTakenAgainLeavesNoRow()
    {
        QFETCH(bool, newOneAsks);
        Fixture f;
        auto old = connectedFrom(0, f.core.port());
        QVERIFY(old);
        QVERIFY(f.request(*old, protocol::connectRequest("旧")));
        const quint16 port = old->localPort();
        const linger reset{1, 0};  // gone at once, as after a crash: no waiting state keeps the port
        QVERIFY(setsockopt(int(old->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset) == 0);
        old->abort();
        // connected without running the server's events, so it takes the new connection first
        auto again = connectedFrom(port, f.core.port());
        QVERIFY(again);
        if (newOneAsks) {
            QVERIFY(f.request(*again, protocol::connectRequest("新")));
            QTRY_COMPARE(f.registry(), (Registry{{QString::number(port), "新"}}));
        } else {
            QTRY_COMPARE(f.registry(), Registry());
        }
        again->disconnectFromHost();
        QTRY_COMPARE(f.registry(), Registry());
        std::unique_ptr<QTcpSocket> good;
        QVERIFY(f.answersAWorkstation(good));
    }

    // A refused address is cut off at once, whatever it sends.
    void refusedAddress_data()
    {
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::newRow("connect request") << QList<QByteArray>{protocol::connectRequest("outsider")};
        QTest::newRow("backup") << QList<QByteArray>{protocol::backupRequest()};
        QTest::newRow("message") << QList<QByteArray>{protocol::clientMessage("outsider", "你好")};
        QTest::newRow("connect request, then backup and message")
            << QList<QByteArray>{protocol::connectRequest("outsider"), protocol::backupRequest(),
                                 protocol::clientMessage("outsider", "你好")};
        QTest::newRow("all in one write") << QList<QByteArray>{
            protocol::connectRequest("outsider") + protocol::backupRequest() + protocol::clientMessage("x", "y")};
    }
    void refusedAddress()
    {
        QFETCH(QList<QByteArray>, writes);
        Fixture f(QStringLiteral("10.0.0.0/8"));
        QSignalSpy arrived(&f.core, &ServerCore::clientArrived);
        std::vector<std::unique_ptr<QTcpSocket>> outsiders;
        for (int i = 0; i < 5; ++i) {
            auto s = f.open();
            QVERIFY(s);
            for (const QByteArray &bytes : writes) {
                s->write(bytes);
                s->flush();
            }
            outsiders.push_back(std::move(s));
        }
        for (auto &s : outsiders) {
            QTRY_COMPARE(s->state(), QAbstractSocket::UnconnectedState);
            QCOMPARE(s->readAll(), QByteArray());
        }
        QCOMPARE(f.registry(), Registry());
        QCOMPARE(arrived.size(), 0);
        QCOMPARE(f.messageTexts(), QStringList());
        QCOMPARE(f.backupsAnswered.size(), 0);
        QVERIFY(!f.backupWritten());
    }
};

QTEST_GUILESS_MAIN(TestHostileProtocol)
#include "tst_hostileprotocol.moc"
