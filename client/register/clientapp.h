#pragma once
#include <QString>

class QCommandLineParser;

// pactclient's options: --dir (the folder of Cli_PactIni.ini) and --help.
void describeClientOptions(QCommandLineParser &parser);
// Whether the command line asks for the usage, read before the application exists: printing it
// needs no display. Qt's own options are left to the application.
bool asksForUsage(QCommandLineParser &parser, int argc, char **argv);

// The client's run: the server link, the login, the main window. Returns the exit code.
int runClient(const QString &settingsDir);
