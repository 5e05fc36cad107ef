// The system as it is run: a PostgreSQL cluster of its own (so it can be stopped under the
// workstations), pactserver --headless, workstations as separate processes (pactprobe) and one
// real pactclient on a virtual display.
#include "client/output/sheetimport.h"
#include "client/register/contractimport.h"
#include "common/db/database.h"
#include "common/db/seed.h"
#include "tests/support/ports.h"
#include "tests/support/workbookwriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>

#include <csignal>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

// The apostrophe would break any step that pasted the password unescaped into single-quoted text.
const QString Password = QStringLiteral("e2e-Pa55'word");

// Used for the server and the probes: without the display variables and with the offscreen
// platform they start on a machine that has no screen. The desktop client gets an environment of
// its own in disconnectAllEndsEveryClient().
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// Runs a program to its end; its output when it failed.
bool runToEnd(const QString &program, const QStringList &arguments, QString *output = nullptr,
              const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Error text goes into the same stream, so *output also holds what the tool wrote to standard
    // error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // waitForFinished() is false on a timeout and when the program could not be started. An ended
    // program must also not have crashed and must have returned 0. One still running after the 120
    // seconds is killed as process goes out of scope.
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A PostgreSQL cluster in a temporary folder, on a free loopback port. As root, the cluster runs
// as the user postgres (PostgreSQL refuses root).
class Cluster
{
public:
    // Prepares the cluster in steps that depend on each other: find the tools, pick the port,
    // write the password file, hand the folder over when root, run initdb, start. It is called
    // once, before any other method, since it sets m_bin and m_port.
    bool create(QString *error)
    {
        const QStringList versions =
            QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (versions.isEmpty()) {
            *error = QStringLiteral("no PostgreSQL in /usr/lib/postgresql");
            return false;
        }
        QStringList sorted = versions;
        // Compared as version numbers: as plain text "9.6" would sort after "16", and last() would
        // pick the older one.
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
            return QVersionNumber::fromString(a) < QVersionNumber::fromString(b);
        });
        m_bin = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(sorted.last());
        // Kept for the life of the cluster, so a start() after stop() listens on the same port and
        // existing settings stay valid.
        m_port = unusedPort();
        QFile passwordFile(m_dir.filePath(QStringLiteral("pw")));
        if (!passwordFile.open(QIODevice::WriteOnly) || passwordFile.write(Password.toUtf8() + '\n') < 0)
            return false;
        // Closing flushes the buffered write; initdb, another process, could otherwise find the
        // file empty.
        passwordFile.close();
        if (::geteuid() == 0) {
            const passwd *postgres = ::getpwnam("postgres");
            if (!postgres) {
                *error = QStringLiteral("no user postgres");
                return false;
            }
            // QTemporaryDir makes its folder accessible to its owner alone. The user postgres must
            // own it to create the data folder inside, and must own the file to read the password.
            for (const QString &path : {m_dir.path(), passwordFile.fileName()}) {
                if (::chown(QFile::encodeName(path).constData(), postgres->pw_uid, postgres->pw_gid) != 0)
                    return false;
            }
        }
        // The -U user becomes the superuser, with the password from the file; scram-sha-256 asks
        // for it on local connections too. The cluster is started only if initdb succeeded.
        return asOwner(QStringLiteral("initdb"),
                       {"-D", dataDir(), "-U", "pact", "--auth=scram-sha-256", "--pwfile=" + passwordFile.fileName(),
                        "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"},
                       error) &&
            start(error);
    }

    bool start(QString *error = nullptr)
    {
        // With -w the tool returns once the server is ready, or fails after the 60 seconds of -t,
        // so true means that connections can be made. The socket goes into the temporary folder by
        // -k, as the default folder may not be writable for this user.
        return asOwner(
            QStringLiteral("pg_ctl"),
            {"-D", dataDir(), "-l", m_dir.filePath(QStringLiteral("server.log")), "-w", "-t", "60", "-o",
             QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(m_port).arg(m_dir.path()),
             "start"},
            error);
    }
    // Fast mode ends the open sessions and rolls back their transactions. Smart mode would wait
    // for the workstations to disconnect by themselves.
    bool stop(QString *error = nullptr)
    {
        return asOwner(QStringLiteral("pg_ctl"), {"-D", dataDir(), "-m", "fast", "-w", "stop"}, error);
    }
    ~Cluster()
    {
        // An empty m_bin means that create() found no tools, so there is nothing to stop.
        // Immediate mode skips the orderly shutdown, since the data is thrown away: m_dir is
        // destroyed after this body, when the server no longer runs in it.
        if (!m_bin.isEmpty())
            asOwner(QStringLiteral("pg_ctl"), {"-D", dataDir(), "-m", "immediate", "stop"}, nullptr);
    }

    quint16 port() const { return m_port; }
    ConnectionSettings owner() const
    {
        return ConnectionSettings::postgres(QStringLiteral("127.0.0.1"), m_port, QStringLiteral("pact"), Password);
    }

