/*
 * Starts the client: usage text first, then the GBK check, the options, the settings folder and
 * the single-instance test, and at last runClient. The instance object lives in main, so it lasts
 * until runClient returns.
 */
#include "client/register/clientapp.h"
#include "common/db/seed.h"
#include "common/text/gbk.h"
#include "common/text/settingsfolder.h"
#include "common/widgets/application.h"
#include "common/widgets/singleinstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QCommandLineParser parser;
    describeClientOptions(parser);
    // before the application, which needs a display
    if (asksForUsage(parser, argc, argv)) {
        // helpText takes the program's name from the application object, so one must exist; the
        // core kind needs no display.
        const QCoreApplication app(argc, argv);
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pactclient"));
    if (!gbk::available()) {
        std::fprintf(stderr, "This Qt cannot convert GBK text (ICU missing).\n");
        return 1;
    }
    parser.process(app);
    const QString dir =
        QDir(parser.isSet(QStringLiteral("dir")) ? parser.value(QStringLiteral("dir")) : defaultSettingsFolder())
            .absolutePath();
    useChineseInterface(app);
    // The folder is part of the key, so clients with different folders run side by side. The
    // absolute path makes a relative and a full spelling of one folder agree.
    SingleInstance instance(programTitle() + u'|' + dir);
    if (!instance.isFirst())
        return 0;
    QObject::connect(&instance, &SingleInstance::raiseRequested, &app, [] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                bringToFront(window);
        }
    });
    return runClient(dir);
}
