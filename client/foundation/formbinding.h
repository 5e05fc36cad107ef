#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class Dataset;
class QWidget;

// An editor's controls bound to the fields of a Dataset's current row: loading the row into the
// controls, telling which fields the operator changed, and storing the controls into the row
// (between the Dataset's edit/append and post). One binding per editor; no editor copies fields
// by hand.
class FormBinding
{
public:
    enum class Kind {
        Text,    // QLineEdit or QPlainTextEdit, stored without leading and trailing blanks
        Money,   // QLineEdit: the exact amount as a plain text (6000, 4000.5); empty is NULL
        Date,    // DateEdit: an empty field is stored as NULL
        Bit,     // QCheckBox: 1 or 0
        Combo,   // QComboBox: its text, stored without leading and trailing blanks
        Number,  // QSpinBox, or a QLineEdit of digits: an integer; an empty field is NULL
    };

    void bind(QWidget *control, const QString &field, Kind kind);
    // Every bound line edit and editable combo box takes no more characters than its column of
    // `table` holds, as the code lists' fields do: a longer text is cut where it is typed instead
    // of being refused by the database.
    void limitToColumns(const QString &table);

    void load(const Dataset &row);
    // Empties every bound control but those in `keep`: no text, no date, unchecked.
    void clear(const QList<QWidget *> &keep = {});
    // The fields whose control differs from the row, in binding order.
    QStringList changedFields(const Dataset &row) const;
    // The first control holding a value its field cannot take (an amount that is no number).
    QWidget *firstInvalid() const;
    // Every bound field from its control; the row must be in edit or insert state.
    void store(Dataset &row) const;

    // The bound controls with their fields, in binding order.
    QList<std::pair<QWidget *, QString>> controls() const;

    // The value a control holds, as its field stores it (NULL for an empty date or amount).
    QVariant valueOf(int binding) const;

private:
    struct Binding
    {
        QWidget *control;
        QString field;
        Kind kind;
    };
    QList<Binding> m_bindings;
};
