#include "common/db/workstationlogin.h"

#include "common/crypto/storedcipher.h"
#include "common/db/database.h"
#include "common/db/seed.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QStringList>

namespace workstationlogin {
namespace {

// PostgreSQL truncates longer names; a role name must stay what we asked for.
constexpr int MaxNameBytes = 63;
// Held while the rights on the shared databases change (any number of our own: "pact").
constexpr qint64 SharedDatabasesLock = 0x70616374;

// Tables a workstation reads but may not write, or may not touch at all.
const QStringList ReadOnlyTables{QStringLiteral("dbversion")};
const QStringList ServerOnlyTables{QStringLiteral("cstate")};
// The columns of baseset a workstation may change: every setting but where the database is and
// how to log in, which other workstations are handed.
const QStringList HandOverColumns{QStringLiteral("id"), QStringLiteral("fwqmc"), QStringLiteral("user_name"),
                                  QStringLiteral("pwd_str")};

QString randomPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < 32; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return password;
}

QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// The SCRAM-SHA-256 verifier PostgreSQL stores, made here so that the password itself never
// appears in a statement the database server may log.
QString scramVerifier(const QString &password)
{
    constexpr int Iterations = 4096;
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    const QByteArray salted =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, Iterations, 32);
    const QByteArray storedKey =
        QCryptographicHash::hash(hmac(salted, QByteArrayLiteral("Client Key")), QCryptographicHash::Sha256);
    const QByteArray serverKey = hmac(salted, QByteArrayLiteral("Server Key"));
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(Iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

void checkUsable(Database &owner, const QString &role)
{
    if (role.isEmpty() || role.toUtf8().size() > MaxNameBytes)
        throw DbError(DbError::Kind::Statement,
                      QStringLiteral("工作站登录名不能为空，也不能超过 63 字节：%1").arg(role));
    if (owner.scalar(QStringLiteral("select current_user")).toString() == role)
        throw DbError(DbError::Kind::Statement,
                      QStringLiteral("工作站登录 %1 不能是服务器自己的登录，请用数据库所有者的登录设置").arg(role));
    // a role that can do more would be handed out with all it can do
    const char *const mightier =
        "select count(*) from pg_roles r where r.rolname=? and (r.rolsuper or r.rolcreatedb or r.rolcreaterole "
        "or r.rolreplication or r.rolbypassrls or exists (select 1 from pg_auth_members m where m.member=r.oid) "
        "or exists (select 1 from pg_shdepend d where d.refobjid=r.oid and d.deptype='o'))";
    if (owner.count(QLatin1String(mightier), {role}) > 0)
        throw DbError(DbError::Kind::Statement,
                      QStringLiteral("角色 %1 另有权限或拥有数据库对象，不能做工作站登录，请另选名称").arg(role));
}

// A login with no rights of its own beyond connecting; the verifier holds only base64 text.
void createOrReset(Database &owner, const QString &role, const QString &password)
{
    const bool exists = owner.count(QStringLiteral("select count(*) from pg_roles where rolname=?"), {role}) > 0;
    owner.exec(QStringLiteral("%1 role %2 with login nosuperuser nocreatedb nocreaterole noreplication password '%3'")
                   .arg(exists ? QStringLiteral("alter") : QStringLiteral("create"), owner.quotedIdentifier(role),
                        scramVerifier(password)));
}

// The maintenance databases everyone may still connect to, where this login may withdraw that:
// as their owner or a superuser. Otherwise pg_hba.conf is the place (README).
QStringList openSharedDatabases(Database &db)
{
    QSqlQuery open = db.exec(QStringLiteral(
        "select distinct d.datname from pg_database d "
        "cross join lateral aclexplode(coalesce(d.datacl, acldefault('d', d.datdba))) a "
        "where d.datname in ('postgres', 'template1') and a.grantee = 0 "
        "and a.privilege_type in ('CONNECT', 'TEMPORARY') "
        "and (pg_has_role(d.datdba, 'MEMBER') or (select rolsuper from pg_roles where rolname = current_user))"));
    QStringList names;
    while (open.next())
        names << open.value(0).toString();
    return names;
}

// In a transaction of its own on the maintenance database, under a lock: two servers changing the
// same catalog row at once make one of them fail, and advisory locks hold within one database.
void closeSharedDatabases(Database &owner)
{
    if (openSharedDatabases(owner).isEmpty())
        return;
    const auto shared = Database::openMaintenance(owner.settings());
    Transaction tx(*shared);
    shared->exec(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(SharedDatabasesLock));
    for (const QString &name : openSharedDatabases(*shared))
        shared->exec(
            QStringLiteral("revoke connect, temporary on database %1 from public").arg(shared->quotedIdentifier(name)));
    tx.commit();
}

// Connecting is allowed to this database alone (PostgreSQL lets everyone connect to a new one).
void confineToDatabase(Database &owner, const QString &role)
{
    const QString database = owner.quotedIdentifier(owner.settings().database);
    owner.exec(QStringLiteral("revoke all on database %1 from public").arg(database));
    owner.exec(QStringLiteral("grant connect on database %1 to %2").arg(database, owner.quotedIdentifier(role)));
    owner.exec(QStringLiteral("revoke create on schema public from public"));
    owner.exec(QStringLiteral("grant usage on schema public to %1").arg(owner.quotedIdentifier(role)));
}

// During an upgrade, the columns a later version adds are not there yet.
QString updatableSettings(Database &owner, const TableDef &settings)
{
    const QSqlRecord existing = owner.connection().record(settings.name);
    QStringList columns;
    for (const ColumnDef &c : settings.columns) {
        if (!HandOverColumns.contains(c.name, Qt::CaseInsensitive) && existing.contains(c.name))
            columns << c.name;
    }
    return columns.join(u',');
}

void grantOnTable(Database &owner, const TableDef &table, const QString &role)
{
    const QString grantee = owner.quotedIdentifier(role);
    owner.exec(QStringLiteral("revoke all on table %1 from %2").arg(table.name, grantee));
    if (ServerOnlyTables.contains(table.name))
        return;
    if (ReadOnlyTables.contains(table.name)) {
        owner.exec(QStringLiteral("grant select on table %1 to %2").arg(table.name, grantee));
        return;
    }
    if (table.name == QLatin1String("baseset")) {
        owner.exec(QStringLiteral("grant select, update (%1) on table %2 to %3")
                       .arg(updatableSettings(owner, table), table.name, grantee));
        return;
    }
    owner.exec(QStringLiteral("grant select, insert, update, delete on table %1 to %2").arg(table.name, grantee));
    const QString sequence =
        owner.scalar(QStringLiteral("select pg_get_serial_sequence(?, 'id')"), {table.name}).toString();
    if (!sequence.isEmpty())
        owner.exec(QStringLiteral("grant usage, select on sequence %1 to %2").arg(sequence, grantee));
}

}  // namespace

QString defaultName(const QString &database)
{
    const QString suffix = QStringLiteral("_workstation");
    QString name = database + suffix;
    while (name.toUtf8().size() > MaxNameBytes)
        name = database.left(name.size() - suffix.size() - 1) + suffix;
    return name;
}

void grantRights(Database &owner, const QString &role)
{
    if (owner.settings().engine != Engine::PostgreSQL)
        return;
    for (const TableDef &table : schema::tables()) {
        // during an upgrade, a later version's tables are not made yet
        if (owner.scalar(QStringLiteral("select to_regclass(?) is not null"), {table.name}).toBool())
            grantOnTable(owner, table, role);
    }
}

HandOver handedOut(Database &db)
{
    QSqlQuery row = db.exec(QStringLiteral("select fwqmc, user_name, pwd_str from baseset"));
    if (!row.next())
        throw missingSettingsRow();
    return {row.value(0).toString().trimmed(), row.value(1).toString().trimmed(),
            decipherStored(row.value(2).toString())};
}

void handOut(Database &owner, const QString &role)
{
    const ConnectionSettings &place = owner.settings();
    QString user, password;
    if (place.engine == Engine::PostgreSQL) {
        closeSharedDatabases(owner);
        checkUsable(owner, role);
        user = role;
        password = randomPassword();
        createOrReset(owner, role, password);
        confineToDatabase(owner, role);
        grantRights(owner, role);
    }
    const QSqlQuery updated = owner.exec(QStringLiteral("update baseset set fwqmc=?, user_name=?, pwd_str=?"),
                                         {place.handOverName(), user, encipherStored(password)});
    if (updated.numRowsAffected() < 1)
        throw missingSettingsRow();
}

}  // namespace workstationlogin
