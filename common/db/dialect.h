#pragma once
#include "common/db/money.h"
#include "common/db/schema.h"

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

enum class Engine { SQLite, PostgreSQL };

// Every difference between the two engines lives here: DDL, the case-insensitive LIKE, and how
// values cross the driver (money as an integer count on SQLite and exact decimal text on
// PostgreSQL, bits as 0/1, dates and time stamps as text).
class Dialect
{
public:
    explicit Dialect(Engine engine) : m_engine(engine) {}

    Engine engine() const { return m_engine; }
    QString driverName() const;

    QString columnType(const ColumnDef &column) const;
    // create table plus its indexes
    QStringList createStatements(const TableDef &table) const;
    // A column added to an existing table (an upgrade); existing rows take its default.
    QString addColumnStatement(const TableDef &table, const ColumnDef &column) const;

    // "like" on SQLite (already case-insensitive for ASCII), "ilike" on PostgreSQL.
    QString likeOperator() const;
    // "column like ? escape '\'" (ilike on PostgreSQL), for a pattern from containsPattern().
    QString likeCondition(const QString &column) const;
    // "%text%" with the wildcards and the escape character of `text` escaped: typed text means itself.
    static QString containsPattern(const QString &text);
    // Appended to an insert to get the new id back in the same statement ("" where the driver
    // reports it by itself).
    QString returningId() const;
    // A select that locks the rows it reads until the transaction ends (PostgreSQL); SQLite's
    // write transaction holds the whole database instead.
    QString forUpdate(const QString &select) const;

    // A value as it is bound: Money to the stored form, bool to 0/1, dates to text, a null text to
    // the empty text.
    QVariant toDb(const QVariant &value) const;
    // A value as the programs see it: money columns (by name) as Money, every integer as
    // qlonglong, exact decimals and time stamps as text.
    QVariant fromDb(QVariant value, bool moneyColumn) const;
    // The money a value of a money column holds; nothing for NULL or a text that is not money.
    std::optional<Money> moneyOf(const QVariant &value) const;
    // True for values fromDb gives back as they are (texts and 64-bit integers outside money
    // columns), so a long list need not pass each of them through it.
    static bool readsAsIs(const QVariant &value, bool moneyColumn)
    {
        return !moneyColumn && (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::LongLong);
    }

    // Money columns of the tables, and money aliases of the statistics queries.
    static bool isMoneyColumn(const QString &name);

    bool isUniqueViolation(const QSqlError &error) const;

private:
    Engine m_engine;
};
