#pragma once
#include <functional>

class QWidget;

// Runs what a window's handler does. A DbError or any other failure is shown in the standard error
// box with its own text instead of escaping into Qt's event loop. True when the work ran to its end.
bool guarded(QWidget *parent, const std::function<void()> &work);
