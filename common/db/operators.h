#pragma once
#include <QString>

class Database;

// What every operator window and the server's restore guard ask of table operator.
namespace operators {

enum class Check { Right, Wrong, NoOperator };

// Compares the typed password (trimmed) with the stored one; a right password kept in the old
// cipher form or hashed with fewer rounds than today's is hashed anew on the way. Throws DbError.
Check checkPassword(Database &db, const QString &name, const QString &typed);
// Stores the password (trimmed) as a hash. Throws DbError.
void setPassword(Database &db, const QString &name, const QString &password);

// The permission column for the operator at this moment: a missing operator is refused, and a
// column not in the fixed list is never asked for. Throws DbError.
bool isAllowed(Database &db, const QString &name, const QString &column);

}  // namespace operators
