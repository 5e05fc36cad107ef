/*
 * Sends notices and questions through show(), while input() has a path of its own because its
 * reply is text. In both, a reply queued ahead wins, then the unasked default, and only then does
 * a real Qt box open. All of them share the one TestHooks instance, and the queues are first in,
 * first out.
 */
#include "common/widgets/msg.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QQueue>
#include <QScopedValueRollback>

namespace Msg {
namespace {

struct TestHooks
{
    QQueue<QMessageBox::StandardButton> answers;
    // A queued nullopt stands for a cancelled input box, which differs from a queued empty text.
    QQueue<std::optional<QString>> texts;
    bool answerUnasked = false;
    std::function<void()> whileShown;
    bool inWhileShown = false;
    // on from the first use of a hook: only a test records, so a long-running program keeps nothing
    bool recording = false;
    QList<Shown> shown;

    void record(const Shown &box)
    {
        if (recording)
            shown << box;
    }
};

TestHooks &hooks()
{
    static TestHooks instance;
    return instance;
}

// The setters come through here, which switches recording on for good; show(), input() and
// takeShown() use hooks() so that they leave it as it is.
TestHooks &testHooks()
{
    TestHooks &h = hooks();
    h.recording = true;
    return h;
}

QMessageBox::StandardButton show(QWidget *parent, Kind kind, const QString &text, const QString &caption)
{
    TestHooks &h = hooks();
    h.record(Shown{kind, caption, text});
    if (h.whileShown && !h.inWhileShown) {
        // boxes opened meanwhile do not run it again
        QScopedValueRollback busy(h.inWhileShown, true);
        // Runs before the queue is looked at, so the hook can still queue the answer to this very
        // box. A box opened inside the hook takes its answer from the same queue first.
        h.whileShown();
    }
    if (!h.answers.isEmpty())
        return h.answers.dequeue();
    if (h.answerUnasked)
        return kind == Kind::Question ? QMessageBox::No : QMessageBox::Ok;
    switch (kind) {
    case Kind::Question:
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    case Kind::Warning:
        return QMessageBox::warning(parent, caption, text);
    case Kind::Error:
        return QMessageBox::critical(parent, caption, text);
    default:
        return QMessageBox::information(parent, caption, text);
    }
}

}  // namespace

void information(QWidget *parent, const QString &text, const QString &caption)
{
    show(parent, Kind::Information, text, caption);
}

void warning(QWidget *parent, const QString &text, const QString &caption)
{
    show(parent, Kind::Warning, text, caption);
}

void error(QWidget *parent, const QString &text, const QString &caption)
{
    show(parent, Kind::Error, text, caption);
}

bool question(QWidget *parent, const QString &text, const QString &caption)
{
    // Any result other than Yes counts as a refusal.
    return show(parent, Kind::Question, text, caption) == QMessageBox::Yes;
}

std::optional<QString> input(QWidget *parent, const QString &caption, const QString &prompt, bool password)
{
    TestHooks &h = hooks();
    h.record(Shown{Kind::Input, caption, prompt});
    if (!h.texts.isEmpty())
        return h.texts.dequeue();
    if (h.answerUnasked)
        return std::nullopt;
    bool ok = false;
    const QString text = QInputDialog::getText(parent, caption, prompt,
                                               password ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
    // `ok` tells a cancelled box from an empty text that was accepted: the first gives nullopt,
    // the second an empty string.
    return ok ? std::optional<QString>(text) : std::nullopt;
}

void setNextAnswer(QMessageBox::StandardButton answer)
{
    testHooks().answers.enqueue(answer);
}

void setNextText(const std::optional<QString> &text)
{
    testHooks().texts.enqueue(text);
}

void setAnswerUnasked(bool on)
{
    testHooks().answerUnasked = on;
}

void setWhileShown(const std::function<void()> &hook)
{
    testHooks().whileShown = hook;
}

QList<Shown> takeShown()
{
    // Hands over the list and leaves an empty one, so a second call returns only what was shown in
    // between.
    return std::exchange(hooks().shown, {});
}

}  // namespace Msg
