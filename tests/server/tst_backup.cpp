/*
 * Runs backup and restore against a real test database and a listening server core, and checks the
 * files written, the rows that come back and what workstations are told over loopback sockets.
 * Every test but the one on names and folders builds its own Fixture, so no data carries over from
 * one to the next. The restore tests follow one path: back up, change the database, restore, then
 * compare with what was noted before. Server and test sockets share one thread, so the server
 * handles a request only while a test waits in the event loop.
 */
#include "common/db/backup.h"
#include "common/db/contractfiles.h"
#include "common/protocol/messages.h"
#include "server/core/restore.h"
#include "server/core/servercore.h"
#include "server/core/serversettings.h"
#include "tests/support/sockets.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Members are built in the order declared and core is given t's connection, so t must stay ahead
// of core. Destruction runs the other way, so the server goes before its database.
struct Fixture
{
    TestDatabase t;
    // The test sockets come from loopback, so the default list has to admit that address.
    ServerCore core{t.owner(), AllowList::parse(QLatin1String(serversettings::DefaultAllow))};
    QTemporaryDir folder;

    Fixture()
    {
        // Used while baseset names no folder of its own; backupRequestedByAWorkstation expects its
        // first file here.
        core.setBackupFallback(folder.path());
        // Port 0 lets the system pick a free port, which workstation() then gets from core.port().
        if (!core.start(0))
            qFatal("cannot listen");
    }

    Database &db() { return t.owner(); }

    // The amount must be one that Money::parse accepts, since its result is dereferenced directly.
    // The number also goes into the contract name: HT-1 is stored as 合同HT-1.
    void addContract(const QString &number, const QString &amount)
    {
        db().exec("insert into pactinfo (htbh, htmc, htje) values (?, ?, ?)",
                  {number, QString(QStringLiteral("合同") + number), QVariant::fromValue(*Money::parse(amount))});
    }

    // Every row of the business tables that matter here, as text, in id order.
    QStringList rows()
    {
        QStringList all;
        // The ids are selected too, so a restore that renumbered rows would show up as a
        // difference. The fixed order makes two snapshots comparable line by line.
        for (const char *sql : {"select id, htbh, htmc, htje from pactinfo order by id",
                                "select id, BackPath, fwqmc, user_name, pwd_str from baseset order by id"}) {
            QSqlQuery q = db().exec(QLatin1String(sql));
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < q.record().count(); ++i)
                    fields << q.value(i).toString();
                // Null and empty text both become nothing between the bars, so a snapshot does not
                // tell them apart.
                all << fields.join(u'|');
            }
        }
        return all;
    }

    // A registered workstation: it has sent its connect request and had its answer.
    std::unique_ptr<QTcpSocket> workstation(const QString &host)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, core.port());
        if (!socket->waitForConnected(5000))
            return nullptr;
        socket->write(protocol::connectRequest(host));
        // Making the spy after the write loses nothing: readyRead can only come once wait() runs
        // the event loop, which is also what lets the server accept and answer.
        QSignalSpy answered(socket.get(), &QTcpSocket::readyRead);
        if (!answered.wait(5000))
            return nullptr;
        // Takes the answer off the socket, so that the next read holds only what the server sends
        // later, such as Disconnect.
        socket->readAll();
        return socket;
    }
};

}  // namespace

