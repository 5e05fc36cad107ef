// pactserver as installed: --init writes a database and settings, --headless serves a plain
// socket and ends cleanly on SIGTERM.
#include "common/db/database.h"
#include "common/text/inifile.h"
#include "server/core/serversettings.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

QByteArray nextRead(QTcpSocket &socket)
{
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(5000))
        return {};
    return socket.readAll();
}

}  // namespace

class TestServerEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initThenServeThenStop()
    {
        QTemporaryDir dir;
        QProcess init;
        init.start(QStringLiteral(PACTSERVER),
                   {"--init", "sqlite", "--dir", dir.path(), "--company", QStringLiteral("岚拓科技")});
        QVERIFY(init.waitForFinished(30000));
        QCOMPARE(init.exitCode(), 0);
        QVERIFY(init.readAllStandardOutput().contains("database created"));
        const QString file = QDir(dir.path()).filePath(QStringLiteral("data/ltpact22.db"));
        QVERIFY(QFile::exists(file));

        // a second --init keeps the database
        init.start(QStringLiteral(PACTSERVER), {"--init", "sqlite", "--dir", dir.path()});
        QVERIFY(init.waitForFinished(30000));
        QCOMPARE(init.exitCode(), 0);
        QVERIFY(init.readAllStandardOutput().contains("database exists"));

        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        QVERIFY(serversettings::savePort(dir.path(), port));

        QProcess server;
        server.start(QStringLiteral(PACTSERVER), {"--headless", "--dir", dir.path()});
        QVERIFY(server.waitForReadyRead(30000));
        QVERIFY(server.readAllStandardOutput().contains(QByteArray("listening on port " + QByteArray::number(port))));

        QTcpSocket staying;
        staying.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(staying.waitForConnected(5000));
        staying.write("ConnectPC-A");
        QCOMPARE(nextRead(staying), "ConnectUserName_ConnectFwqmc_sqlite:" + file.toUtf8() + "ConnectPWD_");

        QTcpSocket leaving;
        leaving.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(leaving.waitForConnected(5000));
        leaving.write("ConnectPC-B");
        QVERIFY(!nextRead(leaving).isEmpty());

        const auto db = Database::open(ConnectionSettings::sqlite(file));
        QTRY_COMPARE(db->count("select count(*) from cstate"), 2);  // rows are written right after the replies
        leaving.write("Close");
        QTRY_COMPARE(db->count("select count(*) from cstate"), 1);
        QCOMPARE(db->scalar("select Client_User from cstate").toString(), QStringLiteral("PC-A"));

        ::kill(pid_t(server.processId()), SIGTERM);
        QVERIFY(server.waitForFinished(10000));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
        QCOMPARE(nextRead(staying), QByteArray("Disconnect"));
        QCOMPARE(db->count("select count(*) from cstate"), 0);
    }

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