private:
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }
    // Runs one of the cluster's tools under a user PostgreSQL accepts. As root the call becomes
    // "runuser -u postgres -- <bin>/initdb -D …", otherwise "<bin>/initdb -D …". On failure
    // *error, if given, gets the tool's name and its output.
    bool asOwner(const QString &tool, const QStringList &arguments, QString *error) const
    {
        QStringList command{m_bin + tool};
        command << arguments;
        if (::geteuid() == 0)
            command = QStringList{"-u", "postgres", "--"} + command;
        QString output;
        // The list is passed by reference, so the callee sees it without the word takeFirst()
        // removed, in whichever order the arguments are evaluated.
        const bool done =
            runToEnd(::geteuid() == 0 ? QStringLiteral("runuser") : command.takeFirst(), command, &output);
        if (!done && error)
            *error = tool + QStringLiteral(": ") + output;
        return done;
    }

    QTemporaryDir m_dir;
    // Ends in a slash, so a tool's name is simply appended.
    QString m_bin;
    quint16 m_port = 0;
};

// A workstation's settings: where the server listens.
QString workstationFolder(QTemporaryDir &parent, const QString &name, quint16 serverPort)
{
    // The folder is the argument the processes are started with, so the ini has to be written
    // before they run. An existing folder is accepted and its ini overwritten.
    const QString dir = parent.filePath(name);
    QDir().mkpath(dir);
    QFile ini(QDir(dir).filePath(QStringLiteral("Cli_PactIni.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(QStringLiteral("[Cli_PactSet]\r\nServer=127.0.0.1\r\nDk=%1\r\n").arg(serverPort).toLatin1());
    return dir;
}

// A pactprobe process: one command, one answer line.
class Workstation
{
public:
    explicit Workstation(const QString &dir)
    {
        m_process.setProcessEnvironment(withoutDisplay());
        // The probe's error output goes to the test's own, which keeps standard output to answer
        // lines alone.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(PACTPROBE), {dir});
    }
    ~Workstation()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Returns without waiting, so a test can act while the command runs. Its answers must be
    // fetched with next() before the following ask(), which would otherwise return an older line.
    void send(const QString &command) { m_process.write(command.toUtf8() + '\n'); }
    // The next answer line; empty when none came in time.
    QString next(int milliseconds = 60000)
    {
        // One deadline covers the whole loop: a read may bring only part of a line, and a fresh
        // timeout for each read could stretch the wait without end. A process that has ended gives
        // an empty string as well, once its remaining lines are read.
        QDeadlineTimer deadline(milliseconds);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return {};
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    QString ask(const QString &command)
    {
        send(command);
        return next();
    }
    // Connects and logs the administrator in; the local port that names it in the registry.
    QString start()
    {
        const QString port = ask(QStringLiteral("connect"));
        if (!port.startsWith(QLatin1String("port ")))
            return {};
        // "port 40123" becomes "40123". A failed connect or a refused login both give an empty
        // string, so callers check just that.
        return ask(QStringLiteral("login 系统管理员 ") + QLatin1String(InitialAdminPassword)) ==
                QLatin1String("login ok")
            ? port.mid(5)
            : QString();
    }
    QProcess &process() { return m_process; }
    // QProcess reports 0 when the process is not running, and kill() with 0 signals the caller's
    // whole process group. Take the pid only from a workstation known to run, as the tests do
    // right after an answer.
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// The moment as the last word of a contract or payment command, in milliseconds since the epoch.
QString at(qint64 msecs)
{
    return QString::number(msecs);
}

// Contracts numbered prefix-1.. under the import's titles.
void writeContractBook(const QString &file, const QString &prefix, int rows)
{
    const QStringList titles = sheetimport::titles(contractimport::table());
    // Looked up by title, so the columns follow the import's own order; a title without an entry
    // here gives an empty cell.
    const QHash<QString, QString> fixed{{"合同名称", "导入合同"}, {"收付类型", "付款"},       {"合同金额", "1200.50"},
                                        {"合同甲方", "甲公司"},   {"合同乙方", "乙公司"},     {"合同状态", "执行中"},
                                        {"合同归档", "否"},       {"录入日期", "2026-03-01"}, {"录入人", "系统管理员"}};
    writeWorkbook(file, rows + 1, [&](int line) {
        QVariantList cells;
        for (const QString &title : titles)
            cells << (line == 1 ? title : fixed.value(title));
        // Set by position, so this relies on the contract number being the import's first title.
        if (line > 1)
            cells[0] = QStringLiteral("%1-%2").arg(prefix).arg(line - 1);
        return cells;
    });
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and these build on one another: contracts
// saved by one are read or deleted by later ones, and the two standing workstations serve them
// all. disconnectAllEndsEveryClient() must stay last, because it ends the server and both
// workstations. The tests act through the probes and check the result through a separate
// connection to the database.
class TestEndToEndPostgres : public QObject
{
    Q_OBJECT
private:
    // Declared first and so destroyed last: workstations, the test's own connection, server and
    // folders go before the database they use.
    Cluster m_cluster;
    QTemporaryDir m_dirs;
    QString m_serverDir;
    quint16 m_serverPort = 0;
    std::unique_ptr<QProcess> m_server;
    // The test's own connection as the cluster's superuser, so counts do not depend on what a
    // workstation reports. Use it through db(), which restores it after an outage.
    std::unique_ptr<Database> m_owner;
    std::unique_ptr<Workstation> m_first, m_second;
    // The ports as of the first connect. A link made anew may have another port, which is why
    // databaseStoppedAndBack() asks for it again.
    QString m_firstPort, m_secondPort;

    // Registry rows as "address:port".
    QStringList registry()
    {
        QStringList rows;
        // By id, so workstations appear in the order they registered.
        QSqlQuery q = db().exec(QStringLiteral("select Client_IP, Client_Port from cstate order by id"));
        while (q.next())
            rows << q.value(0).toString() + u':' + q.value(1).toString();
        return rows;
    }
    Database &db()
    {
        // Stopping the cluster cuts this connection too, so it is tested before each use and not
        // just after the outage.
        if (!m_owner->responds())
            m_owner->reconnect();
        return *m_owner;
    }
    qint64 count(const QString &sql, const QVariantList &values = {}) { return db().count(sql, values); }
    bool startServer()
    {
        m_server = std::make_unique<QProcess>();
        m_server->setProcessEnvironment(withoutDisplay());
        m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server->start(QStringLiteral(PACTSERVER), {"--headless", "--dir", m_serverDir});
        // The first standard output decides: it has to contain the listening message. Silence for
        // 30 seconds or other text counts as a failed start.
        return m_server->waitForReadyRead(30000) && m_server->readAll().contains("listening on port");
    }
    std::unique_ptr<Workstation> workstation(const QString &name)
    {
        // Only starts the process; the caller still has to call start() to connect and log in.
        return std::make_unique<Workstation>(workstationFolder(m_dirs, name, m_serverPort));
    }

private Q_SLOTS:
    // If a check fails here, Qt Test skips all the other slots. The order is fixed: the cluster
    // must run before --init can fill it, --init must be done before the server starts from that
    // folder, and the server must listen before a workstation connects.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_cluster.create(&error), qPrintable(error));
        m_serverDir = m_dirs.filePath(QStringLiteral("server"));
        // Chosen before --init, because the same number goes to the server there and into each
        // workstation's ini later.
        m_serverPort = unusedPort();
        QProcessEnvironment environment = withoutDisplay();
        // The command line names just the variable, so the password does not show in the process
        // list. startServer() passes neither, so what --init leaves in the server folder has to be
        // enough.
        environment.insert(QStringLiteral("PACT_E2E_PASSWORD"), Password);
        QString output;
        QVERIFY2(runToEnd(QStringLiteral(PACTSERVER),
                          {"--init", "postgres", "--dir", m_serverDir, "--host", "127.0.0.1", "--port",
                           QString::number(m_cluster.port()), "--user", "pact", "--password-env", "PACT_E2E_PASSWORD",
                           "--listen-port", QString::number(m_serverPort), "--company", QStringLiteral("联调公司")},
                          &output, environment),
                 qPrintable(output));
        m_owner = Database::open(m_cluster.owner());
        QVERIFY(startServer());

        m_first = workstation(QStringLiteral("first"));
        m_second = workstation(QStringLiteral("second"));
        // One after the other, which fixes the order of the two registry rows that the next test
        // compares.
        m_firstPort = m_first->start();
        m_secondPort = m_second->start();
        QVERIFY(!m_firstPort.isEmpty() && !m_secondPort.isEmpty());
    }

    // Each workstation is in the registry by its own address and port, and reads what the other
    // saved, both with the administrator logged in on the login the server handed them.
    void workstationsShareTheRegister()
    {
        // Retried for a few seconds, since the row need not be there the moment the login is
        // answered.
        QTRY_COMPARE(registry(), (QStringList{"127.0.0.1:" + m_firstPort, "127.0.0.1:" + m_secondPort}));
        // Asked before the save, so the later answer can only come from what the first workstation
        // stored.
        QCOMPARE(m_second->ask(QStringLiteral("read E2E-1")), QStringLiteral("none"));
        QCOMPARE(m_first->ask(QStringLiteral("contract E2E-1 1000")),
                 QStringLiteral("shown 合同〖联调合同〗信息录入成功！"));
        QCOMPARE(m_second->ask(QStringLiteral("read E2E-1")), QStringLiteral("contract 联调合同"));
    }

    // The same number saved by both at the same moment: one row, the other is told it is taken.
    void sameNumberAtOnce()
    {
        const QString moment = at(QDateTime::currentMSecsSinceEpoch() + 1500);
        m_first->send("contract E2E-SAME 500 " + moment);
        m_second->send("contract E2E-SAME 700 " + moment);
        const QStringList answers{m_first->next(), m_second->next()};
        QCOMPARE(count("select count(*) from pactinfo where htbh='E2E-SAME'"), 1);
        const int saved = answers.indexOf(QStringLiteral("shown 合同〖联调合同〗信息录入成功！"));
        // The same first and last index means exactly one success. With two answers the other is
        // at 1 - saved: saved 0 gives answers[1], saved 1 gives answers[0].
        QVERIFY2(saved >= 0 && answers.lastIndexOf(answers[saved]) == saved, qPrintable(answers.join(u'\n')));
        const QString refused = answers[1 - saved];
        QCOMPARE(refused, QStringLiteral("shown 合同编号重复，请检查！"));
    }

    // Payments of 600 + 600 on a contract of 1000 entered at the same moment: one is refused with
    // what is left, and what was paid stays within the amount.
    void paymentsAtOnceStayWithinTheAmount()
    {
        QCOMPARE(m_first->ask(QStringLiteral("contract E2E-PAY 1000")),
                 QStringLiteral("shown 合同〖联调合同〗信息录入成功！"));
        const QString moment = at(QDateTime::currentMSecsSinceEpoch() + 1500);
        m_first->send("payment E2E-PAY SF-E2E-1 600 " + moment);
        m_second->send("payment E2E-PAY SF-E2E-2 600 " + moment);
        const QStringList answers{m_first->next(), m_second->next()};
        // Which of the two wins is left open, so the answers are counted, not compared by
        // position. The accepted 600 leaves 1000 - 600 = 400, the amount the refusal has to name.
        QCOMPARE(answers.filter(QStringLiteral("记录录入成功")).size(), 1);
        QCOMPARE(answers.filter(QStringLiteral("实际金额不能超过未收(未付)金额，未收(未付)金额为：400")).size(), 1);
        QCOMPARE(count("select count(*) from sfkjl where htbh='E2E-PAY'"), 1);
        // Compared as text, so the four decimals of the sum matter too.
        QCOMPARE(db().scalar("select sum(sjje) from sfkjl where htbh='E2E-PAY'").toString(),
                 QStringLiteral("600.0000"));
    }

    // A workstation killed in the middle of an import leaves none of its rows, and its registry
    // row goes with its connection.
    void killedDuringImport()
    {
        const QString book = m_dirs.filePath(QStringLiteral("import.xlsx"));
        writeContractBook(book, QStringLiteral("IMP"), 5000);
        auto third = workstation(QStringLiteral("third"));
        const QString port = third->start();
        QVERIFY(!port.isEmpty());
        QTRY_VERIFY(registry().contains("127.0.0.1:" + port));
        // Sent without waiting for the one final answer, since the progress lines come first and
        // the kill has to fall between them.
        third->send("import " + book);
        // The probe reports each hundredth row, so the loop reads 100, 200 and so on and stops at
        // 1000, with 4000 rows still to go. Any other line, an error or a timeout's empty one,
        // also ends it and shows up in the comparison.
        QString line;
        do
            line = third->next();
        while (line.startsWith(QLatin1String("progress ")) && line.mid(9).toInt() < 1000);
        QCOMPARE(line, QStringLiteral("progress 1000"));
        ::kill(pid_t(third->pid()), SIGKILL);
        // Once the process has ended, readAll() below holds all that it still wrote, so a finished
        // import could not be missed.
        QVERIFY(third->process().waitForFinished(10000));
        QVERIFY2(!third->process().readAll().contains("imported"), "the import ended before the kill");
        // The row is removed by the server, not by the killed process, so it takes the server some
        // time to notice the lost connection.
        QTRY_VERIFY_WITH_TIMEOUT(!registry().contains("127.0.0.1:" + port), 15000);
        QCOMPARE(count("select count(*) from pactinfo where htbh like 'IMP-%'"), 0);

        // and whole when it runs to its end
        QString answer;
        m_second->send("import " + book);
        do
            answer = m_second->next();
        while (answer.startsWith(QLatin1String("progress ")));
        QCOMPARE(answer, QStringLiteral("imported 5000"));
        QCOMPARE(count("select count(*) from pactinfo where htbh like 'IMP-%'"), 5000);
    }

    // A workstation killed while deleting every contract leaves every contract and record.
    void killedDuringDelete()
    {
        // Taken before the deletion as the reference for the end, and for the number the probe
        // announces.
        const qint64 contracts = count("select count(*) from pactinfo");
        const qint64 payments = count("select count(*) from sfkjl");
        // Needs the rows that killedDuringImport() leaves behind; with few contracts the deletion
        // could be over before the kill.
        QVERIFY(contracts >= 5000);
        auto third = workstation(QStringLiteral("fourth"));
        QVERIFY(!third->start().isEmpty());
        third->send(QStringLiteral("delete-all"));
        QCOMPARE(third->next(), QStringLiteral("deleting %1").arg(contracts));
        // into the deletions: the transaction holds its first table
        QTRY_VERIFY_WITH_TIMEOUT(count("select count(*) from pg_locks l join pg_class c on c.oid = l.relation "
                                       "where c.relname in ('pactinfo', 'sfkjl', 'htzxqk', 'htbgqk', 'htwyqk', "
                                       "'htspqk') and l.mode = 'RowExclusiveLock' and l.pid <> pg_backend_pid()") > 0,
                                 20000);
        ::kill(pid_t(third->pid()), SIGKILL);
        QVERIFY(third->process().waitForFinished(10000));
        QVERIFY2(!third->process().readAll().contains("deleted"), "the deletion ended before the kill");
        // Uncommitted deletions are invisible to other connections, so the counts hold even while
        // the database is still rolling back.
        QCOMPARE(count("select count(*) from pactinfo"), contracts);
        QCOMPARE(count("select count(*) from sfkjl"), payments);
    }

    // The database stopped under the server and the workstations: a workstation is told clearly,
    // nothing crashes, and once the database is back both the workstation and the server go on by
    // themselves.
    void databaseStoppedAndBack()
    {
        QString error;
        QVERIFY2(m_cluster.stop(&error), qPrintable(error));
        bool down = true;
        // A failed check returns from the slot at once; the guard then starts the cluster again,
        // so the tests after this one still have a database.
        const auto restart = qScopeGuard([&] {
            if (down)
                m_cluster.start();
        });
        const QString told = m_first->ask(QStringLiteral("read E2E-1"));
        // Two texts are accepted: one says that the server cannot be reached, the other that an
        // existing connection broke off.
        QVERIFY2(told.startsWith(QStringLiteral("shown 无法连接数据库服务器")) ||
                     told.startsWith(QStringLiteral("shown 与数据库服务器的连接已中断")),
                 qPrintable(told));
        QCOMPARE(m_server->state(), QProcess::Running);

        QVERIFY2(m_cluster.start(&error), qPrintable(error));
        down = false;
        // Asked once and not retried: the connection must be restored by the time this first
        // command is answered.
        QCOMPARE(m_first->ask(QStringLiteral("read E2E-1")), QStringLiteral("contract 联调合同"));
        QCOMPARE(m_second->ask(QStringLiteral("read E2E-1")), QStringLiteral("contract 联调合同"));
        // A newcomer gets its login from the server, so its start shows that the server has the
        // database back as well.
        auto late = workstation(QStringLiteral("late"));
        const QString port = late->start();
        QVERIFY(!port.isEmpty());
        // the first asked the server again during the outage: it is answered and in again
        const auto linked = [](Workstation &w) -> QString {
            return QStringLiteral("127.0.0.1:") + w.ask(QStringLiteral("port")).mid(5);
        };
        QStringList expected{linked(*m_first), linked(*m_second), "127.0.0.1:" + port};
        // Both sides are sorted, as the order in which the links register again after the outage
        // is not fixed.
        expected.sort();
        const auto sortedRegistry = [this] {
            QStringList rows = registry();
            rows.sort();
            return rows;
        };
        QTRY_COMPARE(sortedRegistry(), expected);
    }

    // The real client on a display registers; the server's disconnect-all at its end sends every
    // workstation away and leaves the registry empty.
    void disconnectAllEndsEveryClient()
    {
        QTemporaryDir x11;
        // Declared before client, so if a check returns early the client is killed first and its
        // display after it.
        QProcess display;
        int number = 70;
        // Takes the first number from 70 on without a socket file: if X70 exists and X71 does not,
        // the display is :71.
        while (number < 100 && QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            ++number;
        display.start(QStringLiteral("Xvfb"),
                      {QStringLiteral(":%1").arg(number), "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        QVERIFY2(display.waitForStarted(10000), "Xvfb is missing");
        // A started process is not yet a usable display; the client is launched once the socket is
        // there.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)), 15000);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(number));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

        const int before = registry().size();
        QProcess client;
        client.setProcessEnvironment(environment);
        client.setProcessChannelMode(QProcess::ForwardedChannels);
        client.start(QStringLiteral(PACTCLIENT),
                     {"--dir", workstationFolder(m_dirs, QStringLiteral("desktop"), m_serverPort)});
        QTRY_COMPARE_WITH_TIMEOUT(registry().size(), before + 1, 30000);

        ::kill(pid_t(m_server->processId()), SIGTERM);
        // SIGTERM must lead to an orderly end: exit code 0 and, without any retry, a registry
        // already empty when the process is gone.
        QVERIFY(m_server->waitForFinished(20000));
        QCOMPARE(m_server->exitCode(), 0);
        QCOMPARE(registry(), QStringList());
        QCOMPARE(m_first->next(), QStringLiteral("ended"));
        QCOMPARE(m_second->next(), QStringLiteral("ended"));
        QVERIFY(m_first->process().waitForFinished(10000) && m_second->process().waitForFinished(10000));

        // the client says why it ends; the operator's Enter closes it
        const auto xdotool = [&](const QStringList &arguments) {
            QProcess tool;
            tool.setProcessEnvironment(environment);
            tool.start(QStringLiteral("xdotool"), arguments);
            return tool.waitForFinished(10000) && tool.exitCode() == 0 ? QString::fromLatin1(tool.readAll()).trimmed()
                                                                       : QString();
        };
        QString box;
        // The assignment inside the condition keeps the window id of the successful try for the
        // key press. --all demands both the client's pid and the exact title.
        QTRY_VERIFY_WITH_TIMEOUT(
            !(box = xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(client.processId()), "--name",
                             QStringLiteral("^提示$")}))
                 .isEmpty(),
            20000);
        // The bare X server has no window manager to hand out the focus, so it is set directly;
        // the key press then goes to the focused window.
        xdotool({"windowfocus", "--sync", box});
        xdotool({"key", "Return"});
        QVERIFY(client.waitForFinished(20000));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        // After the client has ended, which would otherwise lose its display while running.
        display.terminate();
        display.waitForFinished(5000);
    }
};

// No GUI application is needed here: windows exist only in the child processes, so the test itself
// runs without a display.
QTEST_GUILESS_MAIN(TestEndToEndPostgres)
#include "tst_e2e_postgres.moc"
