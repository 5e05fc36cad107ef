#pragma once
#include "common/protocol/messages.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

// The client's end of the link to pactserver: announces this computer, receives the database
// login, and passes on the server's orders and messages. It shows nothing itself.
//
// A link that worked and then dropped (the server was killed or restarted, the network failed)
// is tried again in the background, after 1 s and then twice as long each time up to 30 s, until
// the server answers; it announces this computer again, so the server knows it. Failures
// meanwhile are not reported. A link left on purpose ("Close" sent, "Disconnect" received) stays
// down.
class ServerLink : public QObject
{
    Q_OBJECT
public:
    explicit ServerLink(QObject *parent = nullptr);
    ~ServerLink() override;

    void connectTo(const QString &host, quint16 port);
    // Leaves ("Close") and connects again to the same server, which answers with the database
    // login once more.
    void askAgain();
    bool isConnected() const;
    // This end's port while connected: the server's registry row names the workstation by it.
    quint16 localPort() const { return m_socket.localPort(); }
    // "Close" while connected; the link is not tried again.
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
    static constexpr int FirstRetryMs = 1000;
    static constexpr int LongestRetryMs = 30000;

    void read();
    protocol::SocketFailure failureOf(QAbstractSocket::SocketError error) const;
    void socketClosed();
    void retry();

    QTcpSocket m_socket;
    QTimer m_reconnect;
    QString m_host;
    quint16 m_port = 0;
    int m_retryMs = FirstRetryMs;
    bool m_linked = false;    // connected since the last connectTo
    bool m_retrying = false;  // the link dropped and is being tried again
    bool m_leaving = false;   // left on purpose: not tried again
};
