/*
 * Starts the operator's calculator or text editor as a separate process. start() collects
 * candidate names from the client settings or, failing that, from the platform defaults; find()
 * takes the first that resolves to an executable; and a message tells the operator when nothing
 * was found or the start failed.
 */
#include "client/tools/launcher.h"

#include "client/foundation/clientsettings.h"
#include "common/widgets/msg.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace launcher {
namespace {

QString programName(Program program)
{
    return program == Program::Calculator ? QStringLiteral("计算器") : QStringLiteral("记事本");
}

bool isPath(const QString &candidate)
{
    // On Windows both "/" and "\" mark a path, elsewhere just "/": "/usr/bin/kate" is a path,
    // "kate" a bare name.
    return candidate.contains(u'/') || candidate.contains(QDir::separator());
}

QString executable(const QString &candidate)
{
    // A bare name is looked up in the system's search path; a path is checked directly. Either way
    // an empty result means not usable.
    if (!isPath(candidate))
        return QStandardPaths::findExecutable(candidate);
    const QFileInfo file(candidate);
    // The isFile() test rules out directories, which can also count as executable.
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

}  // namespace

// The key is both read by candidates() and quoted in notFoundText(), so the advice names the
// setting that is really consulted.
QString settingKey(Program program)
{
    return program == Program::Calculator ? QStringLiteral("Calculator") : QStringLiteral("Editor");
}

QStringList defaultCandidates(Program program)
{
#ifdef Q_OS_WIN
    return {program == Program::Calculator ? QStringLiteral("calc.exe") : QStringLiteral("notepad.exe")};
#else
    // The order is the preference, as find() stops at the first program present.
    if (program == Program::Calculator)
        return {QStringLiteral("gnome-calculator"),
                QStringLiteral("kcalc"),
                QStringLiteral("galculator"),
                QStringLiteral("qalculate-gtk"),
                QStringLiteral("qalculate-qt"),
                QStringLiteral("mate-calc"),
                QStringLiteral("xcalc")};
    return {QStringLiteral("gnome-text-editor"),
            QStringLiteral("gedit"),
            QStringLiteral("kate"),
            QStringLiteral("kwrite"),
            QStringLiteral("mousepad"),
            QStringLiteral("xed"),
            QStringLiteral("pluma"),
            QStringLiteral("featherpad"),
            QStringLiteral("leafpad")};
#endif
}

QStringList candidates(Program program, const QString &settingsDir)
{
    QStringList names;
    // Entries are trimmed and blank ones dropped: " kcalc ; ;xcalc" gives "kcalc" and "xcalc".
    for (const QString &name : clientsettings::value(settingsDir, settingKey(program)).split(u';')) {
        if (!name.trimmed().isEmpty())
            names << name.trimmed();
    }
    // Configured names replace the defaults entirely; the defaults return only when no usable
    // entry is left.
    return names.isEmpty() ? defaultCandidates(program) : names;
}

QString find(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        QString found = executable(candidate);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString notFoundText(Program program, const QStringList &candidates, const QString &settingsDir)
{
    // All four texts go into one arg() call, which substitutes in a single pass, so a "%3" inside
    // a candidate's name is left alone.
    return QStringLiteral("找不到%1程序，查找过：%2。\n请在 %3 的 [Cli_PactSet] 一节用 %4= 指定程序的名称或完整路径，"
                          "多个用分号隔开。")
        .arg(programName(program), candidates.join(QStringLiteral("、")),
             QDir::toNativeSeparators(clientsettings::filePath(settingsDir)), settingKey(program));
}

bool start(QWidget *parent, Program program, const QString &settingsDir)
{
    const QStringList names = candidates(program, settingsDir);
    const QString found = find(names);
    if (found.isEmpty()) {
        Msg::information(parent, notFoundText(program, names, settingsDir));
        return false;
    }
    // Detached, so the program keeps running after the client closes. The path is passed apart
    // from the empty argument list, so blanks in it do not split it.
    if (!QProcess::startDetached(found, {})) {
        Msg::warning(parent,
                     QStringLiteral("无法启动%1程序：%2").arg(programName(program), QDir::toNativeSeparators(found)));
        return false;
    }
    return true;
}

}  // namespace launcher
