/*
 * Edits one change record of a contract and carries the new value over to the contract itself. The
 * table Items drives everything: an entry says which panel shows the item, which contract column
 * it stands for and where its choices come from. Entering an item sets m_item, switches the panel
 * and presets both values; opening a stored record does the same with the record's own values. The
 * before and after controls are looked up on the panel currently shown, so showItem() has to run
 * before values are set or read. checked() brings m_item in line with the item box, and written()
 * relies on that.
 */
#include "client/records/Tfrmhtbg_add.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/permission.h"
#include "client/reference/Tfrmwldwzl.h"
#include "client/reference/codelistwindow.h"
#include "common/db/codelists.h"
#include "common/db/dataset.h"
#include "common/db/dialect.h"
#include "common/db/money.h"
#include "common/text/trim.h"
#include "common/widgets/chooser.h"
#include "common/widgets/dateedit.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "common/widgets/leaving.h"
#include "ui_Tfrmhtbg_add.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

#include <optional>

namespace {

// The panels in the order of the panel stack's pages.
enum class Panel { Text, List, Chooser, Date };

// How a chooser panel is filled, and the refusal of its permission.
struct Chooser
{
    // Checked each time the chooser is opened, not when the item is selected.
    const char *permission;
    const char *refusal;
    std::optional<Tree> tree;  // none: the partner register
};

const Chooser ContractClass{"base_htfl", "对不起，您没有选择合同分类这个权限！", Tree::ContractClasses};
const Chooser Project{"base_xmgl", "对不起，您没有选择所属项目的这个权限！", Tree::Projects};
const Chooser Partner{"base_wldwzl", "对不起，您没有选择合同往来单位的这个权限！", std::nullopt};

const QDate NoDate(1900, 1, 1);
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

}  // namespace

// One item of a contract that a change record may change.
struct ChangeItem
{
    // Also the text by which a stored record finds its item again: loaded() looks up bgxm with
    // itemNamed(). After a caption is altered, records holding the old one open on the text panel
    // without an item.
    const char *caption;
    Panel panel;
    // Used to read the current value from the contract list when there is no header field, and put
    // by name into the update in written(), so it must be a column of pactinfo too.
    const char *column;                 // the contract column that takes the after value
    const char *header = nullptr;       // the header field showing the value; else the contract list
    std::optional<CodeList> list = {};  // a list panel's entries; none: receipt or payment
    const Chooser *chooser = nullptr;
    const char *contact = nullptr;  // a party's responsible person, set with the party
};

