#pragma once
#include <QString>

class Database;

// On PostgreSQL every operator is a database role of their own, whose password the database
// server checks (SCRAM): no workstation reads password material. The roles, their rights and the
// checked functions are the server's to install (common/provision/operatorroles.h); this is what
// every program needs of them.
namespace identity {

// Role names are cluster-wide, so each starts with the database's name (cut to leave room).
QString operatorsGroup(const QString &database);
QString permissionRole(const QString &database, const QString &column);
QString operatorRole(const QString &database, qint64 operatorId);
// What role names of the database start with: "<database>_" cut to leave room for the rest.
QString rolePrefix(const QString &database);

// The SCRAM-SHA-256 verifier of `password`, as the database's own client library makes it: only
// this ever reaches the database, never the password. Throws DbError.
QString verifier(Database &db, const QString &password);
// Through any connection: an operator whose password is still kept as a hash (a database from
// before) proves it once, and their role takes it. False when the password is wrong or there is
// no hash left to prove it with.
bool claimPassword(Database &db, const QString &operatorName, const QString &password);

}  // namespace identity
