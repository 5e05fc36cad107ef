/*
 * Fills the operator pickers and runs the password checks that the sign-in windows share. A
 * DbError from a password check or from the grid's query is shown here, and the password functions
 * then return nullopt; fillOperatorList has no catch of its own. A right password in signInTyped
 * puts the name into share::current_czy. WrongPasswords carries its count from one attempt to the
 * next, so one object has to last through all attempts of a window.
 */
#include "client/foundation/loginsupport.h"

#include "client/foundation/datasetcolumns.h"
#include "client/foundation/share.h"
#include "common/db/database.h"
#include "common/db/dataset.h"
#include "common/widgets/msg.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

void fillOperatorList(QComboBox *list, Database &db)
{
    list->clear();
    QSqlQuery names = db.exec(QStringLiteral("select czy from operator order by id"));
    while (names.next())
        list->addItem(names.value(0).toString());
    // With no operators the index is -1, which leaves nothing selected.
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

void showOperators(QTableView *grid, Dataset &operators, const QString &title)
{
    try {
        operators.open(QStringLiteral("select id, czy from operator order by id"));
    } catch (const DbError &e) {
        // The set-up below still runs after a failed open, so the grid gets its model and title
        // either way.
        Msg::error(grid, e.text());
    }
    auto *names = new DatasetColumns(grid);
    names->setDataset(&operators);
    names->setColumns({{QStringLiteral("czy"), title}});
    grid->setModel(names);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Has to follow setModel(), which gives the view a new selection model; a connection to the
    // earlier one would miss the row changes.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &operators,
                     [&operators](const QModelIndex &current) { operators.setCurrentRow(current.row()); });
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

bool WrongPasswords::tryAgain(QWidget *window, QLineEdit *password)
{
    constexpr int Allowed = 3;
    // Counted before comparing: the first two calls reach 1 and 2 and go on to the retry, the
    // third reaches 3 and returns false.
    if (++m_count >= Allowed) {
        Msg::warning(window, m_lastWarning, QStringLiteral("提示"));
        return false;
    }
    Msg::warning(window, QStringLiteral("密码错误，请重新输入！"), QStringLiteral("提示"));
    password->setFocus();
    password->selectAll();
    return true;
}

std::optional<operators::Check> signInTyped(QWidget *parent, Database &db, const QString &name, const QString &typed)
{
    try {
        const operators::Check check = operators::signIn(db, name, typed);
        // A wrong password or a database error leaves the previous operator's name in place.
        if (check == operators::Check::Right)
            share::current_czy = name;
        return check;
    } catch (const DbError &e) {
        Msg::error(parent, e.text());
        return std::nullopt;
    }
}
