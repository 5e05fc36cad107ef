#pragma once
#include <QString>

class Database;

// On PostgreSQL the server hands workstations a login of their own, in plain text as the protocol
// requires, so it may read the operator names for the login window and nothing else: the
// operators' own logins do the work (identity.h). The owner's login never leaves the server.
// SQLite has no logins: workstations on the server's computer open the file.
namespace workstationlogin {

// The role a database's workstations use when the settings name none: "<database>_workstation".
QString defaultName(const QString &database);

// Through the owner's connection: creates the role (or gives it a new password), grants it data
// rights only, and names it in baseset so that the server hands it out; on SQLite, only baseset's
// database name. Takes part in the caller's transaction; throws DbError.
void handOut(Database &owner, const QString &role);

// What baseset hands workstations: where the database is, the login and its password (deciphered).
struct HandOver
{
    QString server;
    QString user;
    QString password;
};
HandOver handedOut(Database &db);

// PostgreSQL: the rights of `role`, again after a schema change.
void grantRights(Database &owner, const QString &role);

// PostgreSQL: the handed-out login's password as baseset keeps it, again: a workstation that
// changed it would lock the others out. Throws DbError.
void restore(Database &owner);

}  // namespace workstationlogin
