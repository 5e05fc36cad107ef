/*
 * Turns the operator's choice of field and input into a BoundQuery and emits it with
 * searchRequested. The chosen title is mapped by contractlist::panelFor, both to show one of four
 * input panels and, in search(), to decide which inputs are read. Keyword work needs m_dm, which
 * is null until setDataModule; without it a keyword is neither completed nor searched. The signal
 * leaves from search() alone, which the button, Enter in the keyword or amount, and Enter in the
 * second date all reach.
 */
#include "client/register/searchbar.h"

#include "client/foundation/datamodule.h"
#include "common/widgets/amountfield.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/dateedit.h"
#include "common/widgets/guarded.h"
#include "common/widgets/leaving.h"
#include "common/widgets/msg.h"
#include "ui_searchbar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

SearchBar::SearchBar(QWidget *parent) : QWidget(parent), ui(new Ui::SearchBar)
{
    ui->setupUi(this);
    ui->Cmbfield->addItem(QString());
    ui->Cmbfield->addItems(contractlist::searchTitles());
    amountfield::install(ui->Edttj_value);
    showKeywordPanel();
    // Connected after the list is filled, so filling it does not run fieldChanged and move the
    // focus.
    connect(ui->Cmbfield, &QComboBox::currentTextChanged, this, &SearchBar::fieldChanged);
    connect(ui->BtnSearch, &QPushButton::clicked, this, [this] {
        // Completion comes first, so that the search reads the completed keyword from the edit.
        completeKeyword();
        search();
    });
    connect(ui->Edtsearch, &QLineEdit::returnPressed, this, &SearchBar::search);
    whenLeft(ui->Edtsearch, [this] { completeKeyword(); });
    connect(ui->Edttj_value, &QLineEdit::returnPressed, this, &SearchBar::search);
    ui->Edtsearch->installEventFilter(this);
    ui->DT_Date1->installEventFilter(this);
    ui->DT_Date2->installEventFilter(this);
}

// Defaulted here because the header only forward-declares Ui::SearchBar, and unique_ptr needs the
// complete type to delete it.
SearchBar::~SearchBar() = default;

QString SearchBar::fieldTitle() const
{
    return ui->Cmbfield->currentText().trimmed();
}

void SearchBar::showPanel(contractlist::Panel panel)
{
    ui->Pel_Edt->setVisible(panel == contractlist::Panel::Keyword);
    ui->Pel_Number->setVisible(panel == contractlist::Panel::Amount);
    ui->Pel_Date->setVisible(panel == contractlist::Panel::Dates);
    ui->Pel_sfgd->setVisible(panel == contractlist::Panel::Archive);
}

void SearchBar::showKeywordPanel()
{
    showPanel(contractlist::Panel::Keyword);
}

void SearchBar::reset()
{
    showKeywordPanel();
    ui->Edtsearch->clear();
    ui->Edtsearch->setToolTip(QString());
    // With the signals blocked, going back to the blank entry does not run fieldChanged, which
    // would set the hint again and take the focus.
    const QSignalBlocker quiet(ui->Cmbfield);
    ui->Cmbfield->setCurrentIndex(0);
}

void SearchBar::fieldChanged()
{
    const contractlist::Panel panel = contractlist::panelFor(fieldTitle());
    showPanel(panel);
    switch (panel) {
    case contractlist::Panel::Amount:
        ui->Edttj_value->setFocus();
        break;
    case contractlist::Panel::Dates:
        // Each choice of a date field starts again with the last 30 days: on 31 March the range is
        // 1 March to 31 March.
        ui->DT_Date1->setDate(QDate::currentDate().addDays(-30));
        ui->DT_Date2->setDate(QDate::currentDate());
        ui->DT_Date1->setFocus();
        break;
    case contractlist::Panel::Archive:
        ui->Cmbsfgd->setCurrentIndex(0);
        ui->BtnSearch->setFocus();
        break;
    case contractlist::Panel::Keyword:
        ui->Edtsearch->setToolTip(contractlist::keywordHint(fieldTitle()));
        ui->Edtsearch->setFocus();
        break;
    }
}

void SearchBar::completeKeyword()
{
    if (contractlist::panelFor(fieldTitle()) != contractlist::Panel::Keyword || !m_dm || !m_dm->isDatabaseOpen())
        return;
    guarded(this, [this] {
        BusyCursor busy;
        // The edit is rewritten only when a completion comes back; otherwise the typed text stays,
        // blanks included.
        if (const auto name = contractlist::completion(m_dm->db(), fieldTitle(), ui->Edtsearch->text().trimmed()))
            ui->Edtsearch->setText(*name);
    });
}

void SearchBar::search()
{
    if (fieldTitle().isEmpty()) {
        Msg::information(this, QStringLiteral("请选择搜索字段！"));
        ui->Cmbfield->setFocus();
        return;
    }
    if (const auto q = query(contractlist::panelFor(fieldTitle())))
        emit searchRequested(*q);
}

// The query of the visible panel; nothing after a refusal, which is shown here.
std::optional<BoundQuery> SearchBar::query(contractlist::Panel panel)
{
    contractlist::Refusal refused;
    std::optional<BoundQuery> q;
    // Stays null for dates and archive. Those two cases do not pass `refused` on, so the refusal
    // branch below, which uses the pointer, is reached only for keyword and amount.
    QWidget *input = nullptr;
    switch (panel) {
    case contractlist::Panel::Keyword:
        if (m_dm)
            q = contractlist::keywordSearch(m_dm->db(), fieldTitle(), ui->Edtsearch->text().trimmed(), &refused);
        input = ui->Edtsearch;
        break;
    case contractlist::Panel::Amount:
        q = contractlist::amountSearch(ui->Cmbtj->currentText(), ui->Edttj_value->text().trimmed(), &refused);
        input = ui->Edttj_value;
        break;
    case contractlist::Panel::Dates:
        // Failed dates leave at once, before the refusal message below, and search() then emits
        // nothing.
        if (!DateEdit::checkAll(ui->Pel_Date))
            return std::nullopt;
        q = contractlist::dateSearch(fieldTitle(), ui->DT_Date1->date(), ui->DT_Date2->date());
        break;
    case contractlist::Panel::Archive:
        q = contractlist::archiveSearch(ui->Cmbsfgd->currentIndex() == 0);
        break;
    }
    if (!q && !refused.text.isEmpty()) {
        Msg::warning(this, refused.text, refused.caption);
        input->setFocus();
    }
    return q;
}

// Enter in the first date moves to the second; Enter in the second searches; a click into the
// keyword selects it whole.
bool SearchBar::eventFilter(QObject *watched, QEvent *event)
{
    // Selecting is put off until the event loop runs again, because the press itself, handled
    // after this filter, places the cursor and would drop the selection.
    if (watched == ui->Edtsearch && event->type() == QEvent::MouseButtonPress)
        QTimer::singleShot(0, ui->Edtsearch, &QLineEdit::selectAll);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui->DT_Date1) {
                ui->DT_Date2->setFocus();
                // Returning true consumes the key, so the date edit does not handle Enter as well.
                return true;
            }
            if (watched == ui->DT_Date2) {
                search();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
