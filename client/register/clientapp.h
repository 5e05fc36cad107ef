#pragma once
#include <QString>

// The client's run: the server link, the login, the main window. Returns the exit code.
int runClient(const QString &settingsDir);
