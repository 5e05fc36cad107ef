/*
 * Runs the window that adds, copies, changes or shows one contract of the register. The list's
 * current row is the shared state: fields, files and payment plan are loaded from it or by its
 * number, and a save goes back through it. The constructor binds and connects the controls first,
 * and showMode() then fills them for the mode. A save runs checked(), then insert() or modify(),
 * which write the row and its plan in one transaction; submitIfAsked() follows the commit. Term
 * dates are recomputed from the typed values whenever one changes and are not bound to columns.
 */
#include "client/register/Tfrmhtgl_add.h"

#include "client/register/Tfrmhtwb.h"

#include "client/foundation/autonumber.h"
#include "client/foundation/datamodule.h"
#include "client/foundation/modifierstamp.h"
#include "client/foundation/namecompletion.h"
#include "client/foundation/permission.h"
#include "client/foundation/recordnavigation.h"
#include "client/foundation/share.h"
#include "client/records/paymentplaneditor.h"
#include "client/reference/Tfrmwldwzl.h"
#include "client/reference/codelistwindow.h"
#include "client/reference/treewindow.h"
#include "client/register/Tfrmzdsz.h"
#include "client/register/contractlist.h"
#include "client/register/filecopies.h"
#include "common/db/approval.h"
#include "common/db/codelists.h"
#include "common/db/contractcolumns.h"
#include "common/db/contractfiles.h"
#include "common/db/contracthistory.h"
#include "common/db/database.h"
#include "common/db/dataset.h"
#include "common/db/namelists.h"
#include "common/text/trim.h"
#include "common/widgets/amountfield.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/chooser.h"
#include "common/widgets/dateedit.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "common/widgets/savekey.h"
#include "ui_Tfrmhtgl_add.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QTableWidget>
#include <QUrl>

#include <optional>
#include <tuple>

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

QString trimmed(const QLineEdit *edit)
{
    return trimBlanks(edit->text());
}

}  // namespace

// showMode() comes last because it already uses the binding, the plan, the modifier stamp and the
// auto number made above it, and because the values it puts into the fields should reach the
// connected slots.
Tfrmhtgl_add::Tfrmhtgl_add(TDM &dm, Dataset &list, Mode mode, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmhtgl_add), m_dm(dm), m_list(list), m_mode(mode)
{
    ui->setupUi(this);
    bindFields();
    m_plan = new PaymentPlanEditor(ui->PageControl1);
    m_plan->setDatabase(&m_dm.db());
    // The plan gets a callback, not a value, so it asks for the amount as it stands in the box at
    // that moment. Text that is no amount counts as Money().
    m_plan->setContractAmount([this] { return Money::parse(ui->Edthtje->text()).value_or(Money()); });
    ui->PageControl1->addTab(m_plan, QStringLiteral("付款计划"));
    m_modifier = std::make_unique<ModifierStamp>(ui->Edtxgr, ui->DTxgrq, QStringLiteral("htxgrq"));
    amountfield::install(ui->Edthtje);
    m_autoNumber = new AutoNumber(m_dm.db(), ContractNumbers, ui->Chkautoid, ui->Edthtbh, ui->Edthtmc);
    chainEnter();
    connectTerms();
    connectPickers();
    connectCompletions();
    connectFiles();
    connect(ui->BtnSave, &QPushButton::clicked, this, &Tfrmhtgl_add::save);
    saveOnCtrlS(ui->BtnSave);
    addApprovalButtons();
    connect(ui->BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    recordnavigation::connectButtons(this, m_list, [this] { load(); });
    showMode();
}

Tfrmhtgl_add::~Tfrmhtgl_add() = default;

// The number of the list's current row, not the one in Edthtbh. While a contract is being
// renumbered the two differ until modify() has posted the row, and files, plan and history are
// looked up under this one.
QString Tfrmhtgl_add::savedNumber() const
{
    return m_list.field(QStringLiteral("htbh")).toString();
}

// The permission that keepFile() asks for. Modify and View leave the switch and share the last
// return.
const char *Tfrmhtgl_add::editPermission() const
{
    switch (m_mode) {
    case Mode::Add:
        return "htgl_addht";
    case Mode::CopyAdd:
        return "htgl_copyaddht";
    case Mode::Modify:
    case Mode::View:
        break;
    }
    return "htgl_editht";
}

void Tfrmhtgl_add::bindFields()
{
    using Kind = FormBinding::Kind;
    // Each entry ties a control to its pactinfo column, and the kind decides how the value is
    // converted. A new column needs its line here to be loaded, stored, cleared and given a change
    // tip. Edtxgr and DTxgrq are left out because the modifier stamp handles them, and the
    // computed date boxes because they have no column of their own.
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
        {ui->Chkzdxy, "zdxy", Kind::Bit},
        {ui->Edtxyzq, "xyzq", Kind::Number},
        {ui->Cmbxyzqdw, "xyzqdw", Kind::Combo},
        {ui->Edtkxycs, "kxycs", Kind::Number},
        {ui->Edtyxycs, "yxycs", Kind::Number},
        {ui->Edttzq, "tzq", Kind::Number},
        {ui->Cmbtzqdw, "tzqdw", Kind::Combo},
        {ui->Edttxts, "txts", Kind::Text},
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
                            ui->Edthtje, ui->Cmbjsfs, ui->Cmbmoneytype, ui->Cmbzrbm, ui->Cmbzrr, ui->Edthtbd,
                            ui->DTqdrq, ui->DTStartDate, ui->DTEndDate, ui->MeoZynr});
    EnterMovesFocus::chain({ui->Edtzdy1, ui->Edtzdy2,    ui->Edtzdy3, ui->Edtzdy4,    ui->Edtzdy5, ui->Edtzdy6,
                            ui->Edthtjf, ui->Edthtjffzr, ui->Edthtyf, ui->Edthtyffzr, ui->Cmbhtzt, ui->Edtdzht,
                            ui->Chkhtgd, ui->Edtswht,    ui->Cmbywy,  ui->Edtbz,      ui->Edtlrr,  ui->DTlrrq,
                            ui->Edtxgr,  ui->DTxgrq,     ui->BtnSave});
    // This chain ends in Edthtjf, which is also a member of the chain above, so Enter goes on from
    // the term fields through the parties towards BtnSave.
    EnterMovesFocus::chain(
        {ui->Chkzdxy, ui->Edtxyzq, ui->Cmbxyzqdw, ui->Edtkxycs, ui->Edttzq, ui->Cmbtzqdw, ui->Edttxts, ui->Edthtjf});
}

