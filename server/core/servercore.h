#pragma once
#include "server/core/allowlist.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>

class Database;
class QTcpServer;
class QTcpSocket;

// The server's side of the client link, without windows: answers connect requests with the
// database login, keeps the registry of workstations in cstate, relays messages, and disconnects
// workstations. Connections are found by remote address and port, as the registry rows are.
class ServerCore : public QObject
{
    Q_OBJECT
public:
    ServerCore(Database &db, const AllowList &allow, QObject *parent = nullptr);
    ~ServerCore() override;

    // Empties the registry (rows of an earlier run are stale) and listens.
    bool start(quint16 port, QString *error = nullptr);
    // Listens on every IPv4 address; the error text when the port cannot be had.
    bool listen(quint16 port, QString *error = nullptr);
    void stopListening();
    bool isListening() const;
    quint16 port() const;

    qint64 registryCount();

    // Sends "Disconnect", closes the connection and deletes the row.
    void disconnectClient(const QString &ip, const QString &port);
    void disconnectAll();
    // "MSG" + the lines; false when the workstation is not connected.
    bool sendMessage(const QString &ip, const QString &port, const QStringList &lines);
    void broadcast(const QStringList &lines);

    // Four lines for each message received in this run.
    const QStringList &receivedLog() const { return m_log; }
    void replaceLog(const QStringList &lines) { m_log = lines; }

Q_SIGNALS:
    void registryChanged(qint64 count);
    // A workstation's message: the text after "MSG", as the box shows it.
    void messageReceived(const QString &text);
    // A failure the operator should see (the database could not answer a request).
    void failure(const QString &text);

private:
    void accept();
    void read(QTcpSocket *socket);
    void answerConnect(QTcpSocket *socket, const QString &hostName);
    void removeRow(const QString &ip, const QString &port);
    // Arrivals and departures are written to the registry together, in order: one commit for a
    // burst of workstations instead of one each.
    void queueRegistryChange(bool arrival, const QVariantList &values);
    void flushRegistryChanges();
    void logMessage(const QString &text);
    static QString keyOf(const QString &ip, const QString &port) { return ip + u'|' + port; }
    static QString ipOf(const QTcpSocket *socket);

    Database &m_db;
    AllowList m_allow;
    QTcpServer *m_server;
    QHash<QString, QTcpSocket *> m_connections;
    QList<QPair<bool, QVariantList>> m_registryChanges;
    // The login handed out, read again when it is older than a second: a burst of workstations
    // is answered from one read.
    QByteArray m_reply;
    QElapsedTimer m_replyAge;
    QStringList m_log;
};

// "已经运行了" + hours (not wrapping at 24) + "小时" + minutes + "分钟" + seconds + "秒".
QString uptimeText(qint64 seconds);
