#include "common/text/gbk.h"
#include "common/text/settingsfolder.h"
#include "common/widgets/application.h"
#include "common/widgets/singleinstance.h"
#include "server/core/commandline.h"
#include "server/windows/serverapp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>
#include <memory>

namespace {

bool hasOption(int argc, char **argv, const char *option)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], option) == 0 || QByteArray(argv[i]).startsWith(QByteArray(QByteArray(option) + '=')))
            return true;
    }
    return false;
}

QString settingsDir(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("dir"), QString(), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("headless"), QString()});
    parser.parse(arguments);
    return QDir(parser.isSet(QStringLiteral("dir")) ? parser.value(QStringLiteral("dir")) : defaultSettingsFolder())
        .absolutePath();
}

}  // namespace

int main(int argc, char **argv)
{
    const bool withoutWindows = hasOption(argc, argv, "--init") || hasOption(argc, argv, "--headless");
    std::unique_ptr<QCoreApplication> app(withoutWindows ? new QCoreApplication(argc, argv)
                                                         : new QApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("pactserver"));
    if (!gbk::available()) {
        std::fprintf(stderr, "This Qt cannot convert GBK text (ICU missing).\n");
        return 1;
    }
    if (hasOption(argc, argv, "--init"))
        return commandline::init(QCoreApplication::arguments());
    installChineseTranslations(*app);
    const QString dir = settingsDir(QCoreApplication::arguments());
    SingleInstance instance(serverTitle() + u'|' + dir);
    if (!instance.isFirst()) {
        std::fprintf(stderr, "pactserver is already running for %s\n", qPrintable(dir));
        return 0;
    }
    if (withoutWindows)
        return commandline::headless(dir);
    return runServerWindows(dir);
}