void Tfrmhtgl_add::connectTerms()
{
    // The units are filled in before the signals are connected, because adding items to an empty
    // combo can change its index and would start showTermDates() in the middle of the setup.
    ui->Cmbxyzqdw->addItems(contractterms::unitTexts(contractterms::RenewalUnits));
    ui->Cmbtzqdw->addItems(contractterms::unitTexts(contractterms::NoticeUnits));
    // Together these connections cover each control that typedTerms() reads. A new input there
    // needs a connection here too, or the shown dates go stale. The class box goes through
    // showInheritedDays(), which ends by calling showTermDates().
    for (QLineEdit *edit : {ui->Edtxyzq, ui->Edtkxycs, ui->Edtyxycs, ui->Edttzq, ui->Edttxts})
        connect(edit, &QLineEdit::textChanged, this, &Tfrmhtgl_add::showTermDates);
    for (QComboBox *unit : {ui->Cmbxyzqdw, ui->Cmbtzqdw})
        connect(unit, &QComboBox::currentIndexChanged, this, &Tfrmhtgl_add::showTermDates);
    connect(ui->Chkzdxy, &QCheckBox::toggled, this, &Tfrmhtgl_add::showTermDates);
    connect(ui->DTEndDate, &DateEdit::dateChanged, this, &Tfrmhtgl_add::showTermDates);
    connect(ui->Edthtfl, &QLineEdit::textChanged, this, &Tfrmhtgl_add::showInheritedDays);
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
        // The list is copied into the lambda because the loop variable is gone when the button is
        // clicked. def is held by reference, so the definition that codelists::of() returns has to
        // live as long as the connection.
        connect(pickButton, &QPushButton::clicked, this, [this, list = list, &def] {
            auto *combo = findChild<QComboBox *>(QLatin1String(def.editorTarget));
            // The whole list is replaced, not just the text, so the combo offers the same names as
            // the window just closed. A cancelled choice gives no value and leaves the combo as it
            // was.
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

void Tfrmhtgl_add::connectFiles()
{
    QHeaderView *titles = ui->GrdFiles->horizontalHeader();
    // The first call sets every column, the second then lets column 0 take the remaining width. In
    // the other order the general setting would overwrite the stretch.
    titles->setSectionResizeMode(QHeaderView::ResizeToContents);
    titles->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->GrdFiles->installEventFilter(this);
    connect(ui->GrdFiles, &QTableWidget::itemSelectionChanged, this, &Tfrmhtgl_add::updateFileButtons);
    connect(ui->GrdFiles, &QTableWidget::doubleClicked, this, &Tfrmhtgl_add::openFile);
    connect(ui->BtnFileAdd, &QPushButton::clicked, this, &Tfrmhtgl_add::chooseFileToKeep);
    connect(ui->BtnFileOpen, &QPushButton::clicked, this, &Tfrmhtgl_add::openFile);
    connect(ui->BtnFileSaveAs, &QPushButton::clicked, this, &Tfrmhtgl_add::saveFileAs);
    connect(ui->BtnFileDelete, &QPushButton::clicked, this, &Tfrmhtgl_add::deleteFile);
    connect(ui->BtnFileFromTemplate, &QPushButton::clicked, this, &Tfrmhtgl_add::makeDocument);
}

// Enter in the file list opens the file instead of pressing the default button (saving).
bool Tfrmhtgl_add::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->GrdFiles && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad; both have to be caught.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openFile();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Leaving a name box with a short code or part of a name puts the first match there; a party
// brings its contact person along.
void Tfrmhtgl_add::connectCompletions()
{
    for (const auto &[list, quoteRefusal] : CompletedLists) {
        const CodeListDef &def = codelists::of(list);
        namecompletion::install(findChild<QComboBox *>(QLatin1String(def.editorTarget)), m_dm,
                                namecompletion::of(namelists::of(list)), QString::fromUtf8(quoteRefusal));
    }
    namecompletion::Lookup partyWithContact = namecompletion::of(namelists::partners());
    // The contact is appended to the lookup's columns and read back as row.at(1) below. This holds
    // only while the lookup brings exactly one column of its own, at index 0; another one there
    // would shift the contact to index 2.
    partyWithContact.columns << QStringLiteral("lxr");
    for (const auto &[party, contact] :
         {std::pair(ui->Edthtjf, ui->Edthtjffzr), std::pair(ui->Edthtyf, ui->Edthtyffzr)}) {
        namecompletion::install(
            party, m_dm, partyWithContact, QStringLiteral("输入的单位名称中不能带有引号！"),
            [contact = contact](const QVariantList &row) { contact->setText(row.at(1).toString()); });
    }
}

void Tfrmhtgl_add::showMode()
{
    // Indexed by int(m_mode), so the texts must stand in the order of the Mode values, and a new
    // mode needs its caption at the matching place.
    static const char *const captions[] = {"新增合同信息", "复制--新增合同信息", "修改合同信息", "查看合同信息"};
    setWindowTitle(QString::fromUtf8(captions[int(m_mode)]));
    ui->PageControl1->setCurrentIndex(0);
    // Titles and pick lists share one guarded call, so an error while reading the titles skips the
    // lists as well. They are filled before the fields are cleared and loaded, since filling a
    // combo can change its current text.
    guarded(this, [this] {
        titleCustomFields();
        fillPickLists();
    });
    m_binding.clear();
    showInheritedDays();  // a class left empty changes no text
    // The navigation buttons end in load(), which overwrites the fields with a stored row; while
    // adding, that would replace what has been typed.
    ui->NavigationPanel->setVisible(!adding());
    if (adding()) {
        ui->Edtxgr->setEnabled(false);
        m_modifier->showNone();
        ui->DTlrrq->setDate(QDate::currentDate());  // a copy brings its own
        // The source row goes over the entry date set above, so the copy keeps the source's date,
        // but under the renewal count set below, which therefore starts at 0 again. With an empty
        // list there is no row to copy and the fields stay cleared.
        if (m_mode == Mode::CopyAdd && !m_list.isEmpty()) {
            m_binding.load(m_list);
            guarded(this, [this] { m_plan->load(savedNumber(), QDate::currentDate(), true); });
        }
        ui->Edtyxycs->setText(QStringLiteral("0"));  // a new contract has not renewed yet
        EnterMovesFocus::focusFirstEditable(this);   // a proposed number moves it on
        m_autoNumber->startAdding();
        if (m_mode == Mode::Add)
            setAddDefaults();
        showFiles();
        return;
    }
    // From here on the window shows a stored contract. Only Modify may save, and the plan is
    // locked for View before load() fills it.
    m_autoNumber->startChanging();
    ui->BtnSave->setEnabled(m_mode == Mode::Modify);
    m_plan->setReadOnly(m_mode == Mode::View);
    load();
    EnterMovesFocus::focusFirstEditable(this);
}

// The six spare columns carry the names given them in the custom-field settings.
void Tfrmhtgl_add::titleCustomFields()
{
    QSqlQuery names = m_dm.db().exec(QStringLiteral("select zd, new_name from zdsz order by id"));
    while (names.next()) {
        const QString field = names.value(0).toString().trimmed();
        // Both conditions must hold: a label of that name exists, and the column is one of the zdy
        // fields, so settings for other columns rename nothing here. For example, a row with zd
        // "zdy3" sets the label lblzdy3 to its new_name followed by a colon.
        if (auto *label = findChild<QLabel *>(QStringLiteral("lbl") + field); label && field.startsWith(u"zdy"))
            label->setText(names.value(1).toString() + QStringLiteral("："));
    }
}

void Tfrmhtgl_add::fillPickLists()
{
    for (const CodeListDef &def : codelists::all()) {
        // A definition without an editorTarget goes to Cmbhtzt. There may be only one of these,
        // because a second would fill the same box again.
        auto *combo = def.editorTarget ? findChild<QComboBox *>(QLatin1String(def.editorTarget)) : ui->Cmbhtzt;
        fillPickList(combo, m_dm.db(), def.list);
    }
}

// Called for Mode::Add alone: a copy keeps the signing date, entry clerk, amount and state that it
// loaded from its source.
void Tfrmhtgl_add::setAddDefaults()
{
    ui->DTqdrq->setDate(QDate::currentDate());
    ui->Edtlrr->setText(share::current_czy);
    ui->Edthtje->setText(QStringLiteral("0"));
    // With no states defined there is no first entry to choose; the box is left alone, and
    // checked() refuses the contract while it is empty.
    if (ui->Cmbhtzt->count() > 0)
        ui->Cmbhtzt->setCurrentIndex(0);
}

// The list's current row; the modifier's date only for a contract that has been modified.
void Tfrmhtgl_add::load()
{
    // Loading relies on the change signals of the fields: a different class or term value starts
    // showInheritedDays() or showTermDates(), so neither is called here.
    m_binding.load(m_list);
    m_modifier->load(m_list);
    // Files and plan are guarded separately, so an error in one still lets the other load.
    // showFiles() runs in either case, to bring the grid in line with m_files.
    guarded(this, [this] { m_files.load(m_dm.db(), savedNumber()); });
    showFiles();
    guarded(this, [this] { m_plan->load(savedNumber(), QDate::currentDate()); });
    if (m_mode == Mode::View)
        guarded(this, [this] { showLastChanges(); });
}

// Reads the controls as they stand, even half typed. toInt() gives 0 for text that is no number,
// so such a count acts as none until termsChecked() refuses it at saving.
contractterms::Terms Tfrmhtgl_add::typedTerms() const
{
    using contractterms::periodOf;
    contractterms::Terms terms;
    terms.end = ui->DTEndDate->date();
    terms.autoRenew = ui->Chkzdxy->isChecked();
    terms.renewal = periodOf(ui->Edtxyzq->text().toInt(), ui->Cmbxyzqdw->currentText());
    terms.renewalsAllowed = ui->Edtkxycs->text().toInt();
    terms.renewalsDone = ui->Edtyxycs->text().toInt();
    terms.notice = periodOf(ui->Edttzq->text().toInt(), ui->Cmbtzqdw->currentText());
    // Days typed for this contract replace the inherited ones entirely; the two are not merged. A
    // box holding only blanks counts as empty and takes m_inheritedDays, which showInheritedDays()
    // keeps up to date.
    terms.offsets =
        trimmed(ui->Edttxts).isEmpty() ? m_inheritedDays : contractterms::firstOffsets({ui->Edttxts->text()});
    return terms;
}

// The term as typed, not yet moved on: a term that ended is renewed when the register advances it.
void Tfrmhtgl_add::showTermDates()
{
    const contractterms::Terms terms = typedTerms();
    const contractterms::Dates dates = contractterms::datesOn(terms, terms.end);
    // An invalid QDate turns into an empty string, so a date that cannot be worked out leaves its
    // box empty.
    const auto text = [](const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); };
    ui->Edttzjzrq->setText(text(dates.notice));
    ui->Edtxqjsrq->setText(text(dates.nextEnd));
    QStringList beforeEnd, beforeNotice;
    // Each reminder goes to one of two lists by the date it precedes. With two reminders before
    // the end and one before the notice date, Edtdqtxrq shows two dates joined by "、" and
    // Edttztxrq shows one. The order is the one datesOn() returns.
    for (const contractterms::Reminder &reminder : dates.reminders)
        (reminder.before == contractterms::Before::End ? beforeEnd : beforeNotice) << text(reminder.date);
    ui->Edtdqtxrq->setText(beforeEnd.join(QStringLiteral("、")));
    ui->Edttztxrq->setText(beforeNotice.join(QStringLiteral("、")));
}

void Tfrmhtgl_add::showInheritedDays()
{
    // The result is kept in m_inheritedDays, so recomputing the dates needs no further query. This
    // runs at each change of the class text. If the lookup fails, the assignment does not happen
    // and the earlier days stay in force.
    guarded(this, [this] { m_inheritedDays = contractterms::inheritedOffsets(m_dm.db(), trimmed(ui->Edthtfl)); });
    const QString days = contractterms::offsetsText(m_inheritedDays);
    // A placeholder is visible only while the box is empty, which is also when typedTerms() uses
    // the inherited days.
    ui->Edttxts->setPlaceholderText(days.isEmpty() ? QStringLiteral("不提醒")
                                                   : QStringLiteral("按合同分类或系统默认：") + days);
    showTermDates();
}

// Shown, a field tells its last change when the pointer rests on it.
void Tfrmhtgl_add::showLastChanges()
{
    const QHash<QString, contracthistory::FieldChange> last = contracthistory::lastChanges(m_dm.db(), savedNumber());
    for (const auto &[control, field] : m_binding.controls()) {
        const auto change = last.constFind(field);
        // A field without a recorded change gets an empty tip on purpose: the navigation buttons
        // reuse the same controls, and the tip of the contract shown before would otherwise
        // remain.
        control->setToolTip(change == last.constEnd() ? QString() : contracthistory::describe(*change));
    }
}

void Tfrmhtgl_add::choosePartner(QLineEdit *name, QLineEdit *contact)
{
    if (!permitted(this, m_dm.db(), "base_wldwzl"))
        return;
    // Name and contact are replaced together, the contact even by an empty one, so that the former
    // partner's contact does not stay beside the new name. A cancelled choice changes neither.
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
    // Set whatever way the settings window was closed, since its result is not looked at; the
    // titles are read again for the same reason.
    m_customFieldsRenamed = true;
    guarded(this, [this] { titleCustomFields(); });
}

// The path is kept as before; with the company's setting a copy goes into the database too.
void Tfrmhtgl_add::addFile()
{
    const QString file = FileDialog::openFileName(this, QStringLiteral("打开"), QFileInfo(trimmed(ui->Edtdzht)).path(),
                                                  QStringLiteral("所有文件(*.*)"));
    if (file.isEmpty())
        return;
    ui->Edtdzht->setText(QDir::toNativeSeparators(file));
    bool copied = false;
    // copied stays false in View, and also when the setting cannot be read; the path then stands
    // in the box alone. keepFile() is called outside this block because it checks the permission
    // and guards its own work.
    guarded(this, [&] { copied = m_mode != Mode::View && contractfiles::storedInDatabase(m_dm.db()); });
    if (copied)
        keepFile(file);
}

// Opened with the program the desktop gives its kind; nothing is said when that fails.
void Tfrmhtgl_add::viewFile()
{
    const QString file = trimmed(ui->Edtdzht);
    if (file.isEmpty())
        return;
    const BusyCursor busy;
    // addFile() puts the path into the box with the platform's separators, while
    // QUrl::fromLocalFile() is given forward slashes, so they are turned back here.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::fromNativeSeparators(file)));
}

// Rebuilds the grid so that row n is entry n of m_files. chosenFile() and the file actions use the
// row directly as that index, so the grid must not be sorted or filtered by itself.
void Tfrmhtgl_add::showFiles()
{
    QTableWidget *grid = ui->GrdFiles;
    grid->setRowCount(0);
    for (const ContractFileList::Entry &entry : m_files.entries()) {
        const contractfiles::StoredFile &file = entry.file;
        const QString cells[] = {file.name, filecopies::readableSize(file.size), file.addedBy,
                                 entry.waiting() ? QStringLiteral("未保存")
                                                 : file.addedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
        const int row = grid->rowCount();
        grid->insertRow(row);
        // The cells are taken by column index: the grid may have at most four columns, in the
        // order name, size, added by, time.
        for (int column = 0; column < grid->columnCount(); ++column)
            grid->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // Called directly, because emptying a grid that had no selection need not report a selection
    // change.
    updateFileButtons();
}

void Tfrmhtgl_add::updateFileButtons()
{
    const bool chosen = chosenFile() >= 0, changing = m_mode != Mode::View;
    ui->BtnFileAdd->setEnabled(changing);
    ui->BtnFileOpen->setEnabled(chosen);
    ui->BtnFileSaveAs->setEnabled(chosen);
    ui->BtnFileDelete->setEnabled(chosen && changing);
    ui->BtnFileFromTemplate->setEnabled(!adding());  // a document needs the stored contract
}

// The document may be kept as files of the contract: the list shows them at once.
void Tfrmhtgl_add::makeDocument()
{
    if (!permitted(this, m_dm.db(), "htprint_dqht"))
        return;
    Tfrmhtwb(m_dm, savedNumber(), this).exec();
    guarded(this, [this] { m_files.load(m_dm.db(), savedNumber()); });
    showFiles();
}

// The index into m_files.entries(), or -1 when no row is selected, which callers must test before
// using it.
int Tfrmhtgl_add::chosenFile() const
{
    const QModelIndexList rows = ui->GrdFiles->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void Tfrmhtgl_add::chooseFileToKeep()
{
    const QString file =
        FileDialog::openFileName(this, QStringLiteral("添加合同文件"), QString(), QStringLiteral("所有文件(*.*)"));
    if (!file.isEmpty())
        keepFile(file);
}

// A new contract's files wait for it to be saved; a saved contract's are kept at once.
void Tfrmhtgl_add::keepFile(const QString &path)
{
    Database &db = m_dm.db();
    if (!permitted(this, db, editPermission()))
        return;
    // The refusal is carried out of the block so that its message appears after the busy cursor
    // has gone. kept is set last, so it stays false after a refusal or an error, and then no row
    // is selected.
    QString refusal;
    bool kept = false;
    guarded(this, [&] {
        const BusyCursor busy;
        const filecopies::Read read = filecopies::readForStoring(path, contractfiles::limitBytes(db));
        refusal = read.refusal;
        if (!refusal.isEmpty())
            return;
        const QString name = QFileInfo(path).fileName();
        // A stored contract's file goes under savedNumber(), not under the number in the box,
        // which may have been changed and not yet saved. If that new number is saved later,
        // modify() takes the file along.
        if (adding())
            m_files.addWaiting(name, read.bytes, share::current_czy);
        else
            m_files.add(db, savedNumber(), name, read.bytes, share::current_czy);
        kept = true;
    });
    if (!refusal.isEmpty())
        Msg::warning(this, refusal);
    showFiles();
    // A file just added is expected as the last entry, so the last row is selected.
    if (kept)
        ui->GrdFiles->selectRow(ui->GrdFiles->rowCount() - 1);  // ready to be opened
}

// A copy in this program's private folder, opened with the program the desktop gives its kind.
void Tfrmhtgl_add::openFile()
{
    const int row = chosenFile();
    if (row < 0)
        return;
    guarded(this, [&] {
        const QString refusal =
            filecopies::openCopy(m_files.entries().at(row).file.name, m_files.bytesOf(m_dm.db(), row));
        if (!refusal.isEmpty())
            Msg::error(this, refusal);
    });
}

void Tfrmhtgl_add::saveFileAs()
{
    const int row = chosenFile();
    if (row < 0)
        return;
    // The stored name is only a proposal and passes through safeFileName() first. The bytes are
    // fetched after a target has been chosen, so cancelling costs no read.
    const QString proposed = filecopies::safeFileName(m_files.entries().at(row).file.name);
    const QString target =
        FileDialog::saveFileName(this, QStringLiteral("另存为"), proposed, QStringLiteral("所有文件(*.*)"));
    if (target.isEmpty())
        return;
    guarded(this, [&] { filecopies::writeOrSay(this, target, m_files.bytesOf(m_dm.db(), row)); });
}

// A kept file goes from the database at once; one waiting for a new contract only from the list.
void Tfrmhtgl_add::deleteFile()
{
    const int row = chosenFile();
    if (row < 0)
        return;
    const ContractFileList::Entry &entry = m_files.entries().at(row);
    // Removing a waiting file touches nothing stored and needs no permission. A stored one needs
    // the permission for deleting contracts, not the one for editing them.
    if (!entry.waiting() && !permitted(this, m_dm.db(), "htgl_deleteht"))
        return;
    // The name is read from the entry here, before remove() changes the list.
    if (!Msg::question(this, QStringLiteral("确定要删除文件“%1”吗？").arg(entry.file.name)))
        return;
    guarded(this, [&] { m_files.remove(m_dm.db(), row); });
    showFiles();
}

bool Tfrmhtgl_add::checked()
{
    if (!DateEdit::checkAll(this))
        return false;
    const QString number = trimmed(ui->Edthtbh);
    const bool starts = ui->DTStartDate->date().isValid(), ends = ui->DTEndDate->date().isValid();
    // The checks are listed in the order they are reported, and the first that fails ends the save
    // with one message and the focus on its field. The two dates must both be set or both be
    // empty: a start without an end makes starts != ends true, with no focus given because either
    // box may be the wrong one. Two empty dates pass, and so do equal ones.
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
    // The order matters: each check shows its own message, and && stops at the first failure.
    // termsChecked() also rewrites the term fields once they pass, so they may already be
    // normalized when the plan is refused.
    return amountfield::check(ui->Edthtje) && termsChecked() && m_plan->checked();
}

// Counts left empty are stored as 0 (no period, no limit), reminder days in their stored form.
bool Tfrmhtgl_add::termsChecked()
{
    const auto count = [](const QLineEdit *edit) { return contractterms::countFromText(edit->text()); };
    const auto countRefusal = [](const char *field) {
        return QStringLiteral("%1只能填写0或正整数！").arg(QString::fromUtf8(contractColumn(field).title));
    };
    const auto unitRefusal = [](const char *field, const QList<contractterms::Unit> &units) {
        return QStringLiteral("请选择%1的单位（%2）！")
            .arg(QString::fromUtf8(contractColumn(field).title),
                 contractterms::unitTexts(units).join(QStringLiteral("或")));
    };
    // Each count is empty when its text cannot be read as one. An empty optional is neither equal
    // to 0 nor greater than 0, so unreadable text fails only its own check and not those for a
    // missing period or unit. With a renewal of 0, the box is refused only if Chkzdxy is checked;
    // with 3, a unit must be chosen.
    const std::optional<int> renewal = count(ui->Edtxyzq), allowed = count(ui->Edtkxycs), notice = count(ui->Edttzq);
    const std::tuple<bool, QString, QWidget *> checks[] = {
        {!renewal, countRefusal("xyzq"), ui->Edtxyzq},
        {!allowed, countRefusal("kxycs"), ui->Edtkxycs},
        {!notice, countRefusal("tzq"), ui->Edttzq},
        {ui->Chkzdxy->isChecked() && renewal == 0, QStringLiteral("自动续约的合同请填写续约周期！"), ui->Edtxyzq},
        {renewal > 0 && ui->Cmbxyzqdw->currentIndex() < 0, unitRefusal("xyzq", contractterms::RenewalUnits),
         ui->Cmbxyzqdw},
        {notice > 0 && ui->Cmbtzqdw->currentIndex() < 0, unitRefusal("tzq", contractterms::NoticeUnits), ui->Cmbtzqdw},
        {!contractterms::parseOffsets(ui->Edttxts->text()),
         contractterms::offsetsRefusal(QString::fromUtf8(contractColumn("txts").title)), ui->Edttxts},
    };
    for (const auto &[failed, refusal, focus] : checks) {
        if (!failed)
            continue;
        Msg::information(this, refusal);
        // The fields checked here are on this page, which may be hidden; it has to be in front
        // before one of them can take the focus.
        ui->PageControl1->setCurrentWidget(ui->TabQx);
        focus->setFocus();
        return false;
    }
    for (QLineEdit *edit : {ui->Edtxyzq, ui->Edtkxycs, ui->Edtyxycs, ui->Edttzq}) {
        if (trimmed(edit).isEmpty())
            edit->setText(QStringLiteral("0"));
    }
    // The optional may be dereferenced because the same text has just passed the check above.
    // Saving then stores one uniform spelling of the days, however they were typed.
    ui->Edttxts->setText(contractterms::offsetsText(*contractterms::parseOffsets(ui->Edttxts->text())));
    return true;
}

void Tfrmhtgl_add::save()
{
    // A contract in approval is locked. The state comes from the list's current row as last
    // fetched, and where the list has no spzt column the lock does not apply. A contract being
    // added is not tested, since the current row is then another contract.
    if (!adding() && m_list.fieldIndex(QStringLiteral("spzt")) >= 0 &&
        m_list.field(QStringLiteral("spzt")).toString() == QString::fromUtf8(approval::InApproval)) {
        Msg::information(this, QString::fromUtf8(approval::LockedText));
        return;
    }
    if (!checked())
        return;
    // Saving is reached from BtnSave, Ctrl+S and the two approval buttons, and they all pass the
    // lock and the checks above.
    adding() ? insert() : modify(trimmed(ui->Edthtbh));
}

void Tfrmhtgl_add::addApprovalButtons()
{
    const std::pair<const char *, const char *> buttons[] = {{"BtnSaveDraft", "保存为草稿(&G)"},
                                                             {"BtnSubmit", "提交审批(&J)"}};
    for (const auto &[name, caption] : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(QLatin1String(name));
        const bool submitting = qstrcmp(name, "BtnSubmit") == 0;
        // The draft button is for new contracts only, while submitting is offered in every mode
        // but View.
        button->setVisible(submitting ? m_mode != Mode::View : adding());
        // The position of BtnSave is looked up anew for each button, since every insertion moves
        // it. If it stands at 2, the draft button takes 2 and pushes it to 3, then the submit
        // button takes 3, which gives draft, submit, save.
        ui->buttonLayout->insertWidget(ui->buttonLayout->indexOf(ui->BtnSave), button);
        connect(button, &QPushButton::clicked, this, [this, submitting] { saveForApproval(submitting); });
    }
}

// Saved as a draft (a new contract) or with its changes, then perhaps handed to its flow.
void Tfrmhtgl_add::saveForApproval(bool submitting)
{
    // Both members count only while save() runs: writeNew() stores m_newState, and submitIfAsked()
    // reads m_submitSaved. They are reset afterwards whether or not the save succeeded, so a later
    // plain save neither marks a draft nor submits. modify() does not write m_newState.
    m_newState = QString::fromUtf8(approval::Draft);
    m_submitSaved = submitting;
    save();
    m_newState.clear();
    m_submitSaved = false;
}

void Tfrmhtgl_add::submitIfAsked()
{
    if (!m_submitSaved)
        return;
    // The list must still stand on the contract just saved, so this runs after the commit and
    // before anything moves the row.
    const qint64 contract = m_list.field(QStringLiteral("id")).toLongLong();
    QString state;
    // Submitting is a step of its own after the commit: if it fails, the contract stays saved and
    // only the submission is missing.
    if (!guarded(this, [&] { state = approval::submit(m_dm.db(), contract); }))
        return;
    // The row is fetched again so that the list holds the new approval state, which save() reads
    // for its lock. An error here does not suppress the message below.
    guarded(this, [this] { m_list.refetchCurrent(); });
    Msg::information(this,
                     state.isEmpty() ? QStringLiteral("该合同无需审批。")
                                     : QStringLiteral("合同已提交审批，审批状态：%1").arg(state));
}

void Tfrmhtgl_add::insert()
{
    Written written = writeNew(trimmed(ui->Edthtbh));
    // The box is read again in each round, because moveOn() puts the next number there. The loop
    // ends when a number is free, when writing fails or when moveOn() returns false; a duplicate
    // that is still left goes back to the user.
    while (written == Written::Duplicate && m_autoNumber->moveOn())
        written = writeNew(trimmed(ui->Edthtbh));  // the proposed number was taken: again with the next free one
    if (written == Written::Duplicate)
        return refuseDuplicate();
    if (written == Written::Failed)
        return;
    submitIfAsked();
    // The contract's name is read for this message before the fields are cleared. The window then
    // stays open for the next contract, and files and plan are emptied so that they are not stored
    // again under its number.
    Msg::information(this,
                     m_autoNumber->savedText(QStringLiteral("合同〖%1〗信息录入成功！").arg(trimmed(ui->Edthtmc))));
    m_files.clear();
    showFiles();
    m_plan->clear();
    m_binding.clear({ui->Edtlrr, ui->DTlrrq});
    ui->Edthtje->setText(QStringLiteral("0"));
    m_autoNumber->prepareNext();
}

// The files waiting for the contract are kept in its transaction: all of it is saved or none.
Tfrmhtgl_add::Written Tfrmhtgl_add::writeNew(const QString &number)
{
    bool duplicate = false, posted = false;
    const bool saved = guarded(this, [&] {
        Database &db = m_dm.db();
        // A cheap first test before anything is written. It cannot replace postIfUnique() below,
        // because the number may be taken between the two.
        if (contractlist::numberTaken(db, number)) {
            duplicate = true;
            return;
        }
        // Leaving the block without commit() undoes everything since this line, so an early return
        // or an error in the files or the plan leaves no half-stored contract.
        Transaction transaction(db);
        m_list.append();
        m_binding.store(m_list);
        if (m_list.fieldIndex(QStringLiteral("spzt")) >= 0)
            m_list.setField(QStringLiteral("spzt"), m_newState);  // a copy does not copy the approval
        duplicate = !m_list.postIfUnique();                       // another workstation saved the number just now
        if (duplicate)
            return;
        // From here the list has accepted the row, even if a later step fails and the database
        // undoes it; posted remembers this for the refetch after the block.
        posted = true;
        m_files.storeWaiting(db, number);
        m_plan->save(number, {share::current_czy, QDate::currentDate()});
        transaction.commit();
    });
    // Tested before saved: the block returns normally when it finds a duplicate, so guarded()
    // reports success for it.
    if (duplicate)
        return Written::Duplicate;
    if (!saved) {
        if (posted)  // the list shows the row that was undone
            guarded(this, [this] { m_list.refetchCurrent(); });
        return Written::Failed;
    }
    return Written::Saved;
}

// A new number takes the contract's follow-up records and files along, in the same transaction.
void Tfrmhtgl_add::modify(const QString &number)
{
    // Taken before the row is edited, because savedNumber() reads that same row and would give the
    // new number after store().
    const QString old = savedNumber();
    bool duplicate = false;
    const bool saved = guarded(this, [&] {
        Database &db = m_dm.db();
        const bool renumbered = number != old;
        // Only a changed number is looked up; an unchanged one would be found in the contract's
        // own row and refused.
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
        // Returning here also undoes moveRecords(), so the follow-up records stay under the old
        // number when the new one turns out to be taken.
        if (!m_list.postIfUnique()) {
            duplicate = true;
            return;
        }
        m_plan->save(number, {share::current_czy, QDate::currentDate()});
        transaction.commit();
    });
    if (duplicate)
        return refuseDuplicate();
    if (!saved)
        return;
    submitIfAsked();
    Msg::information(this, QStringLiteral("合同〖%1〗信息修改成功！").arg(trimmed(ui->Edthtmc)));
    // Shows the contract as stored, including the modifier stamp, and a plan and file list read
    // under the number that is now valid.
    load();
}

void Tfrmhtgl_add::refuseDuplicate()
{
    Msg::error(this, QStringLiteral("合同编号重复，请检查！"), QStringLiteral("提示"));
    ui->Edthtbh->setFocus();
}

// QDialog's accept() and reject() both end in done(), and closing the window goes through
// reject(), so keep() runs whichever way the window is left.
void Tfrmhtgl_add::done(int result)
{
    m_autoNumber->keep();
    QDialog::done(result);
}
