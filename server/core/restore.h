#pragma once
#include "common/db/backup.h"

#include <QString>

class Database;
class ServerCore;
struct ConnectionSettings;

// Putting a backup back in place of the contract database. The database is replaced all at once:
// a backup that cannot be read, or a failure on the way, leaves it as it was.
namespace restore {

// Refuses, with the reason (DbError), a file that is not a backup of a contract database this
// program can open: SQLite a database file, PostgreSQL a pg_dump archive, with a schema no newer
// than ours.
void check(const ConnectionSettings &settings, const QString &file);

// The restore of the server: checks the file, disconnects every workstation and stops listening,
// ends every other session on the database, replaces it with the backup, and keeps this
// installation's hand-over row (where the database is, the workstation login) rather than the
// backup's. Throws DbError; the database is then as it was.
void run(ServerCore &core, Database &db, const QString &file, const backup::Progress &progress = {});

}  // namespace restore
