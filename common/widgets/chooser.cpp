/*
 * Adds the icon action to the field and returns it; the caller connects its triggered signal.
 */
#include "common/widgets/chooser.h"

#include <QAction>
#include <QLineEdit>
#include <QStyle>

QAction *addChooser(QLineEdit *field, const QString &toolTip)
{
    QAction *choose =
        field->addAction(field->style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    choose->setToolTip(toolTip + QStringLiteral(" (F4)"));
    choose->setShortcut(Qt::Key_F4);
    // Keeps F4 unambiguous when a window has several such fields.
    choose->setShortcutContext(Qt::WidgetShortcut);
    return choose;
}
