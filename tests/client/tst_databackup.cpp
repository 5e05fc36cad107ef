#include "client/maintenance/Tfrmdatabackup.h"
#include "common/db/backup.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

bool onPostgres()
{
    return TestDatabase::engine() == Engine::PostgreSQL;
}

// Where the file is written while no folder is chosen: beside the database on SQLite, in the
// server's folder on PostgreSQL.
QString defaultFolder(ClientFixture &f)
{
    return onPostgres() ? f.core.backupFallback() + u'/' : QFileInfo(f.t.settings().sqliteFile).path() + u'/';
}

// A server of an earlier version: it hands out the login and knows nothing of backups.
struct OldServer
{
    QTcpServer server;
    explicit OldServer(const TestDatabase &t)
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this, &t] {
            QTcpSocket *socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &t] {
                if (!socket->readAll().startsWith("Connect"))
                    return;
                const ConnectionSettings &login = t.workstationSettings();
                socket->write(protocol::credentialsReply({login.user, login.handOverName(), login.password}));
            });
        });
    }
};

}  // namespace

class TestDataBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Msg::setAnswerUnasked(true);
        Msg::takeShown();
    }

    // The file is written on the database computer, from here on SQLite and by the server on
    // PostgreSQL, and the window says where.
    void backupFromAWorkstation()
    {
        ClientFixture f;
        QTemporaryDir serverFolder;
        f.core.setBackupFallback(serverFolder.path());
        Tfrmdatabackup w(*f.dm);
        QCOMPARE(child<QLineEdit>(&w, "BackPathEdt")->text(), onPostgres() ? QString() : defaultFolder(f));
        QCOMPARE(child<QLabel>(&w, "Lbllastback")->text(), QStringLiteral("暂时还未备份过数据"));

        Msg::setNextAnswer(QMessageBox::No);
        click(&w, "BackBtn");
        QCOMPARE(shownTexts(), QStringList{"提示|确实要开始备份数据吗？"});

        const QString file = defaultFolder(f) + backup::fileName(QDate::currentDate());
        Msg::setNextAnswer(QMessageBox::Yes);
        click(&w, "BackBtn");
        QCOMPARE(shownTexts(),
                 QStringList(
                     {"提示|确实要开始备份数据吗？", "提示|数据在服务器电脑中成功备份为\r\r〖" + file + "〗文件！"}));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY(!backup::record(f.dm->db()).lastBackDate.isEmpty());
    }

    void failureKeepsTheWindow()
    {
        ClientFixture f;
        QTemporaryDir gone;
        f.t.owner().exec("update baseset set BackPath=?", {gone.filePath("missing/")});
        Tfrmdatabackup w(*f.dm);
        Msg::setNextAnswer(QMessageBox::Yes);
        click(&w, "BackBtn");
        QCOMPARE(shownTexts(), QStringList({"提示|确实要开始备份数据吗？", "错误|存放备份文件的目标文件夹不存在！"}));
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // An earlier server ignores the request: the workstation stops waiting and says so.
    void anOldServerDoesNotAnswer()
    {
        if (!onPostgres())
            QSKIP("on SQLite the workstation backs up without the server");
        TestDatabase t;
        OldServer old(t);
        QTemporaryDir dir;
        clientsettings::save(dir.path(), QStringLiteral("127.0.0.1"), QString::number(old.server.serverPort()));
        TDM dm(dir.path());
        dm.start();
        dm.waitForDatabase(10000);
        QVERIFY(dm.isDatabaseOpen());
        signInAdministrator(dm.db());
        Tfrmdatabackup w(dm);
        w.setAnswerTimeout(300);
        Msg::setNextAnswer(QMessageBox::Yes);
        click(&w, "BackBtn");
        QCOMPARE(shownTexts().value(1),
                 QStringLiteral("错误|服务器没有回应备份请求：服务器程序可能是旧版本，请在服务器端备份数据。"));
    }
};

QTEST_MAIN(TestDataBackup)
#include "tst_databackup.moc"
