#include "common/widgets/entermovesfocus.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

bool takesFocus(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(w->window());
}

// The next control in the tab order that can take the focus; labels and disabled fields are passed.
QWidget *nextControl(QWidget *from)
{
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (takesFocus(w))
            return w;
    }
    return nullptr;
}

}  // namespace

EnterMovesFocus::EnterMovesFocus(QWidget *control, QWidget *next, QAbstractButton *press)
    : QObject(control), m_next(next), m_press(press)
{
    control->installEventFilter(this);
}

void EnterMovesFocus::install(QWidget *window)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w))
            new EnterMovesFocus(w, nullptr, nullptr);
    }
}

void EnterMovesFocus::chain(const QList<QWidget *> &order, QAbstractButton *press)
{
    for (int i = 0; i + 1 < order.size(); ++i)
        new EnterMovesFocus(order[i], order[i + 1], nullptr);
    if (press && !order.isEmpty())
        new EnterMovesFocus(order.last(), nullptr, press);
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_press) {
                m_press->click();
            } else if (QWidget *next = m_next ? m_next.data() : nextControl(static_cast<QWidget *>(watched))) {
                next->setFocus(Qt::TabFocusReason);
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
