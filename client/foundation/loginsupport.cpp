#include "client/foundation/loginsupport.h"

#include "common/db/database.h"
#include "common/widgets/msg.h"

#include <QComboBox>

void fillOperatorList(QComboBox *list, Database &db)
{
    list->clear();
    QSqlQuery names = db.exec(QStringLiteral("select czy from operator order by id"));
    while (names.next())
        list->addItem(names.value(0).toString());
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

std::optional<operators::Check> checkTypedPassword(QWidget *parent, Database &db, const QString &name,
                                                   const QString &typed)
{
    try {
        return operators::checkPassword(db, name, typed);
    } catch (const DbError &e) {
        Msg::error(parent, e.text());
        return std::nullopt;
    }
}
