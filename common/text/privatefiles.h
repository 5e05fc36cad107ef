#pragma once
#include <QString>
#include <QStringList>

// The server's files hold the database login, the installation key and the business data: on
// POSIX they are readable by their owner only. Files that are already there are never changed,
// only reported.
namespace privatefiles {

// From here on this process, and every process it starts, creates files 0600 and folders 0700.
void restrictNewFiles();

// Warns in the log, once per path in this process, about each file or folder that its group or
// others may use: the path, its mode and the chmod that closes it. Empty and missing paths are
// passed over.
void warnIfOpen(const QStringList &paths);

// The folder `file` is in; empty for no file.
QString folderOf(const QString &file);

}  // namespace privatefiles
