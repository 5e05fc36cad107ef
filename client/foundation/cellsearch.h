#pragma once
#include <QList>
#include <QModelIndex>
#include <QString>

class QAbstractItemModel;

// Finding a text in the cells of a list, row by row and left to right, as a grid's find dialog
// does: the whole cell or a part of it, case-insensitive, wrapping round at either end.
namespace cellsearch {

struct Query
{
    QString text;
    bool wholeCell = false;
    bool forward = true;
};

// Whether a cell's text answers the query.
bool matches(const QString &cell, const Query &query);

// The first matching cell after `from` (before it, going back) among `columns`, `from` itself
// last; invalid when no cell matches. Without `from` the search starts at either end.
QModelIndex next(const QAbstractItemModel &model, const QList<int> &columns, const QModelIndex &from,
                 const Query &query);

}  // namespace cellsearch
