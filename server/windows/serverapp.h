#pragma once
#include <QString>

// The application title: the single-instance name and the autostart entry's name.
inline QString serverTitle()
{
    return QStringLiteral("岚拓合同管理系统 V2.2 SQL网络版(服务器端)");
}

// The server with its windows: settings first when there are none or they fail, then the main
// window. Returns the exit code.
int runServerWindows(const QString &settingsDir);
