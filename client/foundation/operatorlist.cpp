/*
 * Refills a combo box with the operators' names ordered by id, leaving index -1 when there are
 * none.
 */
#include "client/foundation/operatorlist.h"

#include "common/db/database.h"

#include <QComboBox>

void fillOperatorList(QComboBox *list, Database &db)
{
    list->clear();
    QSqlQuery names = db.exec(QStringLiteral("select czy from operator order by id"));
    while (names.next())
        list->addItem(names.value(0).toString());
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}
