#include "common/db/datasetcolumn.h"

#include <limits>

namespace {

// Columns with few distinct texts (status, currency, class, people) keep one copy of each; past
// this many the column is taken for one of mostly distinct texts and stops looking.
constexpr int MostShared = 256;

template <typename T> const T &held(const QVariant &value)
{
    return *static_cast<const T *>(value.constData());
}

}  // namespace

DatasetColumn::DatasetColumn(QMetaType nullType) : m_nullType(nullType)
{}

void DatasetColumn::reserve(size_t records)
{
    m_null.reserve(records);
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
    m_null.push_back(1);
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Money:
        m_numbers.emplace_back();
        break;
    case Kind::Text:
        m_texts.emplace_back();
        break;
    case Kind::Variant:
        m_variants.emplace_back();
        break;
    case Kind::Empty:
        break;
    }
    set(size() - 1, value);
}

void DatasetColumn::set(size_t record, const QVariant &value)
{
    if (value.isNull()) {
        if (m_kind == Kind::Variant)
            m_variants[record] = value;
        m_null[record] = 1;
        return;
    }
    const Kind kind = kindOf(value);
    if (m_kind == Kind::Empty)
        adopt(kind);
    else if (kind != m_kind && m_kind != Kind::Variant)
        becomeVariants();
    store(record, value);
    m_null[record] = 0;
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
        return value.typeId() == qMetaTypeId<Money>() ? Kind::Money : Kind::Variant;
    }
}

void DatasetColumn::adopt(Kind kind)
{
    m_kind = kind;
    const size_t records = size();
    m_numbers.resize(kind == Kind::Integer || kind == Kind::Money ? records : 0);
    m_texts.resize(kind == Kind::Text ? records : 0);
    m_variants.resize(kind == Kind::Variant ? records : 0);
    reserve(m_null.capacity());
}

void DatasetColumn::becomeVariants()
{
    std::vector<QVariant> values;
    values.reserve(m_null.capacity());
    for (size_t r = 0; r < size(); ++r)
        values.push_back(value(r));
    m_kind = Kind::Variant;
    m_variants.swap(values);
    m_numbers = {};
    m_texts = {};
    m_chars = {};
    m_shared.clear();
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
// its old text keep it.
DatasetColumn::TextRef DatasetColumn::storeText(const QString &text)
{
    if (m_sharing) {
        const auto known = m_shared.constFind(text);
        if (known != m_shared.constEnd())
            return *known;
    }
    const TextRef ref{quint32(m_chars.size()), quint32(text.size())};
    const auto *characters = reinterpret_cast<const char16_t *>(text.constData());
    m_chars.insert(m_chars.end(), characters, characters + text.size());
    if (m_sharing) {
        m_sharing = m_shared.size() < MostShared;
        if (m_sharing)
            m_shared.insert(text, ref);
        else
            m_shared.clear();
    }
    return ref;
}

QString DatasetColumn::text(size_t record) const
{
    const TextRef ref = m_texts[record];
    return QString(reinterpret_cast<const QChar *>(m_chars.data() + ref.start), qsizetype(ref.length));
}

QVariant DatasetColumn::value(size_t record) const
{
    if (m_kind == Kind::Variant)
        return m_variants[record];
    if (isNull(record))
        return QVariant(m_nullType);
    switch (m_kind) {
    case Kind::Integer:
        return QVariant(m_numbers[record]);
    case Kind::Money:
        return QVariant::fromValue(Money::fromUnits(m_numbers[record]));
    case Kind::Text:
        return QVariant(text(record));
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
    if (m_kind != Kind::Variant)
        return m_numbers[record];
    const QVariant &v = m_variants[record];
    return v.typeId() == qMetaTypeId<Money>() ? held<Money>(v).units() : v.toLongLong();
}

double DatasetColumn::inexactKey(size_t record) const
{
    return m_variants[record].toDouble();
}

QString DatasetColumn::textKey(size_t record) const
{
    if (m_kind != Kind::Text || isNull(record))
        return value(record).toString();
    const TextRef ref = m_texts[record];
    return QString::fromRawData(reinterpret_cast<const QChar *>(m_chars.data() + ref.start), qsizetype(ref.length));
}
