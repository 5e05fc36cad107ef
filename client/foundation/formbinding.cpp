/*
 * Moves values between a form's controls and the fields of a dataset row. Each binding pairs a
 * control with a field and a kind, and the kind decides how load() shows the value and how
 * valueOf() reads it back. changedFields() and store() both go through valueOf(), so what is
 * compared is what would be written. Call firstInvalid() before store(), since an amount that
 * cannot be parsed reads back as null.
 */
#include "client/foundation/formbinding.h"

#include "common/db/dataset.h"
#include "common/db/money.h"
#include "common/db/schema.h"
#include "common/text/trim.h"
#include "common/widgets/dateedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

// Dates are kept as "yyyy-MM-dd" text; an empty one is no date.
QDate dateOf(const QVariant &value)
{
    // Text in another format gives an invalid QDate, which the callers treat as no date.
    return value.typeId() == QMetaType::QDate ? value.toDate()
                                              : QDate::fromString(value.toString(), QStringLiteral("yyyy-MM-dd"));
}

std::optional<Money> moneyOf(const QVariant &value)
{
    // A value already held as Money is taken as it is; anything else goes through its text and may
    // fail to parse.
    if (value.typeId() == qMetaTypeId<Money>())
        return value.value<Money>();
    return Money::parse(value.toString());
}

// One text per value as the field would store it, so that a row value and a control's value
// compare equal exactly when storing would change nothing.
QString keyOf(FormBinding::Kind kind, const QVariant &value)
{
    switch (kind) {
    case FormBinding::Kind::Money: {
        // Null and blank text share the empty key, so an empty field matches an empty control.
        // Other amounts compare by units, not by spelling, and "?" keeps an unreadable row value
        // distinct from an empty one.
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
            return {};
        const auto m = moneyOf(value);
        return m ? QString::number(m->units()) : QStringLiteral("?");
    }
    case FormBinding::Kind::Date:
        // An invalid date has an empty ISO text, so a null field equals a control without a date.
        return dateOf(value).toString(Qt::ISODate);
    case FormBinding::Kind::Bit:
        return QString::number(value.toInt() == 1 ? 1 : 0);
    case FormBinding::Kind::Number:
        return value.isNull() ? QString() : QString::number(value.toLongLong());
    case FormBinding::Kind::Text:
    case FormBinding::Kind::Combo:
        break;
    }
    return value.toString();
}

}  // namespace

// The kind must suit the control, because load() and valueOf() cast by kind without checking:
// Money needs a QLineEdit, Date a DateEdit, Bit a QCheckBox and Combo a QComboBox. Text also
// accepts a QPlainTextEdit, and Number a QSpinBox. The control is not owned and must outlive the
// binding.
void FormBinding::bind(QWidget *control, const QString &field, Kind kind)
{
    m_bindings << Binding{control, field, kind};
}

void FormBinding::limitToColumns(const QString &table)
{
    for (const Binding &b : std::as_const(m_bindings)) {
        const int width = schema::textWidth(table, b.field);
        // A width of 0 sets no limit.
        if (width == 0 || b.kind == Kind::Date)
            continue;
        auto *combo = qobject_cast<QComboBox *>(b.control);
        // A combo box that is not editable has no line edit and is skipped, as are memos and other
        // controls without one.
        if (QLineEdit *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(b.control))
            edit->setMaxLength(width);
    }
}

void FormBinding::load(const Dataset &row)
{
    for (const Binding &b : std::as_const(m_bindings)) {
        const QVariant value = row.field(b.field);
        switch (b.kind) {
        case Kind::Text:
            if (auto *memo = qobject_cast<QPlainTextEdit *>(b.control))
                memo->setPlainText(value.toString());
            else
                static_cast<QLineEdit *>(b.control)->setText(value.toString());
            break;
        case Kind::Money: {
            // Null and unreadable amounts both show as an empty edit.
            const auto m = value.isNull() ? std::nullopt : moneyOf(value);
            static_cast<QLineEdit *>(b.control)->setText(m ? m->toPlain() : QString());
            break;
        }
        case Kind::Date:
            static_cast<DateEdit *>(b.control)->setDate(dateOf(value));
            break;
        case Kind::Bit:
            static_cast<QCheckBox *>(b.control)->setChecked(value.toInt() == 1);
            break;
        case Kind::Number:
            if (auto *spin = qobject_cast<QSpinBox *>(b.control))
                spin->setValue(value.toInt());
            else
                static_cast<QLineEdit *>(b.control)->setText(value.isNull() ? QString()
                                                                            : QString::number(value.toLongLong()));
            break;
        case Kind::Combo: {
            auto *combo = static_cast<QComboBox *>(b.control);
            if (combo->isEditable())
                combo->setEditText(value.toString());
            else
                combo->setCurrentIndex(combo->findText(value.toString()));
            // findText() gives -1 for a text not in the list, which leaves the box with nothing
            // selected rather than with the previous row's choice.
            break;
        }
        }
    }
}

