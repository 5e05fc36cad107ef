/*
 * Reads the first worksheet of an Excel 97-2003 .xls file into a Sheet of texts. workbookStream()
 * takes the Workbook stream out of the compound file, readGlobals() walks it from the start for
 * the shared strings, number formats and sheet offset, and SheetReader then starts at that offset
 * and resolves cells against those Globals. Records cuts the stream into records, and Cursor hides
 * where one runs on into CONTINUE records. Both work on views of one QByteArray, which must
 * outlive them.
 */
#include "client/output/biff8sheet.h"

#include "client/output/sheet.h"
#include "client/output/workbookcells.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

using namespace workbookcells;

namespace {

enum Record : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Continue = 0x003C,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    RString = 0x00D6,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Rk = 0x027E,
    Format = 0x041E,
    Bof = 0x0809,
};

// ---- the compound file

[[noreturn]] void failOldVersion()
{
    throw WorkbookError(QStringLiteral("不支持Excel 95或更早的格式，请在Excel中另存为.xls或.xlsx"));
}

// libgsf hands out reference-counted GObjects; this deleter drops the reference on each way out,
// exceptions included.
struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
using InputPtr = std::unique_ptr<GsfInput, GObjectUnref>;
using InfilePtr = std::unique_ptr<GsfInfile, GObjectUnref>;

// Names in a compound file are compared without regard to case.
int childIndex(GsfInfile *ole, const char *name)
{
    for (int i = 0; i < gsf_infile_num_children(ole); ++i)
        if (qstricmp(gsf_infile_name_by_index(ole, i), name) == 0)
            return i;
    return -1;
}

QByteArray workbookStream(const QString &file)
{
    static std::once_flag initialised;
    // libgsf must be initialised before its first use, and call_once keeps that to a single time
    // even with several threads.
    std::call_once(initialised, gsf_init);
    GError *error = nullptr;
    const InputPtr input(gsf_input_stdio_new(QFile::encodeName(file).constData(), &error));
    if (!input) {
        // Frees the error and sets the pointer back to null; GLib expects a null pointer when it
        // is passed to a call.
        g_clear_error(&error);
        throw WorkbookError(QStringLiteral("文件不存在或无法打开"));
    }
    const InfilePtr ole(gsf_infile_msole_new(input.get(), &error));
    if (!ole) {
        g_clear_error(&error);
        failDamaged();
    }
    const int book = childIndex(ole.get(), "Workbook");
    if (book < 0) {
        // Reached only without a Workbook stream. An encrypted .xlsx is a compound file as well,
        // and Book is the stream's name in older Excel files, so each gets its own message.
        if (childIndex(ole.get(), "EncryptionInfo") >= 0)  // an encrypted .xlsx
            failPassword();
        if (childIndex(ole.get(), "Book") >= 0)
            failOldVersion();
        throw WorkbookError(QStringLiteral("文件不是Excel工作簿"));
    }
    const InputPtr stream(gsf_infile_child_by_index(ole.get(), book));
    // A stream cannot be larger than the file that holds it. Checking this before the buffer is
    // allocated keeps a damaged size field from asking for a huge one.
    if (!stream || gsf_input_size(stream.get()) > gsf_input_size(input.get()))
        failDamaged();
    QByteArray data(gsf_input_size(stream.get()), Qt::Uninitialized);
    // An empty stream skips the read and is reported as damaged when Records looks for its first
    // header.
    if (!data.isEmpty() && !gsf_input_read(stream.get(), data.size(), reinterpret_cast<guint8 *>(data.data())))
        failDamaged();
    return data;
}

// ---- records

// Reads one record's data, running on into the CONTINUE records after it where a long string or
// the shared string table goes on.
class Cursor
{
public:
    explicit Cursor(QList<QByteArrayView> parts) : m_parts(std::move(parts)) {}

