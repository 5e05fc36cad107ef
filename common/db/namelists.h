#pragma once
#include <QString>

#include <optional>

enum class CodeList;
enum class Tree;

// Where the names a contract field is picked from are kept: one of the code lists, a
// classification tree or the partners. Pick lists, search dialogs and initials completion all
// read their table from here.
struct NameList
{
    QString table;
    QString nameColumn;
    QString narrowing;  // fixed SQL a row must match as well: a tree's root row is no name
    bool hasShortCode;  // a pyjm column to complete initials from
};

namespace namelists {

NameList of(CodeList list);
NameList of(Tree tree);
NameList partners();
// The list behind a contract field ("htfl", "htjf", "zrr"…), if the field has one.
std::optional<NameList> ofContractField(const QString &field);
// Its names in entry order.
QString namesQuery(const NameList &list);

}  // namespace namelists
