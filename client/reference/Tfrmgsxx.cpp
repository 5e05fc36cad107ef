#include "client/reference/Tfrmgsxx.h"

#include "client/foundation/datamodule.h"
#include "common/db/seed.h"
#include "common/text/trim.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmgsxx.h"

#include <QSqlQuery>

Tfrmgsxx::Tfrmgsxx(TDM &dm, QWidget *parent) : QDialog(parent), ui(new Ui::Tfrmgsxx), m_dm(dm)
{
    ui->setupUi(this);
    EnterMovesFocus::install(this);
    connect(ui->SureBtn, &QPushButton::clicked, this, [this] { guarded(this, [this] { save(); }); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    guarded(this, [this] { load(); });
}

Tfrmgsxx::~Tfrmgsxx() = default;

void Tfrmgsxx::load()
{
    QSqlQuery row = m_dm.db().exec(QStringLiteral("select gs_name, gs_fr, gs_dh, gs_dz from baseset"));
    if (!row.next())
        throw missingSettingsRow();
    ui->GsNameEdt->setText(row.value(0).toString());
    // a database made without a company name gets it here, once
    ui->GsNameEdt->setEnabled(trimBlanks(ui->GsNameEdt->text()).isEmpty());
    ui->FrEdt->setText(row.value(1).toString());
    ui->PhoneEdt->setText(row.value(2).toString());
    ui->AddressEdt->setText(row.value(3).toString());
}

void Tfrmgsxx::save()
{
    const QString name = trimBlanks(ui->GsNameEdt->text());
    if (name.isEmpty()) {
        Msg::warning(this, QStringLiteral("请输入公司名称！"), QStringLiteral("提醒"));
        return;
    }
    m_dm.db().exec(
        QStringLiteral("update baseset set gs_name=?, gs_fr=?, gs_dh=?, gs_dz=?"),
        {name, trimBlanks(ui->FrEdt->text()), trimBlanks(ui->PhoneEdt->text()), trimBlanks(ui->AddressEdt->text())});
    Msg::information(this, QStringLiteral("公司信息修改成功！"), QStringLiteral("成功"));
    accept();
}

QString Tfrmgsxx::mainWindowTitle() const
{
    return titleWithCompany(programTitle(), trimBlanks(ui->GsNameEdt->text()), 3);
}
