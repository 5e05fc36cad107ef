/*
 * Writes the whole contract database into one dated file and records the folder and time in
 * baseset. The run goes through a ".part" file beside the target: SQLite fills it with one
 * statement, PostgreSQL through an external pg_dump whose error channel is read line by line for
 * progress. Only a finished ".part" is renamed over the day's file, and only then is baseset
 * updated, so a failed run leaves the earlier file and record as they were. The PostgreSQL helpers
 * share one runner, which turns a missing program, a failed start or a bad exit into a DbError.
 */
#include "common/db/backup.h"

#include "common/db/database.h"
#include "common/db/schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace backup {

namespace {

// A stored path with this value counts as no choice, just like a blank one, so folderOf goes on to
// its fallback.
constexpr char NotChosen[] = "123";

// A conninfo value: quoted, with quotes and backslashes escaped, so no value can add a key.
QString conninfoValue(const QString &value)
{
    QString escaped = value;
    // Backslashes must be doubled before the quotes are escaped. a'b becomes a\'b; in the other
    // order the new backslash would be doubled too, and the quote would end the value early.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}

// Leaves the password out, because the result goes on a command line that other processes on the
// computer can list.
QString conninfo(const ConnectionSettings &settings)
{
    QStringList parts{QStringLiteral("dbname=") + conninfoValue(settings.database),
                      QStringLiteral("port=") + conninfoValue(QString::number(settings.port)),
                      QStringLiteral("user=") + conninfoValue(settings.user), QStringLiteral("connect_timeout='10'")};
    // Without a host key libpq picks its own default, so an empty setting must not be passed on as
    // a value.
    if (!settings.host.isEmpty())
        parts << QStringLiteral("host=") + conninfoValue(settings.host);
    return parts.join(u' ');
}

// Picks the telling lines out of a verbose log. When none carries a marker the last three stand
// in, so of five lines the fourth-rate noise of the first two is dropped and a failure still has a
// text.
QStringList errorLines(const QStringList &lines)
{
    QStringList errors;
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("error:")) || line.contains(QLatin1String("FATAL")) ||
            line.contains(QLatin1String("DETAIL:")))
            errors << line;
    }
    return errors.isEmpty() ? lines.mid(qMax(0, lines.size() - 3)) : errors;
}

void dumpPostgres(const Database &db, const QString &file, const Progress &progress)
{
    // The number of tables in the schema is the whole against which the dumped tables are counted.
    const qsizetype tables = schema::tables().size();
    int dumped = 0;
    // With 40 tables the third matching line reports 100 * 3 / 40 = 7. The cap of 99 holds even if
    // the database has more tables than the schema lists, and leaves 100 to run, after the rename
    // and the record.
    runPostgresTool(
        QStringLiteral("pg_dump"),
        QStringList{QStringLiteral("--format=custom"), QStringLiteral("--verbose"), QStringLiteral("--file=") + file} +
            postgresLogin(db.settings()),
        db.settings().password, [&](const QString &line) {
            if (progress && line.contains(QLatin1String("dumping contents of table")))
                progress(int(qMin<qsizetype>(99, qsizetype(100) * ++dumped / tables)));
        });
}

// The finished file takes the place of the day's earlier one in one step.
void replaceWith(const QString &written, const QString &file)
{
    // rename replaces an existing target in one step only within one file system, which is why the
    // ".part" file lies in the same folder.
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(file).constData()) != 0) {
        QFile::remove(written);
        throw DbError(DbError::Kind::Statement, QStringLiteral("无法写入备份文件：") + file);
    }
}

}  // namespace

QString fileName(const QDate &day)
{
    return QStringLiteral("Ltpact_Net") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".bak");
}

QString asFolder(const QString &path)
{
    return path.endsWith(u'/') || path.endsWith(u'\\') ? path : path + u'/';
}

QString folderOf(const QString &backPath, const QString &fallback)
{
    QString chosen = backPath.trimmed();
    if (!chosen.isEmpty() && chosen != QLatin1String(NotChosen))
        return chosen;
    // An empty fallback is returned as it is, since asFolder would turn it into "/", the root
    // folder.
    return fallback.isEmpty() ? QString() : asFolder(fallback);
}

Record record(Database &db)
{
    QSqlQuery row = db.exec(QStringLiteral("select BackPath, LastBackDate from baseset"));
    // Without a row in baseset both fields stay empty, which lastBackupText shows as never backed
    // up.
    if (!row.next())
        return {};
    return {row.value(0).toString(), row.value(1).toString().trimmed()};
}

