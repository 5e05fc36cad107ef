#include "client/register/Tfrmhtgl_add.h"

#include "client/foundation/autonumber.h"
#include "client/foundation/datamodule.h"
#include "client/foundation/modifierstamp.h"
#include "client/foundation/namecompletion.h"
#include "client/foundation/permission.h"
#include "client/foundation/recordnavigation.h"
#include "client/foundation/share.h"
#include "client/reference/Tfrmwldwzl.h"
#include "client/reference/codelistwindow.h"
#include "client/reference/treewindow.h"
#include "client/register/Tfrmzdsz.h"
#include "client/register/contractlist.h"
#include "common/db/codelists.h"
#include "common/db/contracthistory.h"
#include "common/db/database.h"
#include "common/db/dataset.h"
#include "common/text/trim.h"
#include "common/widgets/amountfield.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/chooser.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmhtgl_add.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUrl>

namespace {

const AutoNumber::Source ContractNumbers{"HTID_Add", "pactinfo", "htbh", "HT"};

// The buttons beside the pick lists that open their code list for choosing.
const std::pair<CodeList, const char *> PickButtons[] = {
    {CodeList::ContractForm, "Btnhtxs_set"},     {CodeList::ExecutionMethod, "Btnzxfs_set"},
    {CodeList::SettlementMethod, "Btnjsfs_set"}, {CodeList::Currency, "Btnmoneytype_set"},
    {CodeList::Department, "Btnzrbm_set"},       {CodeList::ResponsiblePerson, "Btnfzr_set"},
    {CodeList::Salesperson, "Btnywy_set"},
};

// The pick lists completed from a short code or part of a name when they are left.
const std::pair<CodeList, const char *> CompletedLists[] = {
    {CodeList::Salesperson, "输入的业务员名称中不能带有引号！"},
    {CodeList::ResponsiblePerson, "输入的责任人名称中不能带有引号！"},
    {CodeList::Department, "输入的责任部门名称中不能带有引号！"},
};

bool hasDate(const QDateEdit *edit)
{
    return edit->date() > edit->minimumDate();
}

QString trimmed(const QLineEdit *edit)
{
    return trimBlanks(edit->text());
}

}  // namespace

