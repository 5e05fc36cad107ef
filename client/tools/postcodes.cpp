/*
 * Builds the queries on table ybqh: all and search hand back a statement with its values for the
 * caller to run, while taken runs its count at once.
 */
#include "client/tools/postcodes.h"

#include "common/db/condition.h"
#include "common/db/database.h"

namespace postcodes {

namespace {

const QString Select = QStringLiteral("select * from ybqh");

}  // namespace

const std::vector<SearchField> &searchFields()
{
    static const std::vector<SearchField> fields = {
        {"省份", "province"},
        {"城市", "city"},
        {"区号", "tel_id"},
        {"邮编", "post_id"},
    };
    return fields;
}

BoundQuery all()
{
    return {Select, {}};
}

BoundQuery search(const Dialect &dialect, const SearchField &field, const QString &text)
{
    Condition condition(dialect);
    condition.addText(QLatin1String(field.column), text, false);
    // Select has no where clause of its own, so the condition's text can follow it directly, with
    // the values kept beside it.
    return {Select + condition.where(), condition.values()};
}

bool taken(Database &db, const QString &province, const QString &city)
{
    return db.count(QStringLiteral("select count(*) as Yb_Count from ybqh where province=? and city=?"),
                    {province, city}) > 0;
}

}  // namespace postcodes