    quint8 u8() { return quint8(*take(1)); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    const uchar *bytes(qint64 count) { return reinterpret_cast<const uchar *>(take(count)); }
    double f64() { return qFromLittleEndian<double>(take(8)); }

    qint64 left() const
    {
        // Starts below zero because the current part is added in full: with parts of 10 and 6
        // bytes and m_at at 4 the result is -4 + 10 + 6 = 12.
        qint64 total = -m_at;
        for (qsizetype i = m_part; i < m_parts.size(); ++i)
            total += m_parts[i].size();
        return total;
    }

    void skip(qint64 count)
    {
        while (count > 0) {
            // Goes part by part: skipping 8 bytes with 3 left here takes 3, then 5 from the next
            // part. available() fails when the record runs out.
            const qint64 step = std::min<qint64>(count, available());
            m_at += step;
            count -= step;
        }
    }

    // A string of Excel 97: count, flags, optional rich text and phonetic parts, characters of one
    // or two bytes; where the characters run into a CONTINUE record it opens with fresh flags.
    QString string16() { return characters(u16()); }
    QString string8() { return characters(u8()); }

private:
    QString characters(int count)
    {
        // The optional run count and phonetic size stand between the flags and the characters, in
        // this order, although the data they measure comes after the characters.
        const quint8 flags = u8();
        const int runs = flags & 0x08 ? u16() : 0;
        const qint64 phonetic = flags & 0x04 ? u32() : 0;
        bool wide = flags & 0x01;
        QString text;
        text.reserve(count);
        while (count > 0) {
            // Must come before available(), which would move to the next part and leave its flags
            // byte to be read as a character. The width can change here in the middle of a string.
            if (m_at == m_parts[m_part].size())
                wide = u8() & 0x01;
            const int width = wide ? 2 : 1;
            // Whole characters that fit in this part: for 10 two-byte characters with 12 bytes
            // left it takes 6, and the other 4 follow the next flags byte.
            const int step = int(std::min<qint64>(count, available() / width));
            // Zero means that a single byte is left for a two-byte character.
            if (step == 0)
                failDamaged();
            const char *bytes = take(qint64(step) * width);
            // A one-byte character is the low half of a UTF-16 unit; going through uchar keeps
            // values from 0x80 up from turning negative.
            for (int i = 0; i < step; ++i)
                text += wide ? QChar(qFromLittleEndian<quint16>(bytes + 2 * qsizetype(i))) : QChar(uchar(bytes[i]));
            count -= step;
        }
        // Four bytes for each formatting run, then the phonetic data. Without this skip the next
        // string of the shared table would start in the wrong place.
        skip(qint64(runs) * 4 + phonetic);
        return text;
    }

    // Bytes left in the current part, moving to the next part when this one is used up.
    qint64 available()
    {
        // A loop rather than a single step, so that empty parts are passed over too.
        while (m_part < m_parts.size() && m_at == m_parts[m_part].size()) {
            if (m_part + 1 == m_parts.size())
                failDamaged();
            ++m_part;
            m_at = 0;
        }
        return m_parts[m_part].size() - m_at;
    }

    // Numbers are never split between two records.
    const char *take(qint64 count)
    {
        // The result points to contiguous bytes in the stream, so a value lying across two parts
        // is refused instead of being joined.
        if (available() < count)
            failDamaged();
        const char *bytes = m_parts[m_part].data() + m_at;
        m_at += count;
        return bytes;
    }

    QList<QByteArrayView> m_parts;
    qsizetype m_part = 0;
    qint64 m_at = 0;
};

class Records
{
public:
    Records(const QByteArray &stream, qint64 from) : m_stream(stream), m_at(from) {}

    // The next record; a stream that ends before its EOF record is damaged.
    quint16 next()
    {
        // The record's own type goes to m_type; the CONTINUE bodies below write theirs to the
        // local `type`, so the caller gets the type of the record they belong to.
        QList<QByteArrayView> parts{body(m_type)};
        quint16 type = 0;
        // The size test keeps peekType() from reading past the end of the stream.
        while (m_at + 4 <= m_stream.size() && peekType() == Continue)
            parts << body(type);
        // Replaces the previous Cursor, so a reference from data() is dead after the next call.
        // The position is already behind the record, and a reader may leave any of it unread.
        m_cursor = std::make_unique<Cursor>(parts);
        return m_type;
    }
    Cursor &data() { return *m_cursor; }

private:
    quint16 peekType() const { return qFromLittleEndian<quint16>(m_stream.constData() + m_at); }

