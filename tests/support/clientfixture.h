#pragma once
#include "client/foundation/clientsettings.h"
#include "client/foundation/datamodule.h"
#include "client/foundation/share.h"
#include "common/db/operators.h"
#include "common/db/seed.h"
#include "common/widgets/msg.h"
#include "server/core/servercore.h"
#include "server/core/serversettings.h"
#include "tests/support/testdb.h"

#include <QTemporaryDir>

// The administrator logs in on `db`, as the login window does: on PostgreSQL with the first
// password; SQLite only needs to know who works (its password check is tested on its own).
inline void signInAdministrator(Database &db)
{
    const QString name = QString::fromUtf8(AdministratorName);
    if (db.settings().engine == Engine::SQLite)
        db.setOperator(name);
    else if (operators::signIn(db, name, QString::fromLatin1(InitialAdminPassword)) != operators::Check::Right)
        qFatal("the administrator cannot log in");
    share::current_czy = name;
}

// A workstation connected the real way: a server core on loopback, with the owner's login, hands
// out the workstation login of a test database, the client's data module opens it, and the
// administrator is logged in (the login window, where a test opens it, logs in again).
struct ClientFixture
{
    TestDatabase t;
    ServerCore core{t.owner(), AllowList::parse(QLatin1String(serversettings::DefaultAllow))};
    QTemporaryDir dir;
    std::unique_ptr<TDM> dm;

    enum class Login { Administrator, None };

    explicit ClientFixture(bool connect = true, Login login = Login::Administrator)
    {
        // The reminders would pop up a second after a main window shows; tests that want them say so.
        t.db().exec("update baseset set httx_alert=0");
        Msg::setAnswerUnasked(true);
        Msg::takeShown();
        share::link_ok = share::login_ok = 0;
        share::current_czy.clear();
        if (!core.start(0))
            qFatal("cannot listen");
        clientsettings::save(dir.path(), QStringLiteral("127.0.0.1"), QString::number(core.port()));
        dm = std::make_unique<TDM>(dir.path());
        if (connect) {
            dm->start();
            dm->waitForDatabase(10000);
            if (dm->isDatabaseOpen() && login == Login::Administrator)
                signInAdministrator(dm->db());
        }
    }

    ~ClientFixture()
    {
        dm.reset();  // its database connection goes before the test database is dropped
    }
};
