#pragma once
#include "common/db/database.h"
#include "common/db/money.h"

#include <QTemporaryDir>

#include <memory>

// A new contract database for one test, on the engine the test run names (PACT_TEST_ENGINE:
// "sqlite", the default, or "pg" with PACT_PG_HOST, PACT_PG_PORT, PACT_PG_USER, PACT_PG_PASSWORD);
// it is dropped again when the object goes, with its roles. On PostgreSQL there are two
// connections, as in use: db() a workstation's after the administrator logged in (the operator's
// own login), owner() with the login that created it.
class TestDatabase
{
public:
    explicit TestDatabase(Engine engine = TestDatabase::engine());
    ~TestDatabase();

    // What a workstation has once the administrator logged in.
    Database &db() { return m_workstation ? *m_workstation : *m_owner; }
    // What the server has.
    Database &owner() { return *m_owner; }
    // The owner's settings.
    const ConnectionSettings &settings() const { return m_settings; }
    const ConnectionSettings &workstationSettings() const { return m_workstationSettings; }
    // Another workstation's connection to the same database, the administrator logged in.
    std::unique_ptr<Database> openAnother() const;
    // A connection with the login the server hands out, before anyone logs in.
    std::unique_ptr<Database> openHandedOut() const;

    // The operator's password, set as the server may (the owner's connection).
    void setPassword(const QString &operatorName, const QString &password);
    // A new operator with the default permissions and `password`, added by the owner.
    void addOperator(const QString &name, const QString &password);
    // A workstation's connection with the operator logged in.
    std::unique_ptr<Database> openAs(const QString &name, const QString &password) const;

    static Engine engine();
    static bool postgresConfigured();
    // Settings for a database that does not exist yet (SQLite: a file in `dir`).
    static ConnectionSettings freshSettings(const QTemporaryDir &dir, Engine engine = TestDatabase::engine());
    // Drops the database and its roles.
    static void drop(const ConnectionSettings &settings);

private:
    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
    ConnectionSettings m_workstationSettings;
    std::unique_ptr<Database> m_owner;
    std::unique_ptr<Database> m_workstation;  // PostgreSQL only
};

// How QCOMPARE shows an amount.
inline char *toString(const Money &money)
{
    return qstrdup(money.toPlain().toUtf8().constData());
}
