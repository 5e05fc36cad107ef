#pragma once
#include "common/db/database.h"
#include "common/db/money.h"

#include <QTemporaryDir>

#include <memory>

// A new contract database for one test, on the engine the test run names (PACT_TEST_ENGINE:
// "sqlite", the default, or "pg" with PACT_PG_HOST, PACT_PG_PORT, PACT_PG_USER, PACT_PG_PASSWORD);
// it is dropped again when the object goes.
class TestDatabase
{
public:
    explicit TestDatabase(Engine engine = TestDatabase::engine());
    ~TestDatabase();

    Database &db() { return *m_db; }
    const ConnectionSettings &settings() const { return m_settings; }
    // Another connection to the same database, as a second workstation has.
    std::unique_ptr<Database> openAnother() const;

    static Engine engine();
    static bool postgresConfigured();
    // Settings for a database that does not exist yet (SQLite: a file in `dir`).
    static ConnectionSettings freshSettings(const QTemporaryDir &dir, Engine engine = TestDatabase::engine());
    static void drop(const ConnectionSettings &settings);

private:
    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
    std::unique_ptr<Database> m_db;
};

// How QCOMPARE shows an amount.
inline char *toString(const Money &money)
{
    return qstrdup(money.toPlain().toUtf8().constData());
}