// Empties the controls by their actual widget type, not by kind, and leaves those in `keep`
// untouched. A spin box cannot be empty, so it goes to its minimum.
void FormBinding::clear(const QList<QWidget *> &keep)
{
    for (const Binding &b : std::as_const(m_bindings)) {
        if (keep.contains(b.control))
            continue;
        if (auto *memo = qobject_cast<QPlainTextEdit *>(b.control))
            memo->clear();
        else if (auto *edit = qobject_cast<QLineEdit *>(b.control))
            edit->clear();
        else if (auto *box = qobject_cast<QCheckBox *>(b.control))
            box->setChecked(false);
        else if (auto *spin = qobject_cast<QSpinBox *>(b.control))
            spin->setValue(spin->minimum());
        else if (auto *combo = qobject_cast<QComboBox *>(b.control))
            combo->setCurrentIndex(-1), combo->clearEditText();
    }
}

// Reads one control as the value store() would write. Texts are trimmed, and an empty or
// unreadable amount, date or number becomes a null QVariant.
QVariant FormBinding::valueOf(int binding) const
{
    const Binding &b = m_bindings[binding];
    switch (b.kind) {
    case Kind::Text:
        if (auto *memo = qobject_cast<QPlainTextEdit *>(b.control))
            return trimBlanks(memo->toPlainText());
        return trimBlanks(static_cast<QLineEdit *>(b.control)->text());
    case Kind::Money: {
        const QString text = static_cast<QLineEdit *>(b.control)->text();
        const auto m = Money::parse(text);
        return text.trimmed().isEmpty() || !m ? QVariant() : QVariant::fromValue(*m);
    }
    case Kind::Date: {
        const QDate date = static_cast<DateEdit *>(b.control)->date();
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case Kind::Bit:
        return static_cast<QCheckBox *>(b.control)->isChecked() ? 1 : 0;
    case Kind::Number: {
        if (auto *spin = qobject_cast<QSpinBox *>(b.control))
            return spin->value();
        bool number = false;
        // The whole trimmed text must be a number: " 42 " gives 42, while "42a" and an empty edit
        // give null.
        const qlonglong value = static_cast<QLineEdit *>(b.control)->text().trimmed().toLongLong(&number);
        return number ? QVariant(value) : QVariant();
    }
    case Kind::Combo:
        break;
    }
    return trimBlanks(static_cast<QComboBox *>(b.control)->currentText());
}

QStringList FormBinding::changedFields(const Dataset &row) const
{
    QStringList changed;
    for (int i = 0; i < m_bindings.size(); ++i) {
        const Binding &b = m_bindings[i];
        // Both sides pass through keyOf() with the same kind, so a difference in type alone, such
        // as a date held as text against a QDate, is no change.
        if (keyOf(b.kind, row.field(b.field)) != keyOf(b.kind, valueOf(i)))
            changed << b.field;
    }
    return changed;
}

// Finds the first amount, in binding order, that has text but does not parse; blank is allowed.
// Only Money bindings are examined, and null means none was found.
QWidget *FormBinding::firstInvalid() const
{
    for (const Binding &b : m_bindings) {
        if (b.kind != Kind::Money)
            continue;
        const QString text = static_cast<QLineEdit *>(b.control)->text();
        if (!text.trimmed().isEmpty() && !Money::parse(text))
            return b.control;
    }
    return nullptr;
}

// Writes every bound field in binding order, changed or not. If two bindings name the same field,
// the later one is written last.
void FormBinding::store(Dataset &row) const
{
    for (int i = 0; i < m_bindings.size(); ++i)
        row.setField(m_bindings[i].field, valueOf(i));
}

QList<std::pair<QWidget *, QString>> FormBinding::controls() const
{
    QList<std::pair<QWidget *, QString>> all;
    for (const Binding &b : m_bindings)
        all.append({b.control, b.field});
    return all;
}
