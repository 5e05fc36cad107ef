/*
 * Builds a search dialog from a view's list of criteria and turns what the user entered into a
 * query. The constructor lays out one control per criterion and names it after the criterion;
 * search() walks the same list and finds the controls again by those names. The names and widget
 * types set in addCriterion() must therefore agree with the lookups in search(). Each criterion
 * adds its part to one Condition, from which the view makes the query kept in m_query.
 */
#include "client/queries/QuerySearch.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/namecompletion.h"
#include "client/reference/codelistwindow.h"
#include "common/db/condition.h"
#include "common/db/namelists.h"
#include "common/text/trim.h"
#include "common/widgets/dateedit.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Fixed items follow a "|"; anything else names the contract field whose names it offers.
void fillItems(QComboBox *list, TDM &dm, const char *items)
{
    const QString source = QString::fromUtf8(items);
    if (!source.startsWith(u'|')) {
        // The name has to be one that ofContractField knows, as its result is used without a test.
        fillPickList(list, dm.db(), namelists::namesQuery(*namelists::ofContractField(source)));
        return;
    }
    list->addItems(source.mid(1).split(u' '));
    // A box selects its first item when filled; -1 leaves it blank, so 全部 is not preset.
    list->setCurrentIndex(-1);
}

// The fixed choices of a list whose "全部" stands for every other item.
const char *choicesOf(Criterion::Control control)
{
    return control == Criterion::Control::Archive ? "|全部 已归档 未归档" : "|全部 收款 付款";
}

// Turns a choice into a condition on the stored values: the archive column holds 1 for 已归档 and 0
// for 未归档, and 全部 asks for either. Other text in an archive box adds no condition, although the
// box is editable.
void addChoice(Condition &condition, const Criterion &criterion, const QString &text)
{
    const QString column = QLatin1String(criterion.column);
    const QString all = QStringLiteral("全部");
    if (criterion.control == Criterion::Control::Archive) {
        if (text == all)
            condition.addAnyOf(column, {1, 0});
        else if (text == QStringLiteral("已归档") || text == QStringLiteral("未归档"))
            condition.addEqual(column, text == QStringLiteral("已归档") ? 1 : 0);
        return;
    }
    // 全部 is spelled out as both payment types rather than searched for as a word. Other text is
    // matched exactly, whichever of the two radio buttons is chosen.
    if (text == all)
        condition.addAnyOf(column, {QStringLiteral("收款"), QStringLiteral("付款")});
    else
        condition.addText(column, text, true);
}

}  // namespace

