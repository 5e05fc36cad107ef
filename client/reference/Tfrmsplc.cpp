/*
 * Maintains approval flows in three dependent lists, flows, steps and approvers, beside a separate
 * list of group members. A change of row runs down the chain: showFlow() fills the flow's fields
 * and calls openSteps(), whose showStep() fills the step's fields and calls openApprovers(). An
 * add leaves its dataset on an appended row, outside the Browse state; the show methods return at
 * once in that state, so typed input is not overwritten, and a child can be added only when its
 * parent is not being edited. Flows and steps are saved through their datasets, approvers and
 * members by direct SQL.
 */
#include "client/reference/Tfrmsplc.h"

#include "client/foundation/datagrid.h"
#include "client/foundation/datamodule.h"
#include "common/db/database.h"
#include "common/db/money.h"
#include "common/db/namelists.h"
#include "common/text/trim.h"
#include "common/widgets/amountfield.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmsplc.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using Kind = FormBinding::Kind;

// The texts of a flow's or a step's conditions; their amounts have bits of their own (storeBounds).
void bindConditions(FormBinding &binding, QComboBox *contractClass, QComboBox *department, QComboBox *direction)
{
    // The flow and step tables name these three columns alike, so one function serves both
    // bindings.
    binding.bind(contractClass, QStringLiteral("htfl"), Kind::Combo);
    binding.bind(department, QStringLiteral("zrbm"), Kind::Combo);
    binding.bind(direction, QStringLiteral("sfklx"), Kind::Combo);
}

// The same choices in each of `combos`, from one query; each keeps the text it showed.
void fill(std::initializer_list<QComboBox *> combos, Database &db, const QString &sql, bool withEmpty = true)
{
    QList<std::pair<QString, QVariant>> items;
    if (withEmpty)
        items.append({QString(), QVariant()});
    QSqlQuery names = db.exec(sql);
    // The shape of the query decides: "select czy, id" has two columns, so the id becomes the
    // item's data; with a single column the data stays empty.
    const bool withData = names.record().count() > 1;  // the operators' ids
    while (names.next())
        items.append({names.value(0).toString(), withData ? names.value(1) : QVariant()});
    for (QComboBox *combo : combos) {
        // clear() would lose the choice. Setting the text again selects the matching item, and on
        // an editable box it also restores a text that is not in the list.
        const QString kept = combo->currentText();
        combo->clear();
        for (const auto &[text, value] : items)
            combo->addItem(text, value);
        combo->setCurrentText(kept);
    }
}

// The field must be one that ofContractField() has a list for, because its value is taken without
// a test.
QString names(const char *field)
{
    return namelists::namesQuery(namelists::ofContractField(QLatin1String(field)).value());
}

bool confirmDelete(QWidget *parent, const QString &what)
{
    return Msg::question(parent, QStringLiteral("确实要删除%1吗？").arg(what));
}

}  // namespace

