#pragma once
#include <QString>

class Database;
class QTreeWidget;
class QTreeWidgetItem;
struct TreeDef;

// A classification tree in a QTreeWidget, as the main window, the tree windows and the partner
// register show it.
namespace classtree {

// Fills `view` from the tree's table: the root first, every other node as the last child of its
// parent in id order; the root is selected and expanded, and its first child expanded. Signals of
// `view` are not blocked: a window that filters by the selection hears the new current node.
void fill(QTreeWidget *view, Database &db, const TreeDef &def);

// The search box: the first node (in display order) named like the first row whose name or short
// code contains `text`; nullptr when no row matches or no node has that name.
QTreeWidgetItem *find(QTreeWidget *view, Database &db, const TreeDef &def, const QString &text);

// The node with this name, first in display order; nullptr if none.
QTreeWidgetItem *nodeNamed(QTreeWidget *view, const QString &name);

}  // namespace classtree
