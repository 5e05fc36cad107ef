/*
 * Moves the rows of an executed select into typed columns, reading values from the engine's own
 * result where it can and through the driver's QVariant where it cannot. read() calls nextRow()
 * for each row, then passes the row to the SQLite reader if a statement was found, otherwise to
 * the PostgreSQL reader, which also serves a result of neither kind. Both readers try a typed
 * append first and give what a column refuses to appendVariant(). Once m_statement is set, m_query
 * no longer moves, so on that path values must come from the statement.
 */
#include "common/db/enginerows.h"

#include "common/db/database.h"
#include "common/db/dialect.h"

#include <QSqlResult>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <utility>

namespace {

// PostgreSQL's type oids (pg_type.dat) of the columns read without the driver.
enum : Oid {
    NameOid = 19,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    BpcharOid = 1042,
    VarcharOid = 1043,
    DateOid = 1082,
    TimeStampOid = 1114,
    NumericOid = 1700,
};

// The driver's handle of the result, known by its type's name (the name of the struct behind
// PostgreSQL's typedef).
template <typename Handle> Handle *handleOf(const QSqlQuery &query, std::initializer_list<const char *> typeNames)
{
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || std::none_of(typeNames.begin(), typeNames.end(), [&](const char *name) {
            return qstrcmp(handle.typeName(), name) == 0;
        }))
        return nullptr;
    // The variant holds the pointer itself, so its data is the address of a pointer and is
    // dereferenced once. The cast is unchecked: the name comparison above has to come first.
    return *static_cast<Handle *const *>(handle.constData());
}

// The whole text must be the number: "12a" stops at the "a", before the end, and gives nothing, as
// does a value beyond 64 bits.
std::optional<qint64> integerOf(const char *text, int size)
{
    qint64 number = 0;
    const auto [end, error] = std::from_chars(text, text + size, number);
    if (error != std::errc() || end != text + size)
        return std::nullopt;
    return number;
}

// An exact decimal as PostgreSQL writes it: ASCII digits, a sign and a point.
std::optional<Money> moneyOf(const char *text, int size)
{
    // A longer text gives nothing, and the caller then takes the driver's value instead.
    char16_t wide[64];
    if (size > int(std::size(wide)))
        return std::nullopt;
    for (int i = 0; i < size; ++i)
        wide[i] = char16_t(static_cast<unsigned char>(text[i]));
    return Money::parse(QStringView(wide, size));
}

}  // namespace

// The dialect is kept by reference and must outlive this object. The readers index moneyField by
// column number, so it needs an entry for each column.
EngineRows::EngineRows(QSqlQuery query, const Dialect &dialect, std::vector<char> moneyField)
    : m_query(std::move(query)), m_dialect(dialect), m_moneyField(std::move(moneyField))
{}

size_t EngineRows::read(std::vector<DatasetColumn> &columns, size_t limit)
{
    size_t rows = 0;
    // The limit is tested first: the other way round, a row would be fetched and lost when the
    // limit is reached, because the next call moves on from it.
    while (rows < limit && nextRow()) {
        if (m_statement)
            readSqliteRow(columns);
        else
            readPostgresRow(columns);
        ++rows;
    }
    return rows;
}

// The driver reads the first row, which leaves a SQLite statement on it; later rows are stepped
// here. A PostgreSQL driver reading row by row keeps the row it fetched last.
bool EngineRows::nextRow()
{
    // The end is remembered because stepping a finished SQLite statement again would run the
    // select from its start.
    if (m_atEnd)
        return false;
    if (m_statement) {
        auto *statement = static_cast<sqlite3_stmt *>(m_statement);
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW)
            return true;
        // Set before the throw, so a call after an error reports the end instead of stepping the
        // failed statement.
        m_atEnd = true;
        if (step != SQLITE_DONE)
            throw DbError(DbError::Kind::Statement, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement))));
        return false;
    }
    if (!m_query.next()) {
        m_atEnd = true;
        if (m_query.lastError().isValid())
            throw DbError(DbError::Kind::Statement, m_query.lastError().text());
        return false;
    }
    // Looked up once, on the first row. sqlite3_data_count is 0 when the statement is not on a
    // row, so a match with the number of columns shows that the first row can be read from it too.
    // Without a match m_statement stays null and values come through the driver.
    if (!m_started) {
        m_started = true;
        if (auto *statement = handleOf<sqlite3_stmt>(m_query, {"sqlite3_stmt*"});
            statement && sqlite3_data_count(statement) == int(m_moneyField.size()))
            m_statement = statement;
    }
    return true;
}

// The path for values without a typed append and for those a column refused. Money is tried as an
// amount first; if the dialect finds none or the column does not take it, the value goes on like
// any other, converted by fromDb only where readsAsIs says it must be.
void EngineRows::appendVariant(DatasetColumn &column, QVariant value, bool money) const
{
    if (money) {
        if (const std::optional<Money> amount = m_dialect.moneyOf(value); amount && column.appendMoney(*amount))
            return;
    }
    if (!Dialect::readsAsIs(value, money))
        value = m_dialect.fromDb(std::move(value), money);
    column.append(value);
}

