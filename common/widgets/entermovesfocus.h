#pragma once
#include <QObject>

class QWidget;

// Enter in a one-line field moves the focus to the next control, as the editors expect.
class EnterMovesFocus : public QObject
{
    Q_OBJECT
public:
    // Watches every line edit, combo box and check box inside `window`.
    static void install(QWidget *window);
    // Watches one control.
    static void watch(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
