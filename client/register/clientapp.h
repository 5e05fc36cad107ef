#pragma once
#include <QString>

class QWidget;

// What a second start asks of a window of the running client: back from the task bar and in front.
void bringToFront(QWidget *window);

// The client's run: the server link, the login, the main window. Returns the exit code.
int runClient(const QString &settingsDir);
