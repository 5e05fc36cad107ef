#pragma once
#include "common/db/operators.h"
#include "common/db/seed.h"

#include <QString>

#include <optional>

class Database;
class Dataset;
class QComboBox;
class QTableView;
class QWidget;

// What the login, change-operator, lock and operator windows share.

// The operator names in creation order, the first selected.
void fillOperatorList(QComboBox *list, Database &db);

// The operators in creation order, shown by name under `title`; the grid's current row is the
// dataset's current row.
void showOperators(QTableView *grid, Dataset &operators, const QString &title);

// The typed password against the operator's; nullopt after a database error (already shown).
std::optional<operators::Check> checkTypedPassword(QWidget *parent, Database &db, const QString &name,
                                                   const QString &typed);

// The hint under the password: the built-in administrator's first password.
inline QString initialPasswordHint()
{
    return QStringLiteral("初始管理员“系统管理员”的密码为 %1，登录后请立即在“系统管理 › 修改口令”中修改。")
        .arg(QLatin1String(InitialAdminPassword));
}
