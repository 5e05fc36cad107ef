#include "server/core/servercore.h"

#include "common/db/backup.h"
#include "common/db/contractterms.h"
#include "common/db/database.h"
#include "common/db/fulltextjobs.h"
#include "common/db/schema.h"
#include "common/provision/workstationlogin.h"
#include "server/core/acceptor.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// How often the texts of stored files that no workstation read (or could OCR) are read here,
// and how many are started at a time.
constexpr int WaitingTextsIntervalMs = 2 * 60 * 1000;
constexpr int WaitingTextsPerPass = 20;

// Who the change records of renewed terms name as their writer.
const char *const TermsKeeper = "系统";

// Host names longer than the registry's column are cut to it rather than refused.
int hostNameWidth()
{
    // Looked up on the first call and kept, since queueArrival() asks for each connect request.
    static const int width = schema::textWidth(QStringLiteral("cstate"), QStringLiteral("Client_User"));
    return width;
}

// Straight to the descriptor while nothing waits in the socket's buffer: the socket's own first
// write makes it a write notifier, which in a burst of workstations costs more than the answer.
void sendNow(QTcpSocket &socket, const QByteArray &bytes)
{
    qsizetype sent = 0;
    if (socket.bytesToWrite() == 0 && socket.state() == QAbstractSocket::ConnectedState) {
        const ssize_t n = ::send(int(socket.socketDescriptor()), bytes.constData(), size_t(bytes.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        sent = std::max<qsizetype>(n, 0);
    }
    if (sent < bytes.size()) {
        // the rest, or an error, the socket's own way
        socket.write(bytes.constData() + sent, bytes.size() - sent);
        socket.flush();
    }
}

// A run of arrivals is written in statements of these sizes: the data layer keeps the few
// statements for reuse instead of preparing one for every length a burst happens to have.
constexpr qsizetype StatementRows[] = {100, 64, 32, 16, 8, 4, 2, 1};

}  // namespace

ServerCore::ServerCore(Database &db, const AllowList &allow, QObject *parent)
    : QObject(parent), m_db(db), m_server(new QTcpServer(this)), m_acceptor(new Acceptor(allow, this))
{
    m_terms.setSingleShot(true);
    connect(&m_terms, &QTimer::timeout, this, &ServerCore::keepTerms);
    m_texts.setInterval(WaitingTextsIntervalMs);
    connect(&m_texts, &QTimer::timeout, this, &ServerCore::readWaitingTexts);
    // Workstations arrive in bursts (everyone starts at nine): a short kernel queue would drop
    // their connects and make them wait a second for the retry.
    m_server->setListenBacklogSize(1024);
    connect(m_acceptor, &Acceptor::ready, this, &ServerCore::takeConnections, Qt::QueuedConnection);
}

ServerCore::~ServerCore()
{
    m_acceptor->stop();  // before the server closes the socket it accepts from
}

bool ServerCore::listen(quint16 port, QString *error)
{
    stopListening();
    if (!m_server->listen(QHostAddress::AnyIPv4, port)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    m_server->pauseAccepting();  // the acceptor's thread accepts
    if (m_acceptor->start(int(m_server->socketDescriptor()), error))
        return true;
    m_server->close();
    return false;
}

void ServerCore::stopListening()
{
    m_acceptor->stop();
    m_server->close();
}

bool ServerCore::isListening() const
{
    return m_server->isListening();
}

quint16 ServerCore::port() const
{
    // 0 while the server is not listening.
    return m_server->serverPort();
}

// work may run twice, so it must be repeatable from its start, opening its own transaction if it
// needs one. An error while the session still responds goes straight to the caller; an error that
// comes with a dead session leads to one reconnect and one more run, whose error is passed on.
template <typename Work> auto ServerCore::withDatabase(Work work) -> decltype(work())
{
    reconnectIfLost();
    try {
        return work();
    } catch (const DbError &e) {
        if (m_db.responds())
            throw;  // the statement failed, not the session
        m_lost = true;
        m_lostText = e.text();
        m_lastAttempt.invalidate();  // an ended session comes back at once
    }
    reconnectIfLost();
    return work();
}

void ServerCore::reconnectIfLost()
{
    if (!m_lost)
        return;
    // Inside the interval the stored text is thrown without touching the database. With 2000 ms,
    // after a failed attempt at 0 a call at 500 fails at once and a call at 2100 tries again.
    if (m_lastAttempt.isValid() && m_lastAttempt.elapsed() < m_retryInterval)
        throw DbError(DbError::Kind::Connection, m_lostText);
    // Started before the attempt, so the interval also follows an attempt that throws.
    m_lastAttempt.start();
    try {
        m_db.reconnect();
    } catch (const DbError &e) {
        m_lostText = e.text();
        throw;
    }
    m_lost = false;
    // Cleared only by a successful reconnect, so the next outage is reported again.
    m_outageReported = false;
}

void ServerCore::report(const DbError &error)
{
    // Errors from a working session are emitted each time; during an outage only the first one is,
    // since waiting arrivals and departures may fail again at every retry.
    if (m_lost) {
        if (m_outageReported)
            return;
        m_outageReported = true;
    }
    emit failure(error.text());
}

void ServerCore::takeConnections()
{
    for (const Acceptor::Connection &c : m_acceptor->take()) {
        if (c.descriptor < 0) {
            emit socketFailed(c.failure);
            continue;
        }
        auto *socket = new QTcpSocket(m_server);
        if (!socket->setSocketDescriptor(c.descriptor)) {
            ::close(c.descriptor);
            delete socket;
            continue;
        }
        adopt(socket, c.ip, c.port);
        if (c.first)
            handle(socket, c.ip, c.port, *c.first);
    }
}

// The address and port come from the acceptor: a closed socket no longer knows its peer.
void ServerCore::adopt(QTcpSocket *socket, const QString &ip, const QString &port)
{
    // the address and port taken again: the connection that had them is over, seen or not
    const Link old = m_links.value(keyOf(ip, port));
    if (old.registered || old.arriving)
        queueDeparture(ip, port);
    m_links.insert(keyOf(ip, port), Link{socket});
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, ip, port] { read(socket, ip, port); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, ip, port] { closed(socket, ip, port); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        emit socketFailed(protocol::failureOf(error, socket->bytesToWrite() > 0));
    });
}

