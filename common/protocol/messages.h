#pragma once
#include <QAbstractSocket>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The wire format between pactclient and pactserver: GBK text, one message per read, no framing,
// classified by its leading characters. Positions are counted on the GBK bytes, as both ends
// always have.
namespace protocol {

constexpr quint16 DefaultPort = 5177;

// A port as typed or stored: a whole number from 1 to 65535, blanks around it allowed.
std::optional<quint16> parsePort(const QString &text);

struct Credentials
{
    QString user;
    QString server;  // where the database is: "sqlite:" + file, or host[:port]
    QString password;
};

// What a sender writes.
QByteArray connectRequest(const QString &hostName);
QByteArray credentialsReply(const Credentials &credentials);
QByteArray close();
QByteArray disconnect();
// "MSG" + the lines, each after a CR LF.
QByteArray serverMessage(const QStringList &lines);
// The client's message text: the lines, each after a CR LF, trimmed; empty when nothing visible.
QString clientMessageText(const QStringList &lines);
QByteArray clientMessage(const QString &hostName, const QString &text);
// A workstation asks the server to back the database up on the database computer ("Backup"); the
// server answers "BackupOK" + the backup's full file name, or "BackupFail" + the error text. A
// server that does not know the request ignores it, so the workstation waits only so long.
QByteArray backupRequest();
QByteArray backupDone(const QString &fileName);
QByteArray backupFailed(const QString &error);

// The first IPv4 address of this computer that is not loopback (127.0.0.1 when there is none).
QString localIPv4();

// A read at the server, after trimming.
struct ServerInbound
{
    enum class Kind { ConnectRequest, Close, Message, Backup, Other } kind = Kind::Other;
    QString hostName;  // ConnectRequest: the rest of the text
    QString text;      // Message: the text after "MSG"
};
ServerInbound readAtServer(const QByteArray &bytes);

// A read at the client, untrimmed.
struct ClientInbound
{
    enum class Kind { Credentials, Disconnect, Message, BackupDone, BackupFailed, Other } kind = Kind::Other;
    Credentials credentials;
    QString text;  // Message: the text after "MSG"; BackupDone: the file; BackupFailed: the error
};
ClientInbound readAtClient(const QByteArray &bytes);

// A socket error in the kinds both ends report it by.
enum class SocketFailure { Send, Receive, Connect, Disconnect, Lookup, Other };
// `writing`: bytes were still waiting to go out when the error came.
SocketFailure failureOf(QAbstractSocket::SocketError error, bool writing);
// The server's box for a failure ("…!"); empty for the kinds it passes over silently.
QString serverFailureText(SocketFailure failure);
// The workstation's box for a send, receive or leave failure ("…！"); empty for the others (a
// failed connect or look-up has its own box, which offers the settings).
QString clientFailureText(SocketFailure failure);

}  // namespace protocol
