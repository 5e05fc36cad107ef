/*
 * Lets a lock file decide which copy is first and uses a local socket only to wake that copy. The
 * constructor does both, under one name derived from the key, and the lock must be settled before
 * the socket is touched.
 */
#include "common/widgets/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QWidget>

namespace {

QString socketName(const QString &key)
{
    // Hashing gives a name fit for a file and a socket whatever the key holds: "pact-" and 16 hex
    // digits, 21 characters.
    return QStringLiteral("pact-") +
        QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

}  // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent)
{
    const QString name = socketName(key);
    m_lock = std::make_unique<QLockFile>(
        QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(name + QStringLiteral(".lock")));
    // With 0 the lock never goes stale by age, which matters because it is held for the whole run.
    m_lock->setStaleLockTime(0);
    m_first = m_lock->tryLock(100);
    if (!m_first) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(1000)) {
            socket.write("raise");
            socket.waitForBytesWritten(1000);
        }
        return;
    }
    // A copy that crashed may have left its socket file, which would make listen() fail. Only the
    // lock's holder gets here, so no running copy loses its socket.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // The connection itself is the request; the bytes sent are not read.
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            emit raiseRequested();
        }
    });
    m_server->listen(name);
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::raiseOnRequest(QWidget *window)
{
    connect(this, &SingleInstance::raiseRequested, window, [window] { bringToFront(window); });
}

void bringToFront(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
