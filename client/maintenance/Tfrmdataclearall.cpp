/*
 * Builds a line of controls for each entry of dataclear::kinds() and deletes the data of the
 * checked ones. addRows() fills m_rows once, in the constructor; invert(), rangesInOrder() and
 * chosen() then work from it. clear() validates, asks, and runs the deletion inside guarded().
 * Success sets m_cleared and closes the dialog, failure leaves it open with the choices as they
 * were.
 */
#include "client/maintenance/Tfrmdataclearall.h"

#include "client/foundation/datamodule.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/dateedit.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmdataclearall.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

Tfrmdataclearall::Tfrmdataclearall(TDM &dm, QWidget *parent) : QDialog(parent), ui(new Ui::Tfrmdataclearall), m_dm(dm)
{
    ui->setupUi(this);
    ui->ProgressBar1->hide();
    addRows();
    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfrmdataclearall::clear);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &Tfrmdataclearall::invert);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmdataclearall::~Tfrmdataclearall() = default;

void Tfrmdataclearall::addRows()
{
    const QDate today = QDate::currentDate();
    QWidget *panel = ui->Panel1;
    QList<QWidget *> order;
    for (const dataclear::Kind &kind : dataclear::kinds()) {
        // Read once before the line's widgets go in, since adding them raises rowCount().
        const int line = ui->rowsLayout->rowCount();
        Row row{&kind, new QCheckBox(QString::fromUtf8(kind.caption), panel)};
        row.box->setObjectName(QLatin1String(kind.box));
        ui->rowsLayout->addWidget(row.box, line, 0);
        order << row.box;
        if (kind.pickers) {
            const QString name = QLatin1String(kind.pickers);
            // The pickers' names are the base plus 1 or 2, as in Chkhtzx_DT1 and Chkhtzx_DT2. The
            // range starts 30 days back: on 31 March it runs from 1 March to 31 March.
            row.from = DateEdit::create(panel, name + u'1', today.addDays(-30));
            row.to = DateEdit::create(panel, name + u'2', today);
            ui->rowsLayout->addWidget(new QLabel(QStringLiteral("从："), panel), line, 1);
            ui->rowsLayout->addWidget(row.from, line, 2);
            ui->rowsLayout->addWidget(new QLabel(QStringLiteral("到"), panel), line, 3);
            ui->rowsLayout->addWidget(row.to, line, 4);
            order << row.from << row.to;
        }
        m_rows.push_back(row);
    }
    // Down the rows, then the buttons. Enter walks the rows and stops at 数据清除, so it never
    // clears by accident; on a button it presses that button.
    order << ui->BitBtn1;
    // Called before the other two buttons join the list: the Enter chain ends at BitBtn1, while
    // the tab order below goes on through them.
    EnterMovesFocus::chain(order);
    order << ui->BitBtn3 << ui->BitBtn2;
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    m_rows.front().box->setFocus();
}

void Tfrmdataclearall::invert()
{
    for (const Row &row : m_rows)
        row.box->setChecked(!row.box->isChecked());
}

bool Tfrmdataclearall::rangesInOrder()
{
    for (const Row &row : m_rows) {
        // An unchecked row may hold a reversed range, as it is not used. Equal dates pass and mean
        // a single day; the test of `from` skips kinds without pickers.
        if (row.box->isChecked() && row.from && row.from->date() > row.to->date()) {
            Msg::warning(this, row.box->text().trimmed() + QStringLiteral("：“从”的日期不能晚于“到”的日期！"));
            row.from->setFocus();
            return false;
        }
    }
    return true;
}

std::vector<dataclear::Choice> Tfrmdataclearall::chosen() const
{
    std::vector<dataclear::Choice> choices;
    for (const Row &row : m_rows) {
        // A kind without pickers gets two null dates, which dataclear does not look at because
        // such a kind has no date column.
        if (row.box->isChecked())
            choices.push_back({row.kind, row.from ? row.from->date() : QDate(), row.to ? row.to->date() : QDate()});
    }
    return choices;
}

void Tfrmdataclearall::clear()
{
    // The question comes last, so the operator confirms only dates that have passed both checks.
    if (!DateEdit::checkAll(this) || !rangesInOrder() ||
        !Msg::question(this, QStringLiteral("确实要将上述选定的数据清除吗？")))
        return;
    const std::vector<dataclear::Choice> choices = chosen();
    QProgressBar *progress = ui->ProgressBar1;
    // With nothing checked the size is 0, and QProgressBar shows a range of 0 to 0 as an endless
    // busy bar; the maximum is therefore at least 1.
    progress->setRange(0, std::max(int(choices.size()), 1));
    progress->setValue(0);
    progress->show();
    const bool done = guarded(this, [&] {
        const BusyCursor busy;
        dataclear::clear(m_dm.db(), choices, [progress](int gone) {
            progress->setValue(gone);
            progress->repaint();  // no event loop until the transaction ends
        });
    });
    // The failed transaction has taken nothing away, so m_cleared stays false and the caller has
    // no reason to refresh.
    if (!done) {
        progress->hide();
        return;
    }
    progress->setValue(progress->maximum());
    m_cleared = true;
    Msg::information(this, QStringLiteral("数据清除成功！"));
    accept();
}
