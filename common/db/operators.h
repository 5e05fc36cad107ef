#pragma once
#include <QString>
#include <QStringList>

class Database;

// What every operator window and the server's restore guard ask of the operators. On SQLite the
// passwords are hashes in table operator; on PostgreSQL each operator is a database role whose
// password the database server checks, and the changes go through functions that check the
// caller's right (identity.h).
namespace operators {

enum class Check { Right, Wrong, NoOperator };

// Compares the typed password (trimmed) with the operator's; a right password kept in the old
// cipher form or hashed with fewer rounds than today's is hashed anew on the way (SQLite), or
// becomes the role's password (PostgreSQL, a database from before). Throws DbError.
Check checkPassword(Database &db, const QString &name, const QString &typed);
// The same, and on a right password the connection works as this operator from then on: the
// history records them, and on PostgreSQL the session is the operator's own login.
Check signIn(Database &db, const QString &name, const QString &typed);
// The signed-in operator's own new password (trimmed). Throws DbError.
void changePassword(Database &db, const QString &name, const QString &password);

// A new operator with the column defaults as permissions; a name taken throws DbError of kind
// Duplicate.
void add(Database &db, const QString &name, const QString &password);
// False when the operator was gone already.
bool remove(Database &db, const QString &name);
// Every permission column: granted when listed. False when the operator is gone.
bool setPermissions(Database &db, const QString &name, const QStringList &granted);

// The permission column for the operator at this moment: a missing operator is refused, and a
// column not in the fixed list is never asked for. Throws DbError.
bool isAllowed(Database &db, const QString &name, const QString &column);

}  // namespace operators
