#include "common/text/settingsfolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

QString defaultSettingsFolder()
{
    const QString beside = QCoreApplication::applicationDirPath();
    if (QFileInfo(beside).isWritable())
        return beside;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}
