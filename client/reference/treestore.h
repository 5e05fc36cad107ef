#pragma once
#include <QString>

class Database;
struct TreeDef;

// What the tree windows write and ask of a tree's table. Nodes are found by name (names are
// unique in a table); every value is bound. Throws DbError.
namespace treestore {

qint64 nodeCount(Database &db, const TreeDef &def);
bool nameExists(Database &db, const TreeDef &def, const QString &name);
bool hasChildren(Database &db, const TreeDef &def, const QString &name);
QString shortCode(Database &db, const TreeDef &def, const QString &name);

// A new node under `parentName`, with the next id (highest + 1); gives that id.
qint64 add(Database &db, const TreeDef &def, const QString &parentName, const QString &name, const QString &code);
// Renames the node and, in the same transaction, the copies of its name the tree keeps elsewhere.
void rename(Database &db, const TreeDef &def, const QString &oldName, const QString &newName, const QString &code);
void remove(Database &db, const TreeDef &def, const QString &name);

// A contract class's own reminder days as stored ("90,60,30,7"; empty: those of the class above).
QString classReminderDays(Database &db, const QString &className);
void setClassReminderDays(Database &db, const QString &className, const QString &days);

}  // namespace treestore
