#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class Database;
struct ConnectionSettings;

// Backing the contract database up into one file a day on the database computer: SQLite copies
// itself with "vacuum into", PostgreSQL through pg_dump's custom format. The server and the
// workstations on SQLite write the same file and keep the same record in baseset.
namespace backup {

// 0 to 100, called where the engine tells how far it is.
using Progress = std::function<void(int percent)>;

// "Ltpact_Net" + yyyymmdd + ".bak".
QString fileName(const QDate &day);
// The path with a separator at its end ("/" stays as it is).
QString asFolder(const QString &path);
// The folder baseset names, or `fallback` when none has been chosen yet ("123" or blank); empty
// when neither is known.
QString folderOf(const QString &backPath, const QString &fallback);

struct Record
{
    QString backPath;
    QString lastBackDate;  // "yyyy-MM-dd HH:mm:ss"; empty before the first backup
};
// Throws DbError.
Record record(Database &db);
// The last backup's time as the backup windows show it.
QString lastBackupText(const Record &record);
// What both backup windows say when the file is written.
QString doneText(const QString &file);

// Writes the whole database into `folder` as today's file (an earlier file of today is replaced
// only once the new one is complete), then records the folder and the time in baseset. Returns
// the file's full name. Throws DbError with the engine's or the tool's own text.
QString run(Database &db, const QString &folder, const Progress &progress = {});

// A PostgreSQL program (pg_dump, pg_restore): on the PATH, else the newest installed; empty when
// there is none.
QString postgresTool(const QString &name);

// The arguments that point a PostgreSQL program at the database of `settings` with its login (the
// password goes in the environment, see runPostgresTool).
QStringList postgresLogin(const ConnectionSettings &settings);
// Runs a PostgreSQL program; `password` reaches it through the environment, never the command
// line. `onLine` sees each line it writes to its error channel. Returns what it wrote to its
// output; throws DbError with its error lines when it fails or cannot start.
QByteArray runPostgresTool(const QString &tool, const QStringList &arguments, const QString &password = {},
                           const std::function<void(const QString &line)> &onLine = {});

}  // namespace backup
