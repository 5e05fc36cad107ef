#pragma once
#include "common/db/database.h"
#include "server/core/serversettings.h"

#include <memory>

// Start-up from Ser_PactIni.ini: the contract database opened with the deciphered DSN, and the
// maintenance login for backup and restore prepared from the hand-over values in baseset.
struct ServerStart
{
    enum class State { Ready, NoSettings, BadSettings } state = State::NoSettings;
    QString error;  // BadSettings: what failed
    ServerSettings settings;
    std::unique_ptr<Database> db;
    // PostgreSQL: the maintenance database "postgres" with the login the Link setting names;
    // SQLite: the data folder (sqliteFile holds its path).
    ConnectionSettings maintenance;
};

ServerStart startFromSettings(const QString &dir);
