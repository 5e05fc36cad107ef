/*
 * Checks the text protocol between server and client: the bytes the builders make and what each
 * side reads from a received block. A message is a keyword followed by its fields in GBK, with no
 * length or end mark, so the tests also fix what comes of messages that run together or arrive in
 * parts. The two readers differ: readAtServer trims the block first, while readAtClient takes it
 * as it stands. A round trip ties credentialsReply to readAtClient, and parsePort is checked on
 * its own.
 */
#include "common/protocol/messages.h"
#include "common/text/gbk.h"

#include <QTest>

using protocol::ClientInbound;
using protocol::ServerInbound;

// Test columns and QFETCH carry their values through Qt's metatype system, hence these
// declarations. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ServerInbound::Kind)
Q_DECLARE_METATYPE(ClientInbound::Kind)

class TestProtocol : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void messagesAsSent()
    {
        QCOMPARE(protocol::connectRequest(QStringLiteral("财务室")), QByteArray("Connect") + gbk::encode("财务室"));
        QCOMPARE(protocol::connectRequest(QString()), QByteArray("Connect"));
        // Nothing but the three markers parts the fields, so their spelling and order must match
        // what readAtClient looks for.
        QCOMPARE(protocol::credentialsReply({"sa", "db:5433", "口令"}),
                 QByteArray("ConnectUserName_saConnectFwqmc_db:5433ConnectPWD_") + gbk::encode("口令"));
        // Each line gets a line break in front of it, so empty lines survive: two of them give MSG
        // and two breaks.
        QCOMPARE(protocol::serverMessage({"第一行", "", "x"}), gbk::encode("MSG\r\n第一行\r\n\r\nx"));
        QCOMPARE(protocol::serverMessage({"", ""}), QByteArray("MSG\r\n\r\n"));
        QCOMPARE(protocol::clientMessage(QStringLiteral("PC1"), QStringLiteral("你好")),
                 gbk::encode("MSG来自：PC1\r\n内容：\r\n你好"));
        // The result is that of joining the lines and trimming the whole: the blank after 你好 lies
        // inside and stays, those at the two ends go.
        QCOMPARE(protocol::clientMessageText({"  ", " 你好 ", "再见  ", " "}), QStringLiteral("你好 \r\n再见"));
        QCOMPARE(protocol::clientMessageText({"  ", "\t"}), QString());
    }

    void atServer_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<ServerInbound::Kind>("kind");
        QTest::addColumn<QString>("field");
        using K = ServerInbound::Kind;
        QTest::newRow("connect") << gbk::encode("Connect财务室") << K::ConnectRequest << "财务室";
        QTest::newRow("connect, empty host") << QByteArray("Connect") << K::ConnectRequest << "";
        // The trimming takes control characters such as \x01 as well as white space, which
        // QString::trimmed alone would not do.
        QTest::newRow("blanks trimmed first") << QByteArray(" \r\nConnectPC1 \x01") << K::ConnectRequest << "PC1";
        // Connect takes the whole rest of the block as the host name, so a Close that arrives in
        // the same block is not seen as a message.
        QTest::newRow("glued close is part of the host")
            << QByteArray("ConnectPC1Close") << K::ConnectRequest << "PC1Close";
        QTest::newRow("close") << QByteArray("Close") << K::Close << "";
        // Close needs only to lead the block and what follows is ignored, whereas Backup below
        // must be the whole trimmed block.
        QTest::newRow("close with more") << QByteArray("CloseConnectPC") << K::Close << "";
        QTest::newRow("message") << gbk::encode("MSG来自：PC1\r\n内容：\r\n你好  ") << K::Message
                                 << "来自：PC1\r\n内容：\r\n你好";
        // Blocks are not put together again: the first part counts as a complete message, and the
        // second has no keyword and becomes Other.
        QTest::newRow("split message, first part") << gbk::encode("MSG来自") << K::Message << "来自";
        QTest::newRow("split message, second part") << gbk::encode("：PC1") << K::Other << "";
        QTest::newRow("backup") << QByteArray(" Backup\r\n") << K::Backup << "";
        QTest::newRow("backup with more is not one") << QByteArray("BackupNow") << K::Other << "";
        QTest::newRow("lower case") << QByteArray("connect") << K::Other << "";
        QTest::newRow("empty") << QByteArray() << K::Other << "";
    }
    void atServer()
    {
        QFETCH(QByteArray, received);
        QFETCH(ServerInbound::Kind, kind);
        QFETCH(QString, field);
        const ServerInbound in = protocol::readAtServer(received);
        QCOMPARE(in.kind, kind);
        // For kinds other than Message this compares hostName, which must therefore be empty for
        // Close, Backup and Other.
        QCOMPARE(kind == ServerInbound::Kind::Message ? in.text : in.hostName, field);
    }

    void atClient_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<ClientInbound::Kind>("kind");
        QTest::addColumn<QStringList>("fields");  // user, server, password — or the text
        using K = ClientInbound::Kind;
        QTest::newRow("credentials") << gbk::encode("ConnectUserName_saConnectFwqmc_sqlite:/d/数据.dbConnectPWD_密码")
                                     << K::Credentials << QStringList{"sa", "sqlite:/d/数据.db", "密码"};
        QTest::newRow("empty fields") << QByteArray("ConnectUserName_ConnectFwqmc_ConnectPWD_") << K::Credentials
                                      << QStringList{"", "", ""};
        // The password runs from the first password marker to the end of the block, so it may
        // contain the marker itself.
        QTest::newRow("marker inside the password stays")
            << QByteArray("ConnectUserName_uConnectFwqmc_hConnectPWD_aConnectPWD_b") << K::Credentials
            << QStringList{"u", "h", "aConnectPWD_b"};
        // The user ends at the first server marker, and the server then runs up to the password
        // marker, taking the second server marker with it.
        QTest::newRow("marker inside the user splits it")
            << QByteArray("ConnectUserName_uConnectFwqmc_xConnectFwqmc_hConnectPWD_p") << K::Credentials
            << QStringList{"u", "xConnectFwqmc_h", "p"};
        // The expected password begins at index 10 of the block, the r of UserName. That is what a
        // failed search, -1, plus the 11 characters of ConnectPWD_ comes to.
        QTest::newRow("password marker missing") << QByteArray("ConnectUserName_uConnectFwqmc_h") << K::Credentials
                                                 << QStringList{"u", "", "rName_uConnectFwqmc_h"};
        QTest::newRow("disconnect") << QByteArray("Disconnect") << K::Disconnect << QStringList{};
        QTest::newRow("glued disconnect is not one") << QByteArray("DisconnectDisconnect") << K::Other << QStringList{};
        // The client compares the whole untrimmed block, so even one trailing blank makes this
        // Other.
        QTest::newRow("disconnect with a blank") << QByteArray("Disconnect ") << K::Other << QStringList{};
        QTest::newRow("message keeps its blanks")
            << gbk::encode("MSG\r\n通知 ") << K::Message << QStringList{"\r\n通知 "};
        // The block comes from the builder, so this row checks that builder and reader agree, not
        // how the keyword is spelt.
        QTest::newRow("backup done") << protocol::backupDone("/备份/Ltpact_Net20261214.bak") << K::BackupDone
                                     << QStringList{"/备份/Ltpact_Net20261214.bak"};
        QTest::newRow("backup failed") << protocol::backupFailed("磁盘已满") << K::BackupFailed
                                       << QStringList{"磁盘已满"};
        QTest::newRow("other") << QByteArray("Hello") << K::Other << QStringList{};
    }
    void atClient()
    {
        QFETCH(QByteArray, received);
        QFETCH(ClientInbound::Kind, kind);
        QFETCH(QStringList, fields);
        const ClientInbound in = protocol::readAtClient(received);
        QCOMPARE(in.kind, kind);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        if (kind == ClientInbound::Kind::Credentials)
            QCOMPARE((QStringList{in.credentials.user, in.credentials.server, in.credentials.password}), fields);
        // These kinds have exactly one field. Disconnect and Other have an empty list, on which
        // first() must not be called.
        if (kind == ClientInbound::Kind::Message || kind == ClientInbound::Kind::BackupDone ||
            kind == ClientInbound::Kind::BackupFailed)
            QCOMPARE(in.text, fields.first());
    }

    void roundTrip()
    {
        // The colon, semicolon and equals sign must pass through unescaped. None of the values
        // contains a marker, which a user name could not carry intact.
        const protocol::Credentials sent{"用户", "192.168.1.9:5433", "p;w=d"};
        const ClientInbound in = protocol::readAtClient(protocol::credentialsReply(sent));
        QCOMPARE(in.credentials.user, sent.user);
        QCOMPARE(in.credentials.server, sent.server);
        QCOMPARE(in.credentials.password, sent.password);
    }

    void ports_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port");  // 0: refused
        QTest::newRow("plain") << "5177" << 5177;
        QTest::newRow("blanks around") << " 5434 " << 5434;
        QTest::newRow("highest") << "65535" << 65535;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("too large") << "65536" << 0;
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("letters") << "51a7" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void ports()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        // A refusal becomes 0, the table's sign for it. Text such as 51a7 must be refused whole,
        // not read as 51.
        QCOMPARE(int(protocol::parsePort(text).value_or(0)), port);
    }
};

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
