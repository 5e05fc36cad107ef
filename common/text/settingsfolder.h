#pragma once
#include <QString>

// Where a program keeps its settings file: beside the program when that folder is writable,
// else the user's configuration folder.
QString defaultSettingsFolder();
