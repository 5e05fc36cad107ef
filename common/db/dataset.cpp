/*
 * Keeps the result of a query as an editable table model. Values lie by column and record, and
 * m_rows maps each shown row to its record, so sorting and removing rows change only that map.
 * open() may read just a first screen; complete() then runs the query again for the rest, started
 * by a timer or by a call that needs the whole list, such as count() or sortBy(). Changes go
 * through append() or edit(), then setField(), then post() or cancel(), with m_state guarding that
 * order. A DbError while the list is read leaves the dataset closed.
 */
#include "common/db/dataset.h"

#include "common/db/database.h"
#include "common/db/enginerows.h"
#include "common/db/schema.h"

#include <QCollator>
#include <QLocale>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

namespace {

// Gives a collation key the operator< that sortedOrder() compares with, so text goes through the
// same sorting code as the pairs used for numbers.
struct TextKey
{
    QCollatorSortKey key;
    bool operator<(const TextKey &other) const { return key.compare(other.key) < 0; }
};

}  // namespace

Dataset::Dataset(QObject *parent) : Dataset(nullptr, QString(), parent)
{}

Dataset::Dataset(Database *db, const QString &table, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_table(table)
{
    // One start leads to one readRest(), and close() can still stop the timer before it fires.
    m_readRest.setSingleShot(true);
    m_readRest.setInterval(20);
    connect(&m_readRest, &QTimer::timeout, this, &Dataset::readRest);
}

void Dataset::open(const QString &sql, const QVariantList &values)
{
    close();
    m_sql = sql;
    m_values = values;
    if (m_firstScreen <= 0) {
        load(sql, values);
        return;
    }
    // The limit is the last placeholder, so its value follows the query's own. With a first screen
    // of 50, a result of 49 rows is known to be whole; one of exactly 50 is not, and complete()
    // then finds nothing to add.
    load(QStringLiteral("select * from (%1) first_screen limit ?").arg(sql), values + QVariantList{m_firstScreen});
    m_firstRecords = recordCount();
    if (loaded() < m_firstScreen)
        return;  // that was all
    m_complete = false;
    // after the paint of the first screen, which the window system asks for a few milliseconds on
    m_readRest.start();
}

// Fills the model from values in memory instead of a query. The columns are set up as text,
// whatever the rows hold.
void Dataset::openRows(const QStringList &fields, const std::vector<QVariantList> &rows)
{
    close();
    beginResetModel();
    m_columns.swap(m_spare);
    m_columns.resize(size_t(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        m_fields << fields[i];
        m_moneyField.push_back(Dialect::isMoneyColumn(fields[i]));
        m_columns[size_t(i)].reset(QMetaType::fromType<QString>());
    }
    reserve(rows.size());
    for (const QVariantList &row : rows) {
        // A row shorter than the field list gives invalid values for the rest, so that the columns
        // stay equally long.
        for (size_t i = 0; i < m_columns.size(); ++i)
            m_columns[i].append(row.value(int(i)));
        m_rows.push_back(int(m_rows.size()));
    }
    m_state = State::Browse;
    endResetModel();
    emit stateChanged(m_state);
    moveCurrent(loaded() > 0 ? 0 : -1);
}

// Runs from the timer, where no caller could catch an exception, so a failure is passed on as a
// signal. By then complete() has closed the dataset.
void Dataset::readRest()
{
    try {
        complete();
    } catch (const DbError &e) {
        emit completionFailed(e.text());
    }
}

void Dataset::load(const QString &sql, const QVariantList &values)
{
    // The statement runs before the reset begins: if it throws, the model is still closed and no
    // reset is left open.
    QSqlQuery query = m_db->exec(sql, values);
    const QSqlRecord record = query.record();
    beginResetModel();
    m_columns.swap(m_spare);
    m_columns.resize(size_t(record.count()));
    for (int i = 0; i < record.count(); ++i) {
        m_fields << record.fieldName(i);
        m_moneyField.push_back(Dialect::isMoneyColumn(record.fieldName(i)));
        m_columns[size_t(i)].reset(record.field(i).metaType());
    }
    // SQLite cannot tell the size of a result and reports -1; space is reserved only where the
    // number of rows is known. This must come before the query is moved into EngineRows.
    if (query.size() > 0)
        reserve(size_t(query.size()));
    EngineRows rows(std::move(query), m_db->dialect(), m_moneyField);
    try {
        rows.read(m_columns, std::numeric_limits<size_t>::max());
    } catch (const DbError &) {
        m_state = State::Browse;  // so that close() empties what was read
        endResetModel();
        close();
        throw;
    }
    for (size_t r = 0; r < recordCount(); ++r)
        m_rows.push_back(int(r));
    m_state = State::Browse;
    endResetModel();
    emit stateChanged(m_state);
    moveCurrent(loaded() > 0 ? 0 : -1);
}

// The whole query runs again; its first rows are those shown unless another workstation changed
// them in between, and then the list is read anew.
void Dataset::complete()
{
    if (m_complete)
        return;
    // Set before any signal goes out, so that a handler calling count() while rows are being added
    // does not start the query a second time.
    m_complete = true;
    try {
        QSqlQuery query = m_db->exec(m_sql, m_values);
        const QSqlRecord record = query.record();
        std::vector<DatasetColumn> head(size_t(record.count()));
        for (int i = 0; i < record.count(); ++i)
            head[size_t(i)].reset(record.field(i).metaType());
        EngineRows rows(std::move(query), m_db->dialect(), m_moneyField);
        // Reads only as many records as the first screen gave; the reader then stands at the first
        // record not yet held. With 50 shown and 120 in the new result, head takes 50 and the 70
        // left go either to m_columns or to head.
        rows.read(head, m_firstRecords);
        // an edit under way keeps its row; the rest is then added as it comes
        if (startsWith(head) || m_state != State::Browse) {
            const size_t from = recordCount();
            rows.read(m_columns, std::numeric_limits<size_t>::max());
            appendRecords(from);
        } else {
            rows.read(head, std::numeric_limits<size_t>::max());
            beginResetModel();
            m_columns.swap(head);
            m_rows.resize(recordCount());
            std::iota(m_rows.begin(), m_rows.end(), 0);
            endResetModel();
            // moveCurrent() does nothing when the position is the same. Clearing it first makes
            // row 0 count as a move, because another record may now be there.
            m_current = -1;
            moveCurrent(loaded() > 0 ? 0 : -1);
        }
    } catch (const DbError &) {
        close();
        throw;
    }
    emit completed();
}

// Tells whether the second run begins with the records already held. They are compared by id
// alone, so a changed value in another field does not cause a new reading of the list. Without an
// id field, equal numbers of columns and records are enough.
bool Dataset::startsWith(const std::vector<DatasetColumn> &head) const
{
    const int id = fieldIndex(QStringLiteral("id"));
    if (head.size() != m_columns.size() || head.empty() || head.front().size() != m_firstRecords)
        return false;
    if (id < 0)
        return true;
    for (size_t r = 0; r < m_firstRecords; ++r) {
        if (head[size_t(id)].value(r) != m_columns[size_t(id)].value(r))
            return false;
    }
    return true;
}

// Shows the records from `from` on, which are already in the columns, as new rows at the end. With
// 50 rows loaded, from = 50 and 120 records, rows 50 to 119 are inserted; the last number is
// inclusive.
void Dataset::appendRecords(size_t from)
{
    if (recordCount() == from)
        return;
    beginInsertRows({}, loaded(), loaded() + int(recordCount() - from) - 1);
    for (size_t r = from; r < recordCount(); ++r)
        m_rows.push_back(int(r));
    endInsertRows();
}

// The list is the query's whole result even while only its first screen is read: reading the
// rest does not change what it is, so a const list reads it too.
int Dataset::count() const
{
    // May run the query and so throw DbError, which also closes the dataset.
    const_cast<Dataset *>(this)->complete();
    return loaded();
}

void Dataset::reserve(size_t records)
{
    m_rows.reserve(records);
    for (DatasetColumn &column : m_columns)
        column.reserve(records);
}

// Drops the rows together with an edit not yet posted, without writing it. Titles from
// setFieldTitle() are kept for the next open.
void Dataset::close()
{
    if (m_state == State::Closed)
        return;
    beginResetModel();
    m_fields.clear();
    m_moneyField.clear();
    for (DatasetColumn &column : m_columns)
        column.reset({});
    // The emptied columns wait in m_spare, from where the next load() or openRows() swaps them
    // back; clear() drops the older set that came out in exchange.
    m_spare.swap(m_columns);
    m_columns.clear();
    m_rows.clear();
    m_original.clear();
    m_changed.clear();
    m_complete = true;
    m_readRest.stop();
    m_state = State::Closed;
    endResetModel();
    emit stateChanged(m_state);
    moveCurrent(-1);
}

// Names match without regard to case; the first match wins if a query returns a name twice, and -1
// means there is none.
int Dataset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Dataset::textLength(int row, int field) const
{
    if (row < 0 || row >= loaded() || field < 0 || field >= m_fields.size())
        return 0;
    return m_columns[size_t(field)].textLength(record(row));
}

// Looks only at rows already loaded and does not read the rest, unlike count(). A row or field out
// of range, including the -1 of an unknown name, gives an invalid value.
QVariant Dataset::value(int row, int field) const
{
    if (row < 0 || row >= loaded() || field < 0 || field >= m_fields.size())
        return {};
    return cell(row, field);
}

QVariant Dataset::value(int row, const QString &name) const
{
    return value(row, fieldIndex(name));
}

QVariant Dataset::field(const QString &name) const
{
    return value(m_current, name);
}

// Row -1 stands for no current row. A row beyond the first screen has the rest read before it is
// judged. While a row is edited or inserted the cursor stays, and the result is true only if it is
// already there.
bool Dataset::setCurrentRow(int row)
{
    if (row >= loaded())
        complete();
    if (m_state == State::Edit || m_state == State::Insert || row < -1 || row >= loaded())
        return row == m_current;
    moveCurrent(row);
    return true;
}

void Dataset::moveCurrent(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

void Dataset::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Dataset::requireField(int field, const QString &name) const
{
    if (field < 0)
        throw DbError(DbError::Kind::Statement, QStringLiteral("数据集中没有字段：%1").arg(name));
}

// Writing needs a table the schema knows, for its column kinds, and an id field, by which rows are
// updated, deleted and read back.
void Dataset::requireWritable() const
{
    if (!schema::table(m_table) || fieldIndex(QStringLiteral("id")) < 0)
        throw DbError(DbError::Kind::Statement, QStringLiteral("数据集不能写入：%1").arg(m_table));
}

void Dataset::append()
{
    if (m_state != State::Browse)
        throw DbError(DbError::Kind::Statement, QStringLiteral("数据集不在浏览状态"));
    requireWritable();
    const int row = count();  // an appended row goes after the whole list
    beginInsertRows({}, row, row);
    // The number of the new record is taken before the columns grow. It can differ from the row:
    // with 3 records of which one was removed from the list, the new row 2 points to record 3.
    m_rows.push_back(int(recordCount()));
    for (DatasetColumn &column : m_columns)
        column.append({});
    endInsertRows();
    m_changed.assign(size_t(m_fields.size()), 0);
    // Remembered for cancel(). It is read after count(), which may have reset the list and moved
    // the cursor.
    m_currentBeforeAppend = m_current;
    setState(State::Insert);
    moveCurrent(row);
}

void Dataset::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_state != State::Browse || m_current < 0)
        throw DbError(DbError::Kind::Statement, QStringLiteral("没有可修改的记录"));
    requireWritable();
    // The values before the edit, by field index: cancel() restores from them, and updateRow()
    // takes the id from them.
    m_original.clear();
    for (int f = 0; f < m_fields.size(); ++f)
        m_original.push_back(cell(m_current, f));
    m_changed.assign(size_t(m_fields.size()), 0);
    setState(State::Edit);
}

// The value goes straight into the column, so views show it before it is posted. The field counts
// as changed even when the new value equals the old one.
void Dataset::setField(const QString &name, const QVariant &value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(DbError::Kind::Statement, QStringLiteral("数据集不在编辑状态"));
    const int f = fieldIndex(name);
    requireField(f, name);
    setCell(m_current, f, value);
    m_changed[size_t(f)] = 1;
    emit dataChanged(index(m_current, f), index(m_current, f));
}

// When the write throws, the state and the changed values stay as they are, so the caller can
// correct them and post again, or cancel.
void Dataset::post()
{
    if (m_state == State::Insert)
        insertRow();
    else if (m_state == State::Edit)
        updateRow();
    else
        return;
    m_original.clear();
    m_changed.clear();
    setState(State::Browse);
}

// Any DbError cancels the edit or the new row. Only a duplicate is reported as false; other errors
// are thrown on after the cancel.
bool Dataset::postIfUnique()
{
    try {
        post();
    } catch (const DbError &e) {
        cancel();
        if (e.kind() != DbError::Kind::Duplicate)
            throw;
        return false;
    }
    return true;
}

void Dataset::insertRow()
{
    const TableDef *table = schema::table(m_table);
    QStringList columns;
    QVariantList values;
    // Null fields are left out so that the database fills in its defaults. Fields that are not
    // columns of the table, such as joined ones, and identity columns are left out too. With only
    // a name set, the statement is "insert into t (name) values (?)".
    for (int f = 0; f < m_fields.size(); ++f) {
        const ColumnDef *column = table->column(m_fields[f]);
        const QVariant v = cell(m_current, f);
        if (!column || v.isNull() || column->kind == ColumnKind::Identity)
            continue;
        columns << column->name;
        values << v;
    }
    const QString marks = QStringList(QList<QString>(values.size(), QStringLiteral("?"))).join(u',');
    const QString sql = columns.isEmpty()
        ? QStringLiteral("insert into %1 default values").arg(m_table)
        : QStringLiteral("insert into %1 (%2) values (%3)").arg(m_table, columns.join(u','), marks);
    QSqlQuery query = m_db->exec(sql + m_db->dialect().returningId(), values);
    // The id comes from the returned row, or from the driver where the statement returns none. An
    // id already in the cell takes precedence over both.
    QVariant id = query.next() ? query.value(0) : query.lastInsertId();
    const int idField = fieldIndex(QStringLiteral("id"));
    if (!cell(m_current, idField).isNull())
        id = cell(m_current, idField);
    refetch(m_current, id);
}

// Writes only the changed columns, so what another workstation changed in other columns of the row
// survives. With no such column nothing is sent, and post() just ends the edit.
void Dataset::updateRow()
{
    const TableDef *table = schema::table(m_table);
    QStringList assignments;
    QVariantList values;
    for (int f = 0; f < m_fields.size(); ++f) {
        const ColumnDef *column = table->column(m_fields[f]);
        if (!m_changed[size_t(f)] || !column || column->kind == ColumnKind::Identity)
            continue;
        assignments << column->name + QStringLiteral("=?");
        values << cell(m_current, f);
    }
    if (assignments.isEmpty())
        return;
    // The id from before the edit, since the where clause must match the row as the database still
    // has it.
    const QVariant id = m_original[size_t(fieldIndex(QStringLiteral("id")))];
    values << id;
    QSqlQuery query = m_db->exec(
        QStringLiteral("update %1 set %2 where id=?").arg(m_table, assignments.join(QStringLiteral(", "))), values);
    // Both engines count a matched row even if its values stay the same, so 0 means that no row
    // has this id any more.
    if (query.numRowsAffected() == 0)
        throw DbError(DbError::Kind::RowMissing, QStringLiteral("该记录已被删除"));
    refetch(m_current, id);
}

// Reads the row back, so that defaults and the engine's own forms of the values show.
void Dataset::refetchCurrent()
{
    if (m_state != State::Browse || m_current < 0)
        return;
    // A row that is gone from the database leaves the list as well.
    if (!refetch(m_current, field(QStringLiteral("id"))))
        removeRowAt(m_current);
}

// Reads only the table's own columns; other fields keep their values. `fields` leads from the
// position in the select back to the dataset: for id, a joined name and an amount it is {0, 2}.
// Returns false, with the row unchanged, when the id is not found.
bool Dataset::refetch(int row, const QVariant &id)
{
    const TableDef *table = schema::table(m_table);
    QStringList columns;
    std::vector<int> fields;
    for (int f = 0; f < m_fields.size(); ++f) {
        if (const ColumnDef *column = table->column(m_fields[f])) {
            columns << column->name;
            fields.push_back(f);
        }
    }
    QSqlQuery query = m_db->exec(QStringLiteral("select %1 from %2 where id=?").arg(columns.join(u','), m_table), {id});
    if (!query.next())
        return false;
    for (size_t i = 0; i < fields.size(); ++i)
        setCell(row, fields[i], m_db->dialect().fromDb(query.value(int(i)), m_moneyField[size_t(fields[i])]));
    emit dataChanged(index(row, 0), index(row, m_fields.size() - 1));
    return true;
}

void Dataset::cancel()
{
    if (m_state == State::Insert) {
        // Removing the row puts the cursor on a neighbour; the next call takes it back to where it
        // was before append().
        removeRowAt(m_current);
        moveCurrent(m_currentBeforeAppend);
    } else if (m_state == State::Edit) {
        for (int f = 0; f < m_fields.size(); ++f) {
            if (m_changed[size_t(f)])
                setCell(m_current, f, m_original[size_t(f)]);
        }
        emit dataChanged(index(m_current, 0), index(m_current, m_fields.size() - 1));
    } else {
        return;
    }
    m_original.clear();
    m_changed.clear();
    setState(State::Browse);
}

// The database goes first: if the delete fails or finds no row, the list still shows the record
// and the error goes to the caller.
void Dataset::deleteCurrent()
{
    if (m_state != State::Browse || m_current < 0)
        throw DbError(DbError::Kind::Statement, QStringLiteral("没有可删除的记录"));
    requireWritable();
    QSqlQuery query =
        m_db->exec(QStringLiteral("delete from %1 where id=?").arg(m_table), {field(QStringLiteral("id"))});
    if (query.numRowsAffected() == 0)
        throw DbError(DbError::Kind::RowMissing, QStringLiteral("该记录已被删除"));
    removeRowAt(m_current);
}

// Takes a row out of the list without touching the database. Outside the browse state, or for a
// row out of range, it does nothing.
void Dataset::forget(int row)
{
    if (m_state == State::Browse && row >= 0 && row < loaded())
        removeRowAt(row);
}

void Dataset::removeRowAt(int row)
{
    beginRemoveRows({}, row, row);
    // The record stays in the columns, unused, until the next open: removing it would move every
    // later record.
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    // another record is under the cursor even when the position stays
    m_current = std::min(row, loaded() - 1);
    emit currentRowChanged(m_current);
}

// Returns the present row numbers in their new order and changes nothing itself. For the values 5,
// null, 3 in ascending order it gives {1, 2, 0}: the null first, then 3, then 5.
std::vector<int> Dataset::sortedOrder(int field, Qt::SortOrder order) const
{
    const DatasetColumn &column = m_columns[size_t(field)];
    const size_t n = m_rows.size();
    std::vector<int> rows(n);
    std::iota(rows.begin(), rows.end(), 0);
    const bool descending = order == Qt::DescendingOrder;
    // Keys are taken out once, in the order shown; nulls sort before any value, as an empty text does.
    auto sortByKeys = [&](const auto &keyOf) {
        std::vector<decltype(keyOf(size_t()))> keys;
        keys.reserve(n);
        for (size_t r = 0; r < n; ++r)
            keys.push_back(keyOf(size_t(m_rows[r])));
        // Descending order swaps the operands instead of reversing the result, so rows with equal
        // keys keep their order in both directions. Nulls then come last.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            return descending ? keys[size_t(b)] < keys[size_t(a)] : keys[size_t(a)] < keys[size_t(b)];
        });
    };
    switch (column.order()) {
    case DatasetColumn::Order::Exact:
        // The first half of the pair is false for a null, and false sorts before true, so the key
        // of a null never competes with that of a value.
        sortByKeys([&](size_t r) { return std::make_pair(!column.isNull(r), column.exactKey(r)); });
        break;
    case DatasetColumn::Order::Inexact:
        sortByKeys([&](size_t r) { return std::make_pair(!column.isNull(r), column.inexactKey(r)); });
        break;
    case DatasetColumn::Order::Text: {
        // Chinese text in pinyin order, as a user of the Chinese locale expects.
        const QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
        sortByKeys([&](size_t r) { return TextKey{collator.sortKey(column.textKey(r))}; });
        break;
    }
    }
    return rows;
}

