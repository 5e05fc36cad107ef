/*
 * Asks the database at each call whether the current operator holds a right, so a changed right
 * counts from the next action on. A database error also answers false, but shows its own text
 * instead of the refusal.
 */
#include "client/foundation/permission.h"

#include "client/foundation/share.h"
#include "common/db/database.h"
#include "common/db/operators.h"
#include "common/widgets/msg.h"

bool permitted(QWidget *parent, Database &db, const char *column)
{
    return permitted(parent, db, column, QStringLiteral("对不起，您没有这个权限！"));
}

bool permitted(QWidget *parent, Database &db, const char *column, const QString &refusal)
{
    try {
        if (operators::isAllowed(db, share::current_czy, QLatin1String(column)))
            return true;
    } catch (const DbError &e) {
        Msg::error(parent, e.text());
        return false;
    }
    Msg::information(parent, refusal);
    return false;
}
