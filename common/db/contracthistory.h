#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

class Database;

// Every change of a contract, kept in htls by triggers on pactinfo: whichever program or window
// writes a contract, its change is recorded in the same transaction, and a contract's new number
// takes its history along. The workstation comes from the connection (Database::setOperator), and
// so does the operator on SQLite; on PostgreSQL the operator is the one whose login the database
// checked, and only the triggers' function, run as the owner, may write the history.
namespace contracthistory {

// Makes the triggers (and on PostgreSQL their function), replacing earlier ones: they follow
// pactinfo's columns of the schema `version`, so a version that adds one installs them again. The
// owner's connection, in its transaction. Throws DbError.
void install(Database &db, int version);
void install(Database &db);  // of this program's version
// Drops them, as a database from before the history has none. Throws DbError.
void uninstall(Database &db);

// Drops the history of contracts that no longer exist: data initialisation starts over. On
// PostgreSQL through a function that checks the operator's right to it. Throws DbError.
void forgetDeleted(Database &db);

struct FieldChange
{
    QString before;
    QString after;
    QString operatorName;
    QString time;  // "yyyy-MM-dd HH:mm:ss"
};
// The last change of each field of a contract, by column name. Throws DbError.
QHash<QString, FieldChange> lastChanges(Database &db, const QString &contract);
// The tooltip that tells a field's last change.
QString describe(const FieldChange &change);

}  // namespace contracthistory
