/*
 * Keeps a column's values in the array that fits their kind: numbers for integers and money,
 * references into one character buffer for texts, QVariants for the rest. The typed appends push
 * straight into that array. When one returns false, the value goes through append(), which adds a
 * placeholder, and set(), which picks the kind or turns the column into variants. NULL flags are
 * kept apart and exist only once a NULL has been stored. The array in use must stay as long as
 * m_size, because records are plain indexes into it. For sorting, order() tells which of the key
 * functions applies.
 */
#include "common/db/datasetcolumn.h"

#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace {

// Reads the payload with no conversion or check, so the caller must have tested the type first.
// The reference lasts only as long as the variant is left unchanged.
template <typename T> const T &held(const QVariant &value)
{
    return *static_cast<const T *>(value.constData());
}

}  // namespace

void DatasetColumn::reset(QMetaType nullType)
{
    m_kind = Kind::Empty;
    m_nullType = nullType;
    m_size = 0;
    m_expected = 0;
    m_null.clear();
    m_numbers.clear();
    m_texts.clear();
    m_chars.clear();
    // It refers to characters just cleared; if kept, the next text would be compared with them.
    m_lastText = {};
    m_variants.clear();
}

void DatasetColumn::reserve(size_t records)
{
    // Remembered as well, because an Empty column has no array to reserve yet; adopt() uses the
    // number later.
    m_expected = records;
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Money:
        m_numbers.reserve(records);
        break;
    case Kind::Text:
        m_texts.reserve(records);
        break;
    case Kind::Variant:
        m_variants.reserve(records);
        break;
    case Kind::Empty:
        break;
    }
}

void DatasetColumn::append(const QVariant &value)
{
    if (appendFast(value))
        return;
    // The size grows before set() runs: markNull() may create the flags at this size, and set()
    // indexes the new record. An Empty column only counts it, so leading NULLs take no storage.
    ++m_size;
    if (!m_null.empty())
        m_null.push_back(0);
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Money:
        m_numbers.push_back(0);
        break;
    case Kind::Text:
        m_texts.push_back(TextRef{});
        break;
    case Kind::Variant:
        m_variants.emplace_back();
        break;
    case Kind::Empty:
        break;
    }
    set(m_size - 1, value);
}

// Whether the next value of `kind` can go in without a QVariant; an empty column takes the kind.
bool DatasetColumn::holds(Kind kind)
{
    // adopt() first fills in the leading NULLs. After two NULLs the first integer finds two
    // placeholders and is pushed at index 2, its own record.
    if (m_kind == Kind::Empty)
        adopt(kind);
    return m_kind == kind;
}

void DatasetColumn::appended()
{
    ++m_size;
    if (!m_null.empty())
        m_null.push_back(0);
}

bool DatasetColumn::roomFor(qsizetype characters) const
{
    // A TextRef has a 32-bit start and length. The check comes before decoding or comparing, so it
    // counts UTF-8 bytes as units and a repeated text as new.
    return m_chars.size() + size_t(characters) <= std::numeric_limits<quint32>::max();
}

bool DatasetColumn::appendMoney(Money money)
{
    if (!holds(Kind::Money))
        return false;
    m_numbers.push_back(money.units());
    appended();
    return true;
}

bool DatasetColumn::appendInteger(qint64 number)
{
    if (!holds(Kind::Integer))
        return false;
    m_numbers.push_back(number);
    appended();
    return true;
}

bool DatasetColumn::appendText(QStringView text)
{
    if (!holds(Kind::Text) || !roomFor(text.size()))
        return false;
    m_texts.push_back(storeText(text));
    appended();
    return true;
}

