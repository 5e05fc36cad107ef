/*
 * Builds short codes by way of the text's GBK bytes. On first use a resource is parsed into
 * entries of four fields, indexed by a character's two bytes. The conversion then walks the
 * encoded text, keeps single bytes below 128 and appends the chosen field for each pair it finds.
 */
#include "client/foundation/shortcode.h"

#include "common/text/gbk.h"
#include "common/text/trim.h"

#include <QFile>
#include <QHash>

#include <array>

namespace shortcode {
namespace {

quint16 codeOf(char first, char second)
{
    // Bytes 0xD6 and 0xD0 give 0xD6D0. The casts to quint8 keep a negative char from spreading its
    // sign into the high byte.
    return quint16(quint8(first) << 8 | quint8(second));
}

// Fields 1 to 4 of a line, indexed by the character's two GBK bytes.
class Table
{
public:
    Table()
    {
        QFile file(QStringLiteral(":/mywb.txt"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("short-code table missing from the resources");
        const QStringList lines = gbk::decode(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (const QString &line : lines)
            addLine(line);
    }

    // The pointer leads into m_entries, which grows only in the constructor and so never moves
    // afterwards.
    const std::array<QString, 4> *find(quint16 code) const
    {
        const auto it = m_byCode.constFind(code);
        return it == m_byCode.constEnd() ? nullptr : &m_entries[size_t(*it)];
    }

private:
    void addLine(const QString &line)
    {
        static const QString markers = QStringLiteral("①②③④");
        const int m1 = line.indexOf(markers[0]);
        const int m2 = line.indexOf(markers[1], m1 + 1);
        const int m3 = line.indexOf(markers[2], m2 + 1);
        const int m4 = line.indexOf(markers[3], m3 + 1);
        // Both characters must stand before the first marker, hence at least index 2; a line
        // lacking a marker is skipped.
        if (m1 < 2 || m2 < 0 || m3 < 0 || m4 < 0)
            return;
        // "甲乙①a②b③c④d" has its markers at 2, 4, 6 and 8, which gives the fields a, b, c and d.
        m_entries.push_back({line.mid(m1 + 1, m2 - m1 - 1).trimmed(), line.mid(m2 + 1, m3 - m2 - 1).trimmed(),
                             line.mid(m3 + 1, m4 - m3 - 1).trimmed(), line.mid(m4 + 1).trimmed()});
        const int entry = int(m_entries.size() - 1);
        for (const QString &character : {line.left(1), line.mid(1, 1)}) {
            const QByteArray bytes = gbk::encode(character);
            // A character that does not encode to two bytes gets 0 and is not indexed.
            const quint16 code = bytes.size() == 2 ? codeOf(bytes[0], bytes[1]) : 0;
            if (code && !m_byCode.contains(code))  // the first line wins
                m_byCode.insert(code, entry);
        }
    }

    std::vector<std::array<QString, 4>> m_entries;
    QHash<quint16, int> m_byCode;
};

const Table &table()
{
    static const Table instance;
    return instance;
}

}  // namespace

QString of(const QString &text, Field field)
{
    const Table &t = table();
    const QByteArray bytes = gbk::encode(text);
    // Field starts at 1 and the array at 0: PinyinInitial, 3, reads element 2.
    const int fieldIndex = int(field) - 1;
    QString result;
    for (int i = 0; i < bytes.size(); ++i) {
        const auto byte = quint8(bytes[i]);
        if (byte < 128) {
            result += QChar(byte);
            continue;
        }
        if (i + 1 >= bytes.size())
            break;
        if (const auto *entry = t.find(codeOf(bytes[i], bytes[i + 1])))
            result += (*entry)[size_t(fieldIndex)];
        // The second byte is skipped even for an unknown character. In GBK it can lie below 128
        // and would otherwise be added as a letter or sign.
        ++i;
    }
    return trimBlanks(result);
}

}  // namespace shortcode