Tfrmsplc::Tfrmsplc(TDM &dm, QWidget *parent) : QDialog(parent), ui(new Ui::Tfrmsplc), m_dm(dm)
{
    ui->setupUi(this);
    for (Dataset *rows : {&m_flows, &m_steps, &m_approvers, &m_members})
        rows->setDatabase(&m_dm.db());
    // Only flows and steps are appended and posted as datasets and need a table. Approvers and
    // members show the results of joins, and their changes go straight to spry and spzy.
    m_flows.setTable(QStringLiteral("splc"));
    m_steps.setTable(QStringLiteral("spbz"));
    ui->DBGridEh1->setDataset(&m_flows);
    ui->DBGridEh1->setColumns({DataGrid::Column::of("lcmc", "流程名称", DataGrid::Footer::Count, 160),
                               DataGrid::Column::of("yxj", "优先级", DataGrid::Footer::None, 60),
                               DataGrid::Column::of("jszt", "批准后状态")});
    ui->DBGridEh2->setDataset(&m_steps);
    DataGrid::Column countersign = DataGrid::Column::of("hq", "会签", DataGrid::Footer::None, 50);
    countersign.checkBox = true;
    ui->DBGridEh2->setColumns({DataGrid::Column::of("xh", "序号", DataGrid::Footer::None, 50),
                               DataGrid::Column::of("bzmc", "步骤名称", DataGrid::Footer::Count, 160), countersign});
    ui->DBGridEh3->setDataset(&m_approvers);
    ui->DBGridEh3->setColumns({DataGrid::Column::of("spr", "审批人", DataGrid::Footer::Count, 200)});
    ui->DBGridEh4->setDataset(&m_members);
    ui->DBGridEh4->setColumns({DataGrid::Column::of("zm", "审批组", DataGrid::Footer::Count, 160),
                               DataGrid::Column::of("czy", "操作员", DataGrid::Footer::None, 160)});
    // An empty bound has a meaning here, no limit on that side, so a blank field is left blank
    // instead of becoming a zero.
    for (QLineEdit *amount : {ui->Edtjeqs, ui->Edtjejz, ui->Edtbzjeqs, ui->Edtbzjejz})
        amountfield::install(amount, amountfield::Blank::Stays);
    // The empty first entry allows a flow or step to be stored without a direction.
    for (QComboBox *direction : {ui->Cmbsfklx, ui->Cmbbzsfklx})
        direction->addItems({QString(), QStringLiteral("收款"), QStringLiteral("付款")});
    m_flowBinding.bind(ui->Edtlcmc, QStringLiteral("lcmc"), Kind::Text);
    m_flowBinding.bind(ui->Spinyxj, QStringLiteral("yxj"), Kind::Number);
    m_flowBinding.bind(ui->Cmbjszt, QStringLiteral("jszt"), Kind::Combo);
    m_flowBinding.bind(ui->Chkqy, QStringLiteral("qy"), Kind::Bit);
    m_flowBinding.bind(ui->Chkspbh, QStringLiteral("spbh"), Kind::Bit);
    bindConditions(m_flowBinding, ui->Cmbhtfl, ui->Cmbzrbm, ui->Cmbsfklx);
    m_flowBinding.limitToColumns(QStringLiteral("splc"));
    m_stepBinding.bind(ui->Spinxh, QStringLiteral("xh"), Kind::Number);
    m_stepBinding.bind(ui->Edtbzmc, QStringLiteral("bzmc"), Kind::Text);
    m_stepBinding.bind(ui->Chkhq, QStringLiteral("hq"), Kind::Bit);
    bindConditions(m_stepBinding, ui->Cmbbzhtfl, ui->Cmbbzzrbm, ui->Cmbbzsfklx);
    m_stepBinding.limitToColumns(QStringLiteral("spbz"));
    // Only these two lists have fields and a dependent list to refresh; nothing hangs on the
    // current approver or member.
    connect(&m_flows, &Dataset::currentRowChanged, this, [this] { showFlow(); });
    connect(&m_steps, &Dataset::currentRowChanged, this, [this] { showStep(); });
    connect(ui->BtnAddFlow, &QPushButton::clicked, this, &Tfrmsplc::addFlow);
    connect(ui->BtnSaveFlow, &QPushButton::clicked, this, &Tfrmsplc::saveFlow);
    connect(ui->BtnDeleteFlow, &QPushButton::clicked, this, &Tfrmsplc::deleteFlow);
    connect(ui->BtnAddStep, &QPushButton::clicked, this, &Tfrmsplc::addStep);
    connect(ui->BtnSaveStep, &QPushButton::clicked, this, &Tfrmsplc::saveStep);
    connect(ui->BtnDeleteStep, &QPushButton::clicked, this, &Tfrmsplc::deleteStep);
    // The lambdas keep the signal's own checked argument away from addApprover(), whose bool
    // chooses between an operator and a group.
    connect(ui->BtnAddCzy, &QPushButton::clicked, this, [this] { addApprover(false); });
    connect(ui->BtnAddZm, &QPushButton::clicked, this, [this] { addApprover(true); });
    connect(ui->BtnDeleteSpr, &QPushButton::clicked, this, &Tfrmsplc::deleteApprover);
    connect(ui->BtnAddMember, &QPushButton::clicked, this, &Tfrmsplc::addMember);
    connect(ui->BtnDeleteMember, &QPushButton::clicked, this, &Tfrmsplc::deleteMember);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The choices come first because showing the first flow sets the combo boxes, and a box that
    // is not editable can show only a text it already lists.
    guarded(this, [this] {
        const BusyCursor busy;
        fillChoices();
        openFlows();
        openMembers();
    });
}

