#pragma once
#include "common/db/operators.h"
#include "common/db/seed.h"

#include <QString>

#include <optional>
#include <utility>

class Database;
class Dataset;
class QComboBox;
class QLineEdit;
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

// The same, and on a right password the operator becomes the program's and the connection's:
// the contract history records them, and on PostgreSQL the database itself knows them.
std::optional<operators::Check> signInTyped(QWidget *parent, Database &db, const QString &name, const QString &typed);

// Wrong passwords in a row at login and at a change of operator: the first two are refused and
// asked again, the third ends the window (its caller then ends the program).
class WrongPasswords
{
public:
    // `lastWarning`: the warning at the third wrong password.
    explicit WrongPasswords(QString lastWarning) : m_lastWarning(std::move(lastWarning)) {}
    // Counts one wrong password and warns; true when the operator may try again (the password
    // field then has the focus, its text selected).
    bool tryAgain(QWidget *window, QLineEdit *password);

private:
    QString m_lastWarning;
    int m_count = 0;
};

// The hint under the password: the built-in administrator's first password.
inline QString initialPasswordHint()
{
    return QStringLiteral("初始管理员“系统管理员”的密码为 %1，登录后请立即在“系统管理 › 修改口令”中修改。")
        .arg(QLatin1String(InitialAdminPassword));
}
