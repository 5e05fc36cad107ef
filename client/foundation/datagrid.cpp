#include "client/foundation/datagrid.h"

#include "common/db/dataset.h"
#include "common/widgets/busycursor.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Bits as check boxes, long texts on one line.
class CellDelegate : public QStyledItemDelegate
{
public:
    CellDelegate(const DataGrid *grid, QObject *parent) : QStyledItemDelegate(parent), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString field = m_grid->dataset()->fieldNames().value(index.column());
        for (const DataGrid::Column &c : m_grid->columns()) {
            if (c.checkBox && c.field.compare(field, Qt::CaseInsensitive) == 0) {
                option->features |= QStyleOptionViewItem::HasCheckIndicator;
                option->checkState = index.data(Qt::EditRole).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
                option->text.clear();
                return;
            }
        }
        option->text.replace(u'\n', u' ').remove(u'\r');
        const int type = index.data(Qt::EditRole).typeId();
        if (type == qMetaTypeId<Money>() || type == QMetaType::LongLong || type == QMetaType::Double)
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    const DataGrid *m_grid;
};

}  // namespace

DataGrid::DataGrid(QWidget *parent) : QWidget(parent), m_view(new QTableView(this)), m_footer(new QTableView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    m_view->setObjectName(QStringLiteral("grid"));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->hide();  // the footer lines up with the columns
    m_view->setItemDelegate(new CellDelegate(this, this));
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setSortIndicatorShown(false);

    m_footerModel = new QStandardItemModel(1, 0, this);
    m_footer->setModel(m_footerModel);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->horizontalHeader()->hide();
    m_footer->verticalHeader()->hide();
    m_footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_footer->setSelectionMode(QAbstractItemView::NoSelection);
    m_footer->setFocusPolicy(Qt::NoFocus);
    m_footer->setFixedHeight(m_view->verticalHeader()->defaultSectionSize() + 4);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        for (int p = 0; p < m_columns.size(); ++p) {
            if (fieldOf(p) == logical)
                titleClicked(p);
        }
    });
}

void DataGrid::setDataset(Dataset *dataset)
{
    m_dataset = dataset;
    m_view->setModel(dataset);
    m_footerModel->setColumnCount(dataset->columnCount());
    connect(dataset, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        m_selectionOrder.clear();
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(dataset, signal, this, &DataGrid::refreshFooter);
    connect(dataset, &QAbstractItemModel::dataChanged, this, &DataGrid::refreshFooter);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataGrid::rememberSelection);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, dataset,
            [dataset](const QModelIndex &current) { dataset->setCurrentRow(current.row()); });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, m_footer,
            [this](int logical, int, int size) { m_footer->setColumnWidth(logical, size); });
    applyColumns();
}

void DataGrid::setColumns(const QList<Column> &columns)
{
    m_columns = columns;
    m_markers = QList<std::optional<Qt::SortOrder>>(columns.size());
    applyColumns();
}

int DataGrid::fieldOf(int position) const
{
    return m_dataset ? m_dataset->fieldIndex(m_columns.value(position).field) : -1;
}

void DataGrid::applyColumns()
{
    if (!m_dataset)
        return;
    QHeaderView *header = m_view->horizontalHeader();
    m_footerModel->setColumnCount(m_dataset->columnCount());
    QList<bool> shown(m_dataset->columnCount(), false);
    int visual = 0;
    for (int p = 0; p < m_columns.size(); ++p) {
        const Column &c = m_columns[p];
        const int logical = fieldOf(p);
        if (logical < 0)
            continue;
        m_dataset->setFieldTitle(c.field, c.title);
        header->moveSection(header->visualIndex(logical), visual++);
        m_view->setColumnWidth(logical, c.width);
        m_footer->setColumnWidth(logical, c.width);
        shown[logical] = c.visible;
    }
    for (int logical = 0; logical < shown.size(); ++logical) {
        m_view->setColumnHidden(logical, !shown[logical]);
        m_footer->setColumnHidden(logical, !shown[logical]);
        m_footer->horizontalHeader()->moveSection(m_footer->horizontalHeader()->visualIndex(logical),
                                                  header->visualIndex(logical));
    }
    refreshFooter();
}

QList<DataGrid::Column> DataGrid::exportedColumns() const
{
    QList<Column> out;
    for (int p = 0; p < m_columns.size(); ++p) {
        const int logical = fieldOf(p);
        if (!m_columns[p].visible || m_columns[p].field.isEmpty() || logical < 0)
            continue;
        Column c = m_columns[p];
        c.width = m_view->columnWidth(logical);
        out << c;
    }
    std::stable_sort(out.begin(), out.end(), [this](const Column &a, const Column &b) {
        const QHeaderView *h = m_view->horizontalHeader();
        return h->visualIndex(m_dataset->fieldIndex(a.field)) < h->visualIndex(m_dataset->fieldIndex(b.field));
    });
    return out;
}

void DataGrid::rememberSelection(const QItemSelection &selected, const QItemSelection &deselected)
{
    for (const QModelIndex &index : deselected.indexes()) {
        if (index.column() == 0)
            m_selectionOrder.removeAll(QPersistentModelIndex(index));
    }
    for (const QModelIndex &index : selected.indexes()) {
        if (index.column() == 0 && !m_selectionOrder.contains(QPersistentModelIndex(index)))
            m_selectionOrder << QPersistentModelIndex(index);
    }
}

QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    for (const QPersistentModelIndex &index : m_selectionOrder) {
        if (index.isValid())
            rows << index.row();
    }
    return rows;
}

void DataGrid::clearSelection()
{
    m_view->clearSelection();
    m_selectionOrder.clear();
}

void DataGrid::titleClicked(int position)
{
    if (!m_dataset || position < 0 || position >= m_columns.size() || !m_columns[position].sortable)
        return;
    // none → ascending on the first click, then alternating
    m_markers[position] = m_markers[position] == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    {
        BusyCursor busy;
        m_dataset->sortBy(m_columns[position].field, *m_markers[position]);
    }
    QHeaderView *header = m_view->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(fieldOf(position), *m_markers[position]);
}

QString DataGrid::footerText(int position) const
{
    const int logical = fieldOf(position);
    return logical < 0 ? QString() : m_footerModel->index(0, logical).data().toString();
}

void DataGrid::refreshFooter()
{
    if (!m_dataset)
        return;
    for (int p = 0; p < m_columns.size(); ++p) {
        const int logical = fieldOf(p);
        if (logical < 0)
            continue;
        QString text;
        switch (m_columns[p].footer) {
        case Footer::Text:
            text = m_columns[p].footerText;
            break;
        case Footer::Count:
            text = QString::number(m_dataset->count());
            break;
        case Footer::Sum:
            text = m_dataset->sum(m_columns[p].field).toDisplay();
            break;
        case Footer::None:
            break;
        }
        const QModelIndex cell = m_footerModel->index(0, logical);
        m_footerModel->setData(cell, text);
        if (m_columns[p].footer == Footer::Sum)
            m_footerModel->setData(cell, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
}
