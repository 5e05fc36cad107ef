#include "common/widgets/leaving.h"

#include <QFocusEvent>
#include <QWidget>

namespace {

class LeaveWatcher : public QObject
{
public:
    LeaveWatcher(QWidget *field, std::function<void()> handler) : QObject(field), m_handler(std::move(handler))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                m_handler();
        }
        return false;
    }

private:
    std::function<void()> m_handler;
};

}  // namespace

void whenLeft(QWidget *field, const std::function<void()> &handler)
{
    new LeaveWatcher(field, handler);
}