// Needs the whole list, so the rest is read first. Refused during an edit or insert.
void Dataset::sortBy(const QString &name, Qt::SortOrder order)
{
    const int field = fieldIndex(name);
    requireField(field, name);
    if (m_state != State::Browse)
        throw DbError(DbError::Kind::Statement, QStringLiteral("数据集不在浏览状态"));
    complete();
    const std::vector<int> sorted = sortedOrder(field, order);
    // The inverse of `sorted`: for {1, 2, 0} it is {2, 0, 1}, so the old row 0 is now at position
    // 2.
    std::vector<int> newPosition(sorted.size());
    std::vector<int> rows(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        newPosition[size_t(sorted[i])] = int(i);
        rows[i] = m_rows[size_t(sorted[i])];
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_rows.swap(rows);
    // Qt expects persistent indexes to be moved between the two layout signals; this keeps a
    // view's selection on the same records.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << index(newPosition[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // The cursor follows its record to the new position.
    if (m_current >= 0)
        moveCurrent(newPosition[size_t(m_current)]);
}

Money Dataset::sum(const QString &name) const
{
    const int field = fieldIndex(name);
    requireField(field, name);
    Money total;
    const DatasetColumn &column = m_columns[size_t(field)];
    for (int r = 0, rows = count(); r < rows; ++r) {
        if (const std::optional<Money> money = column.money(record(r)))
            total += *money;
    }
    return total;
}

// Titles are kept by lower-case name, so they can be set before the dataset is opened and match
// however the query spells the field.
void Dataset::setFieldTitle(const QString &name, const QString &title)
{
    m_titles.insert(name.toLower(), title);
    const int field = fieldIndex(name);
    if (field >= 0)
        emit headerDataChanged(Qt::Horizontal, field, field);
}

// Gives the rows loaded so far and does not call count(), so that a view painting the first screen
// does not force the rest to be read. The table is flat: a valid parent has no children.
int Dataset::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : loaded();
}

int Dataset::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_fields.size();
}

QVariant Dataset::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    QVariant v = cell(index.row(), index.column());
    // Only the display gets money as formatted text; the edit role returns the Money value itself.
    if (role == Qt::DisplayRole && v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toDisplay();
    return v;
}

QVariant Dataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A field without a title shows its own name.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_fields.size())
        return m_titles.value(m_fields[section].toLower(), m_fields[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}
