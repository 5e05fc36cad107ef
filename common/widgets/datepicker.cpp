#include "common/widgets/datepicker.h"

#include <QDateEdit>

QDateEdit *datePicker(QWidget *parent, const QString &name, const QDate &date)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // the style's size hint leaves the last digit under the button
    edit->setMinimumWidth(edit->sizeHint().width() + edit->fontMetrics().horizontalAdvance(QStringLiteral("00")));
    return edit;
}
