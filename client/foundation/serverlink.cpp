/*
 * Keeps one socket to the server and turns its events into this class's signals. Three flags steer
 * what a closed socket means: m_linked and m_retrying allow another try, m_leaving forbids it. A
 * drop runs from stateChanged through socketClosed to the timer and retry, and received
 * credentials end the cycle. connectTo starts everything afresh.
 */
#include "client/foundation/serverlink.h"

#include "client/foundation/share.h"

#include <QHostInfo>

#include <algorithm>

ServerLink::ServerLink(QObject *parent) : QObject(parent), m_reconnect(this)
{
    m_reconnect.setObjectName(QStringLiteral("reconnectTimer"));
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &ServerLink::retry);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        share::link_ok = 1;
        m_linked = true;
        // Sent after each successful connection, a retried one included.
        m_socket.write(protocol::connectRequest(hostName()));
        emit connected();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &ServerLink::read);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // Only background tries are silent; a failed connectTo is reported.
        if (!m_retrying)
            emit failed(failureOf(error));
    });
    connect(&m_socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            socketClosed();
    });
}

// The socket goes before this object's other members: nothing it says then is heard.
ServerLink::~ServerLink()
{
    m_socket.disconnect(this);
}

QString ServerLink::hostName()
{
    const QString name = QHostInfo::localHostName();
    // A name such as "pc7.office" becomes "pc7".
    return name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
}

void ServerLink::connectTo(const QString &host, quint16 port)
{
    m_host = host;
    m_port = port;
    // The flags and the timer are reset before abort, because abort can report the unconnected
    // state at once. With m_linked still true, socketClosed would then schedule a retry for the
    // old link.
    m_linked = false;
    m_retrying = false;
    m_leaving = false;
    m_retryMs = FirstRetryMs;
    m_reconnect.stop();
    m_socket.abort();
    m_socket.connectToHost(host, port);
}

// A link that had worked, or a try to get it back, has ended: the next try, each later than the
// one before.
void ServerLink::socketClosed()
{
    // A first connection that never succeeded has neither flag set and is not tried again.
    if (m_leaving || !(m_linked || m_retrying))
        return;
    m_retrying = true;
    m_reconnect.start(m_retryMs);
    // The waits are 1000, 2000, 4000, 8000 and 16000 ms; the next doubling, 32000, is cut to
    // 30000.
    m_retryMs = std::min(m_retryMs * 2, LongestRetryMs);
}

void ServerLink::retry()
{
    // Unlike connectTo, this leaves the flags and the grown wait alone, so another failure waits
    // longer.
    m_socket.abort();
    m_socket.connectToHost(m_host, m_port);
}

void ServerLink::askAgain()
{
    if (m_host.isEmpty())
        return;
    sendClose();
    connectTo(m_host, m_port);
}

bool ServerLink::isConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void ServerLink::sendClose()
{
    // Set before anything is sent, so the closing that follows starts no retry.
    m_leaving = true;
    m_retrying = false;
    m_reconnect.stop();
    // flush hands the bytes to the system now; in askAgain, connectTo aborts the socket next,
    // which discards what is still buffered.
    if (isConnected() && (m_socket.write(protocol::close()) < 0 || !m_socket.flush()))
        emit failed(protocol::SocketFailure::Disconnect);
}

protocol::SocketFailure ServerLink::failureOf(QAbstractSocket::SocketError error) const
{
    if (error == QAbstractSocket::RemoteHostClosedError)
        return protocol::SocketFailure::Other;  // the server went away: the workstation works on
    // Before the link has worked, each error except an unknown host counts as a failure to
    // connect.
    if (!m_linked && error != QAbstractSocket::HostNotFoundError)
        return protocol::SocketFailure::Connect;
    return protocol::failureOf(error, m_socket.bytesToWrite() > 0);
}

qint64 ServerLink::sendMessage(const QString &text)
{
    if (!isConnected())
        return 0;
    const qint64 written = m_socket.write(protocol::clientMessage(hostName(), text));
    m_socket.flush();
    // write gives -1 on an error, which becomes 0 accepted bytes.
    return std::max<qint64>(written, 0);
}

bool ServerLink::requestBackup()
{
    if (!isConnected())
        return false;
    m_socket.write(protocol::backupRequest());
    return m_socket.flush();
}

void ServerLink::read()
{
    const protocol::ClientInbound in = protocol::readAtClient(m_socket.readAll());
    switch (in.kind) {
    case protocol::ClientInbound::Kind::Credentials:
        // the server knows this computer again: a later drop starts with a short wait
        m_retrying = false;
        m_retryMs = FirstRetryMs;
        emit credentialsReceived(in.credentials);
        break;
    case protocol::ClientInbound::Kind::Disconnect:
        // Set before the signal, so that the socket closing afterwards is taken as intended.
        m_leaving = true;
        emit disconnectOrdered();
        break;
    case protocol::ClientInbound::Kind::Message:
        emit messageReceived(in.text);
        break;
    case protocol::ClientInbound::Kind::BackupDone:
    case protocol::ClientInbound::Kind::BackupFailed:
        emit backupAnswered(in.kind == protocol::ClientInbound::Kind::BackupDone, in.text);
        break;
    case protocol::ClientInbound::Kind::Other:
        break;
    }
}
