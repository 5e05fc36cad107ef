#pragma once
#include <functional>

class Dataset;
class QWidget;

// The buttons Btnfirst, Btnpre, Btnnext and Btnlast of an editor that changes the rows of a list:
// they move the list's current row (and every grid over the list with it) and show the new row
// with `load`, dropping unsaved changes without asking. Prior and next say so at the ends and
// stay; `firstAndLastToo` makes first and last do the same.
namespace recordnavigation {

void connectButtons(QWidget *editor, Dataset &list, const std::function<void()> &load, bool firstAndLastToo = false);

}  // namespace recordnavigation
