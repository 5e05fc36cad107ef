#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Dialect;

// The where clause of a search form: one condition per filled criterion, joined with "and", in
// the order they are added, every value bound. Column names come from the caller's fixed lists.
class Condition
{
public:
    explicit Condition(const Dialect &dialect) : m_dialect(dialect) {}

    // The column holds the text (exact) or contains it (fuzzy, case-insensitive; wildcards typed
    // in the text mean themselves). A blank text adds nothing.
    void addText(const QString &column, const QString &text, bool exact);
    // The column holds exactly this value (a fixed item of a list, a flag).
    void addEqual(const QString &column, const QVariant &value);
    // The column holds one of the values.
    void addAnyOf(const QString &column, const QVariantList &values);
    // The column's "yyyy-MM-dd" text lies between the two days, both included.
    void addDateRange(const QString &column, const QDate &from, const QDate &to);

    // A fixed condition of the caller's own (a join), without values.
    void addFixed(const QString &sql) { m_parts << sql; }

    bool isEmpty() const { return m_parts.isEmpty(); }
    // "" or " where …", to follow "select … from table".
    QString where() const;
    const QVariantList &values() const { return m_values; }
    const Dialect &dialect() const { return m_dialect; }

private:
    const Dialect &m_dialect;
    QStringList m_parts;
    QVariantList m_values;
};
