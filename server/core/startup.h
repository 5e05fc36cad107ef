#pragma once
#include "common/db/database.h"
#include "server/core/serversettings.h"

#include <memory>

// Start-up from Ser_PactIni.ini: the contract database opened with the deciphered DSN (the
// owner's login; an older schema is upgraded), and the maintenance connection for backup and
// restore prepared with the same login.
struct ServerStart
{
    enum class State { Ready, NoSettings, BadSettings } state = State::NoSettings;
    QString error;  // BadSettings: what failed
    ServerSettings settings;
    std::unique_ptr<Database> db;
    // PostgreSQL: the maintenance database "postgres";
    // SQLite: the data folder (sqliteFile holds its path).
    ConnectionSettings maintenance;
};

ServerStart startFromSettings(const QString &dir);
