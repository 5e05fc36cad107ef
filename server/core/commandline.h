#pragma once
#include <QString>

class QCommandLineParser;

// pactserver's options. --init writes a new installation's database and settings, --headless
// serves clients until SIGTERM or SIGINT; neither needs a display, nor does --help.
namespace commandline {

void describe(QCommandLineParser &parser);
// True for the options that run without windows, looked at before the application exists.
bool windowless(int argc, char **argv);
// The folder of Ser_PactIni.ini: --dir, else the default settings folder.
QString settingsDir(const QCommandLineParser &parser);

// Return the exit code; print what they did on standard output, failures on standard error.
int init(const QCommandLineParser &parser);
int headless(const QString &dir);

}  // namespace commandline
