/*
 * Builds and runs the SQL of the tree windows against the table a TreeDef names. sql() writes the
 * table and column names into the text, since identifiers cannot be bound, while node names, codes
 * and ids go in as bound values. add() and rename() group their steps in a Transaction; the other
 * functions run one statement each.
 */
#include "client/reference/treestore.h"

#include "common/db/database.h"
#include "common/db/treedefs.h"

namespace treestore {
namespace {

// The statement with the tree's table for {table} and its name column for {name}.
QString sql(const TreeDef &def, const char *text)
{
    return QString::fromUtf8(text)
        .replace(QLatin1String("{table}"), QLatin1String(def.table))
        .replace(QLatin1String("{name}"), QLatin1String(def.nameColumn));
}

}  // namespace

qint64 nodeCount(Database &db, const TreeDef &def)
{
    return db.count(sql(def, "select count(*) from {table}"));
}

bool nameExists(Database &db, const TreeDef &def, const QString &name)
{
    return db.count(sql(def, "select count(*) from {table} where {name}=?"), {name}) > 0;
}

bool hasChildren(Database &db, const TreeDef &def, const QString &name)
{
    // The inner select turns the name into an id, so an unknown name matches nothing and gives
    // false.
    return db.count(sql(def, "select count(*) from {table} where pid in (select id from {table} where {name}=?)"),
                    {name}) > 0;
}

QString shortCode(Database &db, const TreeDef &def, const QString &name)
{
    return db.scalar(sql(def, "select pyjm from {table} where {name}=?"), {name}).toString();
}

qint64 add(Database &db, const TreeDef &def, const QString &parentName, const QString &name, const QString &code)
{
    Transaction transaction(db);
    const QVariant parent = db.scalar(sql(def, "select id from {table} where {name}=?"), {parentName});
    // Without this check a parent deleted by another workstation would leave the new node with no
    // valid pid.
    if (!parent.isValid())
        throw DbError(DbError::Kind::RowMissing, QStringLiteral("“%1”已不存在。").arg(parentName));
    // With 41 as the highest id the new node gets 42. Deleting the node with the highest id makes
    // that id available again.
    const qint64 id = db.scalar(sql(def, "select max(id) from {table}")).toLongLong() + 1;
    db.exec(sql(def, "insert into {table} (id, pid, {name}, pyjm) values (?, ?, ?, ?)"), {id, parent, name, code});
    transaction.commit();
    return id;
}

void rename(Database &db, const TreeDef &def, const QString &oldName, const QString &newName, const QString &code)
{
    Transaction transaction(db);
    db.exec(sql(def, "update {table} set {name}=?, pyjm=? where {name}=?"), {newName, code, oldName});
    // Only trees that define a copy table keep the name in a second place; rows there that hold
    // the old name must follow, or they would refer to a class that is gone.
    if (def.copyTable)
        db.exec(QStringLiteral("update %1 set %2=? where %2=?")
                    .arg(QLatin1String(def.copyTable), QLatin1String(def.copyColumn)),
                {newName, oldName});
    transaction.commit();
}

void remove(Database &db, const TreeDef &def, const QString &name)
{
    // Deletes this row alone and does not look for children, so the caller asks hasChildren()
    // first.
    db.exec(sql(def, "delete from {table} where {name}=?"), {name});
}

QString classReminderDays(Database &db, const QString &className)
{
    return db.scalar(QStringLiteral("select txts from htfl where htfl_name=?"), {className}).toString();
}

void setClassReminderDays(Database &db, const QString &className, const QString &days)
{
    db.exec(QStringLiteral("update htfl set txts=? where htfl_name=?"), {days, className});
}

}  // namespace treestore
