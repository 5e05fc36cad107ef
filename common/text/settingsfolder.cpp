#include "common/text/settingsfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString defaultSettingsFolder()
{
    const QString beside = QCoreApplication::applicationDirPath();
    if (QFileInfo(beside).isWritable())
        return beside;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString defaultServerFolder(const QString &programFolder, const QString &systemFolder)
{
    if (QFileInfo(programFolder).isWritable())
        return programFolder;
    if (const QFileInfo system(systemFolder); system.isDir() && system.isWritable())
        return systemFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString shippedFile(const QString &relativePath, const QString &programFolder)
{
    const QString beside = QDir(programFolder).filePath(relativePath);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed =
        QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral("../share/pact/") + relativePath));
    return QFileInfo::exists(installed) ? installed : beside;
}
