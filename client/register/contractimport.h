#pragma once
#include "client/output/sheetimport.h"

#include <QString>

// Contracts from the first worksheet of a workbook into the register, all or nothing.
namespace contractimport {

// The contract register as an import's target: 31 titles, then the eight of the terms, which a
// sheet may lack; twelve checks per row, then the terms'.
const sheetimport::Table &table();

// The workbook beside the program that shows the columns an import needs.
QString templateFile();

}  // namespace contractimport