Tfrmhtgl_add::Tfrmhtgl_add(TDM &dm, Dataset &list, Mode mode, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmhtgl_add), m_dm(dm), m_list(list), m_mode(mode)
{
    ui->setupUi(this);
    bindFields();
    m_modifier = std::make_unique<ModifierStamp>(ui->Edtxgr, ui->DTxgrq, QStringLiteral("htxgrq"));
    amountfield::install(ui->Edthtje);
    m_autoNumber = new AutoNumber(m_dm.db(), ContractNumbers, ui->Chkautoid, ui->Edthtbh, ui->Edthtmc);
    chainEnter();
    connectPickers();
    connectCompletions();
    connect(ui->BtnSave, &QPushButton::clicked, this, &Tfrmhtgl_add::save);
    connect(ui->BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    recordnavigation::connectButtons(this, m_list, [this] { load(); });
    showMode();
}

Tfrmhtgl_add::~Tfrmhtgl_add()
{
    delete ui;
}

void Tfrmhtgl_add::bindFields()
{
    using Kind = FormBinding::Kind;
    const std::tuple<QWidget *, const char *, Kind> fields[] = {
        {ui->Edthtbh, "htbh", Kind::Text},
        {ui->Edthtmc, "htmc", Kind::Text},
        {ui->Edthtfl, "htfl", Kind::Text},
        {ui->Edtssxm, "ssxm", Kind::Text},
        {ui->Cmbhtxs, "htxs", Kind::Combo},
        {ui->Cmbzxfs, "htzxfs", Kind::Combo},
        {ui->Cmbsflx, "sfklx", Kind::Combo},
        {ui->Edthtje, "htje", Kind::Money},
        {ui->Cmbjsfs, "jsfs", Kind::Combo},
        {ui->Cmbmoneytype, "money_type", Kind::Combo},
        {ui->Cmbzrbm, "zrbm", Kind::Combo},
        {ui->Cmbzrr, "zrr", Kind::Combo},
        {ui->Edthtbd, "htbd", Kind::Text},
        {ui->DTqdrq, "htqdrq", Kind::Date},
        {ui->DTStartDate, "start_date", Kind::Date},
        {ui->DTEndDate, "end_date", Kind::Date},
        {ui->MeoZynr, "htzynr", Kind::Text},
        {ui->MeoYcqk, "htycqk", Kind::Text},
        {ui->Edtzdy1, "zdy1", Kind::Text},
        {ui->Edtzdy2, "zdy2", Kind::Text},
        {ui->Edtzdy3, "zdy3", Kind::Text},
        {ui->Edtzdy4, "zdy4", Kind::Text},
        {ui->Edtzdy5, "zdy5", Kind::Text},
        {ui->Edtzdy6, "zdy6", Kind::Text},
        {ui->Edthtjf, "htjf", Kind::Text},
        {ui->Edthtjffzr, "htjf_fzr", Kind::Text},
        {ui->Edthtyf, "htyf", Kind::Text},
        {ui->Edthtyffzr, "htyf_fzr", Kind::Text},
        {ui->Cmbhtzt, "htzt", Kind::Combo},
        {ui->Edtdzht, "dzhtlj", Kind::Text},
        {ui->Chkhtgd, "htsfgd", Kind::Bit},
        {ui->Edtswht, "swhtwz", Kind::Text},
        {ui->DTlrrq, "htlrrq", Kind::Date},
        {ui->Edtbz, "bz", Kind::Text},
        {ui->Cmbywy, "ywy", Kind::Combo},
        {ui->Edtlrr, "lrr", Kind::Text},
    };
    for (const auto &[control, field, kind] : fields)
        m_binding.bind(control, QLatin1String(field), kind);
    m_binding.limitToColumns(QStringLiteral("pactinfo"));
}

// Enter walks the fields in the order of the paper form; a disabled field is passed. Where no
// field takes it, Enter saves.
void Tfrmhtgl_add::chainEnter()
{
    EnterMovesFocus::chain({ui->Chkautoid, ui->Edthtmc});
    EnterMovesFocus::chain({ui->Edthtbh, ui->Edthtmc, ui->Edthtfl, ui->Edtssxm, ui->Cmbhtxs, ui->Cmbzxfs, ui->Cmbsflx,
                            ui->Edthtje, ui->Cmbjsfs, ui->Cmbmoneytype, ui->Cmbzrbm, ui->Cmbzrr, ui->Edthtbd, ui->DTqdrq,
                            ui->DTStartDate, ui->DTEndDate, ui->MeoZynr});
    EnterMovesFocus::chain({ui->Edtzdy1,    ui->Edtzdy2, ui->Edtzdy3, ui->Edtzdy4,    ui->Edtzdy5,  ui->Edtzdy6,
                            ui->Edthtjf,    ui->Edthtjffzr, ui->Edthtyf, ui->Edthtyffzr, ui->Cmbhtzt, ui->Edtdzht,
                            ui->Chkhtgd,    ui->Edtswht, ui->Cmbywy,  ui->Edtbz,      ui->Edtlrr,   ui->DTlrrq,
                            ui->Edtxgr,     ui->DTxgrq,  ui->BtnSave});
}

void Tfrmhtgl_add::connectPickers()
{
    addTreeChooser(ui->Edthtfl, m_dm, Tree::ContractClasses, TreePurpose::ContractEditor, "base_htfl",
                   QStringLiteral("选择合同分类"));
    addTreeChooser(ui->Edtssxm, m_dm, Tree::Projects, TreePurpose::ContractEditor, "base_xmgl",
                   QStringLiteral("选择所属项目"));
    connect(addChooser(ui->Edthtjf, QStringLiteral("选择合同甲方")), &QAction::triggered, this,
            [this] { choosePartner(ui->Edthtjf, ui->Edthtjffzr); });
    connect(addChooser(ui->Edthtyf, QStringLiteral("选择合同乙方")), &QAction::triggered, this,
            [this] { choosePartner(ui->Edthtyf, ui->Edthtyffzr); });
    for (const auto &[list, button] : PickButtons) {
        const CodeListDef &def = codelists::of(list);
        auto *pickButton = findChild<QPushButton *>(QLatin1String(button));
        pickButton->setToolTip(QString::fromUtf8(def.listCaption));
        connect(pickButton, &QPushButton::clicked, this, [this, list = list, &def] {
            auto *combo = findChild<QComboBox *>(QLatin1String(def.editorTarget));
            if (const auto picked = pickCode(this, m_dm, list)) {
                combo->clear();
                combo->addItems(picked->names);
                combo->setEditText(picked->chosen);
            }
        });
    }
    connect(ui->BtnEditzdy, &QPushButton::clicked, this, &Tfrmhtgl_add::editCustomFields);
    connect(ui->Btnaddfile, &QPushButton::clicked, this, &Tfrmhtgl_add::addFile);
    connect(ui->Btnviewfile, &QPushButton::clicked, this, &Tfrmhtgl_add::viewFile);
}

// Leaving a name box with a short code or part of a name puts the first match there; a party
// brings its contact person along.
void Tfrmhtgl_add::connectCompletions()
{
    for (const auto &[list, quoteRefusal] : CompletedLists) {
        const CodeListDef &def = codelists::of(list);
        namecompletion::install(findChild<QComboBox *>(QLatin1String(def.editorTarget)), m_dm,
                                {QLatin1String(def.table), {QLatin1String(def.nameColumn)}, {}},
                                QString::fromUtf8(quoteRefusal));
    }
    for (const auto &[party, contact] : {std::pair(ui->Edthtjf, ui->Edthtjffzr), std::pair(ui->Edthtyf, ui->Edthtyffzr)}) {
        namecompletion::install(party, m_dm, {QStringLiteral("wldwzl"), {QStringLiteral("dwmc"), QStringLiteral("lxr")}, {}},
                                QStringLiteral("输入的单位名称中不能带有引号！"),
                                [contact = contact](const QVariantList &row) { contact->setText(row.at(1).toString()); });
    }
}

void Tfrmhtgl_add::showMode()
{
    static const char *const captions[] = {"新增合同信息", "复制--新增合同信息", "修改合同信息", "查看合同信息"};
    setWindowTitle(QString::fromUtf8(captions[int(m_mode)]));
    ui->PageControl1->setCurrentIndex(0);
    guarded(this, [this] {
        titleCustomFields();
        fillPickLists();
    });
    m_binding.clear();
    ui->NavigationPanel->setVisible(!adding());
    if (adding()) {
        ui->Edtxgr->setEnabled(false);
        m_modifier->showNone();
        ui->DTlrrq->setDate(QDate::currentDate());  // a copy brings its own
        if (m_mode == Mode::CopyAdd && !m_list.isEmpty())
            m_binding.load(m_list);
        m_autoNumber->startAdding();
        if (m_mode == Mode::Add)
            setAddDefaults();
        return;
    }
    m_autoNumber->startChanging();
    ui->BtnSave->setEnabled(m_mode == Mode::Modify);
    load();
}

// The six spare columns carry the names given them in the custom-field settings.
void Tfrmhtgl_add::titleCustomFields()
{
    QSqlQuery names = m_dm.db().exec(QStringLiteral("select zd, new_name from zdsz order by id"));
    while (names.next()) {
        const QString field = names.value(0).toString().trimmed();
        if (auto *label = findChild<QLabel *>(QStringLiteral("lbl") + field); label && field.startsWith(u"zdy"))
            label->setText(names.value(1).toString() + QStringLiteral("："));
    }
}

void Tfrmhtgl_add::fillPickLists()
{
    for (const CodeListDef &def : codelists::all()) {
        auto *combo = def.editorTarget ? findChild<QComboBox *>(QLatin1String(def.editorTarget)) : ui->Cmbhtzt;
        fillPickList(combo, m_dm.db(), def.list);
    }
}

void Tfrmhtgl_add::setAddDefaults()
{
    ui->DTqdrq->setDate(QDate::currentDate());
    ui->Edtlrr->setText(share::current_czy);
    ui->Edthtje->setText(QStringLiteral("0"));
    if (ui->Cmbhtzt->count() > 0)
        ui->Cmbhtzt->setCurrentIndex(0);
}

// The list's current row; the modifier's date only for a contract that has been modified.
void Tfrmhtgl_add::load()
{
    m_binding.load(m_list);
    m_modifier->load(m_list);
    if (m_mode == Mode::View)
        guarded(this, [this] { showLastChanges(); });
}

// Shown, a field tells its last change when the pointer rests on it.
void Tfrmhtgl_add::showLastChanges()
{
    const QHash<QString, contracthistory::FieldChange> last =
        contracthistory::lastChanges(m_dm.db(), m_list.field(QStringLiteral("htbh")).toString());
    for (const auto &[control, field] : m_binding.controls()) {
        const auto change = last.constFind(field);
        control->setToolTip(change == last.constEnd() ? QString() : contracthistory::describe(*change));
    }
}


void Tfrmhtgl_add::choosePartner(QLineEdit *name, QLineEdit *contact)
{
    if (!permitted(this, m_dm.db(), "base_wldwzl"))
        return;
    if (const auto chosen = Tfrmwldwzl::pick(this, m_dm)) {
        name->setText(chosen->name);
        contact->setText(chosen->contact);
    }
}

void Tfrmhtgl_add::editCustomFields()
{
    if (!permitted(this, m_dm.db(), "base_zdy_set"))
        return;
    Tfrmzdsz(m_dm, this).exec();
    m_customFieldsRenamed = true;
    guarded(this, [this] { titleCustomFields(); });
}

void Tfrmhtgl_add::addFile()
{
    const QString file = FileDialog::openFileName(this, QStringLiteral("打开"), QFileInfo(trimmed(ui->Edtdzht)).path(),
                                                  QStringLiteral("所有文件(*.*)"));
    if (!file.isEmpty())
        ui->Edtdzht->setText(QDir::toNativeSeparators(file));
}

// Opened with the program the desktop gives its kind; nothing is said when that fails.
void Tfrmhtgl_add::viewFile()
{
    const QString file = trimmed(ui->Edtdzht);
    if (file.isEmpty())
        return;
    const BusyCursor busy;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::fromNativeSeparators(file)));
}

