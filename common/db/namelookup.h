#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class Database;

// The look-up behind every box that completes a typed short code or part of a name: the first
// name (in id order) whose pinyin short code or name contains the text, case-insensitive,
// wildcards meaning themselves.
namespace namelookup {

// `narrowing` is fixed SQL added with "and" (such as "pid>=0"), its values in `values`; table and
// columns come from the callers' fixed lists.
std::optional<QString> firstByCodeOrName(Database &db, const QString &table, const QString &nameColumn,
                                         const QString &text, const QString &narrowing = {},
                                         const QVariantList &values = {});
// The same look-up giving more of the first row: `columns` starts with the name column.
std::optional<QVariantList> firstRowByCodeOrName(Database &db, const QString &table, const QStringList &columns,
                                                 const QString &text, const QString &narrowing = {},
                                                 const QVariantList &values = {});

}  // namespace namelookup
