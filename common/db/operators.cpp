/*
 * Checks and stores operator passwords and reads single permission bits, all from table operator
 * by the name in czy.
 */
#include "common/db/operators.h"

#include "common/crypto/passwords.h"
#include "common/db/database.h"
#include "common/db/permissions.h"

namespace operators {

Check checkPassword(Database &db, const QString &name, const QString &typed)
{
    const QVariant stored = db.scalar(QStringLiteral("select pass from operator where czy=?"), {name});
    if (!stored.isValid())
        return Check::NoOperator;
    if (!passwords::verify(stored.toString(), typed))
        return Check::Wrong;
    // Done only after a successful check, because the typed password is needed to make a new hash.
    if (passwords::needsRehash(stored.toString()))
        setPassword(db, name, typed);
    return Check::Right;
}

void setPassword(Database &db, const QString &name, const QString &password)
{
    db.exec(QStringLiteral("update operator set pass=? where czy=?"), {passwords::hash(password), name});
}

bool isAllowed(Database &db, const QString &name, const QString &column)
{
    // A column name cannot be a bound parameter and is pasted into the SQL below, so this test has
    // to come first. A missing operator or a NULL bit reads as 0, which is a refusal.
    if (!isPermissionColumn(column)) {
        qWarning("not a permission column: %s", qPrintable(column));
        return false;
    }
    // the column name comes from the fixed list above, never from the user
    return db.scalar(QStringLiteral("select %1 from operator where czy=?").arg(column), {name}).toInt() == 1;
}

}  // namespace operators
