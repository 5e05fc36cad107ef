/*
 * Opens the database from the stored settings and runs the main window on it, or shows the
 * settings window and ends with code 0.
 */
#include "server/windows/serverapp.h"

#include "common/widgets/msg.h"
#include "common/widgets/singleinstance.h"
#include "server/core/servercore.h"
#include "server/core/startup.h"
#include "server/windows/TfrmSerData_Set.h"
#include "server/windows/TfrmServerMain.h"

#include <QApplication>

int runServerWindows(const QString &settingsDir, SingleInstance &instance)
{
    ServerStart start = startFromSettings(settingsDir);
    if (start.state != ServerStart::State::Ready) {
        // Settings are asked for; the program ends with the window, and starts anew with them.
        Msg::information(nullptr,
                         start.state == ServerStart::State::NoSettings
                             ? QStringLiteral("未设置与服务器数据库的连接，请设置！")
                             : QStringLiteral("数据库连接参数错误，请重新设置！"));
        TfrmSerData_Set settings(settingsDir);
        instance.raiseOnRequest(&settings);
        settings.exec();
        return 0;
    }
    // The core and the window hold references into `start`, so it must be declared before them:
    // locals are destroyed in reverse order, the database last.
    ServerCore core(*start.db, AllowList::parse(start.settings.allow));
    core.setBackupFallback(settingsDir);
    TfrmServerMain window(core, *start.db, settingsDir);
    instance.raiseOnRequest(&window);
    window.show();
    // Called after show(), so a port error appears over a visible window; the result is not used,
    // and the window stays open either way.
    window.start();
    return QApplication::exec();
}
