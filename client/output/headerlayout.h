#pragma once
#include <QList>
#include <QStringList>

// The header rows of an export: captions split at "|" into levels (upper level first), a caption
// with fewer levels repeating its last part below. Neighbouring columns that share their upper
// parts are merged across; a part that ends its caption is merged down to the last level.
struct HeaderCell
{
    int level;
    int column;
    QString text;
    int lastLevel;   // the merged block's lower edge
    int lastColumn;  // and right edge
};

struct HeaderLayout
{
    int levels = 1;
    QList<HeaderCell> cells;  // the first cell of every block, in row then column order

    static HeaderLayout of(const QStringList &captions);
};
