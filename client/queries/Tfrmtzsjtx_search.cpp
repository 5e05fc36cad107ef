/*
 * Lets the operator pick one field of the notices and turns the input into a query for the list
 * window. The position in TiaoJianCmb is also the index into notices::searchFields(), and both
 * showInputOf() and search() rely on that. showInputOf() swaps the visible input to suit the
 * field, and search() stores the query before it accepts the dialog.
 */
#include "client/queries/Tfrmtzsjtx_search.h"

#include "client/queries/notices.h"
#include "common/widgets/dateedit.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmtzsjtx_search.h"

#include <QDate>

namespace {

using Input = notices::SearchField::Input;

// Importance and category are chosen from their values (or typed).
bool fromList(Input input)
{
    return input == Input::Importance || input == Input::Category;
}

}  // namespace

Tfrmtzsjtx_search::Tfrmtzsjtx_search(const Dialect &dialect, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmtzsjtx_search), m_dialect(dialect)
{
    ui->setupUi(this);
    // Items must be added in the order of searchFields() and without gaps, since the chosen index
    // is used to look the field up again.
    for (const notices::SearchField &field : notices::searchFields())
        ui->TiaoJianCmb->addItem(QString::fromUtf8(field.title));
    // Adding the first item to an empty combo box selects it, so the choice is cleared afterwards
    // to make the operator pick one.
    ui->TiaoJianCmb->setCurrentIndex(-1);
    const QDate today = QDate::currentDate();
    ui->DTP1->setDate(today);
    ui->DTP2->setDate(today);
    // The change signal is connected only further down, so the first state has to be set by hand.
    showInputOf(-1);
    for (QWidget *input : {static_cast<QWidget *>(ui->SearchStrEdt), static_cast<QWidget *>(ui->Cmbdjlx),
                           static_cast<QWidget *>(ui->DTP2)})
        EnterMovesFocus::chain({input, ui->SearchBtn});
    // Enter goes from the first day to the second, and from there to the search button through the
    // chain above.
    EnterMovesFocus::chain({ui->DTP1, ui->DTP2});
    connect(ui->TiaoJianCmb, &QComboBox::currentIndexChanged, this, &Tfrmtzsjtx_search::showInputOf);
    connect(ui->SearchBtn, &QPushButton::clicked, this, &Tfrmtzsjtx_search::search);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmtzsjtx_search::~Tfrmtzsjtx_search() = default;

// Dates are searched between two days, importance and category among their values, anything
// else by its text (also while no field is chosen).
void Tfrmtzsjtx_search::showInputOf(int field)
{
    const Input input = field < 0 ? Input::Text : notices::searchFields()[size_t(field)].input;
    const bool dates = input == Input::Dates, choice = fromList(input);
    ui->SearchStrEdt->setVisible(input == Input::Text);
    ui->Cmbdjlx->setVisible(choice);
    for (QWidget *w :
         {static_cast<QWidget *>(ui->DTP1), static_cast<QWidget *>(ui->LblTo), static_cast<QWidget *>(ui->DTP2)})
        w->setVisible(dates);
    if (choice) {
        // Importance and category share this box, so the values of the field chosen before are
        // removed first.
        ui->Cmbdjlx->clear();
        ui->Cmbdjlx->addItems(input == Input::Importance ? notices::importanceLevels() : notices::categories());
    }
}

void Tfrmtzsjtx_search::search()
{
    // Stands before the dates are read; nothing is searched while this check fails.
    if (!DateEdit::checkAll(this))
        return;
    const int field = ui->TiaoJianCmb->currentIndex();
    if (field < 0) {
        Msg::information(this, QStringLiteral("请选择查询依据！"));
        ui->TiaoJianCmb->setFocus();
        return;
    }
    const notices::SearchField &chosen = notices::searchFields()[size_t(field)];
    // The text is taken from the box exactly when showInputOf() shows it. Both days are passed
    // whatever the field is.
    m_query = notices::search(m_dialect, chosen,
                              fromList(chosen.input) ? ui->Cmbdjlx->currentText() : ui->SearchStrEdt->text(),
                              ui->DTP1->date(), ui->DTP2->date(), ui->Opt2->isChecked());
    accept();
}
