/*
 * Builds and reads the messages that client and server exchange, and sorts socket errors into the
 * kinds each end reports. A builder joins a fixed ASCII prefix to GBK text; readAtServer and
 * readAtClient recognise the prefix and decode what follows it. The readers skip prefixes by byte
 * counts written as numbers, so a changed prefix needs its reader changed too.
 */
#include "common/protocol/messages.h"

#include "common/text/gbk.h"
#include "common/text/trim.h"

#include <QNetworkInterface>

namespace protocol {
namespace {

const QByteArray Crlf("\r\n");

// Bytes `from` to `to` (1-based, inclusive), clamped to the text; empty when to < from.
QByteArray bytesBetween(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    // For "abcdef", 2 to 4 gives "bcd"; 0 to 9 is clamped to 1 to 6 and gives the whole text.
    from = std::max<qsizetype>(from, 1);
    to = std::min(to, bytes.size());
    return to < from ? QByteArray() : bytes.mid(from - 1, to - from + 1);
}

// 1-based position of `marker` at or after `from`, 0 when absent.
qsizetype positionOf(const QByteArray &bytes, const char *marker, qsizetype from)
{
    // indexOf gives -1 for an absent marker, which the added 1 turns into 0.
    return bytes.indexOf(marker, from - 1) + 1;
}

QByteArray withLines(const QStringList &lines)
{
    // The CR LF comes before each line, so "a", "b" become "\r\na\r\nb" and an empty list adds
    // nothing.
    QByteArray text;
    for (const QString &line : lines)
        text += Crlf + gbk::encode(line);
    return text;
}

}  // namespace

std::optional<quint16> parsePort(const QString &text)
{
    bool ok = false;
    // toUShort itself refuses "70000", "-1" and "12a"; 0 converts, so it needs its own test.
    const quint16 port = text.trimmed().toUShort(&ok);
    return ok && port > 0 ? std::optional<quint16>(port) : std::nullopt;
}

QByteArray connectRequest(const QString &hostName)
{
    return "Connect" + gbk::encode(hostName);
}

QByteArray credentialsReply(const Credentials &c)
{
    // readAtClient relies on this field order and on the marker lengths of 16, 13 and 11 bytes.
    return "ConnectUserName_" + gbk::encode(c.user) + "ConnectFwqmc_" + gbk::encode(c.server) + "ConnectPWD_" +
        gbk::encode(c.password);
}

QByteArray close()
{
    return "Close";
}

QByteArray disconnect()
{
    return "Disconnect";
}

QByteArray serverMessage(const QStringList &lines)
{
    return "MSG" + withLines(lines);
}

QString clientMessageText(const QStringList &lines)
{
    // The trip through GBK and back shows the text as the receiver will decode it, with characters
    // GBK lacks already replaced.
    return trimBlanks(gbk::decode(withLines(lines)));
}

QByteArray clientMessage(const QString &hostName, const QString &text)
{
    return gbk::encode(QStringLiteral("MSG来自：") + hostName + QStringLiteral("\r\n内容：\r\n") + text);
}

QByteArray backupRequest()
{
    return "Backup";
}

QByteArray backupDone(const QString &fileName)
{
    return "BackupOK" + gbk::encode(fileName);
}

QByteArray backupFailed(const QString &error)
{
    return "BackupFail" + gbk::encode(error);
}

QString localIPv4()
{
    // With several network adapters, the first match in Qt's list wins.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QStringLiteral("127.0.0.1");
}

ServerInbound readAtServer(const QByteArray &received)
{
    // Trimmed on the bytes: no GBK lead or trail byte is a blank or control character.
    qsizetype begin = 0;
    qsizetype end = received.size();
    // The cast matters where char is signed: GBK bytes from 0x81 up would be negative and be
    // trimmed as blanks.
    while (begin < end && quint8(received[begin]) <= 0x20)
        ++begin;
    while (end > begin && quint8(received[end - 1]) <= 0x20)
        --end;
    const QByteArray bytes = received.mid(begin, end - begin);
    ServerInbound in;
    if (bytes.startsWith("Connect")) {
        in.kind = ServerInbound::Kind::ConnectRequest;
        in.hostName = gbk::decode(bytes.mid(7));
    } else if (bytes.startsWith("Close")) {
        in.kind = ServerInbound::Kind::Close;
    } else if (bytes.startsWith("MSG")) {
        in.kind = ServerInbound::Kind::Message;
        in.text = gbk::decode(bytes.mid(3));
    } else if (bytes == "Backup") {
        // Compared whole, unlike the prefixes above, which works with trailing line ends because
        // the bytes are trimmed first.
        in.kind = ServerInbound::Kind::Backup;
    }
    // Empty or unknown input keeps the default Kind::Other.
    return in;
}

ClientInbound readAtClient(const QByteArray &bytes)
{
    ClientInbound in;
    if (bytes.startsWith("ConnectUserName_")) {
        in.kind = ClientInbound::Kind::Credentials;
        // The fields end at the first markers: a marker inside a field splits it there.
        const qsizetype a = positionOf(bytes, "ConnectFwqmc_", 17);
        // With user "ws", server "db1" and password "pw", a is 19 and b is 35: the user is bytes
        // 17 to 18, the server 32 to 34 and the password starts at 46.
        const qsizetype b = positionOf(bytes, "ConnectPWD_", 1);
        in.credentials.user = gbk::decode(bytesBetween(bytes, 17, a - 1));
        in.credentials.server = gbk::decode(bytesBetween(bytes, a + 13, b - 1));
        in.credentials.password = gbk::decode(bytesBetween(bytes, b + 11, bytes.size()));
    } else if (bytes == "Disconnect") {
        // Nothing is trimmed at this end, so a "Disconnect" followed by a line end would not
        // match.
        in.kind = ClientInbound::Kind::Disconnect;
    } else if (bytes.startsWith("MSG")) {
        in.kind = ClientInbound::Kind::Message;
        in.text = gbk::decode(bytes.mid(3));
    } else if (bytes.startsWith("BackupOK")) {
        in.kind = ClientInbound::Kind::BackupDone;
        in.text = gbk::decode(bytes.mid(8));
    } else if (bytes.startsWith("BackupFail")) {
        in.kind = ClientInbound::Kind::BackupFailed;
        in.text = gbk::decode(bytes.mid(10));
    }
    return in;
}

SocketFailure failureOf(QAbstractSocket::SocketError error, bool writing)
{
    // `writing` decides only the network, timeout and datagram errors; the others map the same way
    // in both directions.
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return SocketFailure::Lookup;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionRefusedError:
        return SocketFailure::Connect;
    case QAbstractSocket::RemoteHostClosedError:
        return SocketFailure::Disconnect;
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::DatagramTooLargeError:
        return writing ? SocketFailure::Send : SocketFailure::Receive;
    default:
        return SocketFailure::Other;
    }
}

QString serverFailureText(SocketFailure failure)
{
    // With no default label, compilers can warn when a new SocketFailure is not handled here.
    switch (failure) {
    case SocketFailure::Send:
        return QStringLiteral("发送消息失败!");
    case SocketFailure::Receive:
        return QStringLiteral("接收消息失败!");
    case SocketFailure::Connect:
        return QStringLiteral("连接失败!");
    case SocketFailure::Lookup:
        return QStringLiteral("查找失败!");
    case SocketFailure::Disconnect:
    case SocketFailure::Other:
        break;
    }
    return {};
}

QString clientFailureText(SocketFailure failure)
{
    // The choice differs from the server's: a refused connection becomes Connect, which gives
    // "连接失败!" there and an empty text here.
    switch (failure) {
    case SocketFailure::Send:
        return QStringLiteral("发送消息失败！");
    case SocketFailure::Receive:
        return QStringLiteral("接收消息失败！");
    case SocketFailure::Disconnect:
        return QStringLiteral("断开连接失败！");
    case SocketFailure::Connect:
    case SocketFailure::Lookup:
    case SocketFailure::Other:
        break;
    }
    return {};
}

}  // namespace protocol
