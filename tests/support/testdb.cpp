#include "tests/support/testdb.h"
#include "common/provision/operatorroles.h"
#include "common/provision/provision.h"

#include "common/db/operators.h"
#include "common/db/seed.h"
#include "common/provision/workstationlogin.h"

#include <QUuid>

Engine TestDatabase::engine()
{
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
    const QString name = QStringLiteral("pact_test_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    return ConnectionSettings::postgres(
        qEnvironmentVariable("PACT_PG_HOST"), qEnvironmentVariableIntValue("PACT_PG_PORT"),
        qEnvironmentVariable("PACT_PG_USER"), qEnvironmentVariable("PACT_PG_PASSWORD"), name);
}

void TestDatabase::drop(const ConnectionSettings &settings)
{
    if (settings.engine == Engine::SQLite)
        return;  // the temporary folder goes with the file
    const auto admin = Database::openMaintenance(settings);
    admin->exec(
        QStringLiteral("drop database if exists %1 with (force)").arg(admin->quotedIdentifier(settings.database)));
    const QStringList roles = operatorroles::roles(*admin, settings.database)
        << workstationlogin::defaultName(settings.database);
    for (const QString &role : roles)
        admin->exec(QStringLiteral("drop role if exists %1").arg(admin->quotedIdentifier(role)));
}

namespace {

std::unique_ptr<Database> signedIn(std::unique_ptr<Database> db)
{
    if (operators::signIn(*db, QString::fromUtf8(AdministratorName), QString::fromLatin1(InitialAdminPassword)) !=
        operators::Check::Right)
        qFatal("the administrator cannot log in");
    return db;
}

}  // namespace

TestDatabase::TestDatabase(Engine engine) : m_settings(freshSettings(m_dir, engine))
{
    provision::create(m_settings, {QStringLiteral("测试公司"), QString::fromLatin1(InitialAdminPassword), {}});
    m_owner = Database::open(m_settings);
    const workstationlogin::HandOver handOver = workstationlogin::handedOut(*m_owner);
    m_workstationSettings = ConnectionSettings::fromHandOver(handOver.server, handOver.user, handOver.password);
    if (engine == Engine::PostgreSQL)
        m_workstation = signedIn(Database::open(m_workstationSettings));
}

TestDatabase::~TestDatabase()
{
    m_workstation.reset();
    m_owner.reset();
    drop(m_settings);
}

std::unique_ptr<Database> TestDatabase::openAnother() const
{
    auto db = Database::open(m_workstationSettings);
    return m_settings.engine == Engine::PostgreSQL ? signedIn(std::move(db)) : std::move(db);
}

std::unique_ptr<Database> TestDatabase::openHandedOut() const
{
    return Database::open(m_workstationSettings);
}

void TestDatabase::setPassword(const QString &operatorName, const QString &password)
{
    if (m_settings.engine == Engine::PostgreSQL)
        operatorroles::setPassword(*m_owner, operatorName, password);
    else
        operators::changePassword(*m_owner, operatorName, password);
}

void TestDatabase::addOperator(const QString &name, const QString &password)
{
    m_owner->exec(QStringLiteral("insert into operator (czy, pass) values (?, '')"), {name});
    setPassword(name, password);
}

std::unique_ptr<Database> TestDatabase::openAs(const QString &name, const QString &password) const
{
    auto db = Database::open(m_workstationSettings);
    if (operators::signIn(*db, name, password) != operators::Check::Right)
        qFatal("%s cannot log in", qPrintable(name));
    return db;
}