void ServerCore::closed(QTcpSocket *socket, const QString &ip, const QString &port)
{
    const auto link = m_links.constFind(keyOf(ip, port));
    // When an address and port have been taken again, the old socket's late signal finds the new
    // socket here and must leave its link alone. The old socket itself is still deleted.
    if (link != m_links.cend() && link->socket == socket) {
        // a workstation that went without "Close" takes its row along
        if (link->registered || link->arriving)
            queueDeparture(ip, port);
        m_links.erase(link);
    }
    socket->deleteLater();
}

void ServerCore::read(QTcpSocket *socket, const QString &ip, const QString &port)
{
    handle(socket, ip, port, protocol::readAtServer(socket->readAll()));
}

void ServerCore::handle(QTcpSocket *socket, const QString &ip, const QString &port, const protocol::ServerInbound &in)
{
    switch (in.kind) {
    case protocol::ServerInbound::Kind::ConnectRequest:
        arrive(socket, ip, port, in.hostName);
        flushWhenDue();
        return;  // the count follows when the registry is written
    case protocol::ServerInbound::Kind::Close:
        queueDeparture(ip, port);
        flushWhenDue();
        return;
    case protocol::ServerInbound::Kind::Backup:
        answerBackup(socket, ip, port);
        return;
    case protocol::ServerInbound::Kind::Message:
        // only a workstation that has been answered speaks to the operator
        flushRegistryChanges();
        if (m_links.value(keyOf(ip, port)).registered) {
            logMessage(in.text);
            emit messageReceived(in.text);
        }
        break;
    case protocol::ServerInbound::Kind::Other:
        break;
    }
    emitCount();
}