bool Tfrmhtgl_add::checked()
{
    const QString number = trimmed(ui->Edthtbh);
    const bool starts = hasDate(ui->DTStartDate), ends = hasDate(ui->DTEndDate);
    const std::tuple<bool, const char *, QWidget *> checks[] = {
        {number.isEmpty(), "请填写合同编号！", ui->Edthtbh},
        {share::substringCount(number, QStringLiteral("'")) > 0, "合同编号中不能出现引号！", ui->Edthtbh},
        {trimmed(ui->Edthtmc).isEmpty(), "请填写合同名称！", ui->Edthtmc},
        {trimBlanks(ui->Cmbsflx->currentText()).isEmpty(), "请填写收付类型！", ui->Cmbsflx},
        {trimmed(ui->Edthtjf).isEmpty(), "请填写合同甲方！", ui->Edthtjf},
        {trimmed(ui->Edthtyf).isEmpty(), "请填写合同乙方！", ui->Edthtyf},
        {trimBlanks(ui->Cmbhtzt->currentText()).isEmpty(), "请填写合同状态！", ui->Cmbhtzt},
        {starts != ends, "合同的开始日期和结束日期不能只填其中的一个！", nullptr},
        {starts && ends && ui->DTStartDate->date() > ui->DTEndDate->date(), "结束日期不能小于开始日期！",
         ui->DTEndDate},
    };
    for (const auto &[failed, refusal, focus] : checks) {
        if (!failed)
            continue;
        Msg::information(this, QString::fromUtf8(refusal));
        if (focus)
            focus->setFocus();
        return false;
    }
    return amountfield::check(ui->Edthtje);
}

