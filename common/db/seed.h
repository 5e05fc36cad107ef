#pragma once
#include "pactversion.h"

#include <QString>

#include <vector>

class Database;
struct ContractColumn;
class DbError;
struct SeedOptions;

// The password of "系统管理员" in a new database, until the administrator changes it.
inline const char *const InitialAdminPassword = "admin";
inline const char *const AdministratorName = "系统管理员";
// The client program's name, version and edition, as its title and its closing question use them.
inline const char *const ProgramName = "岚拓合同管理系统";
inline const char *const ProgramVersion = "V" PACT_VERSION;
inline const char *const ProgramEdition = "SQL网络版";
// "岚拓合同管理系统 V2.2 SQL网络版": the client's single-instance name and main-window caption, and the
// softname of a new database.
QString programTitle();
// The main window's caption: `title`, then `gap` blanks and the company name in brackets; the
// title alone while the installation has no company name yet.
QString titleWithCompany(const QString &title, const QString &company, int gap);

// Rows a new database starts with: tree roots, the administrator, the settings row, custom-field
// names, the main grid's columns and a few entries of the code lists that the user may delete.
void writeInitialRows(Database &db, const SeedOptions &seed);

// The main grid's `columns` after those it has, shown or hidden.
void addGridColumns(Database &db, const std::vector<ContractColumn> &columns, bool shown);

// The error of a database whose baseset table has lost its single row.
DbError missingSettingsRow();
