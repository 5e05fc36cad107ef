#pragma once
#include <QString>

#include <vector>

// The eight flat lists behind the contract's pick lists. Each is described once here: its table,
// its windows and every text they show; the schema, the seed rows and the windows read it.
enum class CodeList {
    ContractStatus,
    ContractForm,
    ExecutionMethod,
    SettlementMethod,
    Currency,
    Department,
    ResponsiblePerson,
    Salesperson,
};

struct CodeListDef
{
    // What Enter does in the edit window's fields.
    enum class Enter { Nothing, NextControl, ToSave };

    CodeList list;
    const char *table;
    const char *nameColumn;
    const char *contractField;  // the contract column that takes its names
    bool hasShortCode;          // a pyjm column, filled from the name as it is typed
    bool hasSelection;          // the contract editor picks from it
    const char *permission;     // operator column asked before the list opens
    const char *menuAction;     // the main window's menu item that opens the list
    const char *listWindow;     // objectNames of the list window and of the edit window
    const char *editWindow;
    const char *editorTarget;  // the contract editor's pick list it fills; nullptr without selection
    const char *listCaption;
    const char *nameTitle;  // title of the name column in the grid
    // The entry as the edit captions, the delete question and the empty choice name it.
    const char *subject;
    const char *nameField;  // objectName of the name field
    const char *nameLabel;
    const char *emptyName;
    const char *quoteInName;
    const char *countAlias;  // of the duplicate count query
    const char *addDuplicate;
    const char *modifyDuplicate;
    const char *duplicateTitle;
    const char *savedTitle;
    const char *modifiedTitle;
    Enter enter;
    const char *starters;  // names a new database starts with, separated by spaces
};

namespace codelists {

const std::vector<CodeListDef> &all();
const CodeListDef &of(CodeList list);

QString addCaption(const CodeListDef &def);
QString modifyCaption(const CodeListDef &def);
QString gridHint(const CodeListDef &def);
QString deleteQuestion(const CodeListDef &def, const QString &name);
QString nothingToChoose(const CodeListDef &def);
// "select count(*) as <alias> from <table> where <name>=?", the name bound.
QString duplicateCount(const CodeListDef &def);
// Every row in entry order.
QString listQuery(const CodeListDef &def);

}  // namespace codelists
