/*
 * Signs in another operator while the program runs. The list is filled once, in the constructor,
 * without polling the link; login() hands the chosen name and the password to signInTyped and
 * accepts the dialog when they are right.
 */
#include "client/foundation/Tfrmrelogin.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/loginsupport.h"
#include "client/foundation/share.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmrelogin.h"

Tfrmrelogin::Tfrmrelogin(TDM &dm, QWidget *parent) : QDialog(parent), ui(new Ui::Tfrmrelogin), m_dm(dm)
{
    ui->setupUi(this);
    ui->Lblhint->setText(initialPasswordHint());
    try {
        fillOperatorList(ui->UserCmb, m_dm.db());
    } catch (const DbError &e) {
        Msg::error(this, e.text());
    }
    EnterMovesFocus::chain({ui->UserCmb, ui->PasswordEdt});
    connect(ui->PasswordEdt, &QLineEdit::returnPressed, this, &Tfrmrelogin::login);
    connect(ui->SureBtn, &QPushButton::clicked, this, &Tfrmrelogin::login);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmrelogin::~Tfrmrelogin() = default;

void Tfrmrelogin::login()
{
    const QString name = ui->UserCmb->currentText().trimmed();
    const auto check = signInTyped(this, m_dm.db(), name, ui->PasswordEdt->text());
    // No verdict is not a wrong password: the tries in m_wrong are not touched.
    if (!check)
        return;
    if (*check == operators::Check::Right) {
        accept();
        return;
    }
    if (m_wrong.tryAgain(this, ui->PasswordEdt))
        return;
    // No try is left. Rejecting alone would only return to the running program, so its end is
    // requested too.
    m_dm.finish();
    reject();
    m_dm.requestEnd();
}
