#pragma once
#include "tests/support/testdb.h"

// An outage of the server's database on PostgreSQL, made from the maintenance database.

// Ends the session of the server's connection `t.owner()`, as an administrator or a restart of the
// database server would.
inline void endSession(TestDatabase &t)
{
    Database::openMaintenance(t.settings())
        ->exec("select pg_terminate_backend(?)", {t.owner().scalar("select pg_backend_pid()")});
}

// While refused, no new session reaches the test database: to the program it is down.
inline void allowConnections(const TestDatabase &t, bool allowed)
{
    const auto admin = Database::openMaintenance(t.settings());
    admin->exec(QStringLiteral("alter database %1 allow_connections %2")
                    .arg(admin->quotedIdentifier(t.settings().database),
                         allowed ? QStringLiteral("true") : QStringLiteral("false")));
}
