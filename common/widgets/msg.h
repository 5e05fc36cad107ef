#pragma once
#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Every message box of both programs. Tests answer boxes ahead with setNextAnswer/setNextText
// (or let unanswered ones pass) and read what was shown. Boxes are recorded only once a test hook
// has been used, so a long-running program keeps nothing.
namespace Msg {

enum class Kind { Information, Warning, Error, Question, Input };

void information(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("提示"));
void warning(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("提醒"));
void error(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("错误"));
// Yes/No; true for Yes.
bool question(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("提示"));
// A one-line input box; nullopt when cancelled.
std::optional<QString> input(QWidget *parent, const QString &caption, const QString &prompt, bool password = false);

struct Shown
{
    Kind kind;
    QString caption;
    QString text;
};

// Test hooks.
void setNextAnswer(QMessageBox::StandardButton answer);
void setNextText(const std::optional<QString> &text);
// With this on, a box without a prepared answer is not shown: OK for notices, No for questions,
// cancel for input boxes.
void setAnswerUnasked(bool on);
// Runs while each box is on screen, standing in for the operator's time: a real box runs the
// event loop until it is answered. Empty to stop.
void setWhileShown(const std::function<void()> &hook);
QList<Shown> takeShown();

}  // namespace Msg