namespace {

// In the order the item box lists them.
const ChangeItem Items[] = {
    {"合同名称", Panel::Text, "htmc", "Edthtmc"},
    {"合同分类", Panel::Chooser, "htfl", nullptr, {}, &ContractClass},
    {"所属项目", Panel::Chooser, "ssxm", nullptr, {}, &Project},
    {"合同形式", Panel::List, "htxs", nullptr, CodeList::ContractForm},
    {"执行方式", Panel::List, "htzxfs", nullptr, CodeList::ExecutionMethod},
    {"收付类型", Panel::List, "sfklx"},
    {"结算方式", Panel::List, "jsfs", nullptr, CodeList::SettlementMethod},
    {"货币类型", Panel::List, "money_type", nullptr, CodeList::Currency},
    {"合同金额", Panel::Text, "htje", "Edthtje"},
    {"责任部门", Panel::List, "zrbm", nullptr, CodeList::Department},
    {"责任人", Panel::List, "zrr", nullptr, CodeList::ResponsiblePerson},
    {"业务员", Panel::List, "ywy", nullptr, CodeList::Salesperson},
    {"合同标的", Panel::Text, "htbd"},
    {"签订日期", Panel::Date, "htqdrq"},
    {"开始日期", Panel::Date, "start_date"},
    {"结束日期", Panel::Date, "end_date"},
    {"合同甲方", Panel::Chooser, "htjf", nullptr, {}, &Partner, "htjf_fzr"},
    {"合同乙方", Panel::Chooser, "htyf", nullptr, {}, &Partner, "htyf_fzr"},
    {"合同主要内容", Panel::Text, "htzynr"},
};

// Matches the whole caption exactly and gives null for anything else. The result points into the
// constant table, so it stays valid and two pointers are equal just when the items are the same.
const ChangeItem *itemNamed(const QString &caption)
{
    for (const ChangeItem &item : Items) {
        if (caption == QString::fromUtf8(item.caption))
            return &item;
    }
    return nullptr;
}

// Decides both the extra checks in checked() and whether written() binds a Money or a text.
bool isAmount(const ChangeItem &item)
{
    return Dialect::isMoneyColumn(QLatin1String(item.column));
}

bool isDate(const QString &text)
{
    return QDate::fromString(text, DateFormat).isValid();
}

// A panel control's value as the record keeps it.
QString valueOf(const QWidget *control)
{
    if (const auto *date = qobject_cast<const DateEdit *>(control))
        return date->date().toString(DateFormat);
    if (const auto *list = qobject_cast<const QComboBox *>(control))
        return trimBlanks(list->currentText());
    // Whatever is neither a date nor a list is taken for a line edit without a test, so a panel
    // may hold only these three kinds of control. The same holds in setValue().
    return trimBlanks(static_cast<const QLineEdit *>(control)->text());
}

// A list takes the value as edit text, so a stored value that is no longer among its entries is
// still shown.
void setValue(QWidget *control, const QString &value)
{
    if (auto *date = qobject_cast<DateEdit *>(control))
        date->setDate(QDate::fromString(value, DateFormat));
    else if (auto *list = qobject_cast<QComboBox *>(control))
        list->setEditText(value);
    else
        static_cast<QLineEdit *>(control)->setText(value);
}

const RecordEditor::Config Changes{
    "合同变更--新增",
    "合同变更--修改",
    RecordEditor::Numbering{"Edtbgbh", RecordEditor::numbersOf(RecordKind::Change), "Cmbbgxm",
                            "合同变更编号重复，请检查！", "变更编号重复，请检查！"},
    false,
    nullptr,
};

}  // namespace

Tfrmhtbg_add::Tfrmhtbg_add(TDM &dm, Dataset &records, RecordMode mode, QWidget *parent)
    : RecordEditor(dm, records, mode, Changes, parent), ui(new Ui::Tfrmhtbg_add)
{
    ui->setupUi(this);
    using Kind = FormBinding::Kind;
    // bgq, bgh and pzrq are left out of the bindings: the first two live in a different control
    // for each panel, and the third depends on whether there is an approver. loaded() and
    // storeMore() handle them.
    binding().bind(ui->Cmbbgxm, QStringLiteral("bgxm"), Kind::Combo);
    binding().bind(ui->DTbgrq, QStringLiteral("bgrq"), Kind::Date);
    binding().bind(ui->Edtbgsm, QStringLiteral("bgsm"), Kind::Text);
    binding().bind(ui->Cmbsqr, QStringLiteral("sqr"), Kind::Combo);
    binding().bind(ui->DTsqrq, QStringLiteral("sqrq"), Kind::Date);
    binding().bind(ui->Cmbpzr, QStringLiteral("pzr"), Kind::Combo);
    binding().bind(ui->Edtbz, QStringLiteral("bz"), Kind::Text);
    for (const ChangeItem &item : Items)
        ui->Cmbbgxm->addItem(QString::fromUtf8(item.caption));
    setUpPanels();
    connect(ui->Cmbbgxm, &QComboBox::textActivated, this, &Tfrmhtbg_add::itemEntered);
    // The box can be typed into, so leaving it counts as entering an item as well. After a choice
    // from the list this second call finds the item unchanged and does nothing.
    whenLeft(ui->Cmbbgxm, [this] { itemEntered(ui->Cmbbgxm->currentText()); });
    connect(ui->Cmbpzr, &QComboBox::editTextChanged, this, &Tfrmhtbg_add::approverChanged);
    EnterMovesFocus::chain({ui->Edtbgbh, ui->Cmbbgxm, ui->Pel_Edit_bgq, ui->Pel_Edit_bgh, ui->Pel_Cmb_bgq,
                            ui->Pel_Cmb_bgh, ui->Pel_BtnEdit_bgq, ui->Pel_BtnEdit_bgh, ui->Pel_Date_bgq,
                            ui->Pel_Date_bgh, ui->Cmbsqr, ui->DTsqrq, ui->DTbgrq, ui->Cmbpzr, ui->DTpzrq, ui->Edtbz,
                            ui->DTlrrq, ui->DTxgrq, ui->BtnSave});
    EnterMovesFocus::chain({ui->Chkautoid, ui->Cmbbgxm});
    guarded(this, [this] {
        for (QComboBox *people : {ui->Cmbsqr, ui->Cmbpzr})
            fillPickList(people, this->dm().db(), CodeList::ResponsiblePerson);
    });
    // Comes last, when ui, the bindings and the lists exist, which showEmpty() and loaded() depend
    // on. While the base constructor runs, neither ui nor these overrides are available.
    start();
}

