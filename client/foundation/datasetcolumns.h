#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>

#include <functional>

class Dataset;

// A Dataset seen through the columns of one grid: column p shows the field named at p under the
// title given at p. Titles stay with the grid, so grids over one Dataset do not overwrite each
// other's, and two positions may show the same field.
class DatasetColumns : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Binding
    {
        QString field;
        QString title;
    };

    explicit DatasetColumns(QObject *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }
    void setColumns(const QList<Binding> &columns);
    // The text colour of a row (an invalid colour: the grid's own).
    using RowColour = std::function<QColor(const Dataset &, int row)>;
    void setRowColour(RowColour colour) { m_rowColour = std::move(colour); }
    // The dataset's index of the field at `column`; -1 when the dataset has no such field.
    int fieldOf(int column) const { return m_fieldIndex.value(column, -1); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void mapFields();
    void relayDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void beforeLayoutChange();
    void afterLayoutChange();

    Dataset *m_dataset = nullptr;
    QList<Binding> m_columns;
    QList<int> m_fieldIndex;
    RowColour m_rowColour;
    QModelIndexList m_layoutBefore;                // our persistent indexes while the rows move
    QList<QPersistentModelIndex> m_layoutRecords;  // the dataset rows they stood on
};
