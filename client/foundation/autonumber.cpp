/*
 * Drives the check box that fills an editor's number box with the next number of the day.
 * startAdding() or startChanging() sets the mode, and toggling the box while adding runs
 * prepareNext(). When a save finds the number in use, moveOn() swaps in a free one, and
 * savedText() reports the swap; m_proposed and m_taken carry that state, and prepareNext() clears
 * both, so savedText() has to be asked first.
 */
#include "client/foundation/autonumber.h"

#include "common/db/dailynumber.h"
#include "common/db/database.h"
#include "common/text/trim.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"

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
    // Set before setChecked(), whose toggled signal then runs prepareNext(). If the box already
    // has the wanted state, no signal comes and the number box stays as it is.
    m_adding = true;
    guarded(m_box->window(), [this] {
        const QString sql = QStringLiteral("select %1 from baseset").arg(QLatin1String(m_source.setting));
        m_box->setChecked(m_db.scalar(sql).toInt() == 1);
    });
}

void AutoNumber::startChanging()
{
    // Cleared before the box is unchecked, or the toggled signal would empty the number of the
    // saved record.
    m_adding = false;
    m_box->setChecked(false);
    m_box->setEnabled(false);
}

void AutoNumber::prepareNext()
{
    m_proposed.clear();
    m_taken.clear();
    if (!m_box->isChecked()) {
        m_number->clear();
        m_number->setFocus();
        return;
    }
    propose();
    m_afterNumber->setFocus();
}

// When no number can follow the day's latest, the box keeps what it holds and the operator is
// told why.
void AutoNumber::propose()
{
    guarded(m_box->window(), [this] {
        const QString prefix = QLatin1String(m_source.prefix);
        const auto next =
            dailynumber::next(m_db, QLatin1String(m_source.table), QLatin1String(m_source.column), prefix);
        if (!next) {
            const QString last = dailynumber::format(prefix, QDate::currentDate(), dailynumber::LastSerial);
            return Msg::information(m_box->window(),
                                    QStringLiteral("今天的自动编号已用到“%1”，请手工填写编号。").arg(last));
        }
        m_proposed = *next;
        m_number->setText(*next);
    });
}

bool AutoNumber::moveOn()
{
    // An empty m_proposed means no number was proposed, so there is nothing to move on from.
    const QString number = trimBlanks(m_number->text());
    if (!m_adding || !m_box->isChecked() || m_proposed.isEmpty() || number != m_proposed)
        return false;
    std::optional<QString> free;
    guarded(m_box->window(), [&] {
        free = dailynumber::nextFree(m_db, QLatin1String(m_source.table), QLatin1String(m_source.column), number);
    });
    if (!free)
        return false;
    // Only the first lost proposal is kept. If 0003 is taken and then 0004 as well, m_taken stays
    // 0003 while m_proposed becomes 0005, and savedText() names 0003 and 0005.
    if (m_taken.isEmpty())
        m_taken = number;
    m_proposed = *free;
    m_number->setText(*free);
    return true;
}

QString AutoNumber::savedText(const QString &usual) const
{
    if (m_taken.isEmpty() || trimBlanks(m_number->text()) != m_proposed)
        return usual;
    return usual + QStringLiteral("\n编号“%1”已被占用，已改用“%2”保存。").arg(m_taken, m_proposed);
}

void AutoNumber::keep()
{
    // While changing a record the box was unchecked by force, and that state must not become the
    // setting.
    if (!m_adding)
        return;
    guarded(m_box->window(), [this] {
        m_db.exec(QStringLiteral("update baseset set %1=?").arg(QLatin1String(m_source.setting)),
                  {m_box->isChecked() ? 1 : 0});
    });
}