// Qt Test runs a slot once for each row of its _data() partner, so each row gets a fresh Fixture.
class TestBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileName()
    {
        QCOMPARE(backup::fileName(QDate(2026, 3, 7)), QStringLiteral("Ltpact_Net20260307.bak"));
        // Neither "123" nor blanks count as a chosen folder, so the second argument is used. The
        // result ends in exactly one slash, whether or not the input had it, and blanks around a
        // real path are dropped.
        QCOMPARE(backup::folderOf(QStringLiteral("123"), QStringLiteral("/opt/pact")), QStringLiteral("/opt/pact/"));
        QCOMPARE(backup::folderOf(QStringLiteral("  "), QStringLiteral("/opt/pact/")), QStringLiteral("/opt/pact/"));
        QCOMPARE(backup::folderOf(QStringLiteral(" /srv/备份/ "), QStringLiteral("/opt/pact")),
                 QStringLiteral("/srv/备份/"));
        QCOMPARE(backup::asFolder(QStringLiteral("/")), QStringLiteral("/"));
    }

    // The folder is passed as a value, so quotes and other characters in it are only characters.
    void backupIntoFolder_data()
    {
        QTest::addColumn<QString>("subfolder");
        QTest::newRow("plain") << "plain";
        QTest::newRow("quote and blanks") << "O'Brien 的 备份";
        QTest::newRow("statement-like") << "x'; drop table pactinfo; --";
    }
    void backupIntoFolder()
    {
        QFETCH(QString, subfolder);
        Fixture f;
        QVERIFY(QDir(f.folder.path()).mkdir(subfolder));
        // The slash matters for the check of backPath below, which compares the whole text.
        const QString folder = f.folder.filePath(subfolder) + u'/';
        const QString file = backup::run(f.db(), folder);
        QCOMPARE(file, folder + backup::fileName(QDate::currentDate()));
        QVERIFY(QFile(file).size() > 0);
        // The finished backup is the only file, so nothing temporary may stay beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{backup::fileName(QDate::currentDate())});
        const backup::Record record = backup::record(f.db());
        QCOMPARE(record.backPath, folder);
        // The first ten characters are the ISO date, as in 2026-03-07; whatever follows is not
        // compared.
        QCOMPARE(record.lastBackDate.left(10), QDate::currentDate().toString(Qt::ISODate));
    }

    void missingFolderIsRefused()
    {
        Fixture f;
        try {
            backup::run(f.db(), f.folder.filePath("missing"));
            QFAIL("backed up into a missing folder");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), QStringLiteral("存放备份文件的目标文件夹不存在！"));
        }
        // A failed run must not be recorded as the last backup.
        QCOMPARE(backup::record(f.db()).lastBackDate, QString());
    }

    // Two backups on one day leave one file, the second; restoring it brings back exactly its
    // rows and the contract files' bytes, after every registered workstation was sent away.
    void restoreGivesBackTheDaysLastBackup()
    {
        Fixture f;
        f.addContract("HT-1", "100.10");
        // The explicit length keeps the bytes after the NUL; without it the array would end after
        // %PDF, at 4 bytes instead of 8.
        const QByteArray scan("%PDF\0\x01\xff\xfe", 8);
        const qint64 scanId = contractfiles::add(f.db(), "HT-1", QStringLiteral("扫描件.pdf"), scan, "x").id;
        backup::run(f.db(), f.folder.path());
        f.addContract("HT-2", "0.0001");
        const QString file = backup::run(f.db(), f.folder.path());
        // Taken after the second backup, so it holds HT-1 and HT-2 but not HT-3.
        const QStringList backedUp = f.rows();

        f.addContract("HT-3", "3");
        f.db().exec("update pactinfo set htje=? where htbh='HT-1'", {QVariant::fromValue(*Money::parse(u"1"))});
        f.db().exec("delete from pactinfo where htbh='HT-2'");
        f.db().exec("update baseset set BackPath='elsewhere'");
        contractfiles::remove(f.db(), scanId);
        // Makes sure the changes are visible in the snapshot; otherwise a restore that did nothing
        // would pass.
        QVERIFY(f.rows() != backedUp);

        auto first = f.workstation("PC1");
        auto second = f.workstation("PC2");
        QVERIFY(first && second);
        QCOMPARE(f.core.registryCount(), 2);

        QList<int> progress;
        restore::run(f.core, f.db(), file, [&](int percent) { progress << percent; });
        QCOMPARE(nextRead(*first, 60000), QByteArray("Disconnect"));
        QCOMPARE(nextRead(*second, 60000), QByteArray("Disconnect"));
        QVERIFY(!f.core.isListening());
        // On an empty list the index is -1 and value() gives 0, so a restore that reported no
        // progress fails here instead of reading out of range.
        QCOMPARE(progress.value(progress.size() - 1), 100);

        QCOMPARE(f.rows(), backedUp);
        QCOMPARE(contractfiles::content(f.db(), scanId), scan);
        // workstations keep their rights on the restored tables
        QCOMPARE(f.t.openAnother()->count("select count(*) from pactinfo"), 2);
    }

    // This installation's hand-over row stays: where the database is and the workstation login
    // are not taken from the backup.
    void restoreKeepsTheHandOverRow()
    {
        Fixture f;
        const QString file = backup::run(f.db(), f.folder.path());
        // Changed after the backup, so the file holds the earlier values and a plain restore of
        // baseset would bring those back.
        f.db().exec("update baseset set fwqmc=?, pwd_str=?", {QStringLiteral("here:5432"), QStringLiteral("新口令")});
        restore::run(f.core, f.db(), file);
        const auto reopened = Database::open(f.t.settings());
        QCOMPARE(reopened->scalar("select fwqmc from baseset").toString(), QStringLiteral("here:5432"));
        QCOMPARE(reopened->scalar("select pwd_str from baseset").toString(), QStringLiteral("新口令"));
    }

    // A file that is not a backup is refused before anyone is sent away; nothing changes.
    void notABackupIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("not a backup\n");
        QTest::newRow("empty") << QByteArray();
    }
    void notABackupIsRefused()
    {
        QFETCH(QByteArray, content);
        Fixture f;
        f.addContract("HT-1", "1");
        const QStringList before = f.rows();
        auto workstation = f.workstation("PC1");
        QVERIFY(workstation);
        QFile file(f.folder.filePath("wrong.bak"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the content to disk before restore opens the file by name.
        file.close();
        QVERIFY_THROWS_EXCEPTION(DbError, restore::run(f.core, f.db(), file.fileName()));
        // A completed restore leaves the server not listening, so this shows that the refusal came
        // before that step.
        QVERIFY(f.core.isListening());
        QCOMPARE(f.core.registryCount(), 1);
        QVERIFY(!workstation->waitForReadyRead(200));
        QCOMPARE(f.rows(), before);
    }

    // A workstation asks over the link; the server writes the file into the folder baseset
    // names, or its own folder while none is chosen.
    void backupRequestedByAWorkstation()
    {
        Fixture f;
        auto workstation = f.workstation("PC1");
        QVERIFY(workstation);
        workstation->write(protocol::backupRequest());
        const protocol::ClientInbound answer = protocol::readAtClient(nextRead(*workstation, 60000));
        QCOMPARE(answer.kind, protocol::ClientInbound::Kind::BackupDone);
        QCOMPARE(answer.text, f.folder.path() + u'/' + backup::fileName(QDate::currentDate()));
        QVERIFY(QFile::exists(answer.text));

        // This folder was never created. The folder in baseset goes before the fallback, so the
        // backup fails although the fallback still exists, and the workstation gets the error text
        // of the failed run.
        f.db().exec("update baseset set BackPath=?", {f.folder.filePath("gone/")});
        workstation->write(protocol::backupRequest());
        const protocol::ClientInbound failed = protocol::readAtClient(nextRead(*workstation, 60000));
        QCOMPARE(failed.kind, protocol::ClientInbound::Kind::BackupFailed);
        QCOMPARE(failed.text, QStringLiteral("存放备份文件的目标文件夹不存在！"));
    }

    // Only a workstation that has been handed the login may ask.
    void unregisteredSenderIsIgnored()
    {
        Fixture f;
        QTcpSocket stranger;
        stranger.connectToHost(QHostAddress::LocalHost, f.core.port());
        QVERIFY(stranger.waitForConnected(5000));
        stranger.write(protocol::backupRequest());
        QVERIFY(!stranger.waitForReadyRead(500));
        QVERIFY(!QFile::exists(f.folder.filePath(backup::fileName(QDate::currentDate()))));
    }
};

// Supplies the event loop the sockets need, without a GUI. The moc include has to follow because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