// Defined here because the unique_ptr can only delete the form where its Ui class is complete.
Tfrmhtbg_add::~Tfrmhtbg_add() = default;

// Lists are chosen from, never typed into; a chooser opens its tree or the partner register.
void Tfrmhtbg_add::setUpPanels()
{
    // lineEdit() is null for a combo box that is not editable, so both must stay editable in the
    // form; setValue() needs that too.
    for (QComboBox *list : {ui->Pel_Cmb_bgq, ui->Pel_Cmb_bgh})
        list->lineEdit()->setReadOnly(true);
    connect(addChooser(ui->Pel_BtnEdit_bgq, QStringLiteral("选择变更前的内容")), &QAction::triggered, this,
            [this] { choose(ui->Pel_BtnEdit_bgq, TreePurpose::ChangeBefore); });
    connect(addChooser(ui->Pel_BtnEdit_bgh, QStringLiteral("选择变更后的内容")), &QAction::triggered, this,
            [this] { choose(ui->Pel_BtnEdit_bgh, TreePurpose::ChangeAfter); });
}

// Goes by object names: the page Pel_Date holds Pel_Date_bgq and Pel_Date_bgh. A page and its two
// controls must therefore be renamed together, or the lookup gives null, which the callers do not
// expect.
QWidget *Tfrmhtbg_add::beforeControl() const
{
    const QWidget *panel = ui->PanelStack->currentWidget();
    return panel->findChild<QWidget *>(panel->objectName() + QStringLiteral("_bgq"));
}

QWidget *Tfrmhtbg_add::afterControl() const
{
    const QWidget *panel = ui->PanelStack->currentWidget();
    return panel->findChild<QWidget *>(panel->objectName() + QStringLiteral("_bgh"));
}

void Tfrmhtbg_add::itemEntered(const QString &text)
{
    if (trimBlanks(text).isEmpty())
        return;  // the save asks for an item
    const ChangeItem *item = itemNamed(trimBlanks(text));
    if (!item) {
        // m_item and the panel stay as they were, so the values already entered are not lost by a
        // mistyped item.
        Msg::warning(this, QStringLiteral("请在下拉列表里选择变更项目！"), QStringLiteral("提示"));
        ui->Cmbbgxm->setFocus();
        return;
    }
    // Without this, merely passing through the box would preset the panel again and overwrite what
    // the operator has entered.
    if (item == m_item)
        return;
    guarded(this, [this, item] {
        showItem(item);
        preset(*item);
    });
}

void Tfrmhtbg_add::showItem(const ChangeItem *item)
{
    m_item = item;
    // The enum value is the page index, so the order of Panel and that of the stack's pages must
    // match.
    ui->PanelStack->setCurrentIndex(int(item ? item->panel : Panel::Text));
    // Fields of the tree choosers accept only what is picked, since a class or project has to come
    // from its tree.
    const bool typeable = item && item->chooser == &Partner;  // a party may also be typed
    for (QLineEdit *field : {ui->Pel_BtnEdit_bgq, ui->Pel_BtnEdit_bgh})
        field->setReadOnly(!typeable);
    if (item && item->panel == Panel::List)
        fillLists(*item);
}

void Tfrmhtbg_add::fillLists(const ChangeItem &item)
{
    for (QComboBox *list : {ui->Pel_Cmb_bgq, ui->Pel_Cmb_bgh}) {
        if (item.list) {
            fillPickList(list, dm().db(), *item.list);
            continue;
        }
        // The two boxes serve all list items, so the entries of the item before have to go first.
        list->clear();
        list->addItems({QStringLiteral("收款"), QStringLiteral("付款")});
    }
}

