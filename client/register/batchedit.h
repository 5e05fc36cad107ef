#pragma once
#include "client/register/contractlist.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class TDM;

// What the two batch windows share: the count of the chosen contracts, the question, and the
// change of every one of them in one transaction. Each window gives its value and its checks.
class BatchEditWindow : public QDialog
{
    Q_OBJECT
public:
    struct Texts
    {
        const char *empty;     // no value given
        const char *question;  // "确实要将选择的" + count + this + value + " 吗？"
        const char *saved;
    };

protected:
    BatchEditWindow(TDM &dm, contractlist::BatchColumn column, const Texts &texts, const QStringList &numbers,
                    QWidget *parent);
    // Shows the count and connects the buttons.
    void setUp(QLabel *count, QPushButton *save, QPushButton *exit);
    virtual QString value() const = 0;
    virtual QWidget *valueControl() const = 0;
    // A further check of a given value; false after saying why.
    virtual bool acceptable(const QString &) { return true; }

    TDM &m_dm;

private:
    void save();

    contractlist::BatchColumn m_column;
    Texts m_texts;
    QStringList m_numbers;
    QLabel *m_count = nullptr;
};