Tfrmsplc::~Tfrmsplc() = default;

void Tfrmsplc::fillChoices()
{
    Database &db = m_dm.db();
    fill({ui->Cmbjszt}, db, names("htzt"));
    fill({ui->Cmbhtfl, ui->Cmbbzhtfl}, db, names("htfl"));
    fill({ui->Cmbzrbm, ui->Cmbbzzrbm}, db, names("zrbm"));
    // The id travels as item data, since the inserts store czyid and not the name. Without a blank
    // entry, addApprover() and addMember() need to test only for an index below 0.
    fill({ui->Cmbczy, ui->Cmbzmczy}, db, QStringLiteral("select czy, id from operator order by id"), false);
    fillGroups();
}

// A group is named freely; the departments are offered.
void Tfrmsplc::fillGroups()
{
    // The union drops duplicates, so a department that is already used as a group is offered once.
    // Groups have no table of their own: a name exists through its rows in spzy.
    fill({ui->Cmbzm, ui->Cmbzmmc}, m_dm.db(),
         QStringLiteral("select zm from spzy union select departname from departset order by 1"), false);
}

void Tfrmsplc::openFlows()
{
    // The id settles the order of flows with the same yxj.
    m_flows.open(QStringLiteral("select * from splc order by yxj, id"));
    showFlow();
}

// The id of the current row, or 0 for none; a null id converts to 0 as well. The add and delete
// methods refuse on 0, and the queries for dependent rows are simply bound to it.
qint64 Tfrmsplc::currentId(const Dataset &rows) const
{
    return rows.isOpen() && rows.currentRow() >= 0 ? rows.field(QStringLiteral("id")).toLongLong() : 0;
}

// Shows the current flow and reloads its steps. While a flow is being added or edited nothing is
// reloaded, because the fields then hold input that has not been posted.
void Tfrmsplc::showFlow()
{
    if (m_flows.state() != Dataset::State::Browse)
        return;
    if (m_flows.isEmpty()) {
        m_flowBinding.clear();
        // A new flow starts with this box ticked; addFlow() sets the same default.
        ui->Chkqy->setChecked(true);
    } else {
        m_flowBinding.load(m_flows);
        loadBounds(m_flows, ui->Edtjeqs, ui->Edtjejz);
    }
    guarded(this, [this] { openSteps(); });
}

void Tfrmsplc::openSteps()
{
    // An id of 0 is bound when there is no flow, which takes the previous flow's steps off the
    // screen.
    m_steps.open(QStringLiteral("select * from spbz where lcid=? order by xh, id"), {currentId(m_flows)});
    showStep();
}

// The counterpart of showFlow() one level down: it leaves the fields alone during an add or edit,
// and otherwise fills them and goes on to the approvers.
void Tfrmsplc::showStep()
{
    if (m_steps.state() != Dataset::State::Browse)
        return;
    if (m_steps.isEmpty()) {
        m_stepBinding.clear();
    } else {
        m_stepBinding.load(m_steps);
        loadBounds(m_steps, ui->Edtbzjeqs, ui->Edtbzjejz);
    }
    guarded(this, [this] { openApprovers(); });
}