    QByteArrayView body(quint16 &type)
    {
        // Also catches a sheet offset from the file that points beyond the stream.
        if (m_at < 0 || m_at + 4 > m_stream.size())
            failDamaged();
        type = qFromLittleEndian<quint16>(m_stream.constData() + m_at);
        // The size excludes the four header bytes: a record of size 8 moves the position on by 12.
        const quint16 size = qFromLittleEndian<quint16>(m_stream.constData() + m_at + 2);
        if (m_at + 4 + size > m_stream.size())
            failDamaged();
        const QByteArrayView view(m_stream.constData() + m_at + 4, size);
        m_at += 4 + size;
        return view;
    }

    const QByteArray &m_stream;
    qint64 m_at;
    quint16 m_type = 0;
    std::unique_ptr<Cursor> m_cursor;
};

void expectBof(Records &records)
{
    if (records.next() != Bof)
        failDamaged();
    // 0x0600 is the BIFF8 version number, and the reader below understands only that layout.
    if (records.data().u16() != 0x0600)
        failOldVersion();
}

// ---- the workbook's globals

struct Globals
{
    bool from1904 = false;
    QStringList strings;
    QList<NumberKind> kinds;  // by XF index
    qint64 firstSheet = -1;   // stream offset of the first worksheet's BOF
};

Globals readGlobals(const QByteArray &stream)
{
    Globals globals;
    QHash<int, QString> codes;
    QList<int> formats;
    Records records(stream, 0);
    expectBof(records);
    // Needs no end test of its own, because next() fails when the stream stops before an EOF
    // record.
    for (quint16 type; (type = records.next()) != Eof;) {
        Cursor &data = records.data();
        switch (type) {
        case FilePass:
            // FILEPASS marks an encrypted workbook, so reading stops before scrambled bytes are
            // taken for strings.
            failPassword();
        case DateMode:
            globals.from1904 = data.u16() == 1;
            break;
        case Format: {
            const int id = data.u16();
            codes.insert(id, data.string16());
            break;
        }
        case Xf:
            // The format id follows a two-byte font index. Ids are appended in file order, so the
            // position in `formats` is the XF index that cells refer to.
            data.skip(2);
            formats << data.u16();
            break;
        case BoundSheet: {
            const qint64 offset = data.u32();
            // Steps over the visibility byte, so a hidden worksheet counts as the first one too.
            data.skip(1);
            if (data.u8() == 0 && globals.firstSheet < 0)  // 0: a worksheet, not a chart or macro sheet
                globals.firstSheet = offset;
            break;
        }
        case Sst: {
            // The first count covers all uses in the workbook; the second, read next, is the
            // number of strings stored here. A count too high for the data ends in a damaged-file
            // error from the Cursor.
            data.skip(4);
            const quint32 count = data.u32();
            for (quint32 i = 0; i < count; ++i)
                globals.strings << data.string16();
            break;
        }
        default:
            break;
        }
    }
    // Done after the loop so that all FORMAT records are known, wherever they stand relative to
    // the XF records.
    for (int id : formats)
        globals.kinds << formatKind(id, codes);
    return globals;
}

// ---- the worksheet's cells

// RK: a 30-bit integer or the top of a double, perhaps to be divided by 100.
double rkValue(quint32 rk)
{
    double value;
    // Bit 1 chooses the integer form and bit 0 the division: 0x1EE gives 123 and 0x1EF gives 1.23.
    if (rk & 0x02) {
        // Made signed before the shift, so negative numbers keep their sign: 0xFFFFFFFE gives -1.
        value = double(qint32(rk) >> 2);
    } else {
        // The upper 30 bits become the top of a double whose other bits are zero, so 0x3FF00000
        // gives 1.0.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, 8);
    }
    return rk & 0x01 ? value / 100 : value;
}

class SheetReader
{
public:
    explicit SheetReader(const Globals &globals) : m_globals(globals) {}

