/*
 * Declares the program's options and carries out the two modes that need no windows. One turns the
 * options into setup fields, creates the database unless it is already there, opens it and only
 * then writes the settings. The other opens the database those settings name, ties the server
 * core's signals to lines on standard error and runs the event loop until a termination signal.
 * Both report by exit code and take their folder from the same place, so a folder prepared by the
 * first can be served by the second.
 */
#include "server/core/commandline.h"
#include "common/provision/provision.h"

#include "common/protocol/messages.h"
#include "common/text/settingsfolder.h"
#include "server/core/servercore.h"
#include "server/core/serversettings.h"
#include "server/core/setup.h"
#include "server/core/startup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <cstdio>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace commandline {
namespace {

void out(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    // Output to a pipe or file is buffered in blocks; without the flush a waiting process would
    // not see the line while the server runs.
    std::fflush(stdout);
}

void err(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

#ifdef Q_OS_UNIX
// Written at [1] by the signal handler and read at [0] by the event loop. Global because a handler
// is given no context of its own.
int signalPipe[2];

void onSignal(int)
{
    // write() is among the few calls allowed in a signal handler. The value is irrelevant: the
    // byte's arrival wakes the notifier.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT run `closing` on the event loop (a signal handler may do almost nothing).
void onTermination(QObject *owner, const std::function<void()> &closing)
{
    // Without the pair no handler is installed, and the signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier, closing] {
        char byte;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        // Switched off after the first signal, so a second one cannot run `closing` again while
        // the first is still shutting down.
        notifier->setEnabled(false);
        closing();
    });
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that can be resumed go on after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    // Installed last: by now the pair and its notifier exist, so the handler has a descriptor to
    // write to.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#else
void onTermination(QObject *, const std::function<void()> &)
{}
#endif

// Where the database is, as a person reads it.
QString placeOf(const ConnectionSettings &c)
{
    if (c.engine == Engine::SQLite)
        return c.sqliteFile;
    // The first arg() fills %1 and %2 in one pass; the port and the user then take the lowest
    // markers left, %3 and %4.
    return QStringLiteral("%1 on PostgreSQL %2:%3, user %4").arg(c.database, c.host).arg(c.port).arg(c.user);
}

}  // namespace

// The defaults named in the help are text only: the parser is given none, so an option left out
// reads as an empty string. The names are repeated as literals in the functions below and must
// change together.
void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("pactserver: hands workstations their database login"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("dir"), QStringLiteral("Folder of Ser_PactIni.ini."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("headless"), QStringLiteral("Serve without windows.")});
    parser.addOption({QStringLiteral("init"),
                      QStringLiteral("Create the database ltpact22 (sqlite: DIR/data/ltpact22.db; postgres: on "
                                     "--host) and write Ser_PactIni.ini."),
                      QStringLiteral("sqlite|postgres")});
    parser.addOption(
        {QStringLiteral("company"), QStringLiteral("With --init: the company name."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("listen-port"),
                      QStringLiteral("With --init: the port workstations connect to (default 5177)."),
                      QStringLiteral("port")});
    parser.addOption(
        {QStringLiteral("host"), QStringLiteral("With --init postgres: the host."), QStringLiteral("host")});
    parser.addOption(
        {QStringLiteral("port"), QStringLiteral("With --init postgres: the port."), QStringLiteral("port")});
    parser.addOption(
        {QStringLiteral("user"), QStringLiteral("With --init postgres: the user."), QStringLiteral("user")});
    parser.addOption({QStringLiteral("workstation-user"),
                      QStringLiteral("With --init postgres: the login made for workstations (default "
                                     "ltpact22_workstation)."),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("password-env"),
                      QStringLiteral("With --init postgres: the environment variable holding the password."),
                      QStringLiteral("var")});
}

// Works on the raw arguments because no parser can run yet. A new option that needs no display has
// to be added to this list as well as to describe().
bool windowless(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        // The part before "=" is compared as a whole: "--init=sqlite" becomes "--init" and
        // matches, "--initial" does not.
        const QByteArray option = QByteArray(argv[i]).split('=').first();
        for (const char *name : {"-h", "-?", "--help", "--help-all", "--init", "--headless"}) {
            if (option == name)
                return true;
        }
    }
    return false;
}

QString settingsDir(const QCommandLineParser &parser)
{
    // Made absolute, so the data folder that init() derives from it does not depend on the
    // directory a later start happens in.
    return QDir(parser.isSet(QStringLiteral("dir")) ? parser.value(QStringLiteral("dir")) : defaultServerFolder())
        .absolutePath();
}

