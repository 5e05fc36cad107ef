/*
 * Edits a contract's instalments in a grid and offers a dialog for generating equal ones. The grid
 * itself holds the plan: loading, adding and generating write rows into it, and plan() reads them
 * back for the checks, the sums and save(). Row order gives the instalment number, and the number
 * cell also carries the stored id, 0 for an instalment not stored yet. User actions change the
 * grid alone; the database follows when the owner calls checked() and then save(). setDatabase()
 * must come before loading or saving.
 */
#include "client/records/paymentplaneditor.h"

#include "client/foundation/permission.h"
#include "common/db/contractterms.h"
#include "common/db/database.h"
#include "common/db/schema.h"
#include "common/widgets/dateedit.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using paymentplan::Instalment;

namespace {

const char *const DateFormat = "yyyy-MM-dd";
// Removing a stored instalment is deleting a record of the contract's payments.
const char *const DeletePermission = "htgl_sfkjl_delete";

// Takes away just the editable flag, so the cell can still be selected but stays closed to typing
// even though the grid's triggers allow editing.
QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QTableWidgetItem *rightAligned(QTableWidgetItem *item)
{
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QPushButton *button(QWidget *parent, const char *name, const char *text)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

}  // namespace

PaymentPlanEditor::PaymentPlanEditor(QWidget *parent)
    : QWidget(parent), m_grid(new QTableWidget(0, ColumnCount, this)), m_buttons(new QWidget(this))
{
    setObjectName(QStringLiteral("PaymentPlan"));
    m_grid->setObjectName(QStringLiteral("GridPlan"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("期次"), QStringLiteral("到期日期"), QStringLiteral("金额"),
                                       QStringLiteral("用途"), QStringLiteral("备注"), QStringLiteral("已收/付"),
                                       QStringLiteral("未收/付"), QStringLiteral("状态")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // the purpose takes what the others leave; rows as high as a line of text
    static const int widths[ColumnCount] = {40, 90, 90, 160, 120, 80, 80, 60};
    for (int column = 0; column < ColumnCount; ++column)
        m_grid->setColumnWidth(column, widths[column]);
    m_grid->horizontalHeader()->setSectionResizeMode(Purpose, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setMinimumSectionSize(40);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    QPushButton *add = button(m_buttons, "BtnPlanAdd", "增加分期(&A)");
    QPushButton *remove = button(m_buttons, "BtnPlanDelete", "删除分期(&D)");
    QPushButton *generate = button(m_buttons, "BtnPlanGenerate", "生成计划(&G)");
    for (QPushButton *b : {add, remove, generate})
        buttons->addWidget(b);
    buttons->addStretch();
    connect(add, &QPushButton::clicked, this, [this] { addInstalment(); });
    // Deleting and generating may ask the database for a permission and therefore run guarded;
    // adding works on the grid alone.
    connect(remove, &QPushButton::clicked, this, [this] { guarded(this, [this] { deleteInstalment(); }); });
    connect(generate, &QPushButton::clicked, this, [this] { guarded(this, [this] { generatePlan(); }); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_buttons);
    layout->addWidget(m_grid);
}

void PaymentPlanEditor::setReadOnly(bool readOnly)
{
    // The grid stays enabled, so a plan shown read-only can still be scrolled and its rows
    // selected.
    m_buttons->setEnabled(!readOnly);
    m_grid->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
}

void PaymentPlanEditor::load(const QString &contract, const QDate &today, bool asCopy)
{
    clear();
    for (const paymentplan::InstalmentState &state : paymentplan::instalmentsOf(*m_db, contract, today)) {
        Instalment instalment = state.instalment;
        // Id 0 marks the row as new, so the copied plan does not refer to the instalments of the
        // contract it came from.
        if (asCopy)
            instalment.id = 0;
        addRow(instalment);
        // The payments settled the source contract's instalments, not the copy's, so a copy leaves
        // these cells blank.
        if (!asCopy)
            showState(m_grid->rowCount() - 1, state);
    }
    renumber();
}

void PaymentPlanEditor::clear()
{
    // Dropping the rows deletes their items, ids included, but keeps the header labels.
    m_grid->setRowCount(0);
}

// Appends a row and gives every cell an item, because plan(), checked() and showState() use item()
// without testing for null. The number stays blank until the caller runs renumber().
void PaymentPlanEditor::addRow(const Instalment &instalment)
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    QTableWidgetItem *number = readOnlyItem({});
    // Kept as user data of the cell, the id moves with its row when a row above is removed.
    number->setData(Qt::UserRole, instalment.id);
    m_grid->setItem(row, Number, number);
    m_grid->setItem(row, Due, new QTableWidgetItem(instalment.due.toString(QLatin1String(DateFormat))));
    m_grid->setItem(row, Amount, rightAligned(new QTableWidgetItem(instalment.amount.toPlain())));
    m_grid->setItem(row, Purpose, new QTableWidgetItem(instalment.purpose));
    m_grid->setItem(row, Remark, new QTableWidgetItem(instalment.remark));
    for (const int column : {Paid, Outstanding, State})
        m_grid->setItem(row, column, readOnlyItem({}));
}

// The figures date from loading: editing an amount or adding rows does not recompute them.
void PaymentPlanEditor::showState(int row, const paymentplan::InstalmentState &state)
{
    m_grid->item(row, Paid)->setText(state.paid.toPlain());
    m_grid->item(row, Outstanding)->setText(state.outstanding.toPlain());
    m_grid->item(row, State)->setText(state.statusText);
    for (const int column : {Paid, Outstanding})
        rightAligned(m_grid->item(row, column));
}

void PaymentPlanEditor::renumber()
{
    // Changes the text and leaves the id in the same cell alone. When the second of three rows is
    // removed, the former third shows 2 and keeps its id.
    for (int row = 0; row < m_grid->rowCount(); ++row)
        m_grid->item(row, Number)->setText(QString::number(row + 1));
}

// Also works on input not yet checked: an unreadable amount comes out as zero, and an unreadable
// date as an invalid one. The number is taken from the row's position, not from the cell's text.
QList<Instalment> PaymentPlanEditor::plan() const
{
    QList<Instalment> instalments;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        instalments << Instalment{m_grid->item(row, Number)->data(Qt::UserRole).toLongLong(),
                                  row + 1,
                                  DateEdit::parse(m_grid->item(row, Due)->text().trimmed()),
                                  Money::parse(m_grid->item(row, Amount)->text()).value_or(Money()),
                                  m_grid->item(row, Purpose)->text().trimmed(),
                                  m_grid->item(row, Remark)->text().trimmed()};
    }
    return instalments;
}

// Returns false every time, so checked() can report a fault, move to its cell and fail in one
// statement.
bool PaymentPlanEditor::refuse(int row, int column, const QString &text)
{
    Msg::information(this, text);
    m_grid->setCurrentCell(row, column);
    m_grid->setFocus();
    return false;
}

Money PaymentPlanEditor::contractAmount() const
{
    // Without a supplier the amount counts as zero, and generatePlan() then stops at its first
    // test.
    return m_contractAmount ? m_contractAmount() : Money();
}

bool PaymentPlanEditor::checked()
{
    // The limits come from the schema and are compared with the trimmed text, which is also what
    // plan() hands to save().
    const int purposeWidth = schema::textWidth(QStringLiteral("htfkjh"), QStringLiteral("yt"));
    const int remarkWidth = schema::textWidth(QStringLiteral("htfkjh"), QStringLiteral("bz"));
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const QString number = QString::number(row + 1);
        if (!DateEdit::parse(m_grid->item(row, Due)->text().trimmed()).isValid())
            return refuse(row, Due, QStringLiteral("请填写付款计划第%1期的到期日期！").arg(number));
        const std::optional<Money> amount = Money::parse(m_grid->item(row, Amount)->text());
        // An unreadable amount must be caught here, because plan() would turn it into zero and the
        // sum below would pass over it.
        if (!amount || *amount <= Money())
            return refuse(row, Amount, QStringLiteral("付款计划第%1期的金额必须是大于零的货币型数据！").arg(number));
        if (m_grid->item(row, Purpose)->text().trimmed().size() > purposeWidth)
            return refuse(row, Purpose,
                          QStringLiteral("付款计划第%1期的用途不能超过%2个字！").arg(number).arg(purposeWidth));
        if (m_grid->item(row, Remark)->text().trimmed().size() > remarkWidth)
            return refuse(row, Remark,
                          QStringLiteral("付款计划第%1期的备注不能超过%2个字！").arg(number).arg(remarkWidth));
    }
    // Reached once each row has passed, so the sum is taken over real amounts. Instalments of 600
    // and 500 against a contract of 1000 give an excess of 100.
    const Money excess = paymentplan::excessOver(plan(), contractAmount());
    if (excess.isZero())
        return true;
    // The sum is at fault rather than one row, so the cursor goes to the amount of the current
    // row. currentRow() is -1 when there is none, hence the max().
    return refuse(std::max(0, m_grid->currentRow()), Amount, paymentplan::excessMessage(excess));
}

void PaymentPlanEditor::save(const QString &contract, const paymentplan::Stamp &stamp)
{
    // Checks nothing itself, so checked() must have passed first; otherwise invalid dates and
    // amounts read as zero would be handed on.
    paymentplan::save(*m_db, contract, plan(), stamp);
}

// A new instalment follows the last by a month and proposes what the plan leaves of the amount.
void PaymentPlanEditor::addInstalment()
{
    const QList<Instalment> instalments = plan();
    Instalment next;
    // Today is proposed when the plan is empty or the last row's date cannot be read.
    next.due = instalments.isEmpty() || !instalments.last().due.isValid()
        ? QDate::currentDate()
        : contractterms::shifted(instalments.last().due, {1, contractterms::Unit::Month});
    // With a contract of 1000 and two instalments of 300, the proposal is 400. A plan already at
    // or above the contract amount gets zero, which checked() refuses until the user changes it.
    const Money left = contractAmount() - paymentplan::sumOf(instalments);
    next.amount = left > Money() ? left : Money();
    addRow(next);
    renumber();
    m_grid->setCurrentCell(m_grid->rowCount() - 1, Due);
    m_grid->setFocus();
}

void PaymentPlanEditor::deleteInstalment()
{
    const int row = m_grid->currentRow();
    if (row < 0) {
        Msg::information(this, QStringLiteral("没有要删除的付款计划分期！"));
        return;
    }
    // An instalment with id 0 is in no table yet, so removing it needs no permission.
    const bool stored = m_grid->item(row, Number)->data(Qt::UserRole).toLongLong() != 0;
    if (stored && !permitted(this, *m_db, DeletePermission))
        return;
    if (!Msg::question(this, QStringLiteral("确实要删除付款计划第%1期吗？").arg(row + 1)))
        return;
    // Just the grid loses the row here; the database learns of it when save() hands over a plan
    // without it.
    m_grid->removeRow(row);
    renumber();
}

bool PaymentPlanEditor::holdsStored() const
{
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        if (m_grid->item(row, Number)->data(Qt::UserRole).toLongLong() != 0)
            return true;
    }
    return false;
}

void PaymentPlanEditor::generatePlan()
{
    const Money total = contractAmount();
    if (total <= Money()) {
        Msg::information(this, QStringLiteral("请先填写合同金额！"));
        return;
    }
    // Replacing the plan drops its stored instalments, so it takes the same permission as deleting
    // them one by one.
    if (holdsStored() && !permitted(this, *m_db, DeletePermission))
        return;
    if (m_grid->rowCount() > 0 &&
        !Msg::question(this, QStringLiteral("生成的付款计划将替换现有的%1期，继续吗？").arg(m_grid->rowCount())))
        return;
    PaymentPlanGenerator generator(this);
    if (generator.exec() != QDialog::Accepted)
        return;
    // Cleared after the dialog has been accepted, so cancelling leaves the present plan as it was.
    clear();
    for (const Instalment &instalment :
         paymentplan::generate(total, generator.count(), generator.firstDue(), generator.interval()))
        addRow(instalment);
    renumber();
}

PaymentPlanGenerator::PaymentPlanGenerator(QWidget *parent)
    : QDialog(parent), m_count(new QSpinBox(this)),
      m_firstDue(DateEdit::create(this, QStringLiteral("DTFirstDue"), QDate::currentDate())),
      m_interval(new QComboBox(this))
{
    setObjectName(QStringLiteral("PaymentPlanGenerator"));
    setWindowTitle(QStringLiteral("生成付款计划"));
    m_count->setObjectName(QStringLiteral("SpinCount"));
    // Keeps count() between 1 and 120, so the total is never divided among zero instalments.
    m_count->setRange(1, 120);
    m_count->setValue(12);
    m_interval->setObjectName(QStringLiteral("CmbInterval"));
    // The item data holds the enum value that interval() casts back, so the result does not depend
    // on the wording or order of the items.
    m_interval->addItem(QStringLiteral("每月"), int(paymentplan::Interval::Monthly));
    m_interval->addItem(QStringLiteral("每季"), int(paymentplan::Interval::Quarterly));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("分期数："), m_count);
    form->addRow(QStringLiteral("首期到期日期："), m_firstDue);
    form->addRow(QStringLiteral("间隔："), m_interval);
    QPushButton *ok = button(this, "BtnOK", "确定(&O)");
    QPushButton *cancel = button(this, "BtnCancel", "取消(&C)");
    ok->setDefault(true);
    // accept() is virtual, so the click reaches the override below and its date check.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

int PaymentPlanGenerator::count() const
{
    return m_count->value();
}

QDate PaymentPlanGenerator::firstDue() const
{
    return m_firstDue->date();
}

paymentplan::Interval PaymentPlanGenerator::interval() const
{
    return paymentplan::Interval(m_interval->currentData().toInt());
}

// An invalid date keeps the dialog open with the focus on that field, so generatePlan() gets a
// valid firstDue() after acceptance.
void PaymentPlanGenerator::accept()
{
    if (!m_firstDue->date().isValid()) {
        Msg::information(this, QStringLiteral("请填写首期到期日期！"));
        m_firstDue->setFocus();
        return;
    }
    QDialog::accept();
}
