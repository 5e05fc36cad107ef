#pragma once
#include "tests/support/testdb.h"

// An outage of the server's database, made from a second session on PostgreSQL.

// Ends the session of `t.db()`, as an administrator or a restart of the database server would.
inline void endSession(TestDatabase &t, Database &other)
{
    other.exec("select pg_terminate_backend(?)", {t.db().scalar("select pg_backend_pid()")});
}

// While refused, no new session reaches the test database: to the program it is down.
inline void allowConnections(Database &other, const TestDatabase &t, bool allowed)
{
    other.exec(QStringLiteral("alter database %1 allow_connections %2")
                   .arg(other.quotedIdentifier(t.settings().database),
                        allowed ? QStringLiteral("true") : QStringLiteral("false")));
}
