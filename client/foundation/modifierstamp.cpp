#include "client/foundation/modifierstamp.h"

#include "client/foundation/share.h"
#include "common/db/dataset.h"

#include <QDateEdit>
#include <QLineEdit>

namespace {

// Shown blank: the row has not been changed yet.
const QDate NoModification(1900, 1, 1);

}  // namespace

ModifierStamp::ModifierStamp(QLineEdit *modifier, QDateEdit *date, QString dateField)
    : m_modifier(modifier), m_date(date), m_dateField(std::move(dateField))
{
    m_date->setMinimumDate(NoModification);
    m_date->setSpecialValueText(QStringLiteral(" "));
}

void ModifierStamp::showNone()
{
    m_modifier->clear();
    m_date->setDate(NoModification);
    m_date->setEnabled(false);
}

void ModifierStamp::load(const Dataset &row)
{
    const QString modifier = row.field(QStringLiteral("xgr")).toString();
    const QDate modified = QDate::fromString(row.field(m_dateField).toString(), QStringLiteral("yyyy-MM-dd"));
    m_modifier->setText(modifier);
    m_date->setDate(modifier.isEmpty() || !modified.isValid() ? NoModification : modified);
    m_date->setEnabled(!modifier.isEmpty());
}

void ModifierStamp::store(Dataset &row)
{
    const bool shown = m_date->isEnabled() && m_date->date() > NoModification;
    m_modifier->setText(share::current_czy);
    row.setField(QStringLiteral("xgr"), share::current_czy);
    row.setField(m_dateField, shown ? m_date->date() : QDate::currentDate());
}
