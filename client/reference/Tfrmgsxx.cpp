/*
 * Edits the company's details in the settings row of baseset. The constructor binds four fields to
 * their columns and loads the row; saving checks the name, stores the bound fields, posts and
 * accepts. The caller can then ask for the new window title.
 */
#include "client/reference/Tfrmgsxx.h"

#include "client/foundation/datamodule.h"
#include "common/db/seed.h"
#include "common/text/trim.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmgsxx.h"

Tfrmgsxx::Tfrmgsxx(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmgsxx), m_settings(&dm.db(), QStringLiteral("baseset"))
{
    ui->setupUi(this);
    EnterMovesFocus::install(this);
    using Kind = FormBinding::Kind;
    m_binding.bind(ui->GsNameEdt, QStringLiteral("gs_name"), Kind::Text);
    m_binding.bind(ui->FrEdt, QStringLiteral("gs_fr"), Kind::Text);
    m_binding.bind(ui->PhoneEdt, QStringLiteral("gs_dh"), Kind::Text);
    m_binding.bind(ui->AddressEdt, QStringLiteral("gs_dz"), Kind::Text);
    m_binding.limitToColumns(QStringLiteral("baseset"));
    connect(ui->SureBtn, &QPushButton::clicked, this, [this] { guarded(this, [this] { save(); }); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    guarded(this, [this] { load(); });
}

Tfrmgsxx::~Tfrmgsxx() = default;

// The row must already exist: this form never appends one, so an empty table is raised as an error
// to the constructor's guarded().
void Tfrmgsxx::load()
{
    m_settings.open(QStringLiteral("select id, gs_name, gs_fr, gs_dh, gs_dz from baseset"));
    if (m_settings.isEmpty())
        throw missingSettingsRow();
    m_binding.load(m_settings);
    // a database made without a company name gets it here, once
    ui->GsNameEdt->setEnabled(trimBlanks(ui->GsNameEdt->text()).isEmpty());
}

void Tfrmgsxx::save()
{
    // Blanks alone count as no name, by the same trimming that decides in load() whether the field
    // can be edited.
    if (trimBlanks(ui->GsNameEdt->text()).isEmpty()) {
        Msg::warning(this, QStringLiteral("请输入公司名称！"), QStringLiteral("提醒"));
        return;
    }
    m_settings.edit();
    m_binding.store(m_settings);
    m_settings.post();
    Msg::information(this, QStringLiteral("公司信息修改成功！"), QStringLiteral("成功"));
    accept();
}

// Takes the name from the field, so it is current right after save().
QString Tfrmgsxx::mainWindowTitle() const
{
    return titleWithCompany(programTitle(), trimBlanks(ui->GsNameEdt->text()), 3);
}
