/*
 * Keeps the server link and the shared database connection in step for the client. start() reads
 * the saved settings and begins connecting; when the server answers with credentials,
 * openDatabase() opens the database, or only passes new settings to one already open. Other code
 * reaches the connection through db(), which throws DbError while none exists and renews a dropped
 * session first. Failures and the server's order to disconnect arrive as link signals, and
 * finish() and requestEnd() bring the run to its end.
 */
#include "client/foundation/datamodule.h"

#include "client/foundation/Tfrmlogin_net_set.h"
#include "client/foundation/clientsettings.h"
#include "client/foundation/share.h"
#include "common/protocol/messages.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

namespace {

TDM *instance = nullptr;

}  // namespace

TDM &DM()
{
    // A TDM must have been constructed before the first call; the assertion checks this in debug
    // builds only.
    Q_ASSERT(instance);
    return *instance;
}

TDM::TDM(const QString &settingsDir, QObject *parent) : QObject(parent), m_dir(settingsDir)
{
    instance = this;
    share::link_ok = 0;
    // the register shows its first rows at once, however long it is
    m_contracts.setFirstScreen(200);
    // Connected here, before waitForDatabase() adds its own slot to the same signal. Qt calls
    // slots in connection order, so openDatabase() has finished, successfully or not, when the
    // waiting loop is told to quit.
    connect(&m_link, &ServerLink::credentialsReceived, this, &TDM::openDatabase);
    connect(&m_link, &ServerLink::failed, this, &TDM::linkFailed);
    connect(&m_link, &ServerLink::messageReceived, this, [](const QString &text) {
        Msg::information(nullptr,
                         QStringLiteral("服务器消息 [") +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                             QStringLiteral("]:\r\n") + text);
    });
    // Listeners hear of the order while the database is still open; finish() then closes it, and
    // endRequested comes last.
    connect(&m_link, &ServerLink::disconnectOrdered, this, [this] {
        Msg::information(nullptr, QStringLiteral("服务器端已经中止您的使用！程序将退出！"));
        emit disconnectOrdered();
        finish();
        requestEnd();
    });
}

TDM::~TDM()
{
    if (instance == this)
        instance = nullptr;
}

Database &TDM::db()
{
    if (!m_db)
        throw DbError(DbError::Kind::Connection, QStringLiteral("数据库未连接"));
    // A call 300 ms after the previous one skips the responds() check, one after 1500 ms makes it,
    // so a burst of calls does not pay for an extra statement each time.
    constexpr qint64 PauseMs = 1000;
    const bool paused = m_sinceUse.isValid() && m_sinceUse.elapsed() > PauseMs;
    m_sinceUse.start();
    // Inside a transaction nothing is reopened, because a new session would not contain the
    // uncommitted work.
    if (!m_db->inTransaction() && (!m_db->connection().isOpen() || (paused && !m_db->responds()))) {
        try {
            m_db->reconnect();  // in place: the windows keep the Database they hold
        } catch (const DbError &) {
            m_link.askAgain();  // the server may hand out another login meanwhile
            throw;
        }
    }
    return *m_db;
}

bool TDM::start()
{
    const auto settings = clientsettings::load(m_dir);
    if (!settings) {
        showConnectionDialog();
        return false;
    }
    const auto port = protocol::parsePort(settings->port);
    if (!port) {
        // nothing to wait for: say so at once and offer the settings
        Msg::error(nullptr, clientsettings::invalidPortText(settings->port));
        showConnectionDialog();
        return false;
    }
    // True means only that connecting has begun; the outcome arrives later through the link's
    // signals.
    m_link.connectTo(settings->host.trimmed(), *port);
    return true;
}

void TDM::waitForDatabase(int milliseconds)
{
    if (m_db)
        return;
    // A local event loop keeps signals flowing while the caller waits. Failed opening emits no
    // databaseOpened, which is why credentialsReceived ends the wait too; callers check
    // isDatabaseOpen() afterwards.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    connect(this, &TDM::databaseOpened, &loop, &QEventLoop::quit);
    connect(this, &TDM::endRequested, &loop, &QEventLoop::quit);
    connect(&m_link, &ServerLink::failed, &loop, &QEventLoop::quit);
    connect(&m_link, &ServerLink::credentialsReceived, &loop, &QEventLoop::quit);
    loop.exec();
}

void TDM::openDatabase(const protocol::Credentials &credentials)
{
    const ConnectionSettings settings =
        ConnectionSettings::fromHandOver(credentials.server, credentials.user, credentials.password);
    if (m_db) {
        // Asked for again, or the server is back after a restart: the session stays unless the
        // login changed; the next use opens one with the new login (and reports when it fails).
        guarded(nullptr, [&] { m_db->useSettings(settings); });
        return;
    }
    m_contracts.close();
    m_contracts.setDatabase(nullptr);
    m_db.reset();
    try {
        m_db = Database::open(settings);
    } catch (const DbError &e) {
        Msg::error(nullptr, QStringLiteral("程序中止：连接系统管理数据库失败！\n\r") + e.text());
        m_link.sendClose();
        return;
    }
    // The dataset gets its database before its table, and both before listeners hear
    // databaseOpened.
    m_contracts.setDatabase(m_db.get());
    m_contracts.setTable(QStringLiteral("pactinfo"));
    emit databaseOpened();
}

void TDM::linkFailed(protocol::SocketFailure failure)
{
    switch (failure) {
    case protocol::SocketFailure::Lookup:
        Msg::warning(nullptr, QStringLiteral("查找失败！"), QStringLiteral("提示"));
        clientsettings::remove(m_dir);
        return;
    case protocol::SocketFailure::Connect:
        Msg::warning(nullptr, QStringLiteral("连接服务器电脑失败！请确定服务器端是否打开\r\r或网络是否畅通？"),
                     QStringLiteral("提示"));
        // A connection can fail while the dialog's own event loop is running; the flag keeps a
        // second dialog from opening over the first.
        if (clientsettings::exists(m_dir) && !m_dialogOpen)
            showConnectionDialog();
        return;
    default:
        if (const QString text = protocol::clientFailureText(failure); !text.isEmpty())
            Msg::error(nullptr, text);
    }
}

void TDM::showConnectionDialog()
{
    m_dialogOpen = true;
    Tfrmlogin_net_set dialog(*this);
    dialog.exec();
    m_dialogOpen = false;
    if (share::login_ok == 0)
        m_link.sendClose();
    requestEnd();
}

void TDM::finish()
{
    m_link.sendClose();
    // The dataset lets go of the database before it is destroyed, so it never holds a dangling
    // pointer. From here on db() throws.
    m_contracts.close();
    m_contracts.setDatabase(nullptr);
    m_db.reset();
}

void TDM::requestEnd()
{
    // Set before the signal, so slots that ask isEnding() already see true.
    m_ending = true;
    emit endRequested();
}
