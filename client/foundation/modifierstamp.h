#pragma once
#include <QString>

class Dataset;
class DateEdit;
class QLineEdit;

// Who last changed a saved row and when, in an editor: shown from the row (the date can be
// changed only for a row that has been changed before), and written with a change: the current
// operator, and the date shown, or today for a first change.
class ModifierStamp
{
public:
    ModifierStamp(QLineEdit *modifier, DateEdit *date, QString dateField);

    // A row being added: no modifier, and the date blank and disabled.
    void showNone();
    void load(const Dataset &row);
    // The row must be in edit state.
    void store(Dataset &row);

private:
    QLineEdit *m_modifier;
    DateEdit *m_date;
    QString m_dateField;
};
