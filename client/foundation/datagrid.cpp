/*
 * Shows a Dataset as a table with a one-row footer that scrolls and sizes along with it. The
 * current row runs both ways: one picked in the view is set in the dataset, and one set in the
 * dataset is followed in the view. A column has the same logical position in m_columns, m_markers,
 * the model and the footer. A model reset lays the columns out again, while single row changes
 * refresh the footer and may widen columns.
 */
#include "client/foundation/datagrid.h"

#include "client/foundation/datasetcolumns.h"
#include "client/foundation/finddialog.h"

#include "common/db/dataset.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/singleinstance.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Bits as check boxes, long texts on one line.
class CellDelegate : public QStyledItemDelegate
{
public:
    // The grid is asked for its columns each time a cell is drawn, so a later setColumns() needs
    // no new delegate.
    CellDelegate(const DataGrid *grid, QObject *parent) : QStyledItemDelegate(parent), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // value() gives a default-constructed Column for a position outside the list, where
        // operator[] would be out of range.
        if (m_grid->columns().value(index.column()).checkBox) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            // The raw value decides: 1 is checked, anything else, an empty value included, is not.
            // The text is cleared so that the number is not drawn beside the box.
            option->checkState = index.data(Qt::EditRole).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
            option->text.clear();
            return;
        }
        // Changes only what is drawn, not the data: "a\r\nb" appears as "a b".
        option->text.replace(u'\n', u' ').remove(u'\r');
        // The type of the raw value is what counts, since the display text is a string for numbers
        // too. Money, 64-bit integers and doubles go to the right.
        const int type = index.data(Qt::EditRole).typeId();
        if (type == qMetaTypeId<Money>() || type == QMetaType::LongLong || type == QMetaType::Double)
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    const DataGrid *m_grid;
};

}  // namespace

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), m_model(new DatasetColumns(this)), m_view(new QTableView(this)), m_footer(new QTableView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    m_view->setObjectName(QStringLiteral("grid"));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setWordWrap(false);
    m_view->setTabKeyNavigation(false);  // Tab goes on to the window's next control; arrows move in the list
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->hide();  // the footer lines up with the columns
    m_view->setItemDelegate(new CellDelegate(this, this));
    // Without this the header would not emit sectionClicked, and titleClicked() would not run.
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
    // One way only: the footer's own bar is hidden and takes its position from the view's.
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    auto *findAction = new QAction(QStringLiteral("查找"), this);
    findAction->setShortcut(QKeySequence::Find);
    // Works while the focus is in this grid or a child of it, so two grids in one window each
    // search their own list.
    findAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(findAction, &QAction::triggered, this, &DataGrid::openFind);
    addAction(findAction);
    // A reset makes the persistent indexes in m_selectionOrder invalid, so the order starts empty
    // again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        layOutColumns();
        m_selectionOrder.clear();
    });
    // A reset needs no connection here, because layOutColumns() ends with refreshFooter().
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, &DataGrid::refreshFooter);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DataGrid::refreshFooter);
    // a record added or changed in place may be wider than the rows loaded
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::widenToContents);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DataGrid::widenToContents);
    // setModel() gives the view a new selection model, so these connections must come after it.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataGrid::rememberSelection);
    // Without a current cell row() is -1, and that is passed on. If the dataset announces the
    // change in turn, followCurrentRow() finds the view on that row already and stops.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_dataset)
                    m_dataset->setCurrentRow(current.row());
            });
    // Widths dragged by hand and widths set in code both arrive here.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, m_footer,
            [this](int logical, int, int size) { m_footer->setColumnWidth(logical, size); });
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit rowChosen(index.row()); });
    // The view has the focus and gets the keys, so the grid has to watch its events.
    m_view->installEventFilter(this);
}

