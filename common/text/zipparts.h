#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include <unzip.h>

// The parts of a zip package (.docx, .xlsx), through minizip, not QuaZip: QuaZip carries its own
// copy of minizip's functions, and libxlsxwriter in the same program would bind to the wrong one.
class ZipParts
{
public:
    // Thrown for a file that is no zip, or a part that cannot be read.
    struct Damaged
    {
    };

    // A part unpacking to more than `maxPartBytes` is damaged (0: no limit); its declared size is
    // checked first and the bytes read are counted too, since a header may lie.
    explicit ZipParts(const QString &file, qint64 maxPartBytes = 0);
    ~ZipParts();
    ZipParts(const ZipParts &) = delete;
    ZipParts &operator=(const ZipParts &) = delete;

    // Part names are case-insensitive in these packages. Nothing when the part is not there.
    std::optional<QByteArray> part(const QString &name) const;
    QStringList names() const;

private:
    QByteArray current() const;
    bool tooLarge(quint64 bytes) const { return m_maxPartBytes > 0 && bytes > quint64(m_maxPartBytes); }

    unzFile m_zip;
    qint64 m_maxPartBytes;
};