void Tfrmsplc::openApprovers()
{
    // A row names either an operator (czyid not 0) or a group (czyid 0), so a group row with zm
    // "A" is listed as "组：A". The left join keeps the group rows, which have no operator to match.
    m_approvers.open(QStringLiteral("select r.id, case when r.czyid<>0 then o.czy else '组：' || r.zm end as spr "
                                    "from spry r left join operator o on o.id=r.czyid where r.bzid=? order by r.id"),
                     {currentId(m_steps)});
}

void Tfrmsplc::openMembers()
{
    // The inner join lists only memberships whose operator still exists.
    m_members.open(
        QStringLiteral("select z.id, z.zm, o.czy from spzy z join operator o on o.id=z.czyid order by z.zm, o.id"));
}

// Fills the two amounts, which the bindings leave out because an amount counts only when its bit
// is 1. Any other bit gives an empty field, not the stored number.
void Tfrmsplc::loadBounds(const Dataset &row, QLineEdit *from, QLineEdit *to)
{
    for (const auto &[edit, bit] : {std::pair{from, "jeqs_yx"}, std::pair{to, "jejz_yx"}}) {
        if (row.field(QLatin1String(bit)).toInt() != 1) {
            edit->clear();
            continue;
        }
        // Dropping the last three characters turns the bit's column into the amount's: "jeqs_yx"
        // becomes "jeqs".
        const QString field = QLatin1String(bit).chopped(3);
        edit->setText(row.field(field).value<Money>().toPlain());
    }
}

bool Tfrmsplc::amountsValid(QLineEdit *from, QLineEdit *to)
{
    for (QLineEdit *amount : {from, to}) {
        if (!amountfield::check(amount, amountfield::Blank::Stays))
            return false;
    }
    const auto low = Money::parse(trimBlanks(from->text())), high = Money::parse(trimBlanks(to->text()));
    // Compared only when both bounds are given; one alone leaves the range open. The start must be
    // strictly lower: 100 to 200 passes, 100 to 100 is refused.
    if (low && high && !(*low < *high)) {
        Msg::information(this, QStringLiteral("金额起点必须小于止点！"));
        to->setFocus();
        return false;
    }
    return true;
}

// The reverse of loadBounds(): a given amount is stored with bit 1, a missing one as a default
// Money with bit 0. The bit is what tells a typed 0 from no bound.
void Tfrmsplc::storeBounds(Dataset &row, QLineEdit *from, QLineEdit *to)
{
    for (const auto &[edit, field] : {std::pair{from, "jeqs"}, std::pair{to, "jejz"}}) {
        const auto amount = Money::parse(trimBlanks(edit->text()));
        row.setField(QLatin1String(field), QVariant::fromValue(amount.value_or(Money())));
        row.setField(QLatin1String(field) + QStringLiteral("_yx"), amount ? 1 : 0);
    }
}

bool Tfrmsplc::save(Dataset &rows, const FormBinding &binding, QLineEdit *from, QLineEdit *to, const QString &duplicate)
{
    if (!amountsValid(from, to))
        return false;
    return guarded(this, [&] {
        // A row begun by addFlow() or addStep() is already being appended; only a row shown from
        // the list has to be switched to editing.
        if (rows.state() == Dataset::State::Browse)
            rows.edit();
        binding.store(rows);
        // The bounds are set before the post so that they are written together with the bound
        // fields.
        storeBounds(rows, from, to);
        if (!rows.postIfUnique())
            Msg::error(this, duplicate);
    });
}

// Starts a new flow, dropping an unposted one first. The fields are reset here because showFlow()
// does nothing once the row is appended, and openSteps() replaces the step list of the flow shown
// before.
void Tfrmsplc::addFlow()
{
    guarded(this, [this] {
        m_flows.cancel();
        m_flows.append();
        m_flowBinding.clear();
        ui->Chkqy->setChecked(true);
        ui->Edtjeqs->clear();
        ui->Edtjejz->clear();
        openSteps();
    });
    ui->Edtlcmc->setFocus();
}

