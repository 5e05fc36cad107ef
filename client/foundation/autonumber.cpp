#include "client/foundation/autonumber.h"

#include "common/db/dailynumber.h"
#include "common/db/database.h"
#include "common/widgets/guarded.h"

#include <QCheckBox>
#include <QLineEdit>

AutoNumber::AutoNumber(Database &db, const Source &source, QCheckBox *box, QLineEdit *number, QWidget *afterNumber)
    : QObject(box), m_db(db), m_source(source), m_box(box), m_number(number), m_afterNumber(afterNumber)
{
    connect(m_box, &QCheckBox::toggled, this, [this] {
        if (m_adding)
            prepareNext();
    });
}

void AutoNumber::startAdding()
{
    m_adding = true;
    guarded(m_box->window(), [this] {
        const QString sql = QStringLiteral("select %1 from baseset").arg(QLatin1String(m_source.setting));
        m_box->setChecked(m_db.scalar(sql).toInt() == 1);
    });
}

void AutoNumber::startChanging()
{
    m_adding = false;
    m_box->setChecked(false);
    m_box->setEnabled(false);
}

void AutoNumber::prepareNext()
{
    if (!m_box->isChecked()) {
        m_number->clear();
        m_number->setFocus();
        return;
    }
    propose();
    m_afterNumber->setFocus();
}

// Nothing is proposed after the day's last serial: the box keeps what it holds.
void AutoNumber::propose()
{
    guarded(m_box->window(), [this] {
        if (const auto next = dailynumber::next(m_db, QLatin1String(m_source.table), QLatin1String(m_source.column),
                                                QLatin1String(m_source.prefix)))
            m_number->setText(*next);
    });
}

void AutoNumber::keep()
{
    if (!m_adding)
        return;
    guarded(m_box->window(), [this] {
        m_db.exec(QStringLiteral("update baseset set %1=?").arg(QLatin1String(m_source.setting)),
                  {m_box->isChecked() ? 1 : 0});
    });
}