// The values as the driver makes them: 64-bit integers, doubles, UTF-16 texts, byte arrays.
void EngineRows::readSqliteRow(std::vector<DatasetColumn> &columns)
{
    auto *statement = static_cast<sqlite3_stmt *>(m_statement);
    for (int i = 0; i < int(columns.size()); ++i) {
        DatasetColumn &column = columns[size_t(i)];
        const bool money = m_moneyField[size_t(i)];
        switch (sqlite3_column_type(statement, i)) {
        case SQLITE_INTEGER: {
            // In a money column the integer is already a count of ten-thousandths: 125000 is 12.5.
            const qint64 number = sqlite3_column_int64(statement, i);
            if (!(money ? column.appendMoney(Money::fromUnits(number)) : column.appendInteger(number)))
                appendVariant(column, QVariant(number), money);
            break;
        }
        case SQLITE_TEXT: {
            // decoded here, straight into the column: cheaper than the engine's own UTF-16
            const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
            // Asked after sqlite3_column_text, which may convert the value: the size is then that
            // of the UTF-8 form.
            const int size = sqlite3_column_bytes(statement, i);
            if (money || !column.appendUtf8(bytes, size))
                appendVariant(column, QString::fromUtf8(bytes, size), money);
            break;
        }
        case SQLITE_FLOAT:
            appendVariant(column, QVariant(sqlite3_column_double(statement, i)), money);
            break;
        case SQLITE_BLOB:
            // QByteArray copies the bytes here, since SQLite's pointer does not outlast the next
            // step.
            appendVariant(column,
                          QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, i)),
                                     sqlite3_column_bytes(statement, i)),
                          money);
            break;
        default:  // the driver gives every NULL as a null text
            appendVariant(column, QVariant(QMetaType::fromType<QString>()), money);
        }
    }
}

void EngineRows::readPostgresRow(std::vector<DatasetColumn> &columns)
{
    // Asked for on each row: when rows are fetched one by one, each has a PGresult of its own and
    // an earlier pointer would be stale.
    const PGresult *result = handleOf<PGresult>(m_query, {"PGresult*", "pg_result*"});
    if (!result) {
        for (int i = 0; i < int(columns.size()); ++i)
            appendVariant(columns[size_t(i)], m_query.value(i), m_moneyField[size_t(i)]);
        return;
    }
    // Worked out on the first row and kept, as column types do not change within a result.
    if (m_forms.empty()) {
        for (int i = 0; i < int(columns.size()); ++i) {
            switch (PQftype(result, i)) {
            case Int2Oid:
            case Int4Oid:
            case Int8Oid:
                m_forms.push_back(Form::Integer);
                break;
            case TextOid:
            case VarcharOid:
            case BpcharOid:
            case NameOid:
                m_forms.push_back(Form::Text);
                break;
            case NumericOid:
                m_forms.push_back(Form::Numeric);
                break;
            case DateOid:
                m_forms.push_back(Form::Date);
                break;
            case TimeStampOid:
                m_forms.push_back(Form::TimeStamp);
                break;
            default:
                m_forms.push_back(Form::Other);
            }
        }
    }
    // A single-row result holds just its own row, at index 0, however far the query has come; a
    // complete result is indexed by the query's position.
    const int row = PQresultStatus(result) == PGRES_SINGLE_TUPLE ? 0 : m_query.at();
    for (int i = 0; i < int(columns.size()); ++i) {
        DatasetColumn &column = columns[size_t(i)];
        const bool money = m_moneyField[size_t(i)];
        // Tested before the value is read, because PQgetvalue gives an empty string for a null and
        // the two would become the same.
        if (PQgetisnull(result, row, i)) {
            appendVariant(column, m_query.value(i), money);
            continue;
        }
        const char *text = PQgetvalue(result, row, i);
        const int size = PQgetlength(result, row, i);
        bool done = false;
        switch (m_forms[size_t(i)]) {
        case Form::Integer:
            // Unlike in the SQLite reader, an integer in a money column is not taken as units
            // here; it goes through the dialect.
            if (const std::optional<qint64> number = integerOf(text, size); number && !money)
                done = column.appendInteger(*number);
            break;
        case Form::Text:
            done = !money && column.appendUtf8(text, size);
            break;
        case Form::Numeric:
            // the driver gives exact decimals as their text
            if (money) {
                // "12.50" becomes 125000 units.
                const std::optional<Money> amount = moneyOf(text, size);
                done = amount && column.appendMoney(*amount);
            } else {
                done = column.appendUtf8(text, size);
            }
            break;
        case Form::Date:  // ISO dates (the driver sets DateStyle) within years 1 to 9999 read as they are
        case Form::TimeStamp:
            // The length picks out the plain forms: "2024-05-01" has 10 characters and "2024-05-01
            // 08:30:00" has 19. A fraction of a second, "infinity" or a year BC has another length
            // and goes through the driver.
            done = !money && size == (m_forms[size_t(i)] == Form::Date ? 10 : 19) && column.appendUtf8(text, size);
            break;
        case Form::Other:
            break;
        }
        if (!done)
            appendVariant(column, m_query.value(i), money);
    }
}
