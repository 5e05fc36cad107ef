#pragma once
#include <QList>
#include <QString>

#include <optional>

// Changes to a layout's text that the designer makes for the user. The lists are the rows bands of
// one table row: each cell a column, its title in the header band of the same dataset. Each change
// rewrites only the cells or the text it is about; every other character stays as it was.
namespace layoutedit {

struct Column
{
    QString dataset;
    int index = 0;     // from 0, left to right
    QString title;     // the header cell's text, else the rows cell's
    double width = 0;  // percent; a cell without a width gets its share of what the others leave
};

// The dataset the layout's <report> names for bands without their own; empty in a file of bands
// that another includes.
QString reportDataset(const QString &layout);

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

// The narrowest a column gets.
constexpr double MinColumnPercent = 1;

// Gives column `index` `percent` of the width; its right neighbour (the left one for the last
// column) gives or takes the difference, so the widths keep their sum. Title and cell alike.
// Nullopt when there is no such column, no neighbour, or either would get narrower than
// MinColumnPercent.
std::optional<QString> resizeColumn(const QString &layout, const QString &dataset, int index, double percent);

// The title of column `index`, in place of the header cell's text (its <b> and the like stay).
// Nullopt when the list has no such column or no header band with a title for each column.
std::optional<QString> retitleColumn(const QString &layout, const QString &dataset, int index, const QString &title);

// A text of a band that prints as written: what stands between the tags and the {{…}}.
struct Literal
{
    QString kind;     // the band's
    QString dataset;  // the band's, else the report's
    qsizetype start = 0;
    QString written;  // as in the layout, entities and all, without the spaces around it
    QString text;     // as printed
    QString context;  // the whole text between the tags it stands in, {{…}} and all
};

// The bands' texts in the layout's order; a bracket or a colon alone is no text to retype.
QList<Literal> literals(const QString &layout);

// `literal` retyped as `text` (which prints as typed, "<" and all). Nullopt when the layout no
// longer has the literal where it was found.
std::optional<QString> replaceLiteral(const QString &layout, const Literal &literal, const QString &text);

// What an edit changed: `removed` characters from `start` became `inserted`. The designer puts only
// this into its editor, so the cursor and the view of the rest stay where they were.
struct Difference
{
    qsizetype start = 0;
    qsizetype removed = 0;
    QString inserted;
};

// The shortest single change from `before` to `after`; a character of two UTF-16 units stays whole.
Difference difference(const QString &before, const QString &after);

}  // namespace layoutedit
