/*
 * Turns Enter into a focus move through an event filter on each watched control. A filter clicks
 * its button if it has one, else goes to the first usable control of its own list, or along the
 * tab order when that list is empty. Filters are children of their controls and go with them, so
 * callers keep no pointer.
 */
#include "common/widgets/entermovesfocus.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace {

bool takesFocus(const QWidget *w)
{
    // TabFocus is one bit of the policy, so StrongFocus passes too. isVisibleTo() lets this work
    // before the window itself is shown.
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(w->window());
}

// The next control in the tab order that can take the focus; labels and disabled fields are passed.
QWidget *nextControl(QWidget *from)
{
    // The focus chain is a ring, so the walk ends on coming back to the start.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (takesFocus(w))
            return w;
    }
    return nullptr;
}

bool isEditable(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(w))
        return !text->isReadOnly();
    return qobject_cast<const QComboBox *>(w) != nullptr;
}

}  // namespace

EnterMovesFocus::EnterMovesFocus(QWidget *control, const QList<QWidget *> &following, QAbstractButton *press)
    : QObject(control), m_press(press)
{
    // A control deleted later stays in the list as a null entry, which next() skips; the list does
    // not become empty and so does not switch to the tab order.
    for (QWidget *w : following)
        m_following << w;
    control->installEventFilter(this);
}

QWidget *EnterMovesFocus::next(QWidget *from) const
{
    if (m_following.isEmpty())
        return nextControl(from);
    for (const QPointer<QWidget> &w : m_following) {
        if (w && takesFocus(w))
            return w;
    }
    return nullptr;
}

void EnterMovesFocus::install(QWidget *window)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w))
            new EnterMovesFocus(w, {}, nullptr);
    }
}

void EnterMovesFocus::chain(const QList<QWidget *> &order, QAbstractButton *press)
{
    // For A, B, C: A gets the list B, C and B gets C. With B disabled, Enter in A goes to C.
    for (int i = 0; i + 1 < order.size(); ++i)
        new EnterMovesFocus(order[i], order.mid(i + 1), nullptr);
    if (press && !order.isEmpty())
        new EnterMovesFocus(order.last(), {}, press);
}

void EnterMovesFocus::focusFirstEditable(QWidget *window)
{
    // The chain runs through the whole top-level window, so isAncestorOf() keeps out controls
    // beside `window` when it is only a part of one.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (window->isAncestorOf(w) && takesFocus(w) && isEditable(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_press) {
                m_press->click();
            } else if (QWidget *to = next(static_cast<QWidget *>(watched))) {
                to->setFocus(Qt::TabFocusReason);
            }
            // Enter is consumed even when nothing could take the focus or the button is disabled,
            // so it does not go on to a dialog's default button.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
