/*
 * Changes the password of one named operator. change() goes through a fixed order: the old
 * password is checked, both new entries must be filled and equal, and then
 * operators::changePassword writes. A step that fails says why and leaves the dialog open; only a
 * completed write accepts it.
 */
#include "client/foundation/Tfrmsetquanxian_edit.h"

#include "client/foundation/datamodule.h"
#include "common/crypto/passwords.h"
#include "common/db/operators.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmsetquanxian_edit.h"

Tfrmsetquanxian_edit::Tfrmsetquanxian_edit(TDM &dm, const QString &name, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmsetquanxian_edit), m_dm(dm)
{
    ui->setupUi(this);
    // change() reads the name back from this field; no member keeps it.
    ui->EdtName->setText(name);
    EnterMovesFocus::chain({ui->Edtoldpass, ui->Edtnewpass1, ui->Edtnewpass2}, ui->BtnOk);
    connect(ui->BtnOk, &QPushButton::clicked, this, &Tfrmsetquanxian_edit::change);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmsetquanxian_edit::~Tfrmsetquanxian_edit() = default;

void Tfrmsetquanxian_edit::change()
{
    const QString name = ui->EdtName->text().trimmed();
    // The new password is tested, compared and passed on in its trimmed form, while the old one
    // goes to the check as typed.
    const QString first = passwords::trimmed(ui->Edtnewpass1->text());
    const QString second = passwords::trimmed(ui->Edtnewpass2->text());
    try {
        // Any answer but Right stops here, so an operator who no longer exists gets the
        // wrong-password message too.
        if (operators::checkPassword(m_dm.db(), name, ui->Edtoldpass->text()) != operators::Check::Right) {
            Msg::warning(this, QStringLiteral("输入的旧密码错误，您无权修改！"), QStringLiteral("出错了"));
            ui->Edtoldpass->setFocus();
            return;
        }
        if (first.isEmpty()) {
            Msg::information(this, QStringLiteral("请输入要修改的新密码！"));
            ui->Edtnewpass1->setFocus();
            return;
        }
        if (second.isEmpty()) {
            Msg::information(this, QStringLiteral("请输入确认密码！"));
            ui->Edtnewpass2->setFocus();
            return;
        }
        if (first != second) {
            Msg::warning(this, QStringLiteral("两次输入的密码不一致！"), QStringLiteral("提示"));
            ui->Edtnewpass1->setFocus();
            return;
        }
        operators::changePassword(m_dm.db(), name, first);
    } catch (const DbError &e) {
        Msg::error(this, e.text());
        return;
    }
    Msg::information(this, QStringLiteral("操作员密码修改成功！请牢记新密码。"));
    accept();
}
