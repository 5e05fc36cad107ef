#pragma once
#include "common/db/database.h"

#include <memory>

// Making and upgrading the contract database: what the server (and the tests) do with the owner's
// login, and no workstation needs.
namespace provision {

// Creates the database (PostgreSQL through the maintenance database "postgres"), its tables,
// initial rows, the workstation login and, on PostgreSQL, the operators' roles; refuses when it
// exists already. A creation that fails leaves nothing made. Throws DbError.
void create(const ConnectionSettings &settings, const SeedOptions &seed);
// Whether the database exists; on PostgreSQL found through "postgres", or where the login may not
// connect there, by connecting to it.
bool exists(const ConnectionSettings &settings);
// The server's connection, with the owner's login: an older schema is brought up to date first,
// one step per transaction. `workstationUser`: the login handed to workstations; empty: the
// default name.
std::unique_ptr<Database> openAsOwner(const ConnectionSettings &settings, const QString &workstationUser = {});

}  // namespace provision