void Tfrmhtgl_add::save()
{
    if (!checked())
        return;
    const QString number = trimmed(ui->Edthtbh);
    adding() ? insert(number) : modify(number);
}

void Tfrmhtgl_add::insert(const QString &number)
{
    bool duplicate = false;
    const bool saved = guarded(this, [&] {
        if (contractlist::numberTaken(m_dm.db(), number)) {
            duplicate = true;
            return;
        }
        m_list.append();
        m_binding.store(m_list);
        duplicate = !m_list.postIfUnique();  // another workstation saved the number just now
    });
    if (duplicate)
        return refuseDuplicate();
    if (!saved)
        return;
    Msg::information(this, QStringLiteral("合同〖%1〗信息录入成功！").arg(trimmed(ui->Edthtmc)));
    m_binding.clear({ui->Edtlrr, ui->DTlrrq});
    ui->Edthtje->setText(QStringLiteral("0"));
    m_autoNumber->prepareNext();
}

// A new number takes the contract's follow-up records along, in the same transaction.
void Tfrmhtgl_add::modify(const QString &number)
{
    const QString old = m_list.field(QStringLiteral("htbh")).toString();
    bool duplicate = false;
    const bool saved = guarded(this, [&] {
        Database &db = m_dm.db();
        const bool renumbered = number != old;
        if (renumbered && contractlist::numberTaken(db, number)) {
            duplicate = true;
            return;
        }
        Transaction transaction(db);
        if (renumbered)
            contractlist::moveRecords(db, old, number);
        m_list.edit();
        m_binding.store(m_list);
        m_modifier->store(m_list);
        if (!m_list.postIfUnique()) {
            duplicate = true;
            return;
        }
        transaction.commit();
    });
    if (duplicate)
        return refuseDuplicate();
    if (!saved)
        return;
    Msg::information(this, QStringLiteral("合同〖%1〗信息修改成功！").arg(trimmed(ui->Edthtmc)));
    load();
}

void Tfrmhtgl_add::refuseDuplicate()
{
    Msg::error(this, QStringLiteral("合同编号重复，请检查！"), QStringLiteral("提示"));
    ui->Edthtbh->setFocus();
}

void Tfrmhtgl_add::done(int result)
{
    m_autoNumber->keep();
    QDialog::done(result);
}
