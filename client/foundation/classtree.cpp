/*
 * Builds a tree widget from a table of id, pid and name rows, and finds nodes in it by name.
 * fill() makes one pass over the rows, hanging each under a parent it has already placed. find()
 * lets the database choose a name and nodeNamed() then looks that name up in the widget, so a
 * search sees the tree as it was last filled.
 */
#include "client/foundation/classtree.h"

#include "common/db/database.h"
#include "common/db/namelookup.h"
#include "common/db/treedefs.h"
#include "common/widgets/busycursor.h"

#include <QHash>
#include <QSqlQuery>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace classtree {

void fill(QTreeWidget *view, Database &db, const TreeDef &def)
{
    BusyCursor busy;
    // The query runs before the view is cleared, so if it throws, the old tree stays. Table and
    // column names are put into the text of the statement because they cannot be bound as values.
    QSqlQuery rows = db.exec(QStringLiteral("select id, pid, %1 from %2 order by id")
                                 .arg(QLatin1String(def.nameColumn), QLatin1String(def.table)));
    {
        // Only the clearing is silent, so that listeners do not react to an empty tree.
        const QSignalBlocker quiet(view);
        view->clear();
    }
    // Nodes placed so far, by id. A parent therefore has to come before its children in id order
    // to be found here.
    QHash<qint64, QTreeWidgetItem *> nodes;
    const QIcon rootIcon = view->style()->standardIcon(QStyle::SP_DirHomeIcon);
    const QIcon nodeIcon = view->style()->standardIcon(QStyle::SP_DirIcon);
    while (rows.next()) {
        const qint64 parent = rows.value(1).toLongLong();
        QTreeWidgetItem *node = nullptr;
        if (parent == -1) {
            node = new QTreeWidgetItem({rows.value(2).toString()});
            // Inserted at the top: of two rows with pid -1, the one with the higher id ends up
            // first and is the one selected below.
            view->insertTopLevelItem(0, node);
            node->setIcon(0, rootIcon);
        } else if (QTreeWidgetItem *above = nodes.value(parent)) {
            node = new QTreeWidgetItem(above, {rows.value(2).toString()});
            node->setIcon(0, nodeIcon);
        } else {
            continue;  // a node whose parent is gone has no place in the tree
        }
        nodes.insert(rows.value(0).toLongLong(), node);
    }
    if (QTreeWidgetItem *first = view->topLevelItem(0)) {
        first->setExpanded(true);
        if (first->childCount() > 0)
            first->child(0)->setExpanded(true);
        view->setCurrentItem(first);
    }
}

QTreeWidgetItem *nodeNamed(QTreeWidget *view, const QString &name)
{
    // Visits collapsed branches too. The name must match exactly, including case.
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if ((*it)->text(0) == name)
            return *it;
    return nullptr;
}

QTreeWidgetItem *find(QTreeWidget *view, Database &db, const TreeDef &def, const QString &text)
{
    // in id order, so "the first row" is the same on every engine: the root for an empty text
    const auto first = namelookup::firstByCodeOrName(db, QLatin1String(def.table), QLatin1String(def.nameColumn), text);
    return first ? nodeNamed(view, *first) : nullptr;
}

}  // namespace classtree
