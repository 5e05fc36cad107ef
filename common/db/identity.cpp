/*
 * Builds the names of a database's PostgreSQL roles and turns passwords into SCRAM verifiers. All
 * role names share rolePrefix(), so they change together. claimPassword() fetches the salt, hashes
 * the password on this side and sends the hash together with a new verifier, not the password
 * itself.
 */
#include "common/db/identity.h"

#include "common/crypto/passwords.h"
#include "common/db/database.h"

#include <QRegularExpression>
#include <QSqlDriver>

#include <libpq-fe.h>

#include <memory>

namespace identity {
namespace {

// Longest suffix: "_p_" and the longest permission column; PostgreSQL cuts names at 63 bytes.
constexpr int MostPrefixBytes = 40;

// Rounds and salt, then the stored key and the server key, in base64.
const QRegularExpression &verifierShape()
{
    static const QRegularExpression shape(
        QStringLiteral(R"(^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$)"));
    return shape;
}

}  // namespace

QString rolePrefix(const QString &database)
{
    QString p = database;
    // The limit counts UTF-8 bytes while chop() takes UTF-16 units, so the size is measured again
    // after each cut: 20 Chinese characters of 3 bytes are cut to 13, or 39 bytes.
    while (p.toUtf8().size() > MostPrefixBytes)
        p.chop(1);
    return p + u'_';
}

QString operatorsGroup(const QString &database)
{
    return rolePrefix(database) + QStringLiteral("operator");
}

QString permissionRole(const QString &database, const QString &column)
{
    return rolePrefix(database) + QStringLiteral("p_") + column;
}

// Database "shop" and operator 7 give "shop_op_7".
QString operatorRole(const QString &database, qint64 operatorId)
{
    return rolePrefix(database) + QStringLiteral("op_") + QString::number(operatorId);
}

QString verifier(Database &db, const QString &password)
{
    const QVariant handle = db.connection().driver()->handle();
    // the driver names the type by its struct
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        throw DbError(DbError::Kind::Connection, QStringLiteral("不是 PostgreSQL 连接"));
    PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
    const QByteArray text = passwords::trimmed(password).toUtf8();
    // The call requires a user name, but a SCRAM verifier does not depend on it, so the
    // connection's user serves for another operator's password too.
    const QByteArray user = db.settings().user.toUtf8();
    // libpq allocates the text, so PQfreemem has to free it, also when the shape check below
    // throws.
    std::unique_ptr<char, decltype(&PQfreemem)> made(
        PQencryptPasswordConn(connection, text.constData(), user.constData(), "scram-sha-256"), &PQfreemem);
    if (!made)
        throw DbError(DbError::Kind::Statement, QString::fromUtf8(PQerrorMessage(connection)).trimmed());
    QString result = QString::fromLatin1(made.get());
    if (!verifierShape().match(result).hasMatch())
        throw DbError(DbError::Kind::Statement, QStringLiteral("口令校验值格式不对"));
    return result;
}

bool claimPassword(Database &db, const QString &operatorName, const QString &password)
{
    const QString saltAndRounds = db.scalar(QStringLiteral("select pact_password_salt(?)"), {operatorName}).toString();
    if (saltAndRounds.isEmpty())
        return false;
    // An empty hash ends the claim before a verifier is made.
    const QString derived = passwords::hashWith(saltAndRounds, password);
    if (derived.isEmpty())
        return false;
    return db
        .scalar(QStringLiteral("select pact_claim_password(?, ?, ?)"), {operatorName, derived, verifier(db, password)})
        .toBool();
}

}  // namespace identity
