#pragma once
#include <QByteArray>
#include <QString>

// Contract files on this workstation's disk: read for keeping in the database, written back for
// opening or saving. A stored name may come from anywhere, so it never names a folder here.
class QWidget;

namespace filecopies {

// "1023 B", "1.2 MB", "50 MB"
QString readableSize(qint64 bytes);
// The stored name as one file name: no folder parts, nothing a file system refuses, not too
// long, never empty.
QString safeFileName(const QString &stored);

struct Read
{
    QByteArray bytes;
    QString refusal;  // why the file is not kept; empty when it was read
};
// The file's bytes; refused, with a reason naming the file, when it is larger than `limit` bytes
// or cannot be read.
Read readForStoring(const QString &path, qint64 limit);

// A folder of this program run that only its user may open; it goes when the program ends.
// Empty when it cannot be made.
QString privateFolder();
// Writes the bytes whole or not at all; false with the reason in `error`.
bool write(const QString &path, const QByteArray &bytes, QString *error);
// The same, telling the operator in the standard error box when it fails.
bool writeOrSay(QWidget *parent, const QString &path, const QByteArray &bytes);
// Writes a copy for opening into the private folder under its stored name made safe, in a
// folder of its own (two files may share a name); the path, or empty with the reason in `error`.
QString copyForOpening(const QString &storedName, const QByteArray &bytes, QString *error);
// That copy opened with the program the desktop gives its kind; empty, or the message that says
// why it cannot be opened.
QString openCopy(const QString &storedName, const QByteArray &bytes);

}  // namespace filecopies
