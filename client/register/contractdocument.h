#pragma once
#include "common/text/docxtemplate.h"

#include <QString>
#include <QStringList>

class Database;

// What a contract's document template is filled with. Throws DbError.
namespace contractdocument {

// Every contract column by the title the main grid shows (the custom fields by the names they were
// given) and by its own title, 合同金额大写, and the follow-up records as lists named as their panes
// ("收付款记录") with their fields as the panes' columns and 序号. Money with two decimals, dates
// yyyy-MM-dd, bits 是/否. RowMissing when the contract is gone.
docxtemplate::Values valuesOf(Database &db, const QString &contract);

// The names a template may use, with their lists as "列表.字段".
QStringList names(Database &db);

}  // namespace contractdocument
