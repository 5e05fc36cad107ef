#include "tests/support/testdb.h"
#include "common/provision/operatorroles.h"
#include "common/provision/provision.h"

#include "common/db/operators.h"
#include "common/db/seed.h"
#include "common/provision/workstationlogin.h"

#include <QCoreApplication>
#include <QFile>
#include <QUuid>

#include <functional>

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

namespace {

// The test process's one connection to the maintenance database: a new one for each test database
// made and dropped cost a backend and a SCRAM exchange each time. One that was lost (a test ended
// sessions) is opened again, and the work done once more.
void onMaintenance(const ConnectionSettings &settings, const std::function<void(Database &)> &work)
{
    static std::unique_ptr<Database> kept;
    static ConnectionSettings keptFor;
    const bool same = kept && keptFor.host == settings.host && keptFor.port == settings.port &&
        keptFor.user == settings.user && keptFor.password == settings.password;
    if (!same) {
        if (!kept)
            qAddPostRoutine([] { kept.reset(); });
        kept = Database::openMaintenance(settings);
        keptFor = settings;
    }
    try {
        work(*kept);
    } catch (const DbError &error) {
        if (error.kind() != DbError::Kind::Connection)
            throw;
        kept = Database::openMaintenance(settings);
        work(*kept);
    }
}

}  // namespace

void TestDatabase::drop(const ConnectionSettings &settings)
{
    if (settings.engine == Engine::SQLite)
        return;  // the temporary folder goes with the file
    onMaintenance(settings, [&](Database &admin) {
        admin.exec(
            QStringLiteral("drop database if exists %1 with (force)").arg(admin.quotedIdentifier(settings.database)));
        const QStringList roles = operatorroles::roles(admin, settings.database)
            << workstationlogin::defaultName(settings.database);
        for (const QString &role : roles)
            admin.exec(QStringLiteral("drop role if exists %1").arg(admin.quotedIdentifier(role)));
    });
}

namespace {

std::unique_ptr<Database> signedIn(std::unique_ptr<Database> db)
{
    if (operators::signIn(*db, QString::fromUtf8(AdministratorName), QString::fromLatin1(InitialAdminPassword)) !=
        operators::Check::Right)
        qFatal("the administrator cannot log in");
    return db;
}

SeedOptions testSeed()
{
    return {QStringLiteral("测试公司"), QString::fromLatin1(InitialAdminPassword), {}};
}

// A new database costs the whole schema and a key derivation for the administrator's password,
// most of a small test's time: each test process makes one database per engine with
// provision::create and copies it for every test. On PostgreSQL the copy's roles are made for its
// own name (role names start with the database's), as provision::create makes them; the original
// keeps none, so a copy grants nothing to another database's roles.
class Template
{
public:
    explicit Template(Engine engine) : m_settings(TestDatabase::freshSettings(m_dir, engine))
    {
        provision::create(m_settings, testSeed());
        if (engine == Engine::PostgreSQL)
            withoutRoles();
    }
    Template(const Template &) = delete;
    Template &operator=(const Template &) = delete;
    ~Template()
    {
        if (m_settings.engine != Engine::PostgreSQL)
            return;
        try {
            const auto admin = Database::openMaintenance(m_settings);
            admin->exec(QStringLiteral("drop database if exists %1 with (force)")
                            .arg(admin->quotedIdentifier(m_settings.database)));
        } catch (const DbError &error) {
            // at exit nothing can be done about it; the throwaway cluster goes as a whole
            qWarning("the template database stays: %s", qPrintable(error.text()));
        }
    }

    // The copy, opened with the owner's login.
    std::unique_ptr<Database> copyTo(const ConnectionSettings &settings) const
    {
        if (settings.engine == Engine::SQLite) {
            // no connection is open; a journal left beside the file is copied with it
            for (const char *suffix : {"", "-wal"}) {
                const QString from = m_settings.sqliteFile + QLatin1String(suffix);
                if (QFile::exists(from) && !QFile::copy(from, settings.sqliteFile + QLatin1String(suffix)))
                    qFatal("cannot copy the template database to %s", qPrintable(settings.sqliteFile));
            }
        } else {
            onMaintenance(settings, [&](Database &admin) {
                admin.exec(
                    QStringLiteral("create database %1 template %2")
                        .arg(admin.quotedIdentifier(settings.database), admin.quotedIdentifier(m_settings.database)));
            });
        }
        // what provision::create does once the tables and rows are there
        auto made = Database::open(settings);
        Database &db = *made;
        Transaction tx(db);
        const QString workstation = workstationlogin::defaultName(settings.database);
        workstationlogin::handOut(db, workstation);
        if (settings.engine == Engine::PostgreSQL) {
            operatorroles::install(db, workstation);
            operatorroles::setPassword(db, QString::fromUtf8(AdministratorName), testSeed().adminPassword);
        }
        tx.commit();
        return made;
    }

    // The one template of each engine, dropped with the application.
    static const Template &of(Engine engine)
    {
        static std::unique_ptr<Template> made[2];
        std::unique_ptr<Template> &slot = made[engine == Engine::PostgreSQL ? 1 : 0];
        if (!slot) {
            slot = std::make_unique<Template>(engine);
            if (engine == Engine::PostgreSQL)
                qAddPostRoutine([] { made[1].reset(); });
        }
        return *slot;
    }

private:
    void withoutRoles()
    {
        const auto owner = Database::openAnyVersion(m_settings);
        const QStringList roles = operatorroles::roles(*owner, m_settings.database)
            << workstationlogin::defaultName(m_settings.database);
        QStringList quoted;
        for (const QString &role : roles)
            quoted << owner->quotedIdentifier(role);
        owner->exec(QStringLiteral("drop owned by %1").arg(quoted.join(QStringLiteral(", "))));
        for (const QString &role : quoted)
            owner->exec(QStringLiteral("drop role %1").arg(role));
    }

    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
};

}  // namespace

TestDatabase::TestDatabase(Engine engine) : m_settings(freshSettings(m_dir, engine))
{
    m_owner = Template::of(engine).copyTo(m_settings);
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
