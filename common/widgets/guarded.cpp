/*
 * Turns the outcome of the work into a bool: a DbError is shown through text(), a std::exception
 * through what() read as UTF-8.
 */
#include "common/widgets/guarded.h"

#include "common/db/database.h"
#include "common/widgets/msg.h"

#include <QString>

#include <exception>

bool guarded(QWidget *parent, const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const DbError &e) {
        Msg::error(parent, e.text());
    } catch (const std::exception &e) {
        Msg::error(parent, QString::fromUtf8(e.what()));
    }
    return false;
}
