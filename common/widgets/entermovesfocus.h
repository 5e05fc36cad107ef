#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// Enter in a one-line field moves the focus to the next control, as the editors expect. Only
// controls that take the focus count (never a label).
class EnterMovesFocus : public QObject
{
    Q_OBJECT
public:
    // Watches every line edit, combo box and check box inside `window`: Enter moves along the
    // window's tab order.
    static void install(QWidget *window);
    // Enter in each control of `order` moves to the next one after it that can take the focus
    // (disabled ones are passed); Enter in the last one clicks `press` when given (otherwise the
    // last one is left to its own Enter).
    static void chain(const QList<QWidget *> &order, QAbstractButton *press = nullptr);
    // Gives the focus to the first field of `window` in the tab order that the operator can type
    // into or choose in (read-only and disabled fields and buttons are passed).
    static void focusFirstEditable(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EnterMovesFocus(QWidget *control, const QList<QWidget *> &following, QAbstractButton *press);
    QWidget *next(QWidget *from) const;

    QList<QPointer<QWidget>> m_following;  // none: the tab order decides
    QPointer<QAbstractButton> m_press;
};
