#pragma once
#include <QString>

#include <optional>

// Changes to a layout's text that the designer makes for the user.
namespace layoutedit {

// Adds a column at the right of a dataset's list: `title` in its header band, the field in its
// rows band, each cell dressed like the last cell of its band. The other columns give up a tenth
// of their widths to it. Nullopt when the layout has no rows band of one table row for the dataset.
std::optional<QString> addColumn(const QString &layout, const QString &dataset, const QString &field,
                                 const QString &title);

}  // namespace layoutedit
