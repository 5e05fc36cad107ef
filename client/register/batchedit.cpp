/*
 * Takes a batch change from the typed value to the closing message. The derived window supplies
 * value(), its control and any further check; this class refuses an empty value, asks, writes
 * through contractlist::setForAll and closes. The numbers are copied at construction, so the set
 * stays fixed while the window is open.
 */
#include "client/register/batchedit.h"

#include "client/foundation/datamodule.h"
#include "common/text/trim.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"

#include <QLabel>
#include <QPushButton>

BatchEditWindow::BatchEditWindow(TDM &dm, contractlist::BatchColumn column, const Texts &texts,
                                 const QStringList &numbers, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_column(column), m_texts(texts), m_numbers(numbers)
{}

// The derived window calls this once its controls exist; until then m_count is null, and save()
// reads its text for the question.
void BatchEditWindow::setUp(QLabel *count, QPushButton *save, QPushButton *exit)
{
    m_count = count;
    m_count->setText(QString::number(m_numbers.size()));
    connect(save, &QPushButton::clicked, this, &BatchEditWindow::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

void BatchEditWindow::save()
{
    const QString chosen = trimBlanks(value());
    if (chosen.isEmpty()) {
        Msg::information(this, QString::fromUtf8(m_texts.empty), QStringLiteral("提醒"));
        valueControl()->setFocus();
        return;
    }
    if (!acceptable(chosen))
        return;
    const QString question = QStringLiteral("确实要将选择的") + m_count->text() + QString::fromUtf8(m_texts.question) +
        chosen + QStringLiteral(" 吗？");
    if (!Msg::question(this, question))
        return;
    // A "no" above or a failure here leaves the window open with its value.
    if (!guarded(this, [&] {
            const BusyCursor busy;
            contractlist::setForAll(m_dm.db(), m_column, chosen, m_numbers);
        }))
        return;
    Msg::information(this, QString::fromUtf8(m_texts.saved), QStringLiteral("提醒"));
    accept();
}