// Enter on a current cell chooses its row as a double click does, and is consumed. Without a
// current cell the key goes on, for example to a dialog's default button.
bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_view->currentIndex().isValid()) {
            emit rowChosen(m_view->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::setDataset(Dataset *dataset)
{
    // Otherwise the former dataset would go on moving this view.
    if (m_dataset)
        disconnect(m_dataset, &Dataset::currentRowChanged, this, &DataGrid::followCurrentRow);
    // Set before the model gets the dataset, so that slots run by the model's signals already see
    // the new one.
    m_dataset = dataset;
    m_model->setDataset(dataset);
    if (m_dataset)
        connect(m_dataset, &Dataset::currentRowChanged, this, &DataGrid::followCurrentRow);
}

void DataGrid::setRowColour(const std::function<QColor(const Dataset &, int row)> &colour)
{
    m_model->setRowColour(colour);
}

// The row an editor moved the list to becomes the grid's current row, and its only selected one
// unless it is selected already (a selection of several rows stays).
void DataGrid::followCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount() || m_view->currentIndex().row() == row)
        return;
    QItemSelectionModel *selection = m_view->selectionModel();
    // Keeps the column the user was in; with no current cell the column is -1 and becomes 0.
    const QModelIndex index = m_model->index(row, std::max(m_view->currentIndex().column(), 0));
    selection->setCurrentIndex(index,
                               selection->isRowSelected(row)
                                   ? QItemSelectionModel::NoUpdate
                                   : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

void DataGrid::setColumns(const QList<Column> &columns)
{
    m_columns = columns;
    // One empty marker for each column: a new column list starts unsorted.
    m_markers = QList<std::optional<Qt::SortOrder>>(columns.size());
    applyColumns();
}

// With an open dataset, a column whose field the dataset does not have is hidden like one marked
// invisible.
bool DataGrid::isShown(int position) const
{
    const Column &c = m_columns[position];
    // a list that could not be opened keeps its columns, empty
    const bool listClosed = !m_dataset || !m_dataset->isOpen();
    return c.visible && !c.field.isEmpty() && (listClosed || m_model->fieldOf(position) >= 0);
}

void DataGrid::applyColumns()
{
    QList<DatasetColumns::Binding> bindings;
    for (const Column &c : std::as_const(m_columns))
        bindings << DatasetColumns::Binding{c.field, c.title};
    m_model->setColumns(bindings);
    layOutColumns();
}

void DataGrid::layOutColumns()
{
    // Comes first, since the widths, hidden flags and texts below have no effect on footer columns
    // that do not exist.
    m_footerModel->setColumnCount(int(m_columns.size()));
    for (int p = 0; p < m_columns.size(); ++p) {
        const int width = fittedWidth(p);
        m_view->setColumnWidth(p, width);
        // Set here too, because the view sends no resize signal when its width is unchanged, and a
        // new footer column would keep the default width.
        m_footer->setColumnWidth(p, width);
        m_view->setColumnHidden(p, !isShown(p));
        m_footer->setColumnHidden(p, !isShown(p));
    }
    refreshFooter();
}

// Columns only grow here: one that is already wide enough, perhaps dragged so by hand, keeps its
// width.
void DataGrid::widenToContents()
{
    if (!m_fitsContents)
        return;
    for (int p = 0; p < m_columns.size(); ++p) {
        if (const int width = fittedWidth(p); width > m_view->columnWidth(p))
            m_view->setColumnWidth(p, width);  // the footer follows
    }
}

// The configured width is the minimum. With width 80 and an average character of 7 pixels the
// limit is max(80, 280) = 280: a content of 30 gives 80, 150 gives 150 and 500 gives 280. The
// max() also keeps the limit from falling below the width, which std::clamp requires.
int DataGrid::fittedWidth(int position) const
{
    const int width = m_columns[position].width;
    if (!m_fitsContents || !isShown(position))
        return width;
    // a long text beyond this is read in its record
    const int limit = std::max(width, 40 * m_view->fontMetrics().averageCharWidth());
    const QAbstractItemView *cells = m_view;  // QTableView keeps its size hint protected
    const int content =
        std::max(m_view->horizontalHeader()->sectionSizeHint(position), cells->sizeHintForColumn(position));
    return std::clamp(content, width, limit);
}

// Positions of the shown columns in the order on screen: if column 2 of three stands first, the
// result is 2, 0, 1.
QList<int> DataGrid::shownPositions() const
{
    QList<int> positions;
    for (int p = 0; p < m_columns.size(); ++p) {
        if (isShown(p))
            positions << p;
    }
    const QHeaderView *header = m_view->horizontalHeader();
    std::stable_sort(positions.begin(), positions.end(),
                     [header](int a, int b) { return header->visualIndex(a) < header->visualIndex(b); });
    return positions;
}

QList<DataGrid::Column> DataGrid::exportedColumns() const
{
    QList<Column> out;
    for (int p : shownPositions()) {
        out << m_columns[p];
        // The copy carries the present width on screen in place of the configured one.
        out.last().width = m_view->columnWidth(p);
    }
    return out;
}

// Keeps the rows in the order they were selected, which the selection model does not record: row
// 5, then row 2 added, gives 5, 2. A selected row reports an index for each column, so only column
// 0 is taken and a row enters once.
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
        // The index of a removed row is invalid and is skipped; the others have moved along with
        // their rows.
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

// Each column keeps its marker while another is sorted: clicks on A, B, A sort A ascending, B
// ascending, then A descending.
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
    header->setSortIndicator(position, *m_markers[position]);
}

QString DataGrid::footerText(int position) const
{
    return m_footerModel->index(0, position).data().toString();
}

void DataGrid::refreshFooter()
{
    if (!m_dataset)
        return;
    // counts and sums wait for the whole list: reading it now would hold up its first screen
    const bool whole = m_dataset->isComplete();
    for (int p = 0; p < m_columns.size(); ++p) {
        if (m_model->fieldOf(p) < 0)
            continue;
        QString text;
        // While the list is incomplete each column counts as None, so its cell is emptied instead
        // of keeping an outdated figure.
        switch (whole ? m_columns[p].footer : Footer::None) {
        case Footer::Text:
            text = m_columns[p].footerText;
            break;
        case Footer::Count:
            // For 12 records an empty footerText gives "12", and "%1 rows" gives "12 rows".
            text = m_columns[p].footerText.isEmpty() ? QString::number(m_dataset->count())
                                                     : m_columns[p].footerText.arg(m_dataset->count());
            break;
        case Footer::Sum:
            text = m_dataset->sum(m_columns[p].field).toDisplay();
            break;
        case Footer::None:
            break;
        }
        const QModelIndex cell = m_footerModel->index(0, p);
        m_footerModel->setData(cell, text);
        if (m_columns[p].footer == Footer::Sum)
            m_footerModel->setData(cell, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
}

bool DataGrid::find(const cellsearch::Query &query)
{
    if (m_dataset)
        m_dataset->count();  // the search goes through the whole list
    // Only shown columns are searched, in screen order, so a hit is not in a hidden cell.
    const QModelIndex hit = cellsearch::next(*m_model, shownPositions(), m_view->currentIndex(), query);
    if (!hit.isValid())
        return false;
    // The hit becomes the current cell, from which the next search goes on, and its whole row is
    // selected. The dataset's current row follows through currentRowChanged.
    m_view->selectionModel()->setCurrentIndex(hit, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(hit);
    return true;
}

void DataGrid::openFind()
{
    // Created at the first use and then kept. The callback passes each query to find() and returns
    // whether a cell was found.
    if (!m_find)
        m_find = new FindDialog(this, [this](const cellsearch::Query &query) { return find(query); });
    bringToFront(m_find);
}
