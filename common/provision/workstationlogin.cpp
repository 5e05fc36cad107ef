#include "common/provision/workstationlogin.h"

#include "common/crypto/storedcipher.h"
#include "common/db/database.h"
#include "common/db/identity.h"
#include "common/db/seed.h"

#include <QHash>
#include <QRandomGenerator>
#include <QStringList>

namespace workstationlogin {
namespace {

// PostgreSQL truncates longer names; a role name must stay what we asked for.
constexpr int MaxNameBytes = 63;
// Held while the rights on the shared databases change (any number of our own: "pact").
constexpr qint64 SharedDatabasesLock = 0x70616374;

QString randomPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < 32; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return password;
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

// The verifier of a password made once: handing out restores it, and making it costs a key
// derivation.
QString verifierOf(Database &owner, const QString &password)
{
    static QHash<QString, QString> made;
    if (!made.contains(password))
        made.insert(password, identity::verifier(owner, password));
    return made.value(password);
}

// A login with no rights of its own beyond connecting (a new role has none; checkUsable refused
// one that has more); the verifier holds only base64 text. Only a superuser may name the
// attributes a role lacks, so none are named.
void setLogin(Database &owner, const QString &role, const QString &password)
{
    const bool exists = owner.count(QStringLiteral("select count(*) from pg_roles where rolname=?"), {role}) > 0;
    owner.exec(QStringLiteral("%1 role %2 with login password '%3'")
                   .arg(exists ? QStringLiteral("alter") : QStringLiteral("create"), owner.quotedIdentifier(role),
                        verifierOf(owner, password)));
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
    const QString grantee = owner.quotedIdentifier(role);
    owner.exec(QStringLiteral("revoke all on all tables in schema public from %1").arg(grantee));
    owner.exec(QStringLiteral("revoke all on all sequences in schema public from %1").arg(grantee));
    // what the login window shows, and the check that the schema is this program's
    owner.exec(QStringLiteral("grant select (id, czy) on table operator to %1").arg(grantee));
    owner.exec(QStringLiteral("grant select on table dbversion to %1").arg(grantee));
}

void restore(Database &owner)
{
    if (owner.settings().engine != Engine::PostgreSQL)
        return;
    const HandOver handOver = handedOut(owner);
    // a database from before hands out the owner's own login: that one is not ours to reset
    if (handOver.user.isEmpty() || handOver.user == owner.settings().user)
        return;
    setLogin(owner, handOver.user, handOver.password);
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
        setLogin(owner, role, password);
        confineToDatabase(owner, role);
        grantRights(owner, role);
    }
    const QSqlQuery updated = owner.exec(QStringLiteral("update baseset set fwqmc=?, user_name=?, pwd_str=?"),
                                         {place.handOverName(), user, encipherStored(password)});
    if (updated.numRowsAffected() < 1)
        throw missingSettingsRow();
}

}  // namespace workstationlogin
