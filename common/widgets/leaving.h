#pragma once
#include <functional>

class QLineEdit;
class QObject;

// Runs `handler` when the operator leaves `field` after changing its text (the focus went
// elsewhere), not when Enter is pressed while it keeps the focus. For an editable combo box pass
// its lineEdit().
void whenLeft(QLineEdit *field, QObject *context, const std::function<void()> &handler);
