/*
 * Ties the standard save shortcut to a button through click(), so the button's own handlers do the
 * saving.
 */
#include "common/widgets/savekey.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>

void saveOnCtrlS(QAbstractButton *save)
{
    // window() is read once, here, so the button must already be placed in its window.
    auto *key = new QShortcut(QKeySequence::Save, save->window());
    QObject::connect(key, &QShortcut::activated, save, [save] {
        if (save->isEnabled() && save->isVisible())
            save->click();
    });
}
