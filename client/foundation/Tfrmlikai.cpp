/*
 * Keeps the workstation locked until the typed password is right for share::current_czy. unlock()
 * sorts the answer of checkTypedPassword into three: accept, end the program, or ask again.
 */
#include "client/foundation/Tfrmlikai.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/loginsupport.h"
#include "client/foundation/share.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmlikai.h"

Tfrmlikai::Tfrmlikai(TDM &dm, QWidget *parent) : QDialog(parent), ui(new Ui::Tfrmlikai), m_dm(dm)
{
    ui->setupUi(this);
    // CustomizeWindowHint switches off the default title bar buttons, so the window has a title
    // but no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui->Lblhint->setText(initialPasswordHint());
    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfrmlikai::unlock);
}

Tfrmlikai::~Tfrmlikai() = default;

void Tfrmlikai::reject()
{}

void Tfrmlikai::unlock()
{
    // Without a verdict the lock simply stays closed.
    const auto check = checkTypedPassword(this, m_dm.db(), share::current_czy, ui->Edtpass->text());
    if (!check)
        return;
    if (*check == operators::Check::Right) {
        accept();
        return;
    }
    if (*check == operators::Check::NoOperator) {
        // no password can open the lock any more: end the run instead of locking forever
        Msg::warning(this, QStringLiteral("操作员“%1”已被其它客户端删除，程序将退出！").arg(share::current_czy),
                     QStringLiteral("提示"));
        m_dm.finish();
        // The qualified call is needed: a plain reject() would land in the empty override and
        // leave the lock on screen.
        QDialog::reject();
        m_dm.requestEnd();
        return;
    }
    Msg::error(this, QStringLiteral("请输入正确的登陆密码解除锁定！"), QStringLiteral("密码错误"));
    ui->Edtpass->setFocus();
    ui->Edtpass->selectAll();
}
