/*
 * Signs an operator in at program start. A timer runs poll(), which enables the operator list and
 * the button once share::link_ok is set and the list has entries; login() then has signInTyped
 * check the password. The outcome leaves through share::login_ok as well as the dialog's result.
 */
#include "client/foundation/Tfrmlogin.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/loginsupport.h"
#include "client/foundation/share.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmlogin.h"

Tfrmlogin::Tfrmlogin(TDM &dm, QWidget *parent) : QDialog(parent), ui(new Ui::Tfrmlogin), m_dm(dm)
{
    ui->setupUi(this);
    ui->Lblhint->setText(initialPasswordHint());
    share::login_ok = 0;
    ui->UserCmb->setEnabled(false);
    ui->SureBtn->setEnabled(false);
    connect(&m_timer, &QTimer::timeout, this, &Tfrmlogin::poll);
    EnterMovesFocus::chain({ui->UserCmb, ui->PasswordEdt});
    connect(ui->PasswordEdt, &QLineEdit::returnPressed, this, &Tfrmlogin::login);
    connect(ui->SureBtn, &QPushButton::clicked, this, &Tfrmlogin::login);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    m_timer.start(1000);
    // The timer first fires after a second; this call sets the title and the controls at once.
    poll();
}

Tfrmlogin::~Tfrmlogin() = default;

void Tfrmlogin::poll()
{
    if (share::link_ok == 0) {
        ui->UserCmb->setEnabled(false);
        ui->SureBtn->setEnabled(false);
        setWindowTitle(QStringLiteral("操作员登陆   (正在连接到服务器电脑，请稍候...)"));
        return;
    }
    setWindowTitle(QStringLiteral("操作员登陆   (已经连接到服务器)"));
    // An empty list is tried again at each tick; a filled one is left alone, so the operator's
    // choice is not reset.
    if (m_dm.isDatabaseOpen() && ui->UserCmb->count() == 0) {
        try {
            fillOperatorList(ui->UserCmb, m_dm.db());
        } catch (const DbError &e) {
            Msg::error(this, e.text());
        }
    }
    const bool ready = ui->UserCmb->count() > 0;
    ui->UserCmb->setEnabled(ready);
    ui->SureBtn->setEnabled(ready);
}

void Tfrmlogin::login()
{
    // Return in the password box gets here without the button, so the button's state is tested as
    // the sign that link and list are ready.
    if (!ui->SureBtn->isEnabled())
        return;
    const QString name = ui->UserCmb->currentText().trimmed();
    const auto check = signInTyped(this, m_dm.db(), name, ui->PasswordEdt->text());
    if (!check)
        return;
    if (*check == operators::Check::Right) {
        share::login_ok = 1;
        accept();
        return;
    }
    share::login_ok = 0;
    if (!m_wrong.tryAgain(this, ui->PasswordEdt))
        reject();
}