// Text, list and chooser values start out equal, and checked() refuses equal values, so the
// operator has to edit one before saving. A header field is found by its object name and must be a
// line edit.
void Tfrmhtbg_add::preset(const ChangeItem &item)
{
    const QString current = item.header ? findChild<QLineEdit *>(QLatin1String(item.header))->text()
                                        : dm().UniQry1().field(QLatin1String(item.column)).toString();
    showValues(current, current);
}

// A date panel shows what is no date as 1900-01-01 before and today after.
void Tfrmhtbg_add::showValues(const QString &before, const QString &after)
{
    const bool dates = ui->PanelStack->currentWidget() == ui->Pel_Date;
    // For a contract without an end date the panel shows 1900-01-01 and today. storeMore() reads
    // the controls, so 1900-01-01 is then also what the record keeps as its before value.
    setValue(beforeControl(), dates && !isDate(before) ? NoDate.toString(DateFormat) : before);
    setValue(afterControl(), dates && !isDate(after) ? QDate::currentDate().toString(DateFormat) : after);
}

void Tfrmhtbg_add::choose(QLineEdit *field, TreePurpose purpose)
{
    if (!m_item || !m_item->chooser)
        return;
    const Chooser &chooser = *m_item->chooser;
    guarded(this, [&] {
        if (!permitted(this, dm().db(), chooser.permission, QString::fromUtf8(chooser.refusal)))
            return;
        if (chooser.tree) {
            // Nothing chosen leaves the field as it was.
            if (const auto chosen = TreeWindow::pick(*chooser.tree, purpose, this, dm()))
                field->setText(*chosen);
            return;
        }
        if (const auto partner = Tfrmwldwzl::pick(this, dm())) {
            field->setText(partner->name);
            ui->Lbljforyf_lxr->setText(partner->contact);
            // There is one contact label for both fields, so the name is kept to tell whose
            // contact it holds. partyContact() compares it with the after value, so a contact
            // picked for the before field is not written for another party.
            m_pickedParty = partner->name;
        }
    });
}

// Naming an approver dates the approval today; without one there is no approval date.
void Tfrmhtbg_add::approverChanged(const QString &approver)
{
    const bool named = !trimBlanks(approver).isEmpty();
    // Only the step from no approver to one sets the date. Further typing, or replacing one name
    // by another, keeps the date already shown.
    if (named && !ui->DTpzrq->isEnabled())
        ui->DTpzrq->setDate(QDate::currentDate());
    // The enabled state is also what storeMore() goes by when it decides whether to store a date.
    ui->DTpzrq->setEnabled(named);
}

// A contact belongs to the partner it was picked with, not to a name typed afterwards.
QString Tfrmhtbg_add::partyContact() const
{
    // For a name typed by hand the result is empty, so written() replaces the former party's
    // contact instead of leaving it beside the new party.
    return valueOf(afterControl()) == m_pickedParty ? ui->Lbljforyf_lxr->text() : QString();
}

void Tfrmhtbg_add::showEmpty()
{
    // Forgetting the item makes the next choice count as new even if it is the same one, so its
    // panel is preset from the contract again.
    m_item = nullptr;
    for (DateEdit *date : {ui->DTbgrq, ui->DTsqrq, ui->DTpzrq})
        date->setDate(QDate::currentDate());
    ui->DTpzrq->setEnabled(false);
    showValues({}, {});
}

void Tfrmhtbg_add::loaded()
{
    const QDate approved = QDate::fromString(records().field(QStringLiteral("pzrq")).toString(), DateFormat);
    ui->DTpzrq->setDate(approved);
    // Set from the stored date itself, so that a record without one is saved without one unless an
    // approver is then named.
    ui->DTpzrq->setEnabled(approved.isValid());
    guarded(this, [this] {
        // Shows the record's own values, not the contract's present ones. As showItem() also sets
        // m_item, leaving the item box later does not replace them by a preset.
        showItem(itemNamed(records().field(QStringLiteral("bgxm")).toString()));
        showValues(records().field(QStringLiteral("bgq")).toString(),
                   records().field(QStringLiteral("bgh")).toString());
    });
}