QuerySearch::QuerySearch(TDM &dm, const QueryView &view, QWidget *parent) : QDialog(parent), m_dm(dm), m_view(view)
{
    setObjectName(QLatin1String(view.searchWindow));
    setWindowTitle(QStringLiteral("查询"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *grid = new QGridLayout(group);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The grid has four columns, two pairs of label and control, so column is 0 or 2 at the start
    // of each pass. Two texts, a date range and a text land on row 0 at columns 0 and 2, on all of
    // row 1, and on row 2 at column 0.
    int row = 0, column = 0;
    for (const Criterion &criterion : view.criteria) {
        const bool wide = criterion.control == Criterion::Control::Dates;
        // A range needs a whole row, so a half-filled one is left as it is and the range starts
        // below it.
        if (wide && column > 0)
            ++row, column = 0;
        // A date range brings its label along as the text of its check box.
        if (criterion.control != Criterion::Control::Dates)
            grid->addWidget(new QLabel(QString::fromUtf8(criterion.label), group), row, column);
        QWidget *control = addCriterion(criterion);
        if (wide)
            grid->addWidget(control, row++, 0, 1, 4);
        else
            grid->addWidget(control, row, column + 1);
        if (!wide && (column = (column + 2) % 4) == 0)
            ++row;
    }
    layout->addWidget(group);
    auto *buttons = new QHBoxLayout;
    auto *part = new QRadioButton(QStringLiteral("模糊查询"), this);
    part->setObjectName(QStringLiteral("Opt1"));
    part->setChecked(true);
    auto *exact = new QRadioButton(QStringLiteral("精确查询"), this);
    exact->setObjectName(QStringLiteral("Opt2"));
    auto *searchButton = new QPushButton(QStringLiteral("查询(&S)"), this);
    searchButton->setObjectName(QStringLiteral("SearchBtn"));
    searchButton->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget *w : {static_cast<QWidget *>(part), static_cast<QWidget *>(exact)})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(searchButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    EnterMovesFocus::install(this);
    connect(searchButton, &QPushButton::clicked, this, &QuerySearch::search);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A field, a pick list (its items, its initials), or a date range from 1 January to today.
QWidget *QuerySearch::addCriterion(const Criterion &criterion)
{
    switch (criterion.control) {
    case Criterion::Control::Text: {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(criterion.name));
        return edit;
    }
    case Criterion::Control::List:
    case Criterion::Control::Archive:
    case Criterion::Control::PaymentType: {
        auto *list = new QComboBox(this);
        list->setObjectName(QLatin1String(criterion.name));
        list->setEditable(true);
        // Typed text is a search term and must not join the items when Enter is pressed.
        list->setInsertPolicy(QComboBox::NoInsert);
        const char *items =
            criterion.control == Criterion::Control::List ? criterion.items : choicesOf(criterion.control);
        guarded(this, [&] { fillItems(list, m_dm, items); });
        // Completion looks the items up as a contract field, so a criterion that completes must
        // name one there and not give a fixed list after "|".
        if (criterion.completes)
            namecompletion::install(list, m_dm,
                                    namecompletion::of(*namelists::ofContractField(QLatin1String(criterion.items))));
        return list;
    }
    case Criterion::Control::Dates:
        break;
    }
    auto *range = new QWidget(this);
    auto *line = new QHBoxLayout(range);
    line->setContentsMargins(0, 0, 0, 0);
    auto *box = new QCheckBox(QString::fromUtf8(criterion.label), range);
    box->setObjectName(QLatin1String(criterion.name));
    // Read once, so both ends come from the same day: opened on 2024-05-20, the range runs from
    // 2024-01-01 to 2024-05-20.
    const QDate today = QDate::currentDate();
    line->addWidget(box);
    line->addWidget(DateEdit::create(range, QLatin1String(criterion.from), QDate(today.year(), 1, 1)), 1);
    line->addWidget(new QLabel(QStringLiteral("至"), range));
    line->addWidget(DateEdit::create(range, QLatin1String(criterion.to), today), 1);
    return range;
}

void QuerySearch::search()
{
    // When the date check fails the dialog stays open and m_query keeps its former value.
    if (!DateEdit::checkAll(this))
        return;
    const bool exact = findChild<QRadioButton *>(QStringLiteral("Opt2"))->isChecked();
    Condition condition(m_dm.db().dialect());
    for (const Criterion &criterion : m_view.criteria) {
        const QString column = QLatin1String(criterion.column);
        switch (criterion.control) {
        case Criterion::Control::Text:
            condition.addText(column, findChild<QLineEdit *>(QLatin1String(criterion.name))->text(), exact);
            break;
        case Criterion::Control::List:
            condition.addText(column, findChild<QComboBox *>(QLatin1String(criterion.name))->currentText(), exact);
            break;
        case Criterion::Control::Archive:
        case Criterion::Control::PaymentType:
            // Trimmed because the box is editable: a blank typed after 全部 would otherwise defeat
            // the comparison in addChoice().
            addChoice(condition, criterion,
                      trimBlanks(findChild<QComboBox *>(QLatin1String(criterion.name))->currentText()));
            break;
        case Criterion::Control::Dates:
            // The dates always hold values, so the tick alone decides whether the range takes part
            // in the search.
            if (findChild<QCheckBox *>(QLatin1String(criterion.name))->isChecked())
                condition.addDateRange(column, findChild<DateEdit *>(QLatin1String(criterion.from))->date(),
                                       findChild<DateEdit *>(QLatin1String(criterion.to))->date());
            break;
        }
    }
    // Stored before accept(), so the query is ready once the dialog reports acceptance; cancelling
    // leaves it untouched.
    m_query = m_view.search(condition);
    accept();
}
