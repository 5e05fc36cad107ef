/*
 * Replaces the contract database with a backup file, through SQLite's backup API or PostgreSQL's
 * pg_restore. The file's schema version is checked first, while workstations are still being
 * served. The hand-over row is then read into memory, because the copy overwrites it, and the
 * workstations and other sessions are ended. After the copy the database is opened anew to put
 * that row and the workstation login's rights back. Errors travel as DbError, and listening is not
 * resumed here, whether the restore succeeds or fails.
 */
#include "server/core/restore.h"
#include "common/provision/operatorroles.h"
#include "common/provision/provision.h"

#include "common/db/database.h"
#include "common/db/schema.h"
#include "common/provision/workstationlogin.h"
#include "server/core/servercore.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <memory>

namespace restore {

namespace {

DbError notABackup(const QString &reason)
{
    return DbError(DbError::Kind::Schema, QStringLiteral("所选文件不是本系统的备份文件：") + reason);
}

void checkVersion(qint64 version)
{
    // An equal or older version passes; keepInstallation() brings an older schema up to date after
    // the copy.
    if (version > schema::Version)
        throw DbError(DbError::Kind::Schema,
                      QStringLiteral("备份文件的数据库版本为 %1，本程序只能恢复版本 %2 及以前的备份：请使用新版程序")
                          .arg(version)
                          .arg(schema::Version));
}

struct SqliteCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

SqliteHandle openSqlite(const QString &file, int flags)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    // SQLite usually returns a handle even when opening fails, and it must be closed too, so it is
    // owned before the result is tested. It is null only when there was no memory for it, and then
    // the text comes from the code alone.
    SqliteHandle handle(db);
    if (rc != SQLITE_OK)
        throw DbError(DbError::Kind::Connection, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    return handle;
}

void checkSqlite(const QString &file)
{
    const SqliteHandle db = openSqlite(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt *statement = nullptr;
    // Opening does not read the file yet, so one that is no database at all is first noticed here,
    // as is a database without the table.
    if (sqlite3_prepare_v2(db.get(), "select max(version) from dbversion", -1, &statement, nullptr) != SQLITE_OK)
        throw notABackup(QString::fromUtf8(sqlite3_errmsg(db.get())));
    const int rc = sqlite3_step(statement);
    // max() over an empty table still gives a row, holding NULL, which reads as 0 and is refused
    // below.
    const qint64 version = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    // Finalized before the checks that may throw, so the statement is not leaked.
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW || version <= 0)
        throw notABackup(QStringLiteral("没有版本记录"));
    checkVersion(version);
}

// The archive's dbversion rows, as pg_restore writes them without a database: a COPY header
// naming the columns, then one tab-separated line a row.
void checkPostgres(const QString &file)
{
    QByteArray script;
    try {
        script = backup::runPostgresTool(
            QStringLiteral("pg_restore"),
            {QStringLiteral("--data-only"), QStringLiteral("--table=dbversion"), QStringLiteral("--file=-"), file});
    } catch (const DbError &e) {
        throw notABackup(e.text());
    }
    const QList<QByteArray> lines = script.split('\n');
    qint64 version = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith("COPY ") || !lines[i].contains("dbversion"))
            continue;
        // "COPY public.dbversion (id, version) FROM stdin;" is cut to "id,version", which puts the
        // version in field 1.
        const QByteArray columns = lines[i].mid(lines[i].indexOf('(') + 1).split(')').value(0).replace(' ', "");
        // -1 when there is no such column; value() then gives an empty field, the version stays 0
        // and the file is refused.
        const qsizetype field = columns.split(',').indexOf("version");
        // Moves the outer loop's index through the rows up to the "\." that ends the data. With
        // field 1, a row "1<tab>7" counts as 7, and the highest version wins.
        for (++i; i < lines.size() && lines[i] != "\\."; ++i)
            version = qMax(version, lines[i].split('\t').value(field).toLongLong());
    }
    if (version <= 0)
        throw notABackup(QStringLiteral("没有版本记录"));
    checkVersion(version);
}

