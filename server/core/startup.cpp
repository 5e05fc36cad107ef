/*
 * Builds the server's start state from the settings folder: load the file, parse its DSN, open the
 * database, derive the maintenance connection. Each step needs the one before it, and a failure
 * returns early with the state reached so far.
 */
#include "server/core/startup.h"
#include "common/provision/provision.h"

#include "common/crypto/storedcipher.h"
#include "common/text/privatefiles.h"

#include <QFileInfo>

namespace {

// Needs start.db to be open already, since the connection is copied from its settings.
ConnectionSettings maintenanceFor(const ServerStart &start)
{
    const ConnectionSettings &contract = start.db->settings();
    if (contract.engine == Engine::SQLite) {
        ConnectionSettings folder = contract;
        // For example "/srv/data/pact.db" becomes "/srv/data".
        folder.sqliteFile = QFileInfo(contract.sqliteFile).absolutePath();
        return folder;
    }
    // the owner's login: the one handed to workstations may not connect there
    ConnectionSettings m = contract;
    m.database = QStringLiteral("postgres");
    return m;
}

}  // namespace

ServerStart startFromSettings(const QString &dir)
{
    ServerStart start;
    const auto settings = serversettings::load(dir);
    if (!settings)
        return start;
    start.settings = *settings;
    // Set ahead of the steps that can fail, so each early exit below reports BadSettings; Ready
    // replaces it only at the end.
    start.state = ServerStart::State::BadSettings;
    const auto connection = serversettings::parseConnectionString(settings->dsn);
    if (!connection) {
        start.error = QStringLiteral("DSN 无法识别");
        return start;
    }
    privatefiles::warnIfOpen({serversettings::filePath(dir), installationKeyFile(), connection->sqliteFile,
                              privatefiles::folderOf(connection->sqliteFile)});
    try {
        start.db = provision::openAsOwner(*connection, settings->workstationUser);
        start.maintenance = maintenanceFor(start);
        start.state = ServerStart::State::Ready;
    } catch (const DbError &e) {
        // Leaves no database behind in a result that is not Ready.
        start.db.reset();
        start.error = e.text();
    }
    return start;
}
