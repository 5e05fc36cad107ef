/*
 * Turns captions into merged header blocks by scanning the levels from the top and each level from
 * the left, marking what a block covers so that it is emitted once, at its top left cell.
 */
#include "client/output/headerlayout.h"

HeaderLayout HeaderLayout::of(const QStringList &captions)
{
    HeaderLayout layout;
    QList<QStringList> parts;
    for (const QString &caption : captions) {
        parts << caption.split(u'|');
        layout.levels = std::max(layout.levels, int(parts.last().size()));
    }
    const int n = int(captions.size());
    // covered[level][column]: inside a block that starts above or to the left
    QList<QList<bool>> covered(layout.levels, QList<bool>(n, false));
    // Whole prefixes are compared, not single parts, so equal names under different groups stay
    // apart.
    const auto prefix = [&](int column, int level) { return parts[column].mid(0, level + 1); };
    for (int level = 0; level < layout.levels; ++level) {
        for (int column = 0; column < n; ++column) {
            if (covered[level][column])
                continue;
            const bool ends = parts[column].size() <= level + 1;
            int last = column;
            // a group continues below: the columns that share its upper parts go under one cell
            while (!ends && last + 1 < n && !covered[level][last + 1] && parts[last + 1].size() > level + 1 &&
                   prefix(last + 1, level) == prefix(column, level))
                ++last;
            // "No", "Sum|In" and "Sum|Out" make two levels: "No" covers both, "Sum" spans columns
            // 1 and 2 on level 0, and "In" and "Out" stand below it.
            const int lastLevel = ends ? layout.levels - 1 : level;
            for (int l = level; l <= lastLevel; ++l)
                for (int c = column; c <= last; ++c)
                    covered[l][c] = true;
            layout.cells << HeaderCell{
                level, column, parts[column].value(std::min(level, int(parts[column].size()) - 1)), lastLevel, last};
        }
    }
    return layout;
}
