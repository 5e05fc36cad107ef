/*
 * Tells where the names offered for a contract field are kept and builds the query that reads
 * them. Each source is described as a NameList; ofContractField picks one by field name and
 * namesQuery turns it into SQL.
 */
#include "common/db/namelists.h"

#include "common/db/codelists.h"
#include "common/db/treedefs.h"

namespace namelists {

NameList of(CodeList list)
{
    const CodeListDef &def = codelists::of(list);
    return {QLatin1String(def.table), QLatin1String(def.nameColumn), {}, def.hasShortCode};
}

NameList of(Tree tree)
{
    const TreeDef &def = treeDef(tree);
    return {QLatin1String(def.table), QLatin1String(def.nameColumn), QStringLiteral("pid>=0"), true};
}

NameList partners()
{
    return {QStringLiteral("wldwzl"), QStringLiteral("dwmc"), {}, true};
}

std::optional<NameList> ofContractField(const QString &field)
{
    // Each code list carries its own contract field, so a list added to codelists::all() is found
    // here without further change.
    for (const CodeListDef &def : codelists::all()) {
        if (field == QLatin1String(def.contractField))
            return of(def.list);
    }
    if (field == QLatin1String("htfl"))
        return of(Tree::ContractClasses);
    if (field == QLatin1String("ssxm"))
        return of(Tree::Projects);
    if (field == QLatin1String("htjf") || field == QLatin1String("htyf"))
        return partners();
    return std::nullopt;
}

QString namesQuery(const NameList &list)
{
    // Table, column and narrowing enter the SQL as text, so they must be fixed strings.
    const QString where = list.narrowing.isEmpty() ? QString() : QStringLiteral(" where ") + list.narrowing;
    return QStringLiteral("select ") + list.nameColumn + QStringLiteral(" from ") + list.table + where +
        QStringLiteral(" order by id");
}

}  // namespace namelists
