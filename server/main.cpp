/*
 * Takes the process from the command line to its exit code, with windows or without. The order
 * matters: new files are restricted before other work starts, the application object exists before
 * its arguments are parsed, and the instance check precedes both server modes. A bad command line
 * ends with 2, missing GBK conversion with 1.
 */
#include "common/text/gbk.h"
#include "common/text/privatefiles.h"
#include "common/widgets/application.h"
#include "common/widgets/singleinstance.h"
#include "server/core/commandline.h"
#include "server/core/title.h"
#include "server/windows/serverapp.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    privatefiles::restrictNewFiles();  // settings, database, logs: the owner's only
    // Only the windowed server needs a display.
    const bool withoutWindows = commandline::windowless(argc, argv);
    std::unique_ptr<QCoreApplication> app(withoutWindows ? new QCoreApplication(argc, argv)
                                                         : new QApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("pactserver"));
    QCommandLineParser parser;
    commandline::describe(parser);
    // parse() rather than process(), which would print the help or the error and exit by itself.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fprintf(stdout, "%s", qPrintable(parser.helpText()));
        return 0;
    }
    if (!gbk::available()) {
        std::fprintf(stderr, "This Qt cannot convert GBK text (ICU missing).\n");
        return 1;
    }
    // Handled before the instance check, so a running server does not turn it away.
    if (parser.isSet(QStringLiteral("init")))
        return commandline::init(parser);
    useChineseInterface(*app);
    const QString dir = commandline::settingsDir(parser);
    // The folder is part of the name: servers on different settings folders can run side by side,
    // while a second start on the same folder ends below.
    SingleInstance instance(serverTitle() + u'|' + dir);
    if (!instance.isFirst()) {
        std::fprintf(stderr, "pactserver is already running for %s; its window is brought to the front\n",
                     qPrintable(dir));
        return 0;
    }
    if (withoutWindows)
        return commandline::headless(dir);
    return runServerWindows(dir, instance);
}
