#pragma once
#include <QByteArray>
#include <QStringList>

#include <vector>

// The five kinds of follow-up records of a contract, in the order of the main window's tabs.
enum class RecordKind { Payment, Execution, Change, Breach, Claim };

// What the system knows of a kind of record, apart from its columns (the schema), its editor,
// its pane's columns and its print layout: the schema's indexes, the new database's settings,
// the permissions, the panes, the editors' numbers, the prints, the data maintenance and the
// operators' database rights all read it here.
struct RecordKindDef
{
    RecordKind kind;
    const char *table;  // its rows carry the contract's number in htbh
    // names the pane's buttons (TBtn<name>_Add), its grid (DBGridEh_<Name>) and the permissions
    // htgl_<name>_add, _edit and _delete
    const char *name;
    const char *subject;       // the permissions' caption before "--新增"
    const char *caption;       // the pane's tab
    const char *numberColumn;  // unique; nullptr when the records have no number
    const char *numberPrefix;  // "SF" gives "SF-yyyymmdd-0001"
    const char *autoFlag;      // the baseset bit that remembers the editor's 自动 box
    const char *dateColumn;    // the record's own date, which data maintenance clears up to

    // The print of the current contract with these records.
    struct Print
    {
        const char *action;      // the main window's menu item
        const char *permission;  // an operator column, captioned with `caption`
        const char *caption;
        const char *layout;  // report layout base name
    } print;
};

// What an operator may be allowed to do with the records of a kind.
enum class RecordCommand { Add, Modify, Delete };

namespace recordkinds {

// In the order of RecordKind, which is also the order of the prints' datasets RMDBDataSet2 … 6.
const std::vector<RecordKindDef> &all();
const RecordKindDef &of(RecordKind kind);
// The tables of all kinds, in that order.
QStringList tables();
// The operator column that allows it: htgl_<name>_add, _edit or _delete.
QByteArray permission(const RecordKindDef &def, RecordCommand command);

}  // namespace recordkinds
