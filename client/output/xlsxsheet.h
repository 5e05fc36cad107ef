#pragma once
#include <QString>

struct Sheet;

// The first worksheet of an .xlsx (a zip of XML parts). Throws WorkbookError.
Sheet readXlsxFirstSheet(const QString &file);
