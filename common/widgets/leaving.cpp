#include "common/widgets/leaving.h"

#include <QFocusEvent>
#include <QWidget>

namespace {

class LeaveWatcher : public QObject
{
public:
    LeaveWatcher(QWidget *field, std::function<void()> handler)
        : QObject(field), m_fieldClass(field->metaObject()), m_handler(std::move(handler))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut && !beingDeleted(watched)) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                m_handler();
        }
        return false;
    }

private:
    // A field deleted while it still has the focus (its window going before the window system has
    // told Qt that another window is active) loses the focus in QWidget's destructor, when only its
    // QWidget part is left. That is no leaving, and the handler would use the half-deleted field
    // or window.
    bool beingDeleted(const QObject *field) const { return field->metaObject() != m_fieldClass; }

    const QMetaObject *m_fieldClass;
    std::function<void()> m_handler;
};

}  // namespace

void whenLeft(QWidget *field, const std::function<void()> &handler)
{
    new LeaveWatcher(field, handler);
}
