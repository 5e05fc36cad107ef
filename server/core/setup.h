#pragma once
#include "common/db/database.h"

#include <QString>

#include <memory>
#include <optional>

// Setting the server up: where the contract database is, creating it, and saving the settings
// where the server and its clients read them. Used by the settings window and by --init.
struct SetupFields
{
    Engine engine = Engine::SQLite;
    QString server;    // SQLite: the data folder; PostgreSQL: host or host:port
    QString database;  // SQLite: the file's base name
    QString user;
    QString password;
    bool passwordLogin = true;  // false: the operating system's login (peer or GSS), no password
    QString workstationUser;    // PostgreSQL: the login handed to workstations; empty: the default name
};

namespace setup {

// The first missing field, in the order the window checks them before a test or an install
// (SQLite needs no login): the message and which field.
enum class Field { Server, Database, User };
struct Missing
{
    Field field;
    QString message;
};
std::optional<Missing> missingField(const SetupFields &fields);

ConnectionSettings contractDatabase(const SetupFields &fields);

// The login workstations are handed: the setting, or "<database>_workstation".
QString workstationRole(const SetupFields &fields);

// Creates the database with its tables, initial rows and workstation login; throws DbError.
void installDatabase(const SetupFields &fields, const QString &companyName);

// Opens the contract database with the login given, as the server will (an older schema is
// upgraded); throws DbError.
std::unique_ptr<Database> openTested(const SetupFields &fields);

// Gives the workstation login a new password and names it in baseset (the password enciphered)
// through `db`, which must be the tested contract database opened with the owner's login, then
// writes Ser_PactIni.ini (keeping a port chosen before). Throws DbError; false when the settings
// file cannot be written.
bool save(const QString &dir, const SetupFields &fields, Database &db);

}  // namespace setup
