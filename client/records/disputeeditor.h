#pragma once
#include "client/records/recordeditor.h"

#include <QList>

class QLineEdit;
class QWidget;

// What the breach and claim editors share: the contract's status in the header, a number of
// their own, an amount that is "0" when left empty, a required cause, the same checks (each
// editor in its own order) and the same end of the Enter order.
class DisputeEditor : public RecordEditor
{
    Q_OBJECT
public:
    struct Texts
    {
        const char *noNumber;
        const char *quoteInNumber;
        const char *noCause;
        const char *noAmount;  // the amount is no amount of money
        const char *added;
        const char *modified;
    };
    enum class Order { CauseFirst, AmountFirst };
    struct Setup
    {
        Config record;
        Texts texts;
        Order order;
    };

protected:
    DisputeEditor(TDM &dm, Dataset &records, RecordMode mode, const Setup &setup, QWidget *parent);
    // Called by the editor at the end of its constructor, its fields bound: the amount field,
    // Enter from `beforeStamps` through the stamps and the remark to the save button, then start().
    void startDispute(QLineEdit *amount, QWidget *cause, const QList<QWidget *> &beforeStamps);

    bool checked() override;
    void showEmpty() override;
    QString savedText() const override;

private:
    QLineEdit *number() const;

    Setup m_setup;
    QLineEdit *m_amount = nullptr;
    QWidget *m_cause = nullptr;
};
