#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class Database;

// Partners from the first worksheet of a workbook: all or nothing, in one transaction.
namespace partnerimport {

// The workbook beside the program that shows the columns an import needs.
QString templateFile();
// Writes that workbook: the column titles in its first row.
void writeTemplate(const QString &file);

// The sheet's column titles, in the order of the register's fields.
const QStringList &titles();

// A sheet that cannot be imported at all (a title missing).
class ImportError : public std::runtime_error
{
public:
    explicit ImportError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

struct Outcome
{
    int imported = 0;
    QString refusal;  // the first bad row's message; nothing is written then
};
using Progress = std::function<void(int done, int total)>;

// Writes every row (`titles` is the sheet's first row; each row's cells follow it). The first bad
// row rolls everything back. Throws ImportError for a missing title (in a sheet with rows) and
// DbError.
Outcome run(Database &db, const QStringList &titles, const QList<QStringList> &rows, const Progress &progress = {});

}  // namespace partnerimport
