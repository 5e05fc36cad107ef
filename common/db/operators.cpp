/*
 * Checks operators' passwords, signs operators in, and maintains operators and their permissions,
 * each in one of two ways chosen by the connection's engine. On PostgreSQL a password is proved by
 * a login as the operator's role, and adding, removing and granting go through pact_ functions;
 * otherwise the statements work on table operator and its hashes directly. checkPassword and
 * signIn share the same checks but try a different login, and signIn also records the operator on
 * the connection.
 */
#include "common/db/operators.h"

#include "common/crypto/passwords.h"
#include "common/db/database.h"
#include "common/db/identity.h"
#include "common/db/permissions.h"

#include <optional>

namespace operators {
namespace {

bool onPostgres(const Database &db)
{
    return db.settings().engine == Engine::PostgreSQL;
}

// The operator's role, or nothing when there is no such operator.
std::optional<QString> roleOf(Database &db, const QString &name)
{
    const QVariant id = db.scalar(QStringLiteral("select id from operator where czy=?"), {name});
    if (!id.isValid())
        return std::nullopt;
    // The role follows from the database name and the operator's row id, not from the typed name.
    return identity::operatorRole(db.settings().database, id.toLongLong());
}

// The database checks the password by a login as the operator's role (`login` tries it);
// an operator of a database from before proves theirs once against the hash it kept.
template <typename Login> Check checkWithDatabase(Database &db, const QString &name, const QString &typed, Login login)
{
    const std::optional<QString> role = roleOf(db, name);
    if (!role)
        return Check::NoOperator;
    // Trimmed once here, so both logins and the claim between them use the same text.
    const QString password = passwords::trimmed(typed);
    if (login(*role, password))
        return Check::Right;
    // Reached after a failed login. A successful claim is not enough: the second login must
    // succeed too, and for signIn it is the one that switches the session.
    if (identity::claimPassword(db, name, password) && login(*role, password))
        return Check::Right;
    return Check::Wrong;
}

Check checkStored(Database &db, const QString &name, const QString &typed)
{
    const QVariant stored = db.scalar(QStringLiteral("select pass from operator where czy=?"), {name});
    if (!stored.isValid())
        return Check::NoOperator;
    if (!passwords::verify(stored.toString(), typed))
        return Check::Wrong;
    // The plain password is at hand at this point and known to be right, so an outdated hash can
    // be replaced without asking the operator.
    if (passwords::needsRehash(stored.toString()))
        changePassword(db, name, typed);
    return Check::Right;
}

}  // namespace

Check checkPassword(Database &db, const QString &name, const QString &typed)
{
    if (!onPostgres(db))
        return checkStored(db, name, typed);
    return checkWithDatabase(db, name, typed, [&db](const QString &role, const QString &password) {
        return db.acceptsLogin(role, password);
    });
}

Check signIn(Database &db, const QString &name, const QString &typed)
{
    const Check check = onPostgres(db)
        ? checkWithDatabase(db, name, typed,
                            [&db](const QString &role, const QString &password) { return db.signIn(role, password); })
        : checkStored(db, name, typed);
    // Set after a right password, so a failed attempt leaves the recorded operator as it was.
    if (check == Check::Right)
        db.setOperator(name);
    return check;
}

void changePassword(Database &db, const QString &name, const QString &password)
{
    if (!onPostgres(db)) {
        db.exec(QStringLiteral("update operator set pass=? where czy=?"), {passwords::hash(password), name});
        return;
    }
    const QString trimmed = passwords::trimmed(password);
    // The name plays no part here: the change concerns the role the session is logged in as, so
    // the operator must have signed in before.
    db.setOwnPassword(trimmed, identity::verifier(db, trimmed));
}

void add(Database &db, const QString &name, const QString &password)
{
    if (!onPostgres(db)) {
        db.exec(QStringLiteral("insert into operator (czy, pass) values (?, ?)"), {name, passwords::hash(password)});
        return;
    }
    db.exec(QStringLiteral("select pact_add_operator(?, ?)"), {name, identity::verifier(db, password)});
}

bool remove(Database &db, const QString &name)
{
    if (!onPostgres(db))
        return db.exec(QStringLiteral("delete from operator where czy=?"), {name}).numRowsAffected() > 0;
    return db.scalar(QStringLiteral("select pact_delete_operator(?)"), {name}).toInt() > 0;
}

bool setPermissions(Database &db, const QString &name, const QStringList &granted)
{
    // The columns travel as one text, such as "htgl_addht,htgl_viewht", which string_to_array
    // splits again; a column name must therefore hold no comma.
    if (onPostgres(db))
        return db.scalar(QStringLiteral("select pact_set_permissions(?, string_to_array(?, ','))"),
                         {name, granted.join(u',')})
                   .toInt() > 0;
    QStringList assignments;
    QVariantList values;
    // Walks the full list rather than `granted`, so a permission left out is set to 0 and a listed
    // name that is no permission column is ignored.
    for (const Permission &p : permissions()) {
        assignments << QLatin1String(p.column) + QStringLiteral("=?");
        values << (granted.contains(QLatin1String(p.column)) ? 1 : 0);
    }
    // The name comes last because its placeholder stands in the where clause, after the
    // assignments.
    values << name;
    return db.exec(QStringLiteral("update operator set %1 where czy=?").arg(assignments.join(u',')), values)
               .numRowsAffected() == 1;
}

bool isAllowed(Database &db, const QString &name, const QString &column)
{
    // Must come before the query, since a column name cannot be bound as a value. An unknown
    // column gives false, as does a missing operator, whose empty result converts to 0.
    if (!isPermissionColumn(column)) {
        qWarning("not a permission column: %s", qPrintable(column));
        return false;
    }
    // the column name comes from the fixed list above, never from the user
    return db.scalar(QStringLiteral("select %1 from operator where czy=?").arg(column), {name}).toInt() == 1;
}

}  // namespace operators