void Tfrmsplc::saveFlow()
{
    if (trimBlanks(ui->Edtlcmc->text()).isEmpty()) {
        Msg::information(this, QStringLiteral("请填写流程名称！"));
        ui->Edtlcmc->setFocus();
        return;
    }
    if (m_flows.state() == Dataset::State::Browse && m_flows.isEmpty()) {
        addFlow();
        return;
    }
    // The steps are read again for the id the flow has after the post.
    if (save(m_flows, m_flowBinding, ui->Edtjeqs, ui->Edtjejz, QStringLiteral("流程名称重复，请检查！")))
        guarded(this, [this] { openSteps(); });
}

// Deletes the current flow with its steps and their approvers in one transaction, so an error
// partway leaves before commit() is reached.
void Tfrmsplc::deleteFlow()
{
    const qint64 flow = currentId(m_flows);
    if (flow == 0) {
        Msg::information(this, QStringLiteral("没有要删除的审批流程！"));
        return;
    }
    if (!confirmDelete(this, QStringLiteral("审批流程〖%1〗").arg(m_flows.field(QStringLiteral("lcmc")).toString())))
        return;
    // contracts in the flow keep the steps they were given
    guarded(this, [&] {
        Database &db = m_dm.db();
        Transaction tx(db);
        // Approvers are found through the steps of the flow, so they go first; with the steps
        // gone, this subquery would find nothing and the spry rows would stay behind.
        db.exec(QStringLiteral("delete from spry where bzid in (select id from spbz where lcid=?)"), {flow});
        db.exec(QStringLiteral("delete from spbz where lcid=?"), {flow});
        m_flows.deleteCurrent();
        tx.commit();
        // Fills the fields and the step list from the row that is current after the deletion.
        showFlow();
    });
}

// A step stores the id of its flow, so the flow must exist and must not be in the middle of an add
// or edit.
void Tfrmsplc::addStep()
{
    const qint64 flow = currentId(m_flows);
    if (flow == 0 || m_flows.state() != Dataset::State::Browse) {
        Msg::information(this, QStringLiteral("请先保存审批流程！"));
        return;
    }
    guarded(this, [&] {
        m_steps.cancel();
        // Proposes the number after the last row's, which is the highest as openSteps() sorts by
        // xh: 1, 2, 5 gives 6, and an empty list gives 1. The cancel comes first so that an
        // abandoned new step is not counted.
        const int next = m_steps.isEmpty() ? 1 : m_steps.value(m_steps.count() - 1, QStringLiteral("xh")).toInt() + 1;
        m_steps.append();
        // No control is bound to lcid, so the link to the flow is set on the row itself and waits
        // there for saveStep().
        m_steps.setField(QStringLiteral("lcid"), flow);
        m_stepBinding.clear();
        ui->Spinxh->setValue(next);
        ui->Edtbzjeqs->clear();
        ui->Edtbzjejz->clear();
        // Replaces the approvers of the step shown before.
        openApprovers();
    });
    ui->Edtbzmc->setFocus();
}

void Tfrmsplc::saveStep()
{
    if (trimBlanks(ui->Edtbzmc->text()).isEmpty()) {
        Msg::information(this, QStringLiteral("请填写步骤名称！"));
        ui->Edtbzmc->setFocus();
        return;
    }
    if (m_steps.state() == Dataset::State::Browse && m_steps.isEmpty()) {
        addStep();
        return;
    }
    if (save(m_steps, m_stepBinding, ui->Edtbzjeqs, ui->Edtbzjejz, QStringLiteral("步骤重复，请检查！")))
        guarded(this, [this] { openApprovers(); });
}

// Works like deleteFlow() one level down: the approvers and the step go in one transaction, and
// the fields are refreshed after the commit.
void Tfrmsplc::deleteStep()
{
    const qint64 step = currentId(m_steps);
    if (step == 0) {
        Msg::information(this, QStringLiteral("没有要删除的审批步骤！"));
        return;
    }
    if (!confirmDelete(this, QStringLiteral("审批步骤〖%1〗").arg(m_steps.field(QStringLiteral("bzmc")).toString())))
        return;
    guarded(this, [&] {
        Database &db = m_dm.db();
        Transaction tx(db);
        db.exec(QStringLiteral("delete from spry where bzid=?"), {step});
        m_steps.deleteCurrent();
        tx.commit();
        showStep();
    });
}

