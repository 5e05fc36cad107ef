#pragma once
#include <QString>

class QAction;
class QLineEdit;

// A button inside a field that is filled by choosing, not typing (a class from its tree): the
// icon at the field's right end, and F4 while the field has the focus.
QAction *addChooser(QLineEdit *field, const QString &toolTip);
