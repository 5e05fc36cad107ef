#include "client/register/clientapp.h"

#include "client/foundation/datamodule.h"
#include "client/register/TfrmMain.h"
#include "common/db/contractfiles.h"
#include "common/db/fulltextjobs.h"

#include <QApplication>
#include <QCommandLineParser>

namespace {

// How long the start waits for the server's reply before the login window takes over the waiting.
constexpr int StartWaitMilliseconds = 10000;

}  // namespace

void describeClientOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("pactclient: the contract register's workstation program"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("dir"), QStringLiteral("Folder of Cli_PactIni.ini."), QStringLiteral("dir")});
}

bool asksForUsage(QCommandLineParser &parser, int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    parser.parse(arguments);  // an option it does not know may be Qt's: no refusal here
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"));
}

int runClient(const QString &settingsDir)
{
    TDM dm(settingsDir);
    // a file added here has its text read in the background
    contractfiles::onContentAdded(fulltextjobs::start);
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
