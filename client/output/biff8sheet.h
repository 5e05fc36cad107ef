#pragma once
#include <QString>

struct Sheet;

// The first worksheet of an .xls of Excel 97 or later (BIFF8 records in an OLE compound file),
// whichever program wrote it. Throws WorkbookError.
Sheet readBiff8FirstSheet(const QString &file);
