/*
 * On POSIX, sets the process umask and logs a chmod hint for existing paths that group or others
 * can use; on other systems both calls do nothing. The list form passes its paths to the
 * single-path form, which reads the mode and consults a set of paths already reported.
 */
#include "common/text/privatefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace privatefiles {

#ifdef Q_OS_UNIX
namespace {

bool warnFirstTime(const QString &path)
{
    static QSet<QString> warned;
    if (warned.contains(path))
        return false;
    warned.insert(path);
    return true;
}

void warnIfOpen(const QString &path)
{
    struct stat status;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return;
    const unsigned mode = status.st_mode & 07777;
    // A path enters the set only after it is found open, so one that is private now can still be
    // reported by a later call. Mode 0644 leaves 044 and warns; 0600 leaves 0.
    if ((mode & 077) == 0 || !warnFirstTime(path))
        return;
    const bool folder = S_ISDIR(status.st_mode);
    qWarning("%s %s is open to other users (mode %03o); to make it private: chmod %s %s", folder ? "folder" : "file",
             qUtf8Printable(path), mode, folder ? "700" : "600", qUtf8Printable(path));
}

}  // namespace

void restrictNewFiles()
{
    ::umask(077);
}

void warnIfOpen(const QStringList &paths)
{
    for (const QString &path : paths)
        warnIfOpen(path);
}
#else
void restrictNewFiles()
{}
void warnIfOpen(const QStringList &)
{}
#endif

QString folderOf(const QString &file)
{
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

}  // namespace privatefiles
