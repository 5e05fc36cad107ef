#pragma once
#include <QString>

class QXmlStreamReader;

// The text of a workbook's string element (si: shared, is: inline) the reader stands on: its runs
// joined; phonetic guides (rPh) are no part of it.
QString sheetStringText(QXmlStreamReader &reader);
