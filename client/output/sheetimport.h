#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <stdexcept>
#include <vector>

class Database;

// Rows of a worksheet into one table, all or nothing: columns found by title, every cell trimmed
// text, the first bad row rolls the whole import back. Each import is a configuration of it.
namespace sheetimport {

// A sheet that cannot be imported at all (a title missing), or a template that cannot be written.
class ImportError : public std::runtime_error
{
public:
    explicit ImportError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

struct Column
{
    const char *title;
    const char *field;
    bool optional = false;  // a sheet without this title imports it empty (workbooks made before it)
};

struct Table
{
    const char *name;
    // Every title but the optional ones is required; a row's cells come in this order. The first is the row's number:
    // not empty, without quotes, not in the table yet (rows written before in this import count).
    std::vector<Column> columns;
    QStringList madeFields;  // written before the columns, made from the cells by `values`
    // The first failed check after the number's, as its text after "第n行的", or nothing.
    std::function<QString(Database &, const QStringList &cells)> refusal;
    // The values of madeFields, then one per column.
    std::function<QVariantList(Database &, const QStringList &cells)> values;
};

struct Outcome
{
    int imported = 0;
    QString refusal;  // the first bad row's message; nothing is written then
};
using Progress = std::function<void(int done, int total)>;

// The table's column titles, in its order.
QStringList titles(const Table &table);

// Writes every row (`titles` is the sheet's first row; each row's cells follow it). Throws
// ImportError for a missing title (in a sheet with rows) and DbError.
Outcome run(Database &db, const Table &table, const QStringList &titles, const QList<QStringList> &rows,
            const Progress &progress = {});

// A workbook whose first row holds the titles, with text cells under them.
void writeTemplate(const QString &file, const QStringList &titles);

}  // namespace sheetimport