// Adds the chosen operator, or with `group` the chosen group, to the current step. The step must
// be saved first, because the spry row refers to its id.
void Tfrmsplc::addApprover(bool group)
{
    const qint64 step = currentId(m_steps);
    if (step == 0 || m_steps.state() != Dataset::State::Browse) {
        Msg::information(this, QStringLiteral("请先保存审批步骤！"));
        return;
    }
    QComboBox *choice = group ? ui->Cmbzm : ui->Cmbczy;
    // The index is -1 when no list entry is selected, for instance because the list is empty.
    if (choice->currentIndex() < 0) {
        Msg::information(this, group ? QStringLiteral("请选择审批组！") : QStringLiteral("请选择审批人！"));
        choice->setFocus();
        return;
    }
    // The 0 marks the row as a group's, and openApprovers() relies on it to show zm instead of an
    // operator's name.
    const QVariant operatorId = group ? QVariant(0) : choice->currentData();
    const QString groupName = group ? choice->currentText() : QString();
    guarded(this, [&] {
        Database &db = m_dm.db();
        if (db.count(QStringLiteral("select count(*) from spry where bzid=? and czyid=? and zm=?"),
                     {step, operatorId, groupName}) > 0) {
            Msg::information(this, QStringLiteral("该审批人已在本步骤中！"));
            return;
        }
        db.exec(QStringLiteral("insert into spry (bzid, czyid, zm) values (?, ?, ?)"), {step, operatorId, groupName});
        openApprovers();
    });
}

// Removes only the link to the step; the operator or group itself stays. Unlike a flow or step, it
// goes without a question.
void Tfrmsplc::deleteApprover()
{
    const qint64 approver = currentId(m_approvers);
    if (approver == 0) {
        Msg::information(this, QStringLiteral("没有要移除的审批人！"));
        return;
    }
    guarded(this, [&] {
        m_dm.db().exec(QStringLiteral("delete from spry where id=?"), {approver});
        openApprovers();
    });
}

void Tfrmsplc::addMember()
{
    // The group is taken as text, since a new name may be typed, whereas the operator must be
    // picked because the insert needs the id from the item's data.
    const QString group = trimBlanks(ui->Cmbzmmc->currentText());
    if (group.isEmpty()) {
        Msg::information(this, QStringLiteral("请填写审批组名！"));
        ui->Cmbzmmc->setFocus();
        return;
    }
    if (ui->Cmbzmczy->currentIndex() < 0) {
        Msg::information(this, QStringLiteral("请选择操作员！"));
        ui->Cmbzmczy->setFocus();
        return;
    }
    guarded(this, [&] {
        try {
            m_dm.db().exec(QStringLiteral("insert into spzy (zm, czyid) values (?, ?)"),
                           {group, ui->Cmbzmczy->currentData()});
        } catch (const DbError &e) {
            // Nothing is looked up beforehand: the database reports an operator already in the
            // group, and that case gets its own message. Other errors go on to guarded().
            if (e.kind() != DbError::Kind::Duplicate)
                throw;
            Msg::information(this, QStringLiteral("该操作员已在组中！"));
            return;
        }
        openMembers();
        fillGroups();  // a new group's name is offered at once
    });
}

// Deletes one membership row. A group has no record of its own, so removing its last member needs
// no further step.
void Tfrmsplc::deleteMember()
{
    const qint64 member = currentId(m_members);
    if (member == 0) {
        Msg::information(this, QStringLiteral("没有要移出的组员！"));
        return;
    }
    guarded(this, [&] {
        m_dm.db().exec(QStringLiteral("delete from spzy where id=?"), {member});
        openMembers();
    });
}
