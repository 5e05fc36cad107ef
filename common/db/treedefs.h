#pragma once
#include <array>

// The three classification trees: one table each (id, pid, name, pyjm) and one window mechanism;
// what differs between them is described here once, for the schema, the seed rows and the windows.
enum class Tree { PartnerClasses, ContractClasses, Projects };

struct TreeDef
{
    Tree tree;
    const char *table;       // "htfl"
    const char *nameColumn;  // "htfl_name"
    const char *root;        // the fixed name of the row with pid -1

    // tree window
    const char *windowName;  // objectName of the tree window, "Tfrmhtfl"
    const char *caption;
    const char *doubleClickHint;  // Lblhint in selection mode
    const char *searchLabel, *searchHint;
    const char *popupAdd, *popupModify, *popupDelete;
    const char *quoteInSearch;

    // name form
    const char *nameFormName;  // "Tfrmhtfl_add"
    const char *nameLabel, *parentLabel;
    const char *nameEditName, *parentLabelName;  // objectNames of the name field and the parent's name
    const char *newCaption, *modifyCaption;
    const char *nameMissing, *nameWithQuote, *duplicate;

    // refusals and questions
    const char *rootModify, *rootDelete;
    const char *rootChoose;  // nullptr: the root may be chosen
    const char *nothingToModify, *nothingToDelete;
    const char *hasChildren;
    const char *deleteQuestion;   // followed by the name and "】吗？"
    bool emptyTableCheckedFirst;  // before modify/delete: the empty-table check precedes the root check
    bool selectButton;            // choosing by BtnSelect as well as by double-click
    const char *editPermission;   // nullptr: add, modify and delete always enabled

    // A rename also renames the copies of the name kept elsewhere (nullptr: nowhere).
    const char *copyTable, *copyColumn;
};

const TreeDef &treeDef(Tree tree);
// The three, in the order of Tree.
const std::array<const TreeDef *, 3> &allTrees();
