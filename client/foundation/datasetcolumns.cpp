/*
 * Presents a Dataset to a view with its columns chosen, ordered and titled by position.
 * mapFields() turns the field names into dataset indexes, and data() forwards each request through
 * that table. Rows correspond one to one, so the dataset's resets, insertions, removals and moves
 * are passed on as this model's own. The about-to-change signals and their counterparts must stay
 * paired, since views rely on the begin and end calls matching.
 */
#include "client/foundation/datasetcolumns.h"

#include "common/db/dataset.h"

DatasetColumns::DatasetColumns(QObject *parent) : QAbstractTableModel(parent)
{}

void DatasetColumns::setDataset(Dataset *dataset)
{
    beginResetModel();
    // Without this the former dataset would go on announcing its row changes through this model.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    mapFields();
    endResetModel();
    if (!dataset)
        return;
    connect(dataset, &QAbstractItemModel::modelAboutToBeReset, this, &DatasetColumns::beginResetModel);
    connect(dataset, &QAbstractItemModel::modelReset, this, [this] {
        // Fields are looked up again before the reset ends, because a reloaded dataset may have
        // other fields or another order, and views read the model as soon as the reset is over.
        mapFields();
        endResetModel();
    });
    connect(dataset, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
    connect(dataset, &QAbstractItemModel::rowsInserted, this, &DatasetColumns::endInsertRows);
    connect(dataset, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { beginRemoveRows({}, first, last); });
    connect(dataset, &QAbstractItemModel::rowsRemoved, this, &DatasetColumns::endRemoveRows);
    connect(dataset, &QAbstractItemModel::dataChanged, this, &DatasetColumns::relayDataChanged);
    connect(dataset, &QAbstractItemModel::layoutAboutToBeChanged, this, &DatasetColumns::beforeLayoutChange);
    connect(dataset, &QAbstractItemModel::layoutChanged, this, &DatasetColumns::afterLayoutChange);
}

void DatasetColumns::setColumns(const QList<Binding> &columns)
{
    // Another number of columns changes the model's shape, so views must start afresh. With the
    // same number, data and header signals suffice, and the view keeps its selection and current
    // cell.
    if (columns.size() != m_columns.size()) {
        beginResetModel();
        m_columns = columns;
        mapFields();
        endResetModel();
        return;
    }
    m_columns = columns;
    mapFields();
    if (columns.isEmpty())
        return;
    emit headerDataChanged(Qt::Horizontal, 0, int(columns.size()) - 1);
    // The guard avoids building a range that ends at row -1.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, int(columns.size()) - 1));
}

void DatasetColumns::mapFields()
{
    m_fieldIndex.clear();
    // One entry is added for each column, even without a field, so positions stay aligned: fields
    // at dataset indexes 4 and 2 with an unnamed column between them give 4, -1, 2.
    for (const Binding &b : m_columns)
        m_fieldIndex << (m_dataset && !b.field.isEmpty() ? m_dataset->fieldIndex(b.field) : -1);
}

int DatasetColumns::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataset ? 0 : m_dataset->rowCount();
}

int DatasetColumns::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetColumns::data(const QModelIndex &index, int role) const
{
    // An invalid index and a column without a field both end as -1 and show nothing, so below this
    // point the dataset is set.
    const int field = index.isValid() ? fieldOf(index.column()) : -1;
    if (field < 0)
        return {};
    if (role == Qt::ForegroundRole && m_rowColour) {
        // An invalid colour falls through to whatever the dataset itself answers for this role.
        if (const QColor colour = m_rowColour(*m_dataset, index.row()); colour.isValid())
            return colour;
    }
    return m_dataset->data(m_dataset->index(index.row(), field), role);
}

QVariant DatasetColumns::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size()) {
        const Binding &b = m_columns[section];
        return b.title.isEmpty() ? b.field : b.title;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DatasetColumns::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void DatasetColumns::relayDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                      const QList<int> &roles)
{
    // The dataset's column numbers do not apply here, and one field may stand at several
    // positions, so the changed rows are reported across all columns. With four columns, a change
    // in rows 3 to 5 becomes (3,0) to (5,3).
    if (!m_columns.isEmpty())
        emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), int(m_columns.size()) - 1), roles);
}

void DatasetColumns::beforeLayoutChange()
{
    // Emitted before the indexes are collected, because slots may create persistent indexes in
    // response and those have to be moved too.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_layoutBefore = persistentIndexList();
    m_layoutRecords.clear();
    // Only the row matters, so column 0 stands for the record; the dataset keeps these indexes on
    // their records while it sorts.
    for (const QModelIndex &i : std::as_const(m_layoutBefore))
        m_layoutRecords << QPersistentModelIndex(m_dataset->index(i.row(), 0));
}

void DatasetColumns::afterLayoutChange()
{
    QModelIndexList after;
    for (int i = 0; i < m_layoutBefore.size(); ++i) {
        const QPersistentModelIndex &record = m_layoutRecords[i];
        // If the record under our index (2,1) moved to row 7, the index becomes (7,1); a record
        // that is gone gives an invalid index.
        after << (record.isValid() ? index(record.row(), m_layoutBefore[i].column()) : QModelIndex());
    }
    // Both lists must match entry by entry, and the update has to precede layoutChanged, after
    // which views use their indexes again.
    changePersistentIndexList(m_layoutBefore, after);
    m_layoutBefore.clear();
    m_layoutRecords.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
