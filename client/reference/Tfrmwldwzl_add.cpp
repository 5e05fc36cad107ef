/*
 * Edits one partner directly in the register's dataset, so when modifying, the current row of
 * m_list is the record on screen. The controls are tied to columns once, in bindFields; load then
 * fills them from the row and save writes them back. The class is entered by name and turned into
 * its id while saving. Saving checks the input, looks for a taken number and posts inside a
 * transaction; afterwards adding clears the form for the next partner, while modifying closes it.
 */
#include "client/reference/Tfrmwldwzl_add.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/recordnavigation.h"
#include "client/foundation/shortcode.h"
#include "client/reference/partners.h"
#include "client/reference/treewindow.h"
#include "common/db/database.h"
#include "common/db/dataset.h"
#include "common/text/trim.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmwldwzl_add.h"

#include <QLineEdit>

Tfrmwldwzl_add::Tfrmwldwzl_add(TDM &dm, Dataset &list, Mode mode, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmwldwzl_add), m_dm(dm), m_list(list), m_mode(mode)
{
    ui->setupUi(this);
    EnterMovesFocus::install(this);
    // Comes before load, which fills the controls through these bindings.
    bindFields();
    const bool adding = m_mode == Mode::Add;
    setWindowTitle(adding ? QStringLiteral("新增往来单位资料") : QStringLiteral("修改往来单位资料"));
    ui->BitBtn1->setVisible(adding);
    ui->NavigationPanel->setVisible(!adding);
    addTreeChooser(ui->Edtdwfl, m_dm, Tree::PartnerClasses, TreePurpose::PartnerEditor, "base_wldwfl",
                   QStringLiteral("选择单位分类"));
    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfrmwldwzl_add::proposeNumber);
    connect(ui->Edtdwmc, &QLineEdit::textChanged, this, &Tfrmwldwzl_add::nameChanged);
    connect(ui->BtnSave, &QPushButton::clicked, this, &Tfrmwldwzl_add::save);
    connect(ui->BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    recordnavigation::connectButtons(
        this, m_list, [this] { load(); }, true);
    if (!adding)
        load();
}

Tfrmwldwzl_add::~Tfrmwldwzl_add() = default;

void Tfrmwldwzl_add::bindFields()
{
    using Kind = FormBinding::Kind;
    const std::pair<QWidget *, const char *> fields[] = {
        {ui->Edtdwbh, "dwbh"}, {ui->Edtdwmc, "dwmc"}, {ui->Edtpyjm, "pyjm"}, {ui->Edtdwfl, "flmc"},
        {ui->Edtlxr, "lxr"},   {ui->Edtlxdh, "lxdh"}, {ui->Edtlxcz, "lxcz"}, {ui->Edtmobile, "mobile"},
        {ui->Edtlxdz, "lxdz"}, {ui->Edtyzbm, "yzbm"}, {ui->Edtdzyj, "dzyj"}, {ui->Edtgsfr, "gsfr"},
        {ui->Edtkhyh, "khyh"}, {ui->Edtyhzh, "yhzh"}, {ui->Edtsh, "sh"},     {ui->Edtbz, "bz"},
    };
    for (const auto &[control, field] : fields)
        m_binding.bind(control, QLatin1String(field), Kind::Text);
    m_binding.limitToColumns(QStringLiteral("wldwzl"));
}

void Tfrmwldwzl_add::presetClass(const QString &className)
{
    ui->Edtdwfl->setText(className);
}

// The stored short code wins over the one made from the name while loading.
void Tfrmwldwzl_add::load()
{
    m_binding.load(m_list);
    ui->Edtpyjm->setText(m_list.field(QStringLiteral("pyjm")).toString());
}

// Any text that is not blank replaces the short code, including one typed by hand. A blank name
// leaves the code alone.
void Tfrmwldwzl_add::nameChanged(const QString &name)
{
    if (!name.trimmed().isEmpty())
        ui->Edtpyjm->setText(shortcode::of(name));
}

void Tfrmwldwzl_add::proposeNumber()
{
    // If no number is proposed or the lookup fails, the number already typed stays; the focus
    // moves on to the name in each case.
    guarded(this, [this] {
        if (const auto number = partners::nextNumber(m_dm.db()))
            ui->Edtdwbh->setText(*number);
    });
    ui->Edtdwmc->setFocus();
}

// The first check that fails decides both the message and the control that gets the focus, the
// number being tested before the name. Trimming comes first, so a number of blanks counts as
// empty.
bool Tfrmwldwzl_add::checked()
{
    const QString number = trimBlanks(ui->Edtdwbh->text());
    QString refusal;
    QWidget *focus = ui->Edtdwbh;
    if (number.isEmpty())
        refusal = QStringLiteral("往来单位编号不能为空！");
    else if (number.contains(u'\''))
        refusal = QStringLiteral("往来单位编号中不能出现引号！");
    else if (trimBlanks(ui->Edtdwmc->text()).isEmpty())
        refusal = QStringLiteral("往来单位名称不能为空！"), focus = ui->Edtdwmc;
    if (refusal.isEmpty())
        return true;
    Msg::information(this, refusal);
    focus->setFocus();
    return false;
}

void Tfrmwldwzl_add::save()
{
    if (!checked())
        return;
    const QString number = trimBlanks(ui->Edtdwbh->text());
    const bool adding = m_mode == Mode::Add;
    // Carries the duplicate case out of the lambda. Returning early there is no exception, so the
    // result of guarded alone would not tell it from a finished save; the flag is therefore tested
    // first.
    bool duplicate = false;
    const bool saved = guarded(this, [&] {
        Database &db = m_dm.db();
        // Looked up before append or edit, so an error here leaves the register's row untouched.
        const qint64 classId = partners::classId(db, ui->Edtdwfl->text());
        Transaction transaction(db);
        // A kept number would find the partner's own row, so it is not looked up. Changing 0012 to
        // 0013 looks up 0013; saving with 0012 unchanged looks up nothing.
        const bool numberChanged = adding || number != m_list.field(QStringLiteral("dwbh")).toString();
        if (numberChanged && partners::numberTaken(db, number)) {
            duplicate = true;
            return;
        }
        adding ? m_list.append() : m_list.edit();
        m_binding.store(m_list);
        // The bindings carry only the class name, while the register's tree filters on lbid, so
        // the id has to be set before the post for the partner to appear under its class.
        m_list.setField(QStringLiteral("lbid"), classId);
        if (!m_list.postIfUnique()) {
            duplicate = true;  // another workstation took the number just now
            return;
        }
        // Reached only after a successful post; both duplicate returns and any exception leave the
        // block without committing.
        transaction.commit();
    });
    if (duplicate) {
        Msg::information(this, QStringLiteral("该往来单位编号已存在！请重新输入。"), QStringLiteral("单位编号重复"));
        ui->Edtdwbh->setFocus();
        return;
    }
    if (!saved)
        return;
    if (!adding) {
        Msg::information(this, QStringLiteral("往来单位资料修改成功！"));
        accept();
        return;
    }
    Msg::information(this, QStringLiteral("往来单位资料添加成功！"));
    clearFields();
    ui->Edtdwbh->setFocus();
}

// The loop finds QLineEdit children only, and Edtbz is emptied by name besides. Clearing the name
// fires nameChanged, but blank text does not touch the short code, so the code is not filled again
// whichever control is cleared first.
void Tfrmwldwzl_add::clearFields()
{
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->clear();
    ui->Edtbz->clear();
}
