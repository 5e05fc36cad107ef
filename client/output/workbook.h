#pragma once
#include "client/output/sheet.h"

#include <QString>

// Reads an .xls (Excel 97 and later) or .xlsx by its content, whatever its name says. Every cell
// comes as trimmed text: numbers as typed (12, 3.5), dates "yyyy-mm-dd", times "hh:mm:ss",
// booleans TRUE/FALSE, formulas as their last result. Throws WorkbookError.
Sheet readFirstSheet(const QString &file);
