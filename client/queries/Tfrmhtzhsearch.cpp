/*
 * Collects the criteria of a combined contract search and opens the matching rows in the data
 * module's UniQry1. TextCriteria ties control names to columns and drives both the filling of the
 * pick lists and the reading of the texts. search checks the dates, gathers criteria(), has
 * combinedsearch::build make the query and accepts the dialog only once that query has opened.
 * m_query then holds the query that was run.
 */
#include "client/queries/Tfrmhtzhsearch.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/namecompletion.h"
#include "client/reference/codelistwindow.h"
#include "common/db/fulltext.h"
#include "common/db/namelists.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/dateedit.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "ui_Tfrmhtzhsearch.h"

namespace {

// The text criteria in the order of the condition: control, column, matched whole in both modes.
const std::tuple<const char *, const char *, bool> TextCriteria[] = {
    {"Edthtbh", "htbh", false},     {"Edthtmc", "htmc", false},
    {"Edthtbd", "htbd", false},     {"Cmbssxm", "ssxm", false},
    {"Cmbhtjf", "htjf", false},     {"Cmbhtyf", "htyf", false},
    {"Edtbz", "bz", false},         {"Edthtzynr", "htzynr", false},
    {"Edthtycqk", "htycqk", false}, {"Cmbhtfl", "htfl", false},
    {"Cmbhtxs", "htxs", false},     {"Cmbzxfs", "htzxfs", false},
    {"Cmbsflx", "sfklx", true},     {"Cmbmoneytype", "money_type", false},
    {"Cmbjsfs", "jsfs", false},     {"Cmbzrbm", "zrbm", false},
    {"Cmbzrr", "zrr", false},       {"Cmbywy", "ywy", false},
    {"Cmbhtzt", "htzt", false},
};

QString textOf(const QWidget *control)
{
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    // The cast is unchecked, so a control named in TextCriteria must be either a combo box or a
    // line edit.
    return static_cast<const QLineEdit *>(control)->text();
}

// The criteria's pick lists, each with the names of its column.
std::vector<std::pair<QComboBox *, NameList>> pickListsOf(const QWidget *window)
{
    std::vector<std::pair<QComboBox *, NameList>> lists;
    for (const auto &[control, column, alwaysExact] : TextCriteria) {
        // Line edits in the table are not found as combo boxes and give null, so they drop out
        // below, as do columns without a name list.
        auto *box = window->findChild<QComboBox *>(QLatin1String(control));
        if (const auto names = namelists::ofContractField(QLatin1String(column)); box && names)
            lists.emplace_back(box, *names);
    }
    return lists;
}

}  // namespace

Tfrmhtzhsearch::Tfrmhtzhsearch(TDM &dm, QWidget *parent) : QDialog(parent), ui(new Ui::Tfrmhtzhsearch), m_dm(dm)
{
    ui->setupUi(this);
    EnterMovesFocus::install(this);
    // The ranges default to the last 30 days: on 31 March they run from 1 March to 31 March. They
    // count only when their box is ticked.
    const QDate today = QDate::currentDate();
    for (DateEdit *last : {ui->DTP2_qdrq, ui->DTP2_ksrq, ui->DTP2_jsrq})
        last->setDate(today);
    for (DateEdit *first : {ui->DTP1_qdrq, ui->DTP1_ksrq, ui->DTP1_jsrq})
        first->setDate(today.addDays(-30));
    // Clears the preselected entry, so the text stays empty until the operator picks one.
    ui->Cmbsflx->setCurrentIndex(-1);
    // Guarded on its own, so the code below still runs and connects the buttons when the lists
    // cannot be read.
    guarded(this, [this] { fillLists(); });
    for (const auto &[box, names] : pickListsOf(this)) {
        // Completion needs a short code to look names up by, so the other lists stay plain.
        if (names.hasShortCode)
            namecompletion::install(box, m_dm, namecompletion::of(names));
    }
    connect(ui->SearchBtn, &QPushButton::clicked, this, &Tfrmhtzhsearch::search);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmhtzhsearch::~Tfrmhtzhsearch() = default;

void Tfrmhtzhsearch::fillLists()
{
    for (const auto &[box, names] : pickListsOf(this))
        fillPickList(box, m_dm.db(), namelists::namesQuery(names));
}

combinedsearch::Criteria Tfrmhtzhsearch::criteria() const
{
    combinedsearch::Criteria criteria;
    criteria.exact = ui->Opt2->isChecked();
    // Goes through the table in order and passes empty texts along as well; nothing is left out at
    // this stage.
    for (const auto &[control, column, alwaysExact] : TextCriteria)
        criteria.texts << combinedsearch::Text{QLatin1String(column),
                                               textOf(findChild<QWidget *>(QLatin1String(control))), alwaysExact};
    criteria.archived = ui->Cmbsfgd->currentText();
    const std::tuple<QCheckBox *, const char *, DateEdit *, DateEdit *> ranges[] = {
        {ui->Check_htqdrq, "htqdrq", ui->DTP1_qdrq, ui->DTP2_qdrq},
        {ui->Check_htksrq, "start_date", ui->DTP1_ksrq, ui->DTP2_ksrq},
        {ui->Check_htjsrq, "end_date", ui->DTP1_jsrq, ui->DTP2_jsrq},
    };
    for (const auto &[checked, column, from, to] : ranges) {
        // The date edits hold dates even when unused, so the tick alone decides whether a range
        // becomes a criterion.
        if (checked->isChecked())
            criteria.dates << combinedsearch::DateRange{QLatin1String(column), from->date(), to->date()};
    }
    criteria.fileText = ui->Edtwjnr->text();
    return criteria;
}

// A database error is shown and the window stays open.
void Tfrmhtzhsearch::search()
{
    // Stops before any query is built when a date does not pass.
    if (!DateEdit::checkAll(this))
        return;
    const bool opened = guarded(this, [this] {
        const BusyCursor busy;
        const combinedsearch::Criteria asked = criteria();
        const BoundQuery query = combinedsearch::build(m_dm.db().dialect(), asked);
        // Wrapped in a lambda so that the same opening can run directly or inside
        // fulltext::withIndex.
        const auto open = [&] { m_dm.UniQry1().open(query.sql, query.values); };
        // File text made only of blanks counts as none, so such a search skips withIndex.
        asked.fileText.trimmed().isEmpty() ? open() : fulltext::withIndex(m_dm.db(), open);
        // Assigned last, so a query that failed to open does not replace the stored one.
        m_query = query;
    });
    if (opened)
        accept();
}
