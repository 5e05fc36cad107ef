#pragma once
#include "client/foundation/clientsettings.h"
#include "client/foundation/datamodule.h"
#include "client/foundation/share.h"
#include "common/widgets/msg.h"
#include "server/core/servercore.h"
#include "server/core/serversettings.h"
#include "tests/support/testdb.h"

#include <QTemporaryDir>

// A workstation connected the real way: a server core on loopback, with the owner's login, hands
// out the workstation login of a test database, and the client's data module opens it.
struct ClientFixture
{
    TestDatabase t;
    ServerCore core{t.owner(), AllowList::parse(QLatin1String(serversettings::DefaultAllow))};
    QTemporaryDir dir;
    std::unique_ptr<TDM> dm;

    explicit ClientFixture(bool connect = true)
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
        }
    }

    ~ClientFixture()
    {
        dm.reset();  // its database connection goes before the test database is dropped
    }
};
