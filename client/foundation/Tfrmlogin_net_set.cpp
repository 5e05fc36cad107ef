/*
 * Tries out the server's host and port and writes them to the settings. test() checks both fields,
 * connects through the shared link and waits in a local event loop for a reply, a failure or the
 * timeout. Success needs share::link_ok as well as the reply, and enables the button that runs
 * save().
 */
#include "client/foundation/Tfrmlogin_net_set.h"

#include "client/foundation/clientsettings.h"
#include "client/foundation/datamodule.h"
#include "client/foundation/share.h"
#include "common/protocol/messages.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmlogin_net_set.h"

#include <QEventLoop>
#include <QTimer>

// Ten seconds; a static variable and not a constant, so one assignment changes the wait for every
// instance.
int Tfrmlogin_net_set::testMilliseconds = 10000;

Tfrmlogin_net_set::Tfrmlogin_net_set(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmlogin_net_set), m_dm(dm)
{
    ui->setupUi(this);
    // Checked, the box stands for a server on this same computer: its own IPv4 address is filled
    // in and only the port is left to type.
    connect(ui->CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            ui->EdtServerName->setText(protocol::localIPv4());
            ui->EdtServerPort->setFocus();
        } else {
            ui->EdtServerName->clear();
        }
    });
    connect(ui->BtnConnect, &QPushButton::clicked, this, &Tfrmlogin_net_set::test);
    connect(ui->BtnSaveInI, &QPushButton::clicked, this, &Tfrmlogin_net_set::save);
    connect(ui->BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmlogin_net_set::~Tfrmlogin_net_set() = default;

void Tfrmlogin_net_set::test()
{
    const QString host = ui->EdtServerName->text().trimmed();
    const QString portText = ui->EdtServerPort->text().trimmed();
    if (host.isEmpty()) {
        Msg::information(this, QStringLiteral("请填写服务器电脑信息！"), QStringLiteral("提醒"));
        ui->EdtServerName->setFocus();
        return;
    }
    if (portText.isEmpty()) {
        Msg::information(this, QStringLiteral("请填写服务器电脑的端口！"), QStringLiteral("提醒"));
        ui->EdtServerPort->setFocus();
        return;
    }
    const auto port = protocol::parsePort(portText);
    // Disabled before the port is judged, so that neither a bad port nor a failed test leaves it
    // enabled by an earlier success.
    ui->BtnSaveInI->setEnabled(false);
    if (!port) {
        Msg::error(this, clientsettings::invalidPortText(portText));
        return;
    }
    // This test alone decides: an earlier connection of this run does not count.
    share::link_ok = 0;
    bool answered = false;
    {
        BusyCursor busy;
        QEventLoop loop;
        // The loop is the timer's context: when a reply or a failure ends the wait first, the loop
        // is destroyed with this block and the pending shot goes with it.
        QTimer::singleShot(testMilliseconds, &loop, &QEventLoop::quit);
        // The connections are made before connectTo(), so that no early signal is missed.
        const auto reply = connect(&m_dm.link(), &ServerLink::credentialsReceived, &loop, [&] {
            answered = true;
            loop.quit();
        });
        connect(&m_dm.link(), &ServerLink::failed, &loop, &QEventLoop::quit);
        m_dm.link().connectTo(host, *port);
        loop.exec();
        disconnect(reply);
    }
    // The reply, a failure and the timeout all end the same loop; `answered` tells the reply from
    // the other two.
    if (share::link_ok == 1 && answered) {
        Msg::information(this, QStringLiteral("请保存连接参数！"), QStringLiteral("提醒"));
        ui->BtnSaveInI->setEnabled(true);
        ui->BtnSaveInI->setFocus();
    }
}

void Tfrmlogin_net_set::save()
{
    if (!clientsettings::save(m_dm.settingsDir(), ui->EdtServerName->text().trimmed(),
                              ui->EdtServerPort->text().trimmed())) {
        Msg::error(this, QStringLiteral("无法写入 %1").arg(clientsettings::filePath(m_dm.settingsDir())));
        return;
    }
    Msg::information(this, QStringLiteral("连接参数保存成功，请重新登陆软件！"));
    accept();
}
