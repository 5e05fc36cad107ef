#include "client/register/TfrmMain.h"

#include "client/foundation/TfrmSendMessage.h"
#include "client/foundation/Tfrmlikai.h"
#include "client/foundation/Tfrmlogin.h"
#include "client/foundation/Tfrmrelogin.h"
#include "client/foundation/Tfrmsetquanxian.h"
#include "client/foundation/Tfrmsetquanxian_add.h"
#include "client/foundation/Tfrmsetquanxian_edit.h"
#include "client/foundation/datamodule.h"
#include "client/foundation/permission.h"
#include "client/foundation/share.h"
#include "common/widgets/msg.h"
#include "ui_TfrmMain.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>

TfrmMain::TfrmMain(TDM &dm, QWidget *parent) : QMainWindow(parent), ui(new Ui::TfrmMain), m_dm(dm)
{
    ui->setupUi(this);
    for (QLabel *&panel : m_panels) {
        panel = new QLabel(this);
        ui->StatusBar1->addWidget(panel, 1);
    }
    share::login_ok = 0;
    connectCommands();
    connect(&m_dm, &TDM::disconnectOrdered, this, [this] {
        m_skipExitQuestion = true;
        close();
    });
}

TfrmMain::~TfrmMain()
{
    delete ui;
}

void TfrmMain::connectCommands()
{
    // Each command opens its window modally; the permission is asked at the moment of the click.
    const auto on = [this](QAction *action, auto handler) { connect(action, &QAction::triggered, this, handler); };
    on(ui->Menu_system_likai, [this] { Tfrmlikai(m_dm, this).exec(); });
    on(ui->Menu_system_relogin, [this] {
        if (Tfrmrelogin(m_dm, this).exec() == QDialog::Accepted)
            showOperator();
    });
    on(ui->Menu_system_passedit, [this] {
        if (permitted(this, m_dm.db(), "xtgl_modi_pass"))
            Tfrmsetquanxian_edit(m_dm, share::current_czy, this).exec();
    });
    on(ui->Menu_system_czy_add_edit, [this] {
        if (permitted(this, m_dm.db(), "xtgl_add_edit_user"))
            Tfrmsetquanxian_add(m_dm, this).exec();
    });
    on(ui->Menu_system_czy_quanxian, [this] {
        if (permitted(this, m_dm.db(), "xtgl_setquanxian"))
            Tfrmsetquanxian(m_dm, this).exec();
    });
    on(ui->Menu_system_sendmsg, [this] { TfrmSendMessage(m_dm, this).exec(); });
    on(ui->Menu_system_exit, &QWidget::close);
    // tool buttons do what their menu item does
    connect(ui->TBtn_LiKai, &QAction::triggered, ui->Menu_system_likai, &QAction::trigger);
    connect(ui->TBtn_ReLogin, &QAction::triggered, ui->Menu_system_relogin, &QAction::trigger);
    connect(ui->TBtn_SendMsg, &QAction::triggered, ui->Menu_system_sendmsg, &QAction::trigger);
    connect(ui->TBtn_Exit, &QAction::triggered, ui->Menu_system_exit, &QAction::trigger);
}

bool TfrmMain::login()
{
    if (Tfrmlogin(m_dm, this).exec() != QDialog::Accepted)
        return false;
    showOperator();
    return true;
}

QString TfrmMain::panelText(int panel) const
{
    return m_panels[panel]->text();
}

void TfrmMain::showOperator()
{
    m_panels[0]->setText(QStringLiteral("当前操作员：") + share::current_czy);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (share::login_ok == 1 && !m_skipExitQuestion &&
        !Msg::question(this, QStringLiteral("确定要退出岚拓合同管理系统 SQL网络版吗？"))) {
        event->ignore();
        return;
    }
    m_dm.finish();
    event->accept();
}
