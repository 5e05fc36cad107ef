#pragma once
#include "common/db/datasetcolumn.h"
#include "common/db/money.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <vector>

class Database;

// The rows of one query, loaded whole, shared by the grids, panes and editors of a window.
// It writes through to one table by `id`: append/edit, setField, then post (or cancel);
// deleteCurrent removes the current row. Sorting is done on the loaded rows, without a new query.
class Dataset : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class State { Closed, Browse, Edit, Insert };

    explicit Dataset(QObject *parent = nullptr);
    Dataset(Database *db, const QString &table, QObject *parent = nullptr);

    void setDatabase(Database *db) { m_db = db; }
    Database *database() const { return m_db; }
    // The table that post and deleteCurrent write to.
    void setTable(const QString &table) { m_table = table; }
    const QString &table() const { return m_table; }

    // Runs the query and loads every row; throws DbError (and is then closed).
    void open(const QString &sql, const QVariantList &values = {});
    // Shows rows the program worked out rather than a query's: `fields` names the columns and each
    // row gives their values in that order. Nothing to write back to.
    void openRows(const QStringList &fields, const std::vector<QVariantList> &rows);
    // A long list shows its first `rows` rows at once: open() reads them, and the rest on the next
    // turn of the event loop. What works on the whole list (count, sorting, sums, appending, a row
    // further down) reads the rest first. 0, the default: open() reads every row.
    void setFirstScreen(int rows) { m_firstScreen = rows; }
    // False from a first screen until every row is read.
    bool isComplete() const { return m_complete; }
    // Reads the rows after the first screen now; throws DbError.
    void complete();
    void close();
    bool isOpen() const { return m_state != State::Closed; }
    State state() const { return m_state; }
    const QString &sql() const { return m_sql; }

    // Every row of the list (the rest is read first, after a first screen).
    int count() const;
    bool isEmpty() const { return m_rows.empty(); }
    const QStringList &fieldNames() const { return m_fields; }
    int fieldIndex(const QString &name) const;  // case-insensitive; -1 when absent
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &name) const;
    // The characters of a text value without making it (for telling, cheaply, whether it can be
    // long); -1 for a value of another kind.
    int textLength(int row, int field) const;

    // The current row (also the row being edited or appended); -1 when there are no rows.
    int currentRow() const { return m_current; }
    // False while a change is pending (post or cancel it first).
    bool setCurrentRow(int row);
    QVariant field(const QString &name) const;

    void append();
    void edit();
    void setField(const QString &name, const QVariant &value);
    // Writes the pending change; on failure throws DbError and keeps it pending.
    void post();
    void cancel();
    // Posts; on failure the pending change is cancelled (an appended row leaves the list again) and
    // the error thrown, except a unique index's refusal, which gives false.
    bool postIfUnique();
    // Deletes the current row from the table and the list; throws DbError (RowMissing when
    // another workstation deleted it first).
    void deleteCurrent();

    // The current row read again from the table (after a transaction that wrote it was rolled
    // back, or a statement changed it); a row the table no longer has leaves the list.
    void refetchCurrent();
    // Takes a row out of the list without touching the table (it was deleted by a statement).
    void forget(int row);

    // Stable sort of the loaded rows; the current row and selections follow their records.
    void sortBy(const QString &name, Qt::SortOrder order);
    Money sum(const QString &name) const;
    // The title a grid shows above a field (the field name when none is set).
    void setFieldTitle(const QString &name, const QString &title);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void currentRowChanged(int row);
    void stateChanged(Dataset::State state);
    // Every row is read, after a first screen; or reading them failed (the list is then closed).
    void completed();
    void completionFailed(const QString &text);

private:
    int loaded() const { return int(m_rows.size()); }
    // The row is read (reading the rest when it is further down).
    void readRest();
    void load(const QString &sql, const QVariantList &values);
    bool startsWith(const std::vector<DatasetColumn> &head) const;
    void appendRecords(size_t from);
    size_t recordCount() const { return m_columns.empty() ? 0 : m_columns.front().size(); }
    void reserve(size_t records);
    size_t record(int row) const { return size_t(m_rows[size_t(row)]); }
    QVariant cell(int row, int field) const { return m_columns[size_t(field)].value(record(row)); }
    void setCell(int row, int field, const QVariant &value) { m_columns[size_t(field)].set(record(row), value); }
    void requireField(int field, const QString &name) const;
    void requireWritable() const;
    void setState(State state);
    void moveCurrent(int row);
    void insertRow();
    void updateRow();
    bool refetch(int row, const QVariant &id);
    void removeRowAt(int row);
    std::vector<int> sortedOrder(int field, Qt::SortOrder order) const;

    Database *m_db = nullptr;
    QString m_table;
    QString m_sql;
    QStringList m_fields;
    int m_currentBeforeAppend = -1;  // where a cancelled append goes back to
    std::vector<char> m_moneyField;
    QHash<QString, QString> m_titles;      // by lower-case field name
    std::vector<DatasetColumn> m_columns;  // every loaded or appended record, column by column
    std::vector<DatasetColumn> m_spare;    // the emptied columns of the last list, for the next open
    std::vector<int> m_rows;               // the records shown, in the order shown
    std::vector<QVariant> m_original;      // the edited row before the change
    std::vector<char> m_changed;
    int m_current = -1;
    State m_state = State::Closed;
    int m_firstScreen = 0;
    bool m_complete = true;
    QVariantList m_values;
    size_t m_firstRecords = 0;  // the records of the first screen
    QTimer m_readRest;
};