bool DatasetColumn::appendUtf8(const char *bytes, qsizetype size)
{
    if (!holds(Kind::Text) || !roomFor(size))
        return false;
    // decoded in place: UTF-16 never takes more units than UTF-8 has bytes
    const size_t start = m_chars.size();
    // Space is taken for the worst case and cut back below: "é" is two bytes, so two units are
    // added, one is filled and the buffer shrinks to start + 1. A repeated or empty text shrinks
    // it to start.
    QChar *const first = reinterpret_cast<QChar *>(m_chars.extend(size_t(size)));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QChar *const end = utf8.appendToBuffer(first, QByteArrayView(bytes, size));
    const TextRef ref{quint32(start), quint32(end - first)};
    if (ref.length == 0 || textOf(ref) == textOf(m_lastText)) {
        m_chars.resize(start);
        m_texts.push_back(ref.length == 0 ? TextRef{} : m_lastText);
    } else {
        m_chars.resize(start + ref.length);
        m_texts.push_back(m_lastText = ref);
    }
    appended();
    return true;
}

// One more value of the column's kind: what nearly every value of a list read through a QVariant is.
bool DatasetColumn::appendFast(const QVariant &value)
{
    // NULLs, money, narrower integers and the first value of an Empty column take the slower way
    // through set().
    if (value.isNull())
        return false;
    if (m_kind == Kind::Text && value.typeId() == QMetaType::QString)
        return appendText(held<QString>(value));
    if (m_kind == Kind::Integer && value.typeId() == QMetaType::LongLong)
        return appendInteger(held<qlonglong>(value));
    return false;
}

void DatasetColumn::set(size_t record, const QVariant &value)
{
    if (value.isNull()) {
        // A NULL does not decide or change the kind. Other kinds leave the old entry in place
        // behind the flag, but value() reads a Variant column directly, so there the NULL itself
        // must be stored.
        if (m_kind == Kind::Variant)
            m_variants[record] = value;
        markNull(record, true);
        return;
    }
    const Kind kind = kindOf(value);
    if (m_kind == Kind::Empty)
        adopt(kind);
    else if (kind != m_kind && m_kind != Kind::Variant)
        becomeVariants();
    store(record, value);
    markNull(record, false);
}

void DatasetColumn::markNull(size_t record, bool null)
{
    if (m_null.empty()) {
        if (!null)
            return;
        // The flags appear with the first NULL, zero for the records already there; until then
        // isNull() answers from the empty array.
        m_null.resize(m_size, 0);
    }
    m_null[record] = null ? 1 : 0;
}

DatasetColumn::Kind DatasetColumn::kindOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Kind::Integer;
    case QMetaType::QString:
        return Kind::Text;
    default:
        // Money's type id is registered at run time, so it cannot be a case label. Unlisted types,
        // such as doubles and unsigned 64-bit integers, become Variant.
        return value.typeId() == qMetaTypeId<Money>() ? Kind::Money : Kind::Variant;
    }
}

void DatasetColumn::adopt(Kind kind)
{
    // Set before reserve(), which chooses the array by kind. The resizes then give earlier NULLs
    // their entries; called from append(), m_size already includes the new record.
    m_kind = kind;
    reserve(std::max(m_expected, m_size));
    m_numbers.resize(kind == Kind::Integer || kind == Kind::Money ? m_size : 0);
    m_texts.resize(kind == Kind::Text ? m_size : 0);
    m_variants.resize(kind == Kind::Variant ? m_size : 0);
}

void DatasetColumn::becomeVariants()
{
    std::vector<QVariant> values;
    values.reserve(std::max(m_expected, m_size));
    // value() reads by the old kind, so m_kind may change only after this loop. Integers 5 and 7
    // become variants 5 and 7, and NULLs keep their type. Only reset() leaves the Variant kind
    // again.
    for (size_t r = 0; r < m_size; ++r)
        values.push_back(value(r));
    m_kind = Kind::Variant;
    m_variants.swap(values);
    m_numbers.release();
    m_texts.release();
    m_chars.release();
}

void DatasetColumn::store(size_t record, const QVariant &value)
{
    switch (m_kind) {
    case Kind::Integer:
        m_numbers[record] = value.toLongLong();
        break;
    case Kind::Money:
        m_numbers[record] = held<Money>(value).units();
        break;
    case Kind::Text: {
        const QString &text = held<QString>(value);
        // A text that would pass the 32-bit limit turns the whole column into variants rather than
        // being cut. `text` belongs to the caller's value, so it survives the release of the
        // buffer.
        if (m_chars.size() + size_t(text.size()) > std::numeric_limits<quint32>::max()) {
            becomeVariants();
            m_variants[record] = value;
        } else {
            m_texts[record] = storeText(text);
        }
        break;
    }
    case Kind::Variant:
        m_variants[record] = value;
        break;
    case Kind::Empty:
        break;
    }
}