QByteArray ServerCore::credentialsReply()
{
    if (!m_replyAge.isValid() || m_replyAge.elapsed() > 1000) {
        m_reply = withDatabase([this] {
            // what is handed out works, even if a workstation changed the login's password
            workstationlogin::restore(m_db);
            const workstationlogin::HandOver handOver = workstationlogin::handedOut(m_db);
            protocol::Credentials credentials;
            credentials.user = handOver.user;
            credentials.server = handOver.server;
            credentials.password = handOver.password;
            return protocol::credentialsReply(credentials);
        });
        m_replyAge.start();
    }
    return m_reply;
}

void ServerCore::answerBackup(QTcpSocket *socket, const QString &ip, const QString &port)
{
    // A request that follows the connect request closely would otherwise find its row unwritten
    // and be ignored. An unregistered workstation gets no reply at all.
    flushRegistryChanges();
    if (!m_links.value(keyOf(ip, port)).registered)
        return;
    QByteArray reply;
    try {
        const QString file = withDatabase(
            [this] { return backup::run(m_db, backup::folderOf(backup::record(m_db).backPath, m_backupFallback)); });
        reply = protocol::backupDone(file);
        emit backupAnswered(true, file);
    } catch (const DbError &e) {
        // The failure goes to the waiting workstation and to backupAnswered(), not through
        // report(), so it is told even during an outage that has already been reported.
        reply = protocol::backupFailed(e.text());
        emit backupAnswered(false, e.text());
    }
    socket->write(reply);
    socket->flush();
}

void ServerCore::arrive(QTcpSocket *socket, const QString &ip, const QString &port, const QString &hostName)
{
    try {
        queueArrival(socket, ip, port, hostName);
    } catch (const DbError &e) {
        report(e);
        if (!m_lost)
            return;  // the database answered and refused: asking again would not change that
        // asked again while the workstation waits: answered once the database is back
        QTimer::singleShot(m_retryInterval, this, [this, socket = QPointer<QTcpSocket>(socket), ip, port, hostName] {
            // The workstation may have gone, or its address and port may belong to a newer
            // connection; either way the retry stops. Otherwise arrive() starts over and sets the
            // next timer itself if the database is still away.
            if (socket && m_links.value(keyOf(ip, port)).socket == socket)
                arrive(socket, ip, port, hostName);
        });
    }
}

void ServerCore::queueArrival(QTcpSocket *socket, const QString &ip, const QString &port, const QString &hostName)
{
    const QString key = keyOf(ip, port);
    // Comes first because it can throw: the request then leaves nothing half queued, and arrive()
    // can repeat it whole.
    const QByteArray reply = credentialsReply();
    const auto link = m_links.find(key);
    // a workstation that asks again keeps one row: the new one replaces it
    if (link != m_links.end() && (link->registered || link->arriving))
        queueDeparture(ip, port);
    // PostgreSQL refuses NUL in text; no host name has one
    const QString name = QString(hostName).remove(QChar(0)).left(hostNameWidth());
    queue({key, {ip, name, port, QDateTime::currentDateTime()}, reply, socket});
    if (link != m_links.end())
        link->arriving = true;
}

void ServerCore::queueDeparture(const QString &ip, const QString &port)
{
    queue({keyOf(ip, port), {ip, port}, {}, nullptr});
}

void ServerCore::queue(const RegistryChange &change)
{
    // The first change of a batch starts its age and one zero timer; later ones join it. If
    // flushWhenDue() has written the batch by then, the timer finds an empty queue and does
    // nothing.
    if (m_registryChanges.isEmpty()) {
        m_oldestChange.start();
        QTimer::singleShot(0, this, &ServerCore::flushRegistryChanges);
    }
    m_registryChanges << change;
}

