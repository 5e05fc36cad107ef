#pragma once
#include <QString>

class SingleInstance;

// The server with its windows: settings first when there are none or they fail, then the main
// window, which later copies for the same folder bring to the front. Returns the exit code.
int runServerWindows(const QString &settingsDir, SingleInstance &instance);
