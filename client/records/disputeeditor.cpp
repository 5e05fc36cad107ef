/*
 * Holds what the claim and breach dialogs do alike: it checks number, amount and cause, starts an
 * empty form with amount 0 and picks the message after a save. The concrete dialog's constructor
 * hands its amount and cause fields to startDispute(), and checked() and showEmpty() then work on
 * those pointers. Both are null until that call, so nothing may check or empty the form earlier.
 */
#include "client/records/disputeeditor.h"

#include "common/db/money.h"
#include "common/text/trim.h"
#include "common/widgets/amountfield.h"
#include "common/widgets/entermovesfocus.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

QString textOf(const QWidget *field)
{
    // Only these two widget types may be passed: whatever is not a QPlainTextEdit is cast to
    // QLineEdit without a test.
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(field))
        return memo->toPlainText();
    return static_cast<const QLineEdit *>(field)->text();
}

}  // namespace

DisputeEditor::DisputeEditor(TDM &dm, Dataset &records, RecordMode mode, const Setup &setup, QWidget *parent)
    : RecordEditor(dm, records, mode, setup.record, parent), m_setup(setup)
{}

void DisputeEditor::startDispute(QLineEdit *amount, QWidget *cause, const QList<QWidget *> &beforeStamps)
{
    // Set before start(), because when adding start() calls showEmpty(), which writes to m_amount.
    m_amount = amount;
    m_cause = cause;
    amountfield::install(amount, amountfield::Blank::Zero);
    QList<QWidget *> order = beforeStamps;
    for (const char *name : {"Edtlrr", "Edtxgr", "DTlrrq", "DTxgrq", "Edtbz", "BtnSave"})
        order << findChild<QWidget *>(QLatin1String(name));
    EnterMovesFocus::chain(order);
    // Enter on the box goes on to the field after the number instead of saving
    EnterMovesFocus::chain({findChild<QCheckBox *>(QStringLiteral("Chkautoid")),
                            findChild<QWidget *>(QLatin1String(m_setup.record.numbering->afterNumber))});
    start();
}

QLineEdit *DisputeEditor::number() const
{
    return findChild<QLineEdit *>(QLatin1String(m_setup.record.numbering->edit));
}

bool DisputeEditor::checked()
{
    QLineEdit *numberEdit = number();
    const QString numberText = trimBlanks(numberEdit->text());
    const QString amount = m_amount->text();
    const Texts &texts = m_setup.texts;
    const Check noCause{trimBlanks(textOf(m_cause)).isEmpty(), texts.noCause, m_cause};
    // Text such as abc fails here, while an empty amount passes and is left to
    // amountfield::check() below.
    const Check noAmount{!amount.trimmed().isEmpty() && !Money::parse(amount), texts.noAmount, m_amount,
                         Msg::Kind::Error};
    QList<Check> checks{{numberText.isEmpty(), texts.noNumber, numberEdit},
                        {numberText.contains(u'\''), texts.quoteInNumber, numberEdit}};
    // Only the first failure is reported, so this order decides which message a form gets that
    // lacks a cause and also holds a bad amount.
    checks << (m_setup.order == Order::CauseFirst ? QList<Check>{noCause, noAmount} : QList<Check>{noAmount, noCause});
    // an amount left empty is 0, as leaving the field makes it
    return passes(checks) && amountfield::check(m_amount, amountfield::Blank::Zero);
}

void DisputeEditor::showEmpty()
{
    m_amount->setText(QStringLiteral("0"));
}

QString DisputeEditor::savedText() const
{
    return QString::fromUtf8(adding() ? m_setup.texts.added : m_setup.texts.modified);
}
