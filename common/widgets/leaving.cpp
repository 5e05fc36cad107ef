#include "common/widgets/leaving.h"

#include <QLineEdit>

void whenLeft(QLineEdit *field, QObject *context, const std::function<void()> &handler)
{
    QObject::connect(field, &QLineEdit::editingFinished, context, [field, handler] {
        if (!field->hasFocus())
            handler();
    });
}
