/*
 * Turns the setup fields into a connection, a workstation login name and a settings file.
 * Installing and testing both go through contractDatabase and workstationRole, so they address the
 * same database and login. Saving instead takes the connection from the open database it is given,
 * so that must be opened before save is called.
 */
#include "server/core/setup.h"
#include "common/provision/provision.h"

#include "common/db/seed.h"
#include "common/provision/workstationlogin.h"
#include "server/core/serversettings.h"

#include <QDir>

namespace setup {

std::optional<Missing> missingField(const SetupFields &f)
{
    if (f.server.trimmed().isEmpty())
        return Missing{Field::Server, QStringLiteral("请填写服务器电脑名称！")};
    if (f.database.trimmed().isEmpty())
        return Missing{Field::Database, QStringLiteral("请填写数据库名称！")};
    // Only PostgreSQL needs a user; with SQLite a blank one passes.
    if (f.engine == Engine::PostgreSQL && f.user.trimmed().isEmpty())
        return Missing{Field::User, QStringLiteral("请填写用户名名称！")};
    return std::nullopt;
}

ConnectionSettings contractDatabase(const SetupFields &f)
{
    // SQLite uses the server field as a folder: "/srv/data" with database "pact" gives
    // "/srv/data/pact.db".
    if (f.engine == Engine::SQLite)
        return ConnectionSettings::sqlite(
            QDir(f.server.trimmed()).filePath(f.database.trimmed() + QStringLiteral(".db")));
    ConnectionSettings c = ConnectionSettings::fromHandOver(f.server.trimmed(), f.user.trimmed(),
                                                            f.passwordLogin ? f.password.trimmed() : QString());
    // fromHandOver is not given the database name, so it has to be set here.
    c.database = f.database.trimmed();
    return c;
}

QString workstationRole(const SetupFields &f)
{
    const QString chosen = f.workstationUser.trimmed();
    return chosen.isEmpty() ? workstationlogin::defaultName(f.database.trimmed()) : chosen;
}

void installDatabase(const SetupFields &fields, const QString &companyName)
{
    provision::create(contractDatabase(fields),
                      {companyName.trimmed(), QString::fromLatin1(InitialAdminPassword), workstationRole(fields)});
}

std::unique_ptr<Database> openTested(const SetupFields &fields)
{
    return provision::openAsOwner(contractDatabase(fields), workstationRole(fields));
}

bool save(const QString &dir, const SetupFields &f, Database &db)
{
    // Read before the file is rewritten: the fields carry neither port nor allow list, and both
    // would be lost otherwise. A blank or missing port becomes 5177.
    const auto previous = serversettings::load(dir);
    ServerSettings s;
    // Taken from the open connection, not from the fields, so the file names the database that was
    // actually reached.
    s.dsn = serversettings::connectionString(db.settings());
    s.server = f.server.trimmed();
    s.data = f.database.trimmed();
    s.user = f.user.trimmed();
    s.password = f.password.trimmed();
    s.link = f.passwordLogin ? QStringLiteral("1") : QStringLiteral("0");
    s.port = previous && !previous->port.trimmed().isEmpty() ? previous->port.trimmed() : QStringLiteral("5177");
    s.allow = previous ? previous->allow : QString();
    s.workstationUser = f.workstationUser.trimmed();
    // the database first: a failed save leaves the settings file as it was
    Transaction tx(db);
    // If this throws, neither the commit nor the file write below is reached.
    workstationlogin::handOut(db, workstationRole(f));
    tx.commit();
    return serversettings::save(dir, s);
}

}  // namespace setup
