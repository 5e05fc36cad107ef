/*
 * Adds and deletes operators and keeps the list shown in step. add() checks the input, with
 * refuse() for the complaints, and writes through operators::add; remove() turns away the names
 * that must stay, asks, and deletes. Both then run the dataset's own sql() again, because they
 * write through the database and not through the dataset.
 */
#include "client/foundation/Tfrmsetquanxian_add.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/loginsupport.h"
#include "client/foundation/share.h"
#include "common/crypto/passwords.h"
#include "common/db/seed.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmsetquanxian_add.h"

#include <algorithm>

Tfrmsetquanxian_add::Tfrmsetquanxian_add(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmsetquanxian_add), m_dm(dm), m_operators(&dm.db(), QStringLiteral("operator"))
{
    ui->setupUi(this);
    showOperators(ui->DBGrid1, m_operators, QStringLiteral("操作员列表"));
    EnterMovesFocus::chain({ui->UserEdt, ui->PassEdt, ui->AddBtn});
    connect(ui->AddBtn, &QPushButton::clicked, this, &Tfrmsetquanxian_add::add);
    connect(ui->DeleteBtn, &QPushButton::clicked, this, &Tfrmsetquanxian_add::remove);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmsetquanxian_add::~Tfrmsetquanxian_add() = default;

// Shows the message and puts the focus on the field to correct. It returns nothing, so a caller
// can write `return refuse(...)` and leave in one statement.
void Tfrmsetquanxian_add::refuse(const QString &text, QWidget *focus, bool asError)
{
    if (asError)
        Msg::error(this, text, QStringLiteral("提醒"));
    else
        Msg::information(this, text);
    focus->setFocus();
}

void Tfrmsetquanxian_add::add()
{
    const QString name = ui->UserEdt->text().trimmed();
    // Trimmed by the same function that the password change applies to a new password.
    const QString password = passwords::trimmed(ui->PassEdt->text());
    if (name.isEmpty())
        return refuse(QStringLiteral("请填写操作员名！"), ui->UserEdt);
    if (share::substringCount(name, QStringLiteral("'")) > 0)
        return refuse(QStringLiteral("操作员姓名中不能出现引号！"), ui->UserEdt);
    if (password.isEmpty())
        return refuse(QStringLiteral("请填写该操作员的登陆密码！"), ui->PassEdt);
    const QString duplicate = QStringLiteral("操作员名称重复，请检查！");
    try {
        // Catches the usual duplicate before anything is written. Another client can still add the
        // name between this count and the insert; that arrives below as a DbError of kind
        // Duplicate and gets the same text.
        if (m_dm.db().count(QStringLiteral("select count(*) from operator where czy=?"), {name}) > 0)
            return refuse(duplicate, ui->UserEdt, true);
        operators::add(m_dm.db(), name, password);
        m_operators.open(m_operators.sql());
        m_operators.setCurrentRow(m_operators.count() - 1);  // the newest, in creation order
    } catch (const DbError &e) {
        if (e.kind() == DbError::Kind::Duplicate)
            return refuse(duplicate, ui->UserEdt, true);
        Msg::error(this, e.text());
        return;
    }
    ui->DBGrid1->selectRow(m_operators.currentRow());
    Msg::information(this, QStringLiteral("操作员添加成功！"));
    ui->UserEdt->clear();
    ui->PassEdt->clear();
    ui->UserEdt->setFocus();
}

void Tfrmsetquanxian_add::remove()
{
    if (m_operators.isEmpty()) {
        Msg::information(this, QStringLiteral("没有要删除的操作员！"));
        return;
    }
    const QString name = m_operators.field(QStringLiteral("czy")).toString();
    // Tested before the administrator's name, so an administrator who is signed in gets this
    // message for the own entry.
    if (name == share::current_czy) {
        Msg::warning(this, QStringLiteral("不能删除当前登陆操作员！"));
        return;
    }
    if (name == QString::fromUtf8(AdministratorName)) {
        Msg::warning(this, QStringLiteral("不能删除超级用户——系统管理员！"));
        return;
    }
    if (!Msg::question(this, QStringLiteral("确实要删除操作员〖") + name + QStringLiteral("〗吗？")))
        return;
    try {
        operators::remove(m_dm.db(), name);
        // Taken before the list is reopened, to stay near the same place. With five rows, deleting
        // row 4 gives min(4, 3) = 3, the new last row; deleting row 1 gives 1, the row that
        // followed. An emptied list gives -1.
        const int row = m_operators.currentRow();
        m_operators.open(m_operators.sql());
        m_operators.setCurrentRow(std::min(row, int(m_operators.count()) - 1));
    } catch (const DbError &e) {
        Msg::error(this, e.text());
    }
}
