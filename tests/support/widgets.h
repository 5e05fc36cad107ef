#pragma once
#include "common/widgets/msg.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// The message boxes shown since the last call, as "caption|text".
inline QStringList shownTexts()
{
    QStringList texts;
    for (const Msg::Shown &s : Msg::takeShown())
        texts << s.caption + u'|' + s.text;
    return texts;
}

// A control of a window by its objectName; a missing one ends the test run.
template <typename T> T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Text typed into `control` key by key, each character a key press of its own, as a keyboard
// sends it (Qt Test's own key clicks carry Latin-1 only).
inline void typeKeys(QWidget *control, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(control, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

inline void click(QWidget *window, const char *button)
{
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
}

// Runs `fill` on the modal dialog of type T once it is shown by what the caller does next.
template <typename T> void whenDialogOpens(QObject *context, const std::function<void(T *)> &fill)
{
    QTimer::singleShot(0, context, [fill] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        fill(dialog);
    });
}

// Types `text` where the focus is, the way an input method hands over what the operator composed
// (Qt Test's key clicks carry Latin-1 only); a control that takes no typing (read-only) gets none.
inline void typeText(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !focus->testAttribute(Qt::WA_InputMethodEnabled))
        return;
    QInputMethodEvent composed;
    composed.setCommitString(text);
    QApplication::sendEvent(focus, &composed);
}

// A key pressed where the focus is.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}
