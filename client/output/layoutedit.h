#pragma once
#include <QList>
#include <QString>

#include <optional>

// Changes to a layout's text that the designer makes for the user. The lists are the rows bands of
// one table row: each cell a column, its title in the header band of the same dataset.
namespace layoutedit {

struct Column
{
    QString dataset;
    int index = 0;  // from 0, left to right
    QString title;  // the header cell's text, else the rows cell's
};

// Every list's columns, list by list in the layout's order.
QList<Column> columns(const QString &layout);

// Adds a column at the right of a dataset's list: `title` in its header band, the field in its
// rows band, each cell dressed like the last cell of its band. The other columns give up a tenth
// of their widths to it. Nullopt when the layout has no list for the dataset.
std::optional<QString> addColumn(const QString &layout, const QString &dataset, const QString &field,
                                 const QString &title);

// Moves column `index` of a dataset's list to `to`, title and cell together, widths with them.
// Nullopt when the list or either place does not exist.
std::optional<QString> moveColumn(const QString &layout, const QString &dataset, int index, int to);

// Removes column `index` of a dataset's list, title and cell; the others share out its width.
// Nullopt when the list has no such column, or it is the list's last one.
std::optional<QString> removeColumn(const QString &layout, const QString &dataset, int index);

}  // namespace layoutedit
