#include "server/core/autostart.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace autostart {
namespace {

#ifdef Q_OS_WIN
// The current user's Run key: no administrator rights needed, unlike the machine's.
const char *const RunKey = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
#endif

// One argument of Exec=: quoted, with the quoting's escapes; then the escapes every string value
// takes (a backslash doubles again), and "%" doubled so it is no field code.
QString execArgument(const QString &argument)
{
    QString quoted = argument;
    for (const char *c : {"\\", "\"", "`", "$"})
        quoted.replace(QLatin1String(c), QLatin1String("\\") + QLatin1String(c));
    quoted = u'"' + quoted + u'"';
    return quoted.replace(u'\\', QLatin1String("\\\\")).replace(u'%', QLatin1String("%%"));
}

}  // namespace

QString entryPath(const QString &name)
{
    // The title holds blanks and Chinese: the file is named by its hash, the title goes inside.
    const QString id =
        QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/pact-%1.desktop").arg(id));
}

bool enable(const QString &name, const QString &programPath, const QStringList &arguments)
{
#ifdef Q_OS_WIN
    QStringList parts{u'"' + QDir::toNativeSeparators(programPath) + u'"'};
    parts << arguments;
    QSettings run(QLatin1String(RunKey), QSettings::NativeFormat);
    run.setValue(name, parts.join(u' '));
    run.sync();
    return run.status() == QSettings::NoError;
#else
    QStringList exec{execArgument(programPath)};
    for (const QString &a : arguments)
        exec << execArgument(a);
    const QString path = entryPath(name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nX-GNOME-Autostart-enabled=true\n")
                   .arg(name, exec.join(u' '))
                   .toUtf8());
    return file.commit();
#endif
}

bool disable(const QString &name)
{
#ifdef Q_OS_WIN
    QSettings run(QLatin1String(RunKey), QSettings::NativeFormat);
    run.remove(name);
    run.sync();
    return run.status() == QSettings::NoError;
#else
    const QString path = entryPath(name);
    return !QFile::exists(path) || QFile::remove(path);
#endif
}

bool isEnabled(const QString &name)
{
#ifdef Q_OS_WIN
    return QSettings(QLatin1String(RunKey), QSettings::NativeFormat).contains(name);
#else
    return QFile::exists(entryPath(name));
#endif
}

}  // namespace autostart
