#pragma once
#include "common/db/money.h"
#include "common/db/paymentplan.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class Database;
class DateEdit;
class QComboBox;
class QSpinBox;
class QTableWidget;

// The plan of a contract's instalments as its editor shows it: a grid of instalments (期次, due
// date, amount, purpose, remark, and what the payments settled of each when the plan was read),
// with adding, deleting and generating equal instalments. What it shows is stored by save(),
// inside the contract's own transaction.
class PaymentPlanEditor : public QWidget
{
    Q_OBJECT
public:
    // The grid's columns.
    enum Column { Number, Due, Amount, Purpose, Remark, Paid, Outstanding, State, ColumnCount };

    explicit PaymentPlanEditor(QWidget *parent = nullptr);

    void setDatabase(Database *db) { m_db = db; }
    // The contract amount the editor shows now, which generating divides.
    void setContractAmount(std::function<Money()> amount) { m_contractAmount = std::move(amount); }
    void setReadOnly(bool readOnly);

    // The contract's stored plan with what its payments settled of it on `today`; `asCopy`: shown
    // as a new contract's plan, stored anew. Throws DbError.
    void load(const QString &contract, const QDate &today, bool asCopy = false);
    void clear();

    // The instalments as shown, in the grid's order; rows not yet checked may hold invalid values.
    QList<paymentplan::Instalment> plan() const;
    // Every row a date and an amount above zero, texts within their columns, and the sum within
    // the contract's amount; false after saying the first fault.
    bool checked();
    // Stores the plan as `contract`'s (see paymentplan::save). Throws DbError.
    void save(const QString &contract, const paymentplan::Stamp &stamp);

private:
    void addRow(const paymentplan::Instalment &instalment);
    void showState(int row, const paymentplan::InstalmentState &state);
    void renumber();
    void addInstalment();
    void deleteInstalment();
    void generatePlan();
    bool holdsStored() const;
    bool refuse(int row, int column, const QString &text);
    Money contractAmount() const;

    Database *m_db = nullptr;
    std::function<Money()> m_contractAmount;
    QTableWidget *m_grid;
    QWidget *m_buttons;
};

// The equal instalments to generate: how many, the first due date, monthly or quarterly.
class PaymentPlanGenerator : public QDialog
{
    Q_OBJECT
public:
    explicit PaymentPlanGenerator(QWidget *parent = nullptr);

    int count() const;
    QDate firstDue() const;
    paymentplan::Interval interval() const;

    void accept() override;

private:
    QSpinBox *m_count;
    DateEdit *m_firstDue;
    QComboBox *m_interval;
};
