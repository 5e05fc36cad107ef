#pragma once
#include "client/output/sheetimport.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// Partners from the first worksheet of a workbook: all or nothing, in one transaction.
namespace partnerimport {

using sheetimport::ImportError;
using sheetimport::Outcome;
using sheetimport::Progress;

// The partner register as an import's target.
const sheetimport::Table &table();

// The workbook beside the program that shows the columns an import needs.
QString templateFile();
// Writes that workbook: the column titles in its first row.
void writeTemplate(const QString &file);

// The sheet's column titles, in the order of the register's fields.
const QStringList &titles();

// Writes every row (`titles` is the sheet's first row; each row's cells follow it). The first bad
// row rolls everything back. Throws ImportError for a missing title (in a sheet with rows) and
// DbError.
Outcome run(Database &db, const QStringList &titles, const QList<QStringList> &rows, const Progress &progress = {});

}  // namespace partnerimport
