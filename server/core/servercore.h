#pragma once
#include "common/protocol/messages.h"
#include "server/core/allowlist.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class Acceptor;
class Database;
class DbError;
class QTcpServer;
class QTcpSocket;

// The server's side of the client link, without windows: answers connect requests with the
// database login, keeps the registry of workstations in cstate, relays messages, and disconnects
// workstations. Connections are found by remote address and port, as the registry rows are.
//
// The Acceptor takes new connections and their first read on a thread of its own; a connection
// becomes a QTcpSocket here once it has said something.
//
// A lost database session is reopened when the database is next needed, at most once per retry
// interval; an outage is reported once. Workstations arriving or leaving meanwhile are written
// once the database is back.
class ServerCore : public QObject
{
    Q_OBJECT
public:
    ServerCore(Database &db, const AllowList &allow, QObject *parent = nullptr);
    ~ServerCore() override;

    // Empties the registry (rows of an earlier run are stale), moves on the contract terms that
    // ended (again just after each midnight) and listens.
    bool start(quint16 port, QString *error = nullptr);
    // Listens on every IPv4 address; the error text when the port cannot be had.
    bool listen(quint16 port, QString *error = nullptr);
    void stopListening();
    bool isListening() const;
    quint16 port() const;
    void setRetryInterval(int milliseconds) { m_retryInterval = milliseconds; }
    // Where a backup goes while baseset names no folder: the server's own folder.
    void setBackupFallback(const QString &folder) { m_backupFallback = folder; }
    const QString &backupFallback() const { return m_backupFallback; }

    // These throw DbError when the database cannot answer.
    qint64 registryCount();
    // Sends "Disconnect", closes the connection and deletes the row.
    void disconnectClient(const QString &ip, const QString &port);
    void disconnectAll();
    void broadcast(const QStringList &lines);

    // "MSG" + the lines; false when the workstation is not connected.
    bool sendMessage(const QString &ip, const QString &port, const QStringList &lines);

    // Four lines for each message received in this run.
    const QStringList &receivedLog() const { return m_log; }
    void replaceLog(const QStringList &lines) { m_log = lines; }

Q_SIGNALS:
    void registryChanged(qint64 count);
    void clientArrived(const QString &ip, const QString &port, const QString &hostName);
    void clientLeft(const QString &ip, const QString &port);
    // A workstation's message: the text after "MSG", as the box shows it.
    void messageReceived(const QString &text);
    // A workstation's backup request was answered: the file, or the error text.
    void backupAnswered(bool done, const QString &text);
    // A failure the operator should see (the database could not answer a workstation).
    void failure(const QString &text);
    void socketFailed(protocol::SocketFailure failure);

private:
    struct Link
    {
        QPointer<QTcpSocket> socket;
        bool registered = false;  // its row is written
        bool arriving = false;    // its row waits to be written
    };
    // Arrivals and departures are written together, in order: one commit for a burst of
    // workstations instead of one each. An arrival is answered once its row is written.
    struct RegistryChange
    {
        QString key;
        QVariantList values;  // arrival: the row; departure: address and port
        QByteArray reply;     // arrival only
        QPointer<QTcpSocket> socket;
    };

    // What the acceptor has handed over: each connection that spoke or stays becomes a socket.
    void takeConnections();
    void adopt(QTcpSocket *socket, const QString &ip, const QString &port);
    void read(QTcpSocket *socket, const QString &ip, const QString &port);
    void handle(QTcpSocket *socket, const QString &ip, const QString &port, const protocol::ServerInbound &in);
    void closed(QTcpSocket *socket, const QString &ip, const QString &port);
    QByteArray credentialsReply();
    // Only a registered workstation may have the database backed up.
    void answerBackup(QTcpSocket *socket, const QString &ip, const QString &port);
    // A connect request: queued, or while the database is away tried again until it is back or the
    // workstation has gone.
    void arrive(QTcpSocket *socket, const QString &ip, const QString &port, const QString &hostName);
    void queueArrival(QTcpSocket *socket, const QString &ip, const QString &port, const QString &hostName);
    void queueDeparture(const QString &ip, const QString &port);
    void queue(const RegistryChange &change);
    // Writes the waiting changes now when there are many or they have waited long.
    void flushWhenDue();
    void flushRegistryChanges();
    void write(const QList<RegistryChange> &changes);
    void applied(const RegistryChange &change);
    void emitCount();
    // Address and port of every row, in order of arrival.
    QList<QPair<QString, QString>> registeredClients();
    void logMessage(const QString &text);
    // Runs `work` on the database, reopening a lost session first (and once more when the session
    // turns out lost during the work).
    template <typename Work> auto withDatabase(Work work) -> decltype(work());
    void reconnectIfLost();
    void keepTerms();
    void readWaitingTexts();
    void report(const DbError &error);
    static QString keyOf(const QString &ip, const QString &port) { return ip + u'|' + port; }

    Database &m_db;
    // The server owns the listening socket (its port, state and errors); the acceptor takes its
    // connections.
    QTcpServer *m_server;
    Acceptor *m_acceptor;
    QHash<QString, Link> m_links;
    QList<RegistryChange> m_registryChanges;
    QElapsedTimer m_oldestChange;
    static constexpr qsizetype RowsPerStatement = 100;
    // The login handed out, read again when it is older than a second: a burst of workstations
    // is answered from one read.
    QByteArray m_reply;
    QElapsedTimer m_replyAge;
    QStringList m_log;
    bool m_lost = false;
    bool m_outageReported = false;
    QString m_lostText;
    QElapsedTimer m_lastAttempt;
    int m_retryInterval = 2000;
    QTimer m_terms;
    QTimer m_texts;
    QString m_backupFallback;
};

// "已经运行了" + hours (not wrapping at 24) + "小时" + minutes + "分钟" + seconds + "秒".
QString uptimeText(qint64 seconds);
