// pactserver as installed: --init writes a database and settings, --headless serves a plain
// socket and ends cleanly on SIGTERM; neither needs a display.
#include "common/db/database.h"
#include "common/text/inifile.h"
#include "server/core/serversettings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {

// Waits up to five seconds only when nothing is buffered yet, then returns all that has arrived.
// An empty result means that no bytes came in time or that the connection ended without any.
QByteArray nextRead(QTcpSocket &socket)
{
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(5000))
        return {};
    return socket.readAll();
}

// As on a server without a display.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes as well: a platform chosen for the test run would otherwise let the
    // program start where a plain server could not.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QLatin1String(name));
    return environment;
}

// "600", "755": the permission bits in octal, as chmod takes them
QString modeOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    // The mask drops the file type and keeps the permission, set-id and sticky bits: a regular
    // file with st_mode 0100600 gives "600".
    return QString::number(status.st_mode & 07777, 8);
}

}  // namespace

// Runs the program named by PACTSERVER as a child process and judges it from outside, by exit
// code, output, files left behind and replies on the socket. Tests that need a folder make their
// own temporary one, so no settings carry over from one to the next.
class TestServerEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initThenServeThenStop()
    {
        QTemporaryDir dir;
        QTcpServer probe;
        // Port 0 lets the system pick a free port. The probe only finds the number, which --init
        // must be told before any server runs, and is closed so that the server can bind it.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();

        ::umask(022);  // as on most desktops: new files readable by all, unless the server says otherwise
        QProcess init;
        init.setProcessEnvironment(withoutDisplay());
        init.start(QStringLiteral(PACTSERVER),
                   {"--init", "sqlite", "--dir", dir.path(), "--company", QStringLiteral("岚拓科技"), "--listen-port",
                    QString::number(port)});
        QVERIFY(init.waitForFinished(30000));
        QCOMPARE(init.exitCode(), 0);
        const QString file = QDir(dir.path()).filePath(QStringLiteral("data/ltpact22.db"));
        const QByteArray said = init.readAllStandardOutput();
        QVERIFY2(said.contains(QByteArray("database created: " + file.toUtf8())), said.constData());
        QVERIFY2(said.contains(QByteArray("port " + QByteArray::number(port))), said.constData());
        QVERIFY(QFile::exists(file));
        QCOMPARE(serversettings::port(dir.path()), port);
        // the settings hold the database login, the folder the contracts: the owner's only
        QCOMPARE(modeOf(serversettings::filePath(dir.path())), QStringLiteral("600"));
        // The child inherits the umask of 022, under which a plain create gives 755 for a folder
        // and 644 for a file. The 700 and 600 can therefore only come from the program itself.
        QCOMPARE(modeOf(QFileInfo(file).absolutePath()), QStringLiteral("700"));
        QCOMPARE(modeOf(file), QStringLiteral("600"));

        // a second --init keeps the database
        init.start(QStringLiteral(PACTSERVER), {"--init", "sqlite", "--dir", dir.path()});
        QVERIFY(init.waitForFinished(30000));
        QCOMPARE(init.exitCode(), 0);
        QVERIFY(init.readAllStandardOutput().contains("database exists"));

        // The second run was given no --listen-port, so this number can only have survived in the
        // settings file.
        QCOMPARE(serversettings::port(dir.path()), port);  // kept by the second --init
        // opened up by hand: left so, and named once in the log
        const QString settingsFile = serversettings::filePath(dir.path());
        QVERIFY(::chmod(QFile::encodeName(settingsFile).constData(), 0644) == 0);

        QProcess server;
        server.setProcessEnvironment(withoutDisplay());
        server.start(QStringLiteral(PACTSERVER), {"--headless", "--dir", dir.path()});
        // The announcement is awaited before the first connect, which could be refused if it came
        // while the server was still starting.
        QVERIFY(server.waitForReadyRead(30000));
        QVERIFY(server.readAllStandardOutput().contains(QByteArray("listening on port " + QByteArray::number(port))));

        QTcpSocket staying;
        staying.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(staying.waitForConnected(5000));
        // Noted while connected, because a QTcpSocket reports port 0 once it is closed and the log
        // is searched for this number at the end.
        const quint16 stayingPort = staying.localPort();
        staying.write("ConnectPC-A");
        // SQLite has no login, so nothing follows ConnectUserName_ and ConnectPWD_, and the server
        // field carries the file's path behind "sqlite:".
        QCOMPARE(nextRead(staying), "ConnectUserName_ConnectFwqmc_sqlite:" + file.toUtf8() + "ConnectPWD_");

        QTcpSocket leaving;
        leaving.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(leaving.waitForConnected(5000));
        const quint16 leavingPort = leaving.localPort();
        leaving.write("ConnectPC-B");
        QVERIFY(!nextRead(leaving).isEmpty());

        const auto db = Database::open(ConnectionSettings::sqlite(file));
        QCOMPARE(db->count("select count(*) from cstate"), 2);  // answered once the rows are written
        leaving.write("Close");
        // Nothing answers a Close, so the table is polled until the row has gone. The name checked
        // next shows that it was the right one.
        QTRY_COMPARE(db->count("select count(*) from cstate"), 1);
        QCOMPARE(db->scalar("select Client_User from cstate").toString(), QStringLiteral("PC-A"));

        ::kill(pid_t(server.processId()), SIGTERM);
        QVERIFY(server.waitForFinished(10000));
        // A process killed outright by the signal would report CrashExit. NormalExit with code 0
        // shows that SIGTERM was handled and led to an ordinary end.
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
        // The socket was left unread since its login, so the word sent during the shutdown can
        // still be read after the process has ended.
        QCOMPARE(nextRead(staying), QByteArray("Disconnect"));
        QCOMPARE(db->count("select count(*) from cstate"), 0);
        // a line for each workstation that came and went, by address and port
        const QByteArray log = server.readAllStandardError();
        for (const quint16 each : {stayingPort, leavingPort})
            QVERIFY2(log.count(QByteArray("127.0.0.1:" + QByteArray::number(each))) == 2, log.constData());
        // The open mode is answered with advice only: one line in the log that names the command,
        // while the file keeps the 644 set above.
        QVERIFY2(log.count(QByteArray("chmod 600 " + settingsFile.toUtf8())) == 1, log.constData());
        QCOMPARE(modeOf(settingsFile), QStringLiteral("644"));
    }

    void helpWithoutADisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("--help") << "--help";
        QTest::newRow("-h") << "-h";
        QTest::newRow("--help-all") << "--help-all";
    }
    void helpWithoutADisplay()
    {
        QFETCH(QString, option);
        QProcess help;
        help.setProcessEnvironment(withoutDisplay());
        help.start(QStringLiteral(PACTSERVER), {option});
        QVERIFY(help.waitForFinished(30000));
        QCOMPARE(help.exitStatus(), QProcess::NormalExit);
        QCOMPARE(help.exitCode(), 0);
        const QByteArray text = help.readAllStandardOutput();
        // The option serves as the failure message too, so a failing run names the one missing
        // from the help.
        for (const char *listed : {"--init", "--headless", "--listen-port", "--password-env"})
            QVERIFY2(text.contains(listed), listed);
    }

    // A named but unset variable must stop --init before anything is saved. The exit code is 2,
    // apart from the 1 that a headless start without settings gives.
    void passwordVariableThatIsNotSetIsNamed()
    {
        QTemporaryDir dir;
        QProcessEnvironment environment = withoutDisplay();
        environment.remove(QStringLiteral("PACT_UNSET_PASSWORD"));
        QProcess init;
        init.setProcessEnvironment(environment);
        init.start(QStringLiteral(PACTSERVER),
                   {"--init", "postgres", "--host", "127.0.0.1", "--user", "pact", "--password-env",
                    "PACT_UNSET_PASSWORD", "--dir", dir.path()});
        QVERIFY(init.waitForFinished(30000));
        QCOMPARE(init.exitCode(), 2);
        QVERIFY(init.readAllStandardError().contains("PACT_UNSET_PASSWORD"));
        QVERIFY(!serversettings::exists(dir.path()));
    }

    // With no settings there is nothing to serve, so the program has to end by itself and point to
    // --init instead of waiting for input.
    void headlessWithoutSettingsFails()
    {
        QTemporaryDir dir;
        QProcess server;
        server.start(QStringLiteral(PACTSERVER), {"--headless", "--dir", dir.path()});
        QVERIFY(server.waitForFinished(30000));
        QCOMPARE(server.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(server.readAllStandardError()).contains(QStringLiteral("--init")));
    }
};

QTEST_GUILESS_MAIN(TestServerEndToEnd)
#include "tst_server_e2e.moc"
