#include "client/register/filecopies.h"

#include "common/db/contractfiles.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/msg.h"

#include <QDesktopServices>
#include <QUrl>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace filecopies {
namespace {

// Below the 255 bytes most file systems allow, with room for what a viewer adds.
constexpr int MaxNameBytes = 200;

bool refusedInName(QChar c)
{
    // Control characters and the characters Windows forbids in names. Replacing both slashes also
    // keeps a stored name from becoming a path.
    return c < u' ' || QStringView(u"/\\:*?\"<>|").contains(c);
}

// The end of the name is cut, the extension kept: the desktop chooses the program by it.
QString shortened(const QString &name)
{
    // For "report.pdf" the dot is at 6 and the suffix is ".pdf". A leading dot, as in ".profile",
    // starts no suffix, and a tail over 16 characters with its dot is treated as part of the name.
    const int dot = name.lastIndexOf(u'.');
    const QString suffix = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString base = name.left(name.size() - suffix.size());
    // The limit counts UTF-8 bytes, not characters: 100 Chinese characters with ".pdf" take 304
    // bytes and are cut to 65 characters, 199 bytes. A surrogate pair is removed as a whole, so no
    // half character is left at the cut.
    while (!base.isEmpty() && (base + suffix).toUtf8().size() > MaxNameBytes)
        base.chop(base.size() > 1 && base.at(base.size() - 1).isLowSurrogate() ? 2 : 1);
    return base + suffix;
}

}  // namespace

QString readableSize(qint64 bytes)
{
    static const char *const units[] = {"B", "KB", "MB", "GB"};
    double value = double(bytes);
    int unit = 0;
    // 1536 becomes "1.5 KB". The loop stops at GB, the last unit, so 2048 GB stays in GB.
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    QString number = unit == 0 ? QString::number(bytes) : QString::number(value, 'f', 1);
    if (number.endsWith(QLatin1String(".0")))
        number.chop(2);
    return number + u' ' + QLatin1String(units[unit]);
}

QString safeFileName(const QString &stored)
{
    QString name;
    for (const QChar c : stored)
        name += refusedInName(c) ? u'_' : c;
    // Windows drops trailing dots and blanks; "." and ".." name folders
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    name = shortened(name);
    // A name made only of dots and blanks, such as "..", is empty by now and gets the fixed name.
    return name.trimmed().isEmpty() ? QStringLiteral("未命名文件") : name;
}

Read readForStoring(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    // The size is checked before reading, so an oversized file is not loaded into memory. A file
    // of exactly `limit` bytes is accepted.
    if (info.size() > limit)
        return {{},
                QStringLiteral("文件“%1”大小为 %2，超过了允许的 %3，不能保存到数据库。")
                    .arg(info.fileName(), readableSize(info.size()), readableSize(limit))};
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // One check covers a failed open and a read that broke off, so partial bytes are not returned.
    // An empty file is no error: callers must test `refusal`, not whether `bytes` is empty.
    if (file.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("无法读取文件“%1”：%2").arg(info.fileName(), file.errorString())};
    return {bytes, {}};
}

QString privateFolder()
{
    // QTemporaryDir makes it readable by its owner only
    static const QTemporaryDir folder(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                          .filePath(QStringLiteral("pact-files-XXXXXX")));
    // The folder is made on the first call and reused afterwards. A failure is kept too: later
    // calls in the same run return empty without trying again.
    return folder.isValid() ? folder.path() : QString();
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). After a short
    // write commit() is skipped, and an existing file at `path` stays as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

bool writeOrSay(QWidget *parent, const QString &path, const QByteArray &bytes)
{
    QString error;
    if (write(path, bytes, &error))
        return true;
    Msg::error(parent, QStringLiteral("文件“%1”保存失败：%2").arg(QDir::toNativeSeparators(path), error));
    return false;
}

QString copyForOpening(const QString &storedName, const QByteArray &bytes, QString *error)
{
    const QString base = privateFolder();
    // The subfolder is named by the hash of the content: different files with one name get
    // separate folders, while opening the same file again under the same name reuses its path.
    const QString own = contractfiles::sha256Of(bytes);
    if (base.isEmpty() || !QDir(base).mkpath(own)) {
        *error = QStringLiteral("无法建立临时文件夹");
        return {};
    }
    const QString path = QDir(base).filePath(own + u'/' + safeFileName(storedName));
    return write(path, bytes, error) ? path : QString();
}

QString openCopy(const QString &storedName, const QByteArray &bytes)
{
    QString error;
    const QString copy = copyForOpening(storedName, bytes, &error);
    if (copy.isEmpty())
        return QStringLiteral("无法打开文件“%1”：%2").arg(storedName, error);
    const BusyCursor busy;
    QDesktopServices::openUrl(QUrl::fromLocalFile(copy));
    return {};
}

}  // namespace filecopies