// Texts are only ever added: a record that changes gets new characters, so the records that shared
// its old text keep it. A text equal to the one stored last (a run of one status, one person) is not
// stored again; looking further back would cost every value a lookup to save a few megabytes on
// the largest list.
DatasetColumn::TextRef DatasetColumn::storeText(QStringView text)
{
    // m_lastText is left alone, so an empty text between two equal ones does not break the run.
    if (text.isEmpty())
        return {};
    if (text == textOf(m_lastText))
        return m_lastText;
    // Example from an empty buffer: "ab", "ab", "cd" give {0,2}, {0,2}, {2,2} and four stored
    // characters.
    const TextRef ref{quint32(m_chars.size()), quint32(text.size())};
    const auto *characters = reinterpret_cast<const char16_t *>(text.constData());
    m_chars.append(characters, size_t(text.size()));
    return m_lastText = ref;
}

QStringView DatasetColumn::textOf(TextRef ref) const
{
    return QStringView(m_chars.data() + ref.start, qsizetype(ref.length));
}

QVariant DatasetColumn::value(size_t record) const
{
    if (m_kind == Kind::Variant)
        return m_variants[record];
    // Tested before the arrays are read, since a NULL record may still have a placeholder or its
    // former value there.
    if (isNull(record))
        return QVariant(m_nullType);
    switch (m_kind) {
    case Kind::Integer:
        return QVariant(m_numbers[record]);
    case Kind::Money:
        return QVariant::fromValue(Money::fromUnits(m_numbers[record]));
    case Kind::Text:
        return QVariant(textOf(m_texts[record]).toString());
    default:
        return {};
    }
}

std::optional<Money> DatasetColumn::money(size_t record) const
{
    if (isNull(record))
        return {};
    if (m_kind == Kind::Money)
        return Money::fromUnits(m_numbers[record]);
    if (m_kind == Kind::Variant && m_variants[record].typeId() == qMetaTypeId<Money>())
        return held<Money>(m_variants[record]);
    return {};
}

const QVariant *DatasetColumn::firstValue() const
{
    for (const QVariant &v : m_variants) {
        if (!v.isNull())
            return &v;
    }
    return nullptr;
}

DatasetColumn::Order DatasetColumn::order() const
{
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Money:
        return Order::Exact;
    case Kind::Variant:
        // The first value that is not NULL decides for the whole column, even when later ones are
        // of other types.
        if (const QVariant *first = firstValue()) {
            const int type = first->typeId();
            if (type == qMetaTypeId<Money>() || type == QMetaType::LongLong)
                return Order::Exact;
            if (type == QMetaType::Double)
                return Order::Inexact;
        }
        return Order::Text;
    default:
        return Order::Text;
    }
}

qint64 DatasetColumn::exactKey(size_t record) const
{
    // Call only when order() gives Exact: a Text or Empty column has no numbers to index. Money
    // compares by its units.
    if (m_kind != Kind::Variant)
        return m_numbers[record];
    const QVariant &v = m_variants[record];
    return v.typeId() == qMetaTypeId<Money>() ? held<Money>(v).units() : v.toLongLong();
}

double DatasetColumn::inexactKey(size_t record) const
{
    return m_variants[record].toDouble();
}

int DatasetColumn::textLength(size_t record) const
{
    if (m_kind != Kind::Text)
        return -1;
    // A NULL counts as 0 in a Text column, but a column holding nothing but NULLs is still Empty
    // and gives -1.
    return isNull(record) ? 0 : int(m_texts[record].length);
}

QString DatasetColumn::textKey(size_t record) const
{
    if (m_kind != Kind::Text || isNull(record))
        return value(record).toString();
    const QStringView view = textOf(m_texts[record]);
    // Shares the buffer instead of copying, which keeps sorting cheap; the key must be dropped
    // before the column is changed or destroyed.
    return QString::fromRawData(view.data(), view.size());
}
