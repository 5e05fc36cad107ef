#pragma once
#include "common/db/datasetcolumn.h"

#include <QSqlQuery>

#include <vector>

class Dialect;

// Reads the rows of a select that Database ran straight from the engine's own result (SQLite's
// statement, PostgreSQL's row) into Dataset columns, without a QString and a QVariant per value.
// Values of the kinds it does not read itself come through the driver and Dialect::fromDb, so
// every value is the one a read through the driver gives.
class EngineRows
{
public:
    // moneyField: for each column, whether it holds money (Dialect::isMoneyColumn).
    EngineRows(QSqlQuery query, const Dialect &dialect, std::vector<char> moneyField);

    // Appends up to `limit` rows to `columns` (one per field of the query); the number appended,
    // fewer than `limit` only at the end. Throws DbError.
    size_t read(std::vector<DatasetColumn> &columns, size_t limit);

private:
    // How a column's values are read on PostgreSQL, from its type.
    enum class Form { Integer, Text, Numeric, Date, TimeStamp, Other };

    bool nextRow();
    void readSqliteRow(std::vector<DatasetColumn> &columns);
    void readPostgresRow(std::vector<DatasetColumn> &columns);
    void appendVariant(DatasetColumn &column, QVariant value, bool money) const;

    QSqlQuery m_query;
    const Dialect &m_dialect;
    std::vector<char> m_moneyField;
    void *m_statement = nullptr;  // SQLite: the statement the driver prepared, read from its second row on
    std::vector<Form> m_forms;    // PostgreSQL
    bool m_started = false;
    bool m_atEnd = false;
};
