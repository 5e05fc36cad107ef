#pragma once
#include "client/foundation/cellsearch.h"

#include <QColor>
#include <QList>
#include <QPersistentModelIndex>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <optional>

class Dataset;
class DatasetColumns;
class FindDialog;
class QStandardItemModel;

// A list window's grid over a Dataset: columns bound, titled, sized and hidden by position (the
// titles are the grid's own; two positions may show one field),
// title sort markers (first click ascending, then alternating), rows selected with Ctrl/Shift and
// read back in the order they were selected, one footer row (fixed texts, the row count, sums),
// bit columns as check boxes and long texts on one line, and a find dialog.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    enum class Footer { None, Text, Count, Sum };
    struct Column
    {
        QString field;
        QString title;
        int width = 100;
        bool visible = true;
        bool sortable = true;
        Footer footer = Footer::None;
        QString footerText;  // Count: the frame around the count ("共%1条记录"); empty: the count alone
        bool checkBox = false;

        // A column of `field` under `title`, its footer and width.
        static Column of(const char *field, const char *title, Footer footer = Footer::None, int width = 100)
        {
            Column c;
            c.field = QLatin1String(field);
            c.title = QString::fromUtf8(title);
            c.width = width;
            c.footer = footer;
            return c;
        }
    };

    explicit DataGrid(QWidget *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }
    QTableView *view() const { return m_view; }

    // The columns by position; each shows the dataset's field of its name.
    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return m_columns; }
    Column &column(int position) { return m_columns[position]; }
    // Re-applies the columns after they were changed through column().
    void applyColumns();
    // Visible columns with a field, in the order on screen, with their current widths.
    QList<Column> exportedColumns() const;

    // Each time rows are loaded, columns are widened to show their title and values whole (long
    // texts up to a limit); a column is never made narrower than its width.
    void setFitsContents(bool fits) { m_fitsContents = fits; }

    // Rows drawn in a colour of their own (records of unarchived contracts in red).
    void setRowColour(const std::function<QColor(const Dataset &, int row)> &colour);

    // Dataset rows of the selection, in the order they were selected.
    QList<int> selectedRows() const;
    void clearSelection();

    // What a click on the title at `position` does.
    void titleClicked(int position);
    QString footerText(int position) const;
    void refreshFooter();

Q_SIGNALS:
    // A data row double-clicked, or Enter pressed on the current row: what a mouse does, the
    // keyboard can do too.
    void rowChosen(int row);

public:
    // Makes the next cell holding the text current, among the columns shown; false when none does.
    bool find(const cellsearch::Query &query);
    // The find dialog (also Ctrl+F).
    void openFind();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isShown(int position) const;
    // The positions shown, in the order on screen.
    QList<int> shownPositions() const;
    void layOutColumns();
    int fittedWidth(int position) const;
    void widenToContents();
    void followCurrentRow(int row);
    void rememberSelection(const QItemSelection &selected, const QItemSelection &deselected);

    Dataset *m_dataset = nullptr;
    DatasetColumns *m_model;
    QTableView *m_view;
    QTableView *m_footer;
    QStandardItemModel *m_footerModel;
    QList<Column> m_columns;
    QList<std::optional<Qt::SortOrder>> m_markers;  // per position; none until the first click
    QList<QPersistentModelIndex> m_selectionOrder;
    FindDialog *m_find = nullptr;
    bool m_fitsContents = false;
};
