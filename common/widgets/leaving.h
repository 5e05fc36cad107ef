#pragma once
#include <functional>

class QWidget;

// Runs `handler` each time the operator leaves `field` for another control of the window (Tab,
// Enter moving on, a click elsewhere), not when a pop-up or another window takes the focus for a
// while, nor when the field is deleted with the focus in it. For an editable combo box pass the
// combo box.
void whenLeft(QWidget *field, const std::function<void()> &handler);
