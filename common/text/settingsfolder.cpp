/*
 * Picks folders by probing the file system on each call and creates nothing, so a returned path
 * may not exist yet. The settings and server lookups share one test of the program's folder, while
 * shipped files are found by existence alone.
 */
#include "common/text/settingsfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString InstalledData = QStringLiteral("../share/pact/");

// Settings beside the program, unless it is installed: root may write to /usr/bin, but no
// settings belong there.
bool keepsSettingsBeside(const QString &programFolder)
{
    return QFileInfo(programFolder).isWritable() && !QFileInfo(QDir(programFolder).filePath(InstalledData)).isDir();
}

}  // namespace

QString defaultSettingsFolder(const QString &programFolder)
{
    if (keepsSettingsBeside(programFolder))
        return programFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString defaultServerFolder(const QString &programFolder, const QString &systemFolder)
{
    if (keepsSettingsBeside(programFolder))
        return programFolder;
    // A missing system folder is not created here; the user's configuration folder is used
    // instead.
    if (const QFileInfo system(systemFolder); system.isDir() && system.isWritable())
        return systemFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString shippedFile(const QString &relativePath, const QString &programFolder)
{
    QString beside = QDir(programFolder).filePath(relativePath);
    if (QFileInfo::exists(beside))
        return beside;
    // The ".." is resolved as text: from /usr/bin, "help/a.html" becomes
    // /usr/share/pact/help/a.html.
    const QString installed = QDir::cleanPath(QDir(programFolder).filePath(InstalledData + relativePath));
    return QFileInfo::exists(installed) ? installed : beside;
}
