/*
 * Creates a contract database under fresh settings, connects to it as its creator, and gets the
 * workstation login through that connection. The constructor runs these steps in that order, since
 * each needs the one before. The destructor closes both connections and then has drop remove the
 * database. On SQLite the second connection stays null, so db() falls back to the owner's.
 */
#include "tests/support/testdb.h"

#include "common/db/seed.h"
#include "common/db/workstationlogin.h"

#include <QUuid>

Engine TestDatabase::engine()
{
    // Any value but exactly "pg", a misspelt one included, means SQLite.
    return qEnvironmentVariable("PACT_TEST_ENGINE") == QLatin1String("pg") ? Engine::PostgreSQL : Engine::SQLite;
}

bool TestDatabase::postgresConfigured()
{
    return !qEnvironmentVariableIsEmpty("PACT_PG_HOST");
}

ConnectionSettings TestDatabase::freshSettings(const QTemporaryDir &dir, Engine engine)
{
    if (engine == Engine::SQLite)
        return ConnectionSettings::sqlite(dir.filePath(QStringLiteral("ltpact22.db")));
    if (!postgresConfigured())
        qFatal("PACT_TEST_ENGINE=pg needs PACT_PG_HOST, PACT_PG_PORT, PACT_PG_USER, PACT_PG_PASSWORD (./pact test sets "
               "them)");
    // Id128 leaves 32 hex digits without braces or hyphens; 16 of them make a name of 26
    // characters.
    const QString name = QStringLiteral("pact_test_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    return ConnectionSettings::postgres(
        qEnvironmentVariable("PACT_PG_HOST"), qEnvironmentVariableIntValue("PACT_PG_PORT"),
        qEnvironmentVariable("PACT_PG_USER"), qEnvironmentVariable("PACT_PG_PASSWORD"), name);
}

void TestDatabase::drop(const ConnectionSettings &settings)
{
    if (settings.engine == Engine::SQLite)
        return;  // the temporary folder goes with the file
    // PostgreSQL cannot drop the database a session is connected to, hence the maintenance
    // connection.
    const auto admin = Database::openMaintenance(settings);
    admin->exec(
        QStringLiteral("drop database if exists %1 with (force)").arg(admin->quotedIdentifier(settings.database)));
    // The role goes second: PostgreSQL refuses to drop one that still has privileges in an
    // existing database.
    admin->exec(QStringLiteral("drop role if exists %1")
                    .arg(admin->quotedIdentifier(workstationlogin::defaultName(settings.database))));
}

// m_dir is declared before m_settings, so the folder exists when freshSettings asks for a path in
// it.
TestDatabase::TestDatabase(Engine engine) : m_settings(freshSettings(m_dir, engine))
{
    Database::create(m_settings, {QStringLiteral("测试公司"), QString::fromLatin1(InitialAdminPassword), {}});
    m_owner = Database::open(m_settings);
    const workstationlogin::HandOver handOver = workstationlogin::handedOut(*m_owner);
    m_workstationSettings = ConnectionSettings::fromHandOver(handOver.server, handOver.user, handOver.password);
    if (engine == Engine::PostgreSQL)
        m_workstation = Database::open(m_workstationSettings);
}

TestDatabase::~TestDatabase()
{
    m_workstation.reset();
    m_owner.reset();
    drop(m_settings);
}

std::unique_ptr<Database> TestDatabase::openAnother() const
{
    return Database::open(m_workstationSettings);
}
