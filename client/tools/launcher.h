#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// The calculator and the text editor of the tools menu are the platform's own programs. Each
// workstation may name them in Cli_PactIni.ini, section Cli_PactSet, keys Calculator and Editor:
// program names or full paths separated by ";", tried in order; without the key the usual
// programs of the platform are tried.
namespace launcher {

enum class Program { Calculator, Editor };

QString settingKey(Program program);
QStringList defaultCandidates(Program program);
// What to try: the workstation's setting, or the defaults.
QStringList candidates(Program program, const QString &settingsDir);
// The first candidate that is an executable file: a path as it is, a bare name on PATH. Empty
// when none is.
QString find(const QStringList &candidates);
QString notFoundText(Program program, const QStringList &candidates, const QString &settingsDir);

// Start the program without waiting for it; what went wrong is told in a message box. False
// when nothing was started.
bool start(QWidget *parent, Program program, const QString &settingsDir);
inline bool startCalculator(QWidget *parent, const QString &settingsDir)
{
    return start(parent, Program::Calculator, settingsDir);
}
inline bool startEditor(QWidget *parent, const QString &settingsDir)
{
    return start(parent, Program::Editor, settingsDir);
}

}  // namespace launcher
