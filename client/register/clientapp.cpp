#include "client/register/clientapp.h"

#include "client/foundation/datamodule.h"
#include "client/register/TfrmMain.h"

#include <QApplication>

namespace {

// How long the start waits for the server's reply before the login window takes over the waiting.
constexpr int StartWaitMilliseconds = 10000;

}  // namespace

int runClient(const QString &settingsDir)
{
    TDM dm(settingsDir);
    QObject::connect(&dm, &TDM::endRequested, qApp, [] { QCoreApplication::exit(0); });
    if (!dm.start())
        return 0;
    dm.waitForDatabase(StartWaitMilliseconds);
    if (dm.isEnding())
        return 0;
    TfrmMain window(dm);
    if (!window.login() || dm.isEnding()) {
        dm.finish();
        return 0;
    }
    window.showMaximized();
    return QApplication::exec();
}
