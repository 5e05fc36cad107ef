/*
 * Searches the cells of a model for a text by treating the chosen columns of all rows as one
 * numbered ring. next() walks the ring in the query's direction and leaves the comparison to
 * matches().
 */
#include "client/foundation/cellsearch.h"

#include <QAbstractItemModel>

namespace cellsearch {

bool matches(const QString &cell, const Query &query)
{
    return query.wholeCell ? cell.compare(query.text, Qt::CaseInsensitive) == 0
                           : cell.contains(query.text, Qt::CaseInsensitive);
}

QModelIndex next(const QAbstractItemModel &model, const QList<int> &columns, const QModelIndex &from,
                 const Query &query)
{
    const qsizetype cells = model.rowCount() * columns.size();
    if (query.text.isEmpty() || cells == 0)
        return {};
    // cells numbered row by row; the start is one step outside the list when there is no `from`
    qsizetype at = query.forward ? -1 : cells;
    // A `from` in a column that is not searched counts as no start at all.
    if (from.isValid() && columns.contains(from.column()))
        at = from.row() * columns.size() + columns.indexOf(from.column());
    const qsizetype step = query.forward ? 1 : -1;
    // With 2 rows and 3 columns there are 6 cells. Forward from -1 gives 0, backward from 6 gives
    // 5, and backward from 0 gives -1, which adding `cells` turns into 5. Cell 4 is row 1,
    // columns[1]. After `cells` steps the start itself has been tried.
    for (qsizetype n = 0; n < cells; ++n) {
        at = ((at + step) % cells + cells) % cells;
        const QModelIndex cell = model.index(int(at / columns.size()), columns[at % columns.size()]);
        if (matches(cell.data(Qt::DisplayRole).toString(), query))
            return cell;
    }
    return {};
}

}  // namespace cellsearch
