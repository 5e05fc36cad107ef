#pragma once
#include <QString>

class Database;
class QWidget;

// The one check before every protected action: the permission column of the current operator,
// read at this moment. Refused: "对不起，您没有这个权限！".
bool permitted(QWidget *parent, Database &db, const char *column);
// The same check where the refusal names what is refused.
bool permitted(QWidget *parent, Database &db, const char *column, const QString &refusal);