// The online backup API copies the backup into the live file in one write transaction: other
// connections see the old database or the new one, and an error rolls the copy back.
void replaceSqlite(const ConnectionSettings &settings, const QString &file, const backup::Progress &progress)
{
    const SqliteHandle source = openSqlite(file, SQLITE_OPEN_READONLY);
    // Without the create flag a missing live file is an error instead of a new, empty database.
    const SqliteHandle target = openSqlite(settings.sqliteFile, SQLITE_OPEN_READWRITE);
    sqlite3_busy_timeout(target.get(), 10000);
    sqlite3_backup *copy = sqlite3_backup_init(target.get(), "main", source.get(), "main");
    if (!copy)
        throw DbError(DbError::Kind::Statement, QString::fromUtf8(sqlite3_errmsg(target.get())));
    int rc;
    int waits = 0;
    // Copies 256 pages a step. A busy or locked database is tried again; any other result ends the
    // loop, SQLITE_DONE being the only success.
    while ((rc = sqlite3_backup_step(copy, 256)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (rc != SQLITE_OK) {
            // Counts the waits of the whole copy, not of one step. The 101st gives up with the
            // busy code still in `rc`, so the check after the loop throws.
            if (++waits > 100)
                break;
            QThread::msleep(100);
        }
        // Zero until a step has read the source, hence the test before dividing. With 1000 pages
        // and 744 remaining, progress is 25.
        const int pages = sqlite3_backup_pagecount(copy);
        if (progress && pages > 0)
            progress(100 * (pages - sqlite3_backup_remaining(copy)) / pages);
    }
    // Releases the copy and rolls back an unfinished one; it has to run before the throw and
    // before both handles close.
    sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE)
        throw DbError(DbError::Kind::Statement, QString::fromUtf8(sqlite3_errstr(rc)));
}

// In one transaction: pg_restore rolls every step back when one fails. Objects are owned by the
// login that restores and rights are given anew afterwards, so a backup of another installation
// (another owner or workstation login) restores too.
void replacePostgres(const ConnectionSettings &settings, const QString &file, const backup::Progress &progress)
{
    const qsizetype tables = schema::tables().size();
    int restored = 0;
    backup::runPostgresTool(QStringLiteral("pg_restore"),
                            QStringList{QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                                        QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                                        QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                                        QStringLiteral("--verbose")} +
                                backup::postgresLogin(settings) + QStringList{file},
                            settings.password, [&](const QString &line) {
                                // With --verbose the tool names each table as it loads it. Of 20
                                // tables the fifth gives 25; the cap of 99 leaves 100 for run(),
                                // once the installation's own data is back.
                                if (progress && line.contains(QLatin1String("processing data for table")))
                                    progress(int(qMin<qsizetype>(99, qsizetype(100) * ++restored / tables)));
                            });
}

// pg_restore drops and recreates the tables, which needs exclusive locks that another session's
// open transaction would hold up. The caller's own session is spared.
void endOtherSessions(Database &db)
{
    if (db.dialect().engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                               "where datname = current_database() and pid <> pg_backend_pid()"));
}

struct HandOverRow
{
    // The order matters: it matches the placeholders of the update in keepInstallation(), which
    // also takes the login's name from index 1.
    QVariantList values;  // fwqmc, user_name, pwd_str as stored
};

HandOverRow handOverRow(Database &db)
{
    QSqlQuery row = db.exec(QStringLiteral("select fwqmc, user_name, pwd_str from baseset"));
    // Without a row the list stays empty, and keepInstallation() then leaves the backup's row and
    // grants nothing.
    if (!row.next())
        return {};
    return {{row.value(0), row.value(1), row.value(2)}};
}

// The restored database is opened as the server opens it (an older schema is brought up to date)
// and gets this installation's hand-over row, the workstation login's rights and the operators'
// roles and rights back.
void keepInstallation(const ConnectionSettings &settings, const HandOverRow &handOver)
{
    const QString role = handOver.values.value(1).toString().trimmed();
    const auto restored = provision::openAsOwner(settings, settings.engine == Engine::PostgreSQL ? role : QString());
    if (!handOver.values.isEmpty())
        restored->exec(QStringLiteral("update baseset set fwqmc=?, user_name=?, pwd_str=?"), handOver.values);
    if (role.isEmpty())
        return;
    // The archive was restored without its privileges, so the login has no rights on the new
    // tables until they are granted here.
    workstationlogin::grantRights(*restored, role);
    operatorroles::install(*restored, role);
}

}  // namespace

void check(const ConnectionSettings &settings, const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw DbError(DbError::Kind::Schema, QStringLiteral("备份文件不存在：") + file);
    if (settings.engine == Engine::SQLite)
        checkSqlite(file);
    else
        checkPostgres(file);
}

void run(ServerCore &core, Database &db, const QString &file, const backup::Progress &progress)
{
    const ConnectionSettings settings = db.settings();
    // Comes first, so a wrong file is refused before any workstation is cut off.
    check(settings, file);
    const HandOverRow handOver = handOverRow(db);
    core.disconnectAll();
    // Keeps workstations from coming back and writing to the registry during the copy.
    core.stopListening();
    endOtherSessions(db);
    if (progress)
        progress(0);
    if (settings.engine == Engine::SQLite)
        replaceSqlite(settings, file, progress);
    else
        replacePostgres(settings, file, progress);
    keepInstallation(settings, handOver);
    if (progress)
        progress(100);
}

}  // namespace restore
