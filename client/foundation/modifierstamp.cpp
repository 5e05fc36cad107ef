/*
 * Moves the modifier and change date between a row and two editor fields. Between load and store
 * the date box's enabled state carries the information whether the row already had a modifier.
 */
#include "client/foundation/modifierstamp.h"

#include "client/foundation/share.h"
#include "common/db/dataset.h"
#include "common/widgets/dateedit.h"

#include <QLineEdit>

ModifierStamp::ModifierStamp(QLineEdit *modifier, DateEdit *date, QString dateField)
    : m_modifier(modifier), m_date(date), m_dateField(std::move(dateField))
{}

void ModifierStamp::showNone()
{
    m_modifier->clear();
    m_date->clear();  // shown blank: not changed yet
    m_date->setEnabled(false);
}

void ModifierStamp::load(const Dataset &row)
{
    const QString modifier = row.field(QStringLiteral("xgr")).toString();
    const QDate modified = QDate::fromString(row.field(m_dateField).toString(), QStringLiteral("yyyy-MM-dd"));
    m_modifier->setText(modifier);
    // The modifier decides: without one the date stays blank even if the row holds a date.
    m_date->setDate(modifier.isEmpty() ? QDate() : modified);
    m_date->setEnabled(!modifier.isEmpty());
}

void ModifierStamp::store(Dataset &row)
{
    // A row loaded with a modifier and 2024-03-05 is stored with that date unless the box was
    // edited; a disabled or blank box gives today.
    const bool shown = m_date->isEnabled() && m_date->date().isValid();
    m_modifier->setText(share::current_czy);
    row.setField(QStringLiteral("xgr"), share::current_czy);
    row.setField(m_dateField, shown ? m_date->date() : QDate::currentDate());
}