void ServerCore::flushWhenDue()
{
    // In a burst the event loop comes to the zero timer only once every waiting connection has
    // been read: the first workstations would wait for the last.
    constexpr qint64 LongestWaitMs = 2;
    // 100 waiting changes fill one insert statement, so waiting longer would gain nothing; with
    // fewer, the age of the oldest decides.
    if (!m_registryChanges.isEmpty() &&
        (m_registryChanges.size() >= RowsPerStatement || m_oldestChange.elapsed() >= LongestWaitMs))
        flushRegistryChanges();
}

void ServerCore::write(const QList<RegistryChange> &changes)
{
    // A run of arrivals goes in one statement: one round trip for a burst of workstations.
    for (qsizetype i = 0; i < changes.size();) {
        if (changes[i].reply.isEmpty()) {
            m_db.exec(QStringLiteral("delete from cstate where Client_IP=? and Client_Port=?"), changes[i].values);
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < changes.size() && !changes[i + run].reply.isEmpty() && run < RowsPerStatement)
            ++run;
        const qsizetype size = *std::find_if(std::begin(StatementRows), std::end(StatementRows),
                                             [run](qsizetype rows) { return rows <= run; });
        QStringList rows;
        QVariantList values;
        for (const qsizetype end = i + size; i < end; ++i) {
            rows << QStringLiteral("(?, ?, ?, ?)");
            values << changes[i].values;
        }
        m_db.exec(QStringLiteral("insert into cstate (Client_IP, Client_User, Client_Port, Client_InTime) values ") +
                      rows.join(QStringLiteral(", ")),
                  values);
    }
}

void ServerCore::flushRegistryChanges()
{
    if (m_registryChanges.isEmpty())
        return;
    // Emptied before any work, because the signals and emitCount() below can lead back into this
    // function: the nested call must not write the same changes again, and changes queued
    // meanwhile form a new batch.
    QList<RegistryChange> changes = std::exchange(m_registryChanges, {});
    // a workstation that left before its row was written gets none
    changes.erase(std::remove_if(changes.begin(), changes.end(),
                                 [this](const RegistryChange &c) {
                                     return !c.reply.isEmpty() &&
                                         (!c.socket || m_links.value(c.key).socket != c.socket);
                                 }),
                  changes.end());
    try {
        withDatabase([&] {
            // Begun inside the work, so a second run after a reconnect has a transaction of its
            // own.
            Transaction tx(m_db);
            write(changes);
            tx.commit();
        });
        // Only after the commit: a workstation that holds the login has its row in the registry.
        for (const RegistryChange &change : changes)
            applied(change);
    } catch (const DbError &) {
        // one at a time, so a row the database refuses costs only its own workstation
        for (const RegistryChange &change : changes) {
            try {
                withDatabase([&] { write({change}); });
                applied(change);
            } catch (const DbError &e) {
                if (m_lost) {
                    // written once the database is back
                    QTimer::singleShot(m_retryInterval, this, [this, change] { queue(change); });
                } else if (auto link = m_links.find(change.key); link != m_links.end()) {
                    // The row was refused for good, so the link no longer counts as waiting and
                    // its later close queues no delete. During an outage arriving stays set, since
                    // the change is queued again.
                    link->arriving = false;
                }
                report(e);
            }
        }
    }
    emitCount();
}

void ServerCore::applied(const RegistryChange &change)
{
    const auto link = m_links.find(change.key);
    const bool arrival = !change.reply.isEmpty();
    if (link != m_links.end()) {
        link->registered = arrival;
        link->arriving = false;
    }
    if (!arrival) {
        emit clientLeft(change.values[0].toString(), change.values[1].toString());
        return;
    }
    if (change.socket)
        sendNow(*change.socket, change.reply);  // now, not after the rest of the burst has been handled
    emit clientArrived(change.values[0].toString(), change.values[2].toString(), change.values[1].toString());
}

// Runs from socket and timer events, where an exception must not leave the slot, so a failure is
// reported instead of thrown.
void ServerCore::emitCount()
{
    try {
        emit registryChanged(registryCount());
    } catch (const DbError &e) {
        report(e);
    }
}

void ServerCore::logMessage(const QString &text)
{
    m_log << QStringLiteral("时间：") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
          << text << QStringLiteral("-------------------------") << QStringLiteral(" ");
}

