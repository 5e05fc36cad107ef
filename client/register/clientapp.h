#pragma once
#include <QString>

class QWidget;

// The application title: the single-instance name and the main window's caption.
inline QString clientTitle()
{
    return QStringLiteral("岚拓合同管理系统 V2.2 SQL网络版");
}

// What a second start asks of a window of the running client: back from the task bar and in front.
void bringToFront(QWidget *window);

// The client's run: the server link, the login, the main window. Returns the exit code.
int runClient(const QString &settingsDir);
