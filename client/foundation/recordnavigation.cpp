/*
 * Moves a list's current row from an editor's buttons and reloads the editor from it. The buttons
 * share step(), which either reports an end of the list or sets the row and then calls `load`, in
 * that order, so that `load` sees the new row.
 */
#include "client/foundation/recordnavigation.h"

#include "common/db/dataset.h"
#include "common/widgets/msg.h"

#include <QPushButton>

namespace recordnavigation {

namespace {

enum Step { First, Prior, Next, Last };

void step(QWidget *editor, Dataset &list, const std::function<void()> &load, Step step, bool firstAndLastToo)
{
    const int row = list.currentRow();
    const int last = list.count() - 1;
    // Without firstAndLastToo, First on row 0 passes this test, sets row 0 again and reloads the
    // editor.
    if ((step == Prior || (firstAndLastToo && step == First)) && row <= 0) {
        Msg::information(editor, QStringLiteral("已经到第一条数据记录！"));
        return;
    }
    if ((step == Next || (firstAndLastToo && step == Last)) && row >= last) {
        Msg::information(editor, QStringLiteral("已经到最后一条数据记录！"));
        return;
    }
    // Indexed by Step, so the order must match the enum: on row 2 of 5 it holds 0, 1, 3, 4.
    const int target[] = {0, row - 1, row + 1, last};
    list.setCurrentRow(target[step]);
    load();
}

}  // namespace

void connectButtons(QWidget *editor, Dataset &list, const std::function<void()> &load, bool firstAndLastToo)
{
    const std::pair<const char *, Step> buttons[] = {
        {"Btnfirst", First}, {"Btnpre", Prior}, {"Btnnext", Next}, {"Btnlast", Last}};
    for (const auto &[name, which] : buttons) {
        auto *button = editor->findChild<QPushButton *>(QLatin1String(name));
        QObject::connect(button, &QPushButton::clicked, editor,
                         [=, which = which, &list] { step(editor, list, load, which, firstAndLastToo); });
    }
}

}  // namespace recordnavigation
