#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Reads back what a test exported: each sheet's cells by reference ("B2"), its merged ranges
// and the number format of each column's style. Test-only; enough of the format for our files.
struct XlsxSheet
{
    QHash<QString, QString> cells;  // text of every cell that has a value
    QHash<QString, bool> numeric;   // the cell holds a number
    QStringList merges;             // "A1:A2"
    QHash<int, int> columnFormat;   // 1-based column → number format id
    int lastRow = 0;
};

QList<XlsxSheet> readXlsx(const QString &file);
