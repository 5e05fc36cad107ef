#pragma once
#include <QDate>
#include <QString>

class QDateEdit;
class QWidget;

// A date box of the windows that are built in code: "yyyy-MM-dd" with a calendar to drop down,
// wide enough for the whole date beside the drop-down button.
QDateEdit *datePicker(QWidget *parent, const QString &name, const QDate &date);