// Returns 2 for unusable options, found before any database is touched, and 1 when the database or
// the settings file fails. On an existing database it creates nothing and just writes the
// settings.
int init(const QCommandLineParser &parser)
{
    const QString dir = settingsDir(parser);
    SetupFields fields;
    fields.database = QLatin1String(schema::DatabaseName);
    const QString engine = parser.value(QStringLiteral("init"));
    if (engine == QLatin1String("sqlite")) {
        fields.engine = Engine::SQLite;
        // For SQLite the server field holds a folder instead of a host.
        fields.server = QDir(dir).filePath(QStringLiteral("data"));
    } else if (engine == QLatin1String("postgres")) {
        fields.engine = Engine::PostgreSQL;
        fields.server = parser.value(QStringLiteral("host"));
        // The port travels inside the server field: host "db1" with port 5433 becomes "db1:5433".
        if (parser.isSet(QStringLiteral("port")))
            fields.server += u':' + parser.value(QStringLiteral("port"));
        fields.user = parser.value(QStringLiteral("user"));
        fields.workstationUser = parser.value(QStringLiteral("workstation-user"));
        const QString variable = parser.value(QStringLiteral("password-env"));
        // Naming a variable that is not set is an error, not an empty password; otherwise a typing
        // mistake would only show as a failed login.
        if (!variable.isEmpty() && !qEnvironmentVariableIsSet(variable.toLocal8Bit().constData())) {
            err(QStringLiteral("--password-env: the environment variable %1 is not set").arg(variable));
            return 2;
        }
        fields.password = variable.isEmpty() ? QString() : qEnvironmentVariable(variable.toLocal8Bit().constData());
        // Follows from the option being given, not from the password's content: a variable that is
        // set but empty still asks for a password login.
        fields.passwordLogin = !variable.isEmpty();
        if (fields.server.isEmpty() || fields.user.isEmpty()) {
            err(QStringLiteral("--init postgres needs --host and --user"));
            return 2;
        }
    } else {
        err(QStringLiteral("--init takes sqlite or postgres"));
        return 2;
    }
    // Empty means the option was not given, and then no port is written below.
    std::optional<quint16> listenPort;
    if (parser.isSet(QStringLiteral("listen-port"))) {
        listenPort = protocol::parsePort(parser.value(QStringLiteral("listen-port")));
        if (!listenPort) {
            err(QStringLiteral("--listen-port takes a port from 1 to 65535"));
            return 2;
        }
    }
    try {
        const ConnectionSettings target = setup::contractDatabase(fields);
        // An existing database is left as it is; the company name is used only when one is
        // created.
        if (provision::exists(target)) {
            out(QStringLiteral("database exists: %1").arg(placeOf(target)));
        } else {
            setup::installDatabase(fields, parser.value(QStringLiteral("company")));
            out(QStringLiteral("database created: %1").arg(placeOf(target)));
        }
        // Opened before anything is saved, so the settings are not written for a database that
        // cannot be reached.
        const auto db = setup::openTested(fields);
        if (!setup::save(dir, fields, *db) || (listenPort && !serversettings::savePort(dir, *listenPort))) {
            err(QStringLiteral("cannot write %1").arg(serversettings::filePath(dir)));
            return 1;
        }
        out(QStringLiteral("settings written: %1").arg(serversettings::filePath(dir)));
        if (target.engine == Engine::PostgreSQL)
            out(QStringLiteral("workstations log in as %1").arg(setup::workstationRole(fields)));
        // Read back from the settings, so the line is right without --listen-port too.
        out(QStringLiteral("workstations connect to port %1").arg(serversettings::port(dir)));
        return 0;
    } catch (const DbError &e) {
        err(e.text());
        return 1;
    }
}

int headless(const QString &dir)
{
    // Must outlive `core`, which keeps a reference to the database held here; being declared
    // first, it is destroyed last.
    const ServerStart start = startFromSettings(dir);
    if (start.state == ServerStart::State::NoSettings) {
        err(QStringLiteral("未设置与服务器数据库的连接：%1 不存在（先运行 pactserver --init）")
                .arg(serversettings::filePath(dir)));
        return 1;
    }
    if (start.state == ServerStart::State::BadSettings) {
        err(QStringLiteral("数据库连接参数错误：%1").arg(start.error));
        return 1;
    }
    QStringList rejected;
    // Entries that do not parse are reported below but do not keep the server from starting.
    ServerCore core(*start.db, AllowList::parse(start.settings.allow, &rejected));
    for (const QString &entry : rejected)
        err(QStringLiteral("Allow: ignored %1").arg(entry));
    core.setBackupFallback(dir);
    // The signals are connected before core.start(), which can already report a failure while it
    // brings ended terms up to date.
    QObject::connect(&core, &ServerCore::backupAnswered, [](bool done, const QString &text) {
        err((done ? QStringLiteral("备份：") : QStringLiteral("备份失败：")) + text);
    });
    // Each message adds four entries to the log (time, text, rule, blank) before the signal is
    // emitted, so the last four are this message: of 12 entries, numbers 8 to 11.
    QObject::connect(&core, &ServerCore::messageReceived,
                     [&core] { err(core.receivedLog().mid(core.receivedLog().size() - 4).join(u'\n')); });
    QObject::connect(&core, &ServerCore::failure, [](const QString &text) { err(text); });
    // a line per workstation, not per count: thousands arrive at nine
    QObject::connect(&core, &ServerCore::clientArrived,
                     [](const QString &ip, const QString &port, const QString &host) {
                         err(QStringLiteral("连接：%1:%2 %3").arg(ip, port, host));
                     });
    QObject::connect(&core, &ServerCore::clientLeft,
                     [](const QString &ip, const QString &port) { err(QStringLiteral("断开：%1:%2").arg(ip, port)); });
    QString error;
    const quint16 port = serversettings::port(dir);
    if (!core.start(port, &error)) {
        err(error);
        return 1;
    }
    // Printed only once the port is open, so a script can wait for this line.
    out(QStringLiteral("listening on port %1").arg(port));
    onTermination(&core, [&core] {
        // Disconnecting reads and writes the registry and may throw. An exception must not pass
        // through Qt's event loop, and the server has to stop even when the database is gone.
        try {
            core.disconnectAll();
        } catch (const DbError &e) {
            err(e.text());
        }
        core.stopListening();
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

}  // namespace commandline