bool Tfrmhtbg_add::checked()
{
    const QString number = trimBlanks(ui->Edtbgbh->text());
    const QString caption = trimBlanks(ui->Cmbbgxm->currentText());
    const ChangeItem *item = itemNamed(caption);
    // This round comes first because everything after it dereferences item, which is null for an
    // unknown caption.
    if (!passes({
            {number.isEmpty(), "请填写变更编号！", ui->Edtbgbh},
            {number.contains(u'\''), "变更编号中不能出现引号！", ui->Edtbgbh},
            {caption.isEmpty(), "请填写变更项目！", ui->Cmbbgxm},
            {!item, "请在下拉列表里选择变更项目！", ui->Cmbbgxm, Msg::Kind::Warning},
        }))
        return false;
    // an item typed into the box and saved at once gets its panel first
    if (item != m_item && !guarded(this, [this, item] {
            showItem(item);
            preset(*item);
        }))
        return false;
    const QString before = valueOf(beforeControl());
    const QString after = valueOf(afterControl());
    QList<Check> checks;
    // For each field the empty test stands before the parse test, so that a missing amount gets
    // its own message.
    if (isAmount(*item))
        checks << Check{before.isEmpty(), "请输入变更前的合同金额！", ui->Pel_Edit_bgq, Msg::Kind::Warning}
               << Check{!Money::parse(before), "合同金额变更前栏里输入的不是货币型数据！请检查。", ui->Pel_Edit_bgq,
                        Msg::Kind::Error}
               << Check{after.isEmpty(), "请输入变更后的合同金额！", ui->Pel_Edit_bgh, Msg::Kind::Warning}
               << Check{!Money::parse(after), "合同金额变更后栏里输入的不是货币型数据！请检查。", ui->Pel_Edit_bgh,
                        Msg::Kind::Error};
    const bool dates = item->panel == Panel::Date;
    // Compares trimmed texts, so adding a blank at the end is no change.
    checks << Check{before == after, dates ? "变更前和变更后的日期不能相同！" : "变更前和变更后的内容不能相同！",
                    afterControl()};
    return passes(checks);
}

void Tfrmhtbg_add::storeMore(Dataset &row)
{
    // Both values are kept as text whatever the panel; dates are written as yyyy-MM-dd, the form
    // setValue() reads back when the record is opened.
    row.setField(QStringLiteral("bgq"), valueOf(beforeControl()));
    row.setField(QStringLiteral("bgh"), valueOf(afterControl()));
    // a record without an approver has no approval date, also when changed
    row.setField(QStringLiteral("pzrq"), ui->DTpzrq->isEnabled() ? QVariant(ui->DTpzrq->date()) : QVariant());
}

// The after value into the contract, in the record's transaction.
void Tfrmhtbg_add::written(Database &db)
{
    const QString after = valueOf(afterControl());
    // A column name cannot be a bound parameter, so it comes from the constant table, while
    // everything the operator entered is bound. A change of the first party gives "update pactinfo
    // set htjf=?, htjf_fzr=? where htbh=?".
    QString sql = QStringLiteral("update pactinfo set %1=?").arg(QLatin1String(m_item->column));
    // value() relies on checked() having parsed the same text. The list must follow the question
    // marks: the new value, the contact if there is one, then the contract number.
    QVariantList values{isAmount(*m_item) ? QVariant::fromValue(Money::parse(after).value()) : QVariant(after)};
    if (m_item->contact) {
        sql += QStringLiteral(", %1=?").arg(QLatin1String(m_item->contact));
        values << partyContact();
    }
    db.exec(sql + QStringLiteral(" where htbh=?"), values << contractNumber());
}

// The register's list shows the contract as it is now.
void Tfrmhtbg_add::saved()
{
    // preset() reads this row for items without a header field, so a stale row would offer the old
    // value as the next change's before value.
    guarded(this, [this] { dm().UniQry1().refetchCurrent(); });
}

QString Tfrmhtbg_add::savedText() const
{
    return adding() ? QStringLiteral("该合同变更信息录入成功！") : QStringLiteral("该合同变更信息修改成功！");
}