bool ServerCore::start(quint16 port, QString *error)
{
    try {
        withDatabase([this] {
            m_db.exec(QStringLiteral("delete from cstate"));
            workstationlogin::restore(m_db);
        });
    } catch (const DbError &e) {
        if (error)
            *error = e.text();
        return false;
    }
    keepTerms();
    fulltextjobs::prepare();
    m_texts.start();
    return listen(port, error);
}

// The reading itself runs in the background (fulltextjobs.h); a failure here is reported and
// the next pass tries again.
void ServerCore::readWaitingTexts()
{
    try {
        withDatabase([this] { fulltextjobs::startWaiting(m_db, WaitingTextsPerPass); });
    } catch (const DbError &e) {
        report(e);
    }
}

// Ended terms move on once a day, whichever workstations run: at the start and just after each
// midnight. A failure is reported and the server goes on; the next run catches up.
void ServerCore::keepTerms()
{
    try {
        withDatabase(
            [this] { contractterms::advanceEndedTerms(m_db, QDate::currentDate(), QString::fromUtf8(TermsKeeper)); });
    } catch (const DbError &e) {
        report(e);
    }
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 untilNext = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 1)));
    m_terms.start(int(std::clamp<qint64>(untilNext, 1000, std::numeric_limits<int>::max())));
}

qint64 ServerCore::registryCount()
{
    flushRegistryChanges();
    return withDatabase([this] { return m_db.count(QStringLiteral("select count(*) from cstate")); });
}

void ServerCore::disconnectClient(const QString &ip, const QString &port)
{
    // An arrival still in the queue would otherwise be inserted after the delete below.
    flushRegistryChanges();
    // Taken out before the socket closes: closed() then finds no link and queues no second
    // departure.
    const Link link = m_links.take(keyOf(ip, port));
    if (link.socket) {
        link.socket->write(protocol::disconnect());
        link.socket->flush();
        // Closes only after the bytes still waiting have been sent, so "Disconnect" gets out.
        link.socket->disconnectFromHost();
    }
    withDatabase([&] {
        m_db.exec(QStringLiteral("delete from cstate where Client_IP=? and Client_Port=?"), {ip, port});
    });
    emit clientLeft(ip, port);
    emitCount();
}

void ServerCore::disconnectAll()
{
    // The list is a copy read beforehand, so deleting rows on the way does not disturb the loop.
    // The first database error ends it, with the remaining workstations still connected.
    for (const auto &[ip, port] : registeredClients())
        disconnectClient(ip, port);
}

bool ServerCore::sendMessage(const QString &ip, const QString &port, const QStringList &lines)
{
    // An unknown address gives an empty link and a deleted socket a null pointer, so both end in
    // false.
    const QPointer<QTcpSocket> socket = m_links.value(keyOf(ip, port)).socket;
    return socket && socket->state() == QAbstractSocket::ConnectedState &&
        socket->write(protocol::serverMessage(lines)) > 0;
}

void ServerCore::broadcast(const QStringList &lines)
{
    // The recipients come from the registry, not from the open sockets: a connection that has not
    // been registered gets nothing, and a row without a socket is passed over.
    for (const auto &[ip, port] : registeredClients())
        sendMessage(ip, port, lines);
}

QList<QPair<QString, QString>> ServerCore::registeredClients()
{
    flushRegistryChanges();
    return withDatabase([this] {
        QSqlQuery rows = m_db.exec(QStringLiteral("select Client_IP, Client_Port from cstate order by id"));
        QList<QPair<QString, QString>> clients;
        while (rows.next())
            clients << qMakePair(rows.value(0).toString(), rows.value(1).toString());
        return clients;
    });
}

QString uptimeText(qint64 seconds)
{
    // 90061 seconds give 25 hours, 1 minute and 1 second.
    return QStringLiteral("已经运行了%1小时%2分钟%3秒").arg(seconds / 3600).arg(seconds / 60 % 60).arg(seconds % 60);
}
