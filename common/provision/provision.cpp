#include "common/provision/provision.h"

#include "common/db/approval.h"
#include "common/db/contractcolumns.h"
#include "common/db/contractfiles.h"
#include "common/db/contracthistory.h"
#include "common/db/contractterms.h"
#include "common/db/fulltext.h"
#include "common/db/seed.h"
#include "common/provision/operatorroles.h"
#include "common/provision/workstationlogin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iterator>

namespace provision {
namespace {

void createTables(Database &db, const std::vector<TableDef> &tables)
{
    for (const TableDef &table : tables) {
        for (const QString &statement : db.dialect().createStatements(table))
            db.exec(statement);
    }
}

// The columns a version added to the tables it found; existing rows take their defaults.
void addColumns(Database &db, int version)
{
    for (const auto &[tableName, column] : schema::columnsAddedIn(version))
        db.exec(db.dialect().addColumnStatement(*schema::table(tableName), column));
}

void dropHalfMade(const ConnectionSettings &settings)
{
    if (settings.engine == Engine::SQLite) {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(settings.sqliteFile + QLatin1String(suffix));
        return;
    }
    const auto admin = Database::openMaintenance(settings);
    admin->exec(QStringLiteral("drop database if exists %1").arg(admin->quotedIdentifier(settings.database)));
    // the roles went with the transaction that made them; a role left by an earlier try goes too
    for (const QString &role : operatorroles::roles(*admin, settings.database))
        admin->exec(QStringLiteral("drop role if exists %1").arg(admin->quotedIdentifier(role)));
}

using UpgradeStep = void (*)(Database &, const QString &workstationUser);

// Step i brings version i + 1 to version i + 2. A step that adds tables also grants the workstation
// login its rights on them (workstationlogin::grantRights).
const UpgradeStep upgradeSteps[] = {
    // 2: workstations get a login of their own instead of the owner's
    [](Database &db, const QString &workstationUser) { workstationlogin::handOut(db, workstationUser); },
    // 3: contract files and the change history
    [](Database &db, const QString &workstationUser) {
        createTables(db, schema::addedIn(3));
        contracthistory::install(db, 3);
        addColumns(db, 3);  // the settings of contract files
        db.exec(QStringLiteral("update baseset set htwj_max_mb=?"), {contractfiles::DefaultLimitMb});
        workstationlogin::grantRights(db, workstationUser);
    },
    // 4: on PostgreSQL each operator logs in as a role of their own, and the database enforces
    // the write permissions; the history follows a contract's new number
    [](Database &db, const QString &workstationUser) {
        contracthistory::install(db, 4);
        if (db.settings().engine != Engine::PostgreSQL)
            return;
        workstationlogin::grantRights(db, workstationUser);
        operatorroles::install(db, workstationUser);
    },
    // 5: contract terms (renewal, notice, reminder days), a class's reminder days, the installation's
    // reminder days and status for ended terms; the history follows the new columns with a function
    // that compares less for each save on PostgreSQL, and the system parameters' right covers the
    // new settings
    [](Database &db, const QString &workstationUser) {
        addColumns(db, 5);
        db.exec(QStringLiteral("update baseset set mrtxts=?"), {QString::fromLatin1(contractterms::DefaultOffsets)});
        contracthistory::install(db, 5);
        if (db.settings().engine == Engine::PostgreSQL)
            operatorroles::install(db, workstationUser);
    },
    // 6: templates of contract documents, payment plans and the instalment a payment names; the
    // operators' rights on them; the terms among the main grid's columns, hidden; approval flows and each
    // contract's way through one, the history following its approval state, a contract in approval
    // keeping its fields; the text of the stored files, searchable; who dealt with a reminder and when
    [](Database &db, const QString &workstationUser) {
        createTables(db, schema::addedIn(6));
        addColumns(db, 6);
        addGridColumns(db, contractTermColumns(), false);
        contracthistory::install(db, 6);
        workstationlogin::grantRights(db, workstationUser);
        if (db.settings().engine == Engine::PostgreSQL)
            operatorroles::install(db, workstationUser);
        approval::install(db);
        fulltext::install(db);
    },
};
static_assert(std::size(upgradeSteps) == schema::Version - 1, "one upgrade step per schema version");

void upgrade(Database &db, const QString &workstationUser)
{
    for (qint64 from = db.schemaVersion(); from >= 1 && from < schema::Version; ++from) {
        Transaction tx(db);
        upgradeSteps[from - 1](db, workstationUser);
        db.exec(QStringLiteral("update dbversion set version=?"), {from + 1});
        tx.commit();
    }
}

}  // namespace

std::unique_ptr<Database> openAsOwner(const ConnectionSettings &settings, const QString &workstationUser)
{
    auto db = Database::openAnyVersion(settings);
    upgrade(*db, workstationUser.isEmpty() ? workstationlogin::defaultName(settings.database) : workstationUser);
    db->checkVersion();
    return db;
}

bool exists(const ConnectionSettings &settings)
{
    if (settings.engine == Engine::SQLite)
        return QFileInfo::exists(settings.sqliteFile);
    try {
        return Database::openMaintenance(settings)->count(
                   QStringLiteral("select count(*) from pg_database where datname=?"), {settings.database}) > 0;
    } catch (const DbError &) {
        // a login that may not connect to "postgres" (a set-up before withdrew that) still
        // finds its own database
        try {
            Database::openAnyVersion(settings);
            return true;
        } catch (const DbError &) {
        }
        throw;
    }
}

void create(const ConnectionSettings &settings, const SeedOptions &seed)
{
    if (exists(settings))
        throw DbError(DbError::Kind::Schema,
                      QStringLiteral("数据库已经存在：%1")
                          .arg(settings.engine == Engine::SQLite ? settings.sqliteFile : settings.database));
    if (settings.engine == Engine::SQLite)
        QDir().mkpath(QFileInfo(settings.sqliteFile).absolutePath());
    if (settings.engine == Engine::PostgreSQL) {
        const auto admin = Database::openMaintenance(settings);
        admin->exec(QStringLiteral("create database %1 encoding 'UTF8' template template0")
                        .arg(admin->quotedIdentifier(settings.database)));
    }
    try {
        const auto made = Database::openNew(settings);
        Database &db = *made;
        Transaction tx(db);
        createTables(db, schema::tables());
        fulltext::install(db);
        contracthistory::install(db);
        db.exec(QStringLiteral("insert into dbversion (version) values (?)"), {schema::Version});
        writeInitialRows(db, seed);
        const QString workstation =
            seed.workstationUser.isEmpty() ? workstationlogin::defaultName(settings.database) : seed.workstationUser;
        workstationlogin::handOut(db, workstation);
        if (settings.engine == Engine::PostgreSQL) {
            operatorroles::install(db, workstation);
            operatorroles::setPassword(db, QString::fromUtf8(AdministratorName), seed.adminPassword);
        }
        approval::install(db);  // on PostgreSQL for the operators' group made just now
        tx.commit();
    } catch (const DbError &) {
        dropHalfMade(settings);
        throw;
    }
}

}  // namespace provision