QString lastBackupText(const Record &record)
{
    return record.lastBackDate.isEmpty() ? QStringLiteral("暂时还未备份过数据") : record.lastBackDate;
}

QString doneText(const QString &file)
{
    return QStringLiteral("数据在服务器电脑中成功备份为\r\r〖") + file + QStringLiteral("〗文件！");
}

QString run(Database &db, const QString &folder, const Progress &progress)
{
    const QString chosen = folder.trimmed();
    // A blank folder ends here too, as an empty path is no directory. The check looks at the file
    // system of the computer this process runs on.
    if (!QFileInfo(chosen).isDir())
        throw DbError(DbError::Kind::Statement, QStringLiteral("存放备份文件的目标文件夹不存在！"));
    // The day is taken once, at the start: a backup from 23:59 to 00:05 keeps the first day's file
    // name, while LastBackDate gets the next day's time.
    QString file = asFolder(chosen) + fileName(QDate::currentDate());
    const QString written = file + QStringLiteral(".part");
    QFile::remove(written);  // left by a backup that was cut off
    if (progress)
        progress(0);
    try {
        // "vacuum into" refuses a target that already has content and cannot run inside a
        // transaction, so the caller must have none open on this connection. It gives no steps, so
        // progress on SQLite goes from 0 straight to 100.
        if (db.dialect().engine() == Engine::SQLite)
            db.exec(QStringLiteral("vacuum into ?"), {written});
        else
            dumpPostgres(db, written, progress);
    } catch (...) {
        // Catches everything, so an exception thrown by the progress callback also takes the
        // partial file with it.
        QFile::remove(written);
        throw;
    }
    replaceWith(written, file);
    // Stores the trimmed folder without an added separator; asFolder adds it again on the next
    // run. If this statement throws, the new backup file is already in place.
    db.exec(QStringLiteral("update baseset set BackPath=?, LastBackDate=?"),
            {chosen, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    if (progress)
        progress(100);
    return file;
}

QString postgresTool(const QString &name)
{
    QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compares as numbers, because as text "9" would come after "16". A name that is no whole
    // number, such as "9.6", counts as 0 and so is tried last.
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    // Goes from the highest version down and past folders that lack this tool, as an installed
    // version need not bring every program.
    for (auto v = versions.crbegin(); v != versions.crend(); ++v) {
        QString tool = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(*v, name);
        if (QFileInfo(tool).isExecutable())
            return tool;
    }
    return {};
}

QStringList postgresLogin(const ConnectionSettings &settings)
{
    // --no-password makes the tool fail at once when the login is refused, instead of waiting for
    // input nobody can give.
    return {QStringLiteral("--no-password"), QStringLiteral("--dbname=") + conninfo(settings)};
}

QByteArray runPostgresTool(const QString &tool, const QStringList &arguments, const QString &password,
                           const std::function<void(const QString &line)> &onLine)
{
    const QString program = postgresTool(tool);
    if (program.isEmpty())
        throw DbError(
            DbError::Kind::Statement,
            QStringLiteral("找不到 PostgreSQL 的程序 %1，请在数据库电脑上安装 postgresql-client。").arg(tool));
    QProcess process;
    // Starts from the system's environment because setProcessEnvironment replaces the whole set
    // rather than adding to it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), password);
    environment.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));  // its lines are read back
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw DbError(DbError::Kind::Statement, tool + QStringLiteral("：") + process.errorString());
    QStringList lines;
    QByteArray output, pending;
    // Drains both channels on each call. Standard output is kept as raw bytes, while the error
    // channel is cut into lines, with an unfinished tail left in `pending` for the next call.
    const auto takeLines = [&] {
        output += process.readAllStandardOutput();
        pending += process.readAllStandardError();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            // Decoding waits for the whole line, so a multibyte character split between two reads
            // is not damaged.
            const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (line.isEmpty())
                continue;
            lines << line;
            if (onLine)
                onLine(line);
        }
    };
    while (process.state() != QProcess::NotRunning) {
        // The wait watches standard output, so the time limit is what lets error lines through
        // about every 200 ms while a tool writes nothing there.
        process.waitForReadyRead(200);
        takeLines();
    }
    // The added newline closes a last line that came without one; if there was none, it makes an
    // empty line, which is skipped. The extra call also fetches what arrived just before the exit.
    pending += '\n';
    takeLines();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw DbError(DbError::Kind::Statement, errorLines(lines).join(u'\n'));
    return output;
}

}  // namespace backup
