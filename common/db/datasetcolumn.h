#pragma once
#include "common/db/money.h"
#include "common/db/podvector.h"

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>
#include <vector>

// One column of a Dataset, for every record it holds. Values are kept by kind rather than one
// QVariant per cell: integers (ids, bits, counts) and money (its ten-thousandths) as 64-bit numbers,
// texts in one buffer of characters. The first value decides the kind; a value of another kind turns
// the column into plain QVariants, so it still takes anything.
class DatasetColumn
{
public:
    // How the values of the column compare when the list is sorted.
    enum class Order { Exact, Inexact, Text };

    // Empties the column for new records; the storage it had is kept for them (a list is opened
    // again on every search). nullType: the type a NULL of the column reports (the driver's type).
    void reset(QMetaType nullType);
    void reserve(size_t records);

    size_t size() const { return m_size; }
    void append(const QVariant &value);
    // Appends a value without a QVariant, as long as the column holds its kind (or nothing yet);
    // false otherwise, and the caller appends it as a QVariant.
    bool appendMoney(Money money);
    bool appendInteger(qint64 number);
    bool appendText(QStringView text);
    // Decodes UTF-8 straight into the column's characters.
    bool appendUtf8(const char *bytes, qsizetype size);
    void set(size_t record, const QVariant &value);
    QVariant value(size_t record) const;
    bool isNull(size_t record) const { return !m_null.empty() && m_null[record] != 0; }
    // The money of a record, when it holds money.
    std::optional<Money> money(size_t record) const;

    Order order() const;
    qint64 exactKey(size_t record) const;
    double inexactKey(size_t record) const;
    // A view of the stored text where there is one: valid until the column changes.
    QString textKey(size_t record) const;
    // How many characters the record's value has when it is text; -1 when it is of another kind.
    int textLength(size_t record) const;

private:
    enum class Kind { Empty, Integer, Money, Text, Variant };
    struct TextRef
    {
        quint32 start = 0;
        quint32 length = 0;
    };

    static Kind kindOf(const QVariant &value);
    bool appendFast(const QVariant &value);
    bool holds(Kind kind);
    void appended();
    bool roomFor(qsizetype characters) const;
    void adopt(Kind kind);
    void becomeVariants();
    void markNull(size_t record, bool null);
    void store(size_t record, const QVariant &value);
    TextRef storeText(QStringView text);
    QStringView textOf(TextRef ref) const;
    const QVariant *firstValue() const;

    Kind m_kind = Kind::Empty;
    QMetaType m_nullType;
    size_t m_size = 0;
    size_t m_expected = 0;
    PodVector<char> m_null;       // empty while the column has no NULL
    PodVector<qint64> m_numbers;  // Integer and Money
    PodVector<TextRef> m_texts;   // Text
    PodVector<char16_t> m_chars;  // the characters of every stored text
    TextRef m_lastText;
    std::vector<QVariant> m_variants;  // Variant
};
