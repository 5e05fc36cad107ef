#include "server/core/servercore.h"

#include "common/crypto/storedcipher.h"
#include "common/db/database.h"
#include "common/protocol/messages.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

ServerCore::ServerCore(Database &db, const AllowList &allow, QObject *parent)
    : QObject(parent), m_db(db), m_allow(allow), m_server(new QTcpServer(this))
{
    // Workstations arrive in bursts (everyone starts at nine): a short kernel queue would drop
    // their connects and make them wait a second for the retry.
    m_server->setListenBacklogSize(1024);
    m_server->setMaxPendingConnections(1024);
    connect(m_server, &QTcpServer::newConnection, this, &ServerCore::accept);
}

ServerCore::~ServerCore() = default;

bool ServerCore::listen(quint16 port, QString *error)
{
    stopListening();
    if (m_server->listen(QHostAddress::AnyIPv4, port))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

void ServerCore::stopListening()
{
    m_server->close();
}

bool ServerCore::isListening() const
{
    return m_server->isListening();
}

quint16 ServerCore::port() const
{
    return m_server->serverPort();
}

QString ServerCore::ipOf(const QTcpSocket *socket)
{
    bool isV4 = false;
    const quint32 v4 = socket->peerAddress().toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : socket->peerAddress().toString();
}

void ServerCore::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (!m_allow.admits(socket->peerAddress())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const QString key = keyOf(ipOf(socket), QString::number(socket->peerPort()));
        m_connections.insert(key, socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, key] {
            if (m_connections.value(key) == socket)
                m_connections.remove(key);
            socket->deleteLater();
        });
    }
}

void ServerCore::read(QTcpSocket *socket)
{
    const protocol::ServerInbound in = protocol::readAtServer(socket->readAll());
    const QString ip = ipOf(socket);
    const QString port = QString::number(socket->peerPort());
    try {
        switch (in.kind) {
        case protocol::ServerInbound::Kind::ConnectRequest:
            answerConnect(socket, in.hostName);
            return;  // the count follows when the registry is written
        case protocol::ServerInbound::Kind::Close:
            queueRegistryChange(false, {ip, port});
            return;
        case protocol::ServerInbound::Kind::Message:
            logMessage(in.text);
            emit messageReceived(in.text);
            break;
        case protocol::ServerInbound::Kind::Other:
            break;
        }
        emit registryChanged(registryCount());
    } catch (const DbError &e) {
        emit failure(e.text());
    }
}

void ServerCore::answerConnect(QTcpSocket *socket, const QString &hostName)
{
    if (!m_replyAge.isValid() || m_replyAge.elapsed() > 1000) {
        QSqlQuery settings = m_db.exec(QStringLiteral("select user_name, fwqmc, pwd_str from baseset"));
        if (!settings.next())
            throw DbError(DbError::Kind::Statement, QStringLiteral("baseset 表中没有记录"));
        protocol::Credentials credentials;
        credentials.user = settings.value(0).toString().trimmed();
        credentials.server = settings.value(1).toString().trimmed();
        credentials.password = decipherStored(settings.value(2).toString());
        m_reply = protocol::credentialsReply(credentials);
        m_replyAge.start();
    }
    socket->write(m_reply);
    socket->flush();  // now, not after the rest of the burst has been read
    queueRegistryChange(true,
                        {ipOf(socket), hostName, QString::number(socket->peerPort()), QDateTime::currentDateTime()});
}

void ServerCore::queueRegistryChange(bool arrival, const QVariantList &values)
{
    if (m_registryChanges.isEmpty())
        QTimer::singleShot(0, this, &ServerCore::flushRegistryChanges);
    m_registryChanges << qMakePair(arrival, values);
}

void ServerCore::flushRegistryChanges()
{
    if (m_registryChanges.isEmpty())
        return;
    const QList<QPair<bool, QVariantList>> changes = std::exchange(m_registryChanges, {});
    try {
        Transaction tx(m_db);
        for (const auto &change : changes) {
            m_db.exec(change.first ? QStringLiteral("insert into cstate (Client_IP, Client_User, Client_Port, "
                                                    "Client_InTime) values (?, ?, ?, ?)")
                                   : QStringLiteral("delete from cstate where Client_IP=? and Client_Port=?"),
                      change.second);
        }
        tx.commit();
        emit registryChanged(registryCount());
    } catch (const DbError &e) {
        emit failure(e.text());
    }
}

void ServerCore::removeRow(const QString &ip, const QString &port)
{
    m_db.exec(QStringLiteral("delete from cstate where Client_IP=? and Client_Port=?"), {ip, port});
}

void ServerCore::logMessage(const QString &text)
{
    m_log << QStringLiteral("时间：") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
          << text << QStringLiteral("-------------------------") << QStringLiteral(" ");
}

bool ServerCore::start(quint16 port, QString *error)
{
    try {
        m_db.exec(QStringLiteral("delete from cstate"));
    } catch (const DbError &e) {
        if (error)
            *error = e.text();
        return false;
    }
    return listen(port, error);
}

qint64 ServerCore::registryCount()
{
    flushRegistryChanges();
    return m_db.count(QStringLiteral("select count(*) from cstate"));
}

void ServerCore::disconnectClient(const QString &ip, const QString &port)
{
    flushRegistryChanges();
    if (QTcpSocket *socket = m_connections.take(keyOf(ip, port))) {
        socket->write(protocol::disconnect());
        socket->flush();
        socket->disconnectFromHost();
    }
    try {
        removeRow(ip, port);
        emit registryChanged(registryCount());
    } catch (const DbError &e) {
        emit failure(e.text());
    }
}

void ServerCore::disconnectAll()
{
    flushRegistryChanges();
    try {
        QSqlQuery rows = m_db.exec(QStringLiteral("select Client_IP, Client_Port from cstate order by id"));
        QList<QPair<QString, QString>> clients;
        while (rows.next())
            clients << qMakePair(rows.value(0).toString(), rows.value(1).toString());
        for (const auto &client : clients)
            disconnectClient(client.first, client.second);
    } catch (const DbError &e) {
        emit failure(e.text());
    }
}

bool ServerCore::sendMessage(const QString &ip, const QString &port, const QStringList &lines)
{
    QTcpSocket *socket = m_connections.value(keyOf(ip, port));
    return socket && socket->write(protocol::serverMessage(lines)) > 0;
}

void ServerCore::broadcast(const QStringList &lines)
{
    flushRegistryChanges();
    try {
        QSqlQuery rows = m_db.exec(QStringLiteral("select Client_IP, Client_Port from cstate order by id"));
        while (rows.next())
            sendMessage(rows.value(0).toString(), rows.value(1).toString(), lines);
    } catch (const DbError &e) {
        emit failure(e.text());
    }
}

QString uptimeText(qint64 seconds)
{
    return QStringLiteral("已经运行了%1小时%2分钟%3秒").arg(seconds / 3600).arg(seconds / 60 % 60).arg(seconds % 60);
}
