#pragma once
#include <QString>
#include <QStringList>

#include <vector>

class Database;

// On PostgreSQL every operator is a database role of their own, whose password the database
// server checks (SCRAM): no workstation reads password material. Group roles carry the write
// rights the database enforces; an operator's permission bits and memberships are kept together
// by a trigger on table operator, and changed only through functions that check the caller's own
// right. The handed-out workstation login reads the operator names and nothing else. SQLite has
// none of this: one computer, a file its owner alone may read.
namespace identity {

// Role names are cluster-wide, so each starts with the database's name (cut to leave room).
QString operatorsGroup(const QString &database);
QString permissionRole(const QString &database, const QString &column);
QString operatorRole(const QString &database, qint64 operatorId);

// A table right a permission carries: "delete", "insert, update, delete", "update (a, b)".
struct Grant
{
    QString privileges;
    QString table;
};
// The rights every operator has, and the write rights each guarded permission adds.
std::vector<Grant> everyOperator();
struct Guarded
{
    QString column;
    std::vector<Grant> grants;
};
const std::vector<Guarded> &guardedPermissions();

// Through the owner's connection: the group roles, their rights, the checked functions and the
// roles of the operators there are, again and again without harm (a new database, an upgrade, a
// restore). An operator whose password is still kept in the old cipher form gets it as their
// role's password at once; one kept as a hash keeps it until their next login (claimPassword).
// Throws DbError.
void install(Database &owner, const QString &workstationRole);

// The SCRAM-SHA-256 verifier of `password`, as the database's own client library makes it: only
// this ever reaches the database, never the password.
QString verifier(Database &db, const QString &password);
// Through the owner's connection: the operator's role takes `password`; their stored hash goes.
void setPassword(Database &owner, const QString &operatorName, const QString &password);
// Through any connection: an operator whose password is still kept as a hash (a database from
// before) proves it once, and their role takes it. False when the password is wrong or there is
// no hash left to prove it with.
bool claimPassword(Database &db, const QString &operatorName, const QString &password);

// The roles of the database, its workstation login's among them, for dropping it; through a
// connection to any database of the server.
QStringList roles(Database &db, const QString &database);

}  // namespace identity
