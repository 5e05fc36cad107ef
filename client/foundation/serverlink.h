#pragma once
#include "common/protocol/messages.h"

#include <QObject>
#include <QTcpSocket>

// The client's end of the link to pactserver: announces this computer, receives the database
// login, and passes on the server's orders and messages. It shows nothing itself.
class ServerLink : public QObject
{
    Q_OBJECT
public:
    explicit ServerLink(QObject *parent = nullptr);

    void connectTo(const QString &host, quint16 port);
    // Leaves ("Close") and connects again to the same server, which answers with the database
    // login once more.
    void askAgain();
    bool isConnected() const;
    // This end's port while connected: the server's registry row names the workstation by it.
    quint16 localPort() const { return m_socket.localPort(); }
    // "Close" while connected.
    void sendClose();
    // The message as the server expects it; the number of bytes accepted (0 when not connected).
    qint64 sendMessage(const QString &text);
    // Asks the server to back the database up; false when not connected. backupAnswered follows,
    // unless the server does not know the request.
    bool requestBackup();

    // What this computer calls itself in the connect request.
    static QString hostName();

Q_SIGNALS:
    void connected();
    void credentialsReceived(const protocol::Credentials &credentials);
    void disconnectOrdered();
    void messageReceived(const QString &text);
    // `done`: the backup's full file name in `text`; otherwise the error text.
    void backupAnswered(bool done, const QString &text);
    // The link failed; the kind of failure decides what the operator is told.
    void failed(protocol::SocketFailure failure);

private:
    void read();
    protocol::SocketFailure failureOf(QAbstractSocket::SocketError error) const;

    QTcpSocket m_socket;
    QString m_host;
    quint16 m_port = 0;
    bool m_linked = false;  // connected since the last connectTo
};
