#pragma once
#include <QString>
#include <QStringList>

#include <vector>

class Database;

// What the server installs on PostgreSQL so that the database knows each operator (identity.h):
// a group role every operator is a member of, one group role per write permission the database
// enforces, a role for each operator, kept with their permission bits by a trigger on table
// operator, and the checked functions through which operators are added, deleted and granted
// rights. The handed-out workstation login gets none of it (workstationlogin.h).
namespace operatorroles {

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
// role's password at once; one kept as a hash keeps it until their next login
// (identity::claimPassword). Throws DbError.
void install(Database &owner, const QString &workstationRole);

// Through the owner's connection: the operator's role takes `password`; their stored hash goes.
void setPassword(Database &owner, const QString &operatorName, const QString &password);

// The roles of the database but its workstation login, for dropping it; through a connection to
// any database of the server.
QStringList roles(Database &db, const QString &database);

}  // namespace operatorroles