    Sheet read(const QByteArray &stream)
    {
        Records records(stream, m_globals.firstSheet);
        expectBof(records);
        // charts on the sheet come as BOF … EOF inside it
        for (int depth = 1; depth > 0;) {
            // The depth starts at 1 because expectBof() has already taken the sheet's own BOF. An
            // embedded chart raises it to 2, and its records are not read as cells.
            const quint16 type = records.next();
            if (type == Bof)
                ++depth;
            else if (type == Eof)
                --depth;
            else if (depth == 1)
                readCell(type, records.data());
        }
        return m_grid.sheet();
    }

private:
    void readCell(quint16 type, Cursor &data)
    {
        // A STRING record carries no row or column, so it is handled before those are read and
        // uses the place readFormula() left.
        if (type == String) {
            m_grid.set(m_formulaRow, m_formulaColumn, data.string16());
            m_formulaRow = m_formulaColumn = -1;
            return;
        }
        // The records let through begin with row and column; others would yield nonsense
        // positions.
        if (type != LabelSst && type != Label && type != RString && type != Number && type != Rk && type != MulRk &&
            type != BoolErr && type != Formula)
            return;
        const int row = data.u16();
        const int column = data.u16();
        // MULRK has an XF for each cell instead of one after the column, so it branches off before
        // that read.
        if (type == MulRk) {
            readMulRk(data, row, column);
            return;
        }
        const int xf = data.u16();
        switch (type) {
        case LabelSst:
            // value() gives an empty text for an index outside the shared table.
            m_grid.set(row, column, m_globals.strings.value(data.u32()));
            break;
        case Label:
        case RString:
            m_grid.set(row, column, data.string16());
            break;
        case Number:
            setNumber(row, column, xf, data.f64());
            break;
        case Rk:
            setNumber(row, column, xf, rkValue(data.u32()));
            break;
        case BoolErr: {
            const quint8 value = data.u8();
            // The value byte comes first and the byte read here tells whether it is an error code
            // or a boolean, hence the separate read above.
            m_grid.set(row, column, data.u8() ? errorText(value) : booleanText(value));
            break;
        }
        case Formula:
            readFormula(data, row, column, xf);
            break;
        }
    }

    // XF and RK of each cell, then the last column
    void readMulRk(Cursor &data, int row, int first)
    {
        // Leaves out the two bytes of the last column; each cell takes 2 + 4 bytes. With 20 bytes
        // left that makes (20 - 2) / 6 = 3 cells.
        const qint64 count = (data.left() - 2) / 6;
        for (qint64 i = 0; i < count; ++i) {
            const int xf = data.u16();
            setNumber(row, first + int(i), xf, rkValue(data.u32()));
        }
    }

    // The cached result: a number, or a marker 0xFFFF in its last two bytes and the kind in its first.
    void readFormula(Cursor &data, int row, int column, int xf)
    {
        const uchar *bytes = data.bytes(8);
        // As a double, 0xFFFF in the top bytes would be a NaN, so the marker cannot be mistaken
        // for an ordinary number.
        if (qFromLittleEndian<quint16>(bytes + 6) != 0xFFFF) {
            setNumber(row, column, xf, qFromLittleEndian<double>(bytes));
            return;
        }
        switch (bytes[0]) {
        case 0:  // the text comes in the STRING record after it
            m_formulaRow = row;
            m_formulaColumn = column;
            break;
        case 1:
            m_grid.set(row, column, booleanText(bytes[2]));
            break;
        case 2:
            m_grid.set(row, column, errorText(bytes[2]));
            break;
        default:
            break;
        }
    }

    void setNumber(int row, int column, int xf, double value)
    {
        // An XF index outside the list falls back to Plain, so the number is still shown.
        m_grid.set(row, column, cellText(value, m_globals.kinds.value(xf, NumberKind::Plain), m_globals.from1904));
    }

    const Globals &m_globals;
    CellGrid m_grid;
    int m_formulaRow = -1;
    int m_formulaColumn = -1;
};

}  // namespace

Sheet readBiff8FirstSheet(const QString &file)
{
    const QByteArray stream = workbookStream(file);
    const Globals globals = readGlobals(stream);
    // A workbook with no worksheet, for instance with chart sheets alone, gives an empty Sheet and
    // no error.
    if (globals.firstSheet < 0)
        return Sheet();
    // Goes over the same stream again from the sheet's offset; the globals have to be complete
    // first, because LABELSST cells hold just an index into the shared strings.
    return SheetReader(globals).read(stream);
}
