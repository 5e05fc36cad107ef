/*
 * Reads the entries of a zip file into memory through one minizip handle that stays open for the
 * object's lifetime. The handle has a single current entry: part() and names() move it although
 * they are const, and current() reads whatever entry was selected last. So one object must not be
 * used from two threads at once.
 */
#include "common/text/zipparts.h"

#include <QFile>

ZipParts::ZipParts(const QString &file, qint64 maxPartBytes)
    : m_zip(unzOpen64(QFile::encodeName(file).constData())), m_maxPartBytes(maxPartBytes)
{
    // Throwing here means the destructor does not run, and there is no handle to close.
    if (!m_zip)
        throw Damaged();
}

ZipParts::~ZipParts()
{
    unzClose(m_zip);
}

std::optional<QByteArray> ZipParts::part(const QString &name) const
{
    if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK)
        return std::nullopt;
    return current();
}

QStringList ZipParts::names() const
{
    QStringList found;
    for (int at = unzGoToFirstFile(m_zip); at == UNZ_OK; at = unzGoToNextFile(m_zip)) {
        char name[512];
        if (unzGetCurrentFileInfo64(m_zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw Damaged();
        found << QString::fromUtf8(name);
    }
    return found;
}

QByteArray ZipParts::current() const
{
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        tooLarge(info.uncompressed_size) || unzOpenCurrentFile(m_zip) != UNZ_OK)
        throw Damaged();
    QByteArray data;
    char buffer[65536];
    int got = 0;
    while ((got = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
        data.append(buffer, got);
        // Stops at most one buffer past the limit; the check after the loop then rejects the part.
        if (tooLarge(quint64(data.size())))
            break;
    }
    // a wrong checksum shows only when the part is closed
    if (unzCloseCurrentFile(m_zip) != UNZ_OK || got < 0 || tooLarge(quint64(data.size())))
        throw Damaged();
    return data;
}
