#include "server/windows/TfrmServerSendMsg.h"

#include "common/protocol/messages.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "server/core/servercore.h"
#include "ui_TfrmServerSendMsg.h"

TfrmServerSendMsg::TfrmServerSendMsg(ServerCore &core, std::function<QPair<QString, QString>()> selected,
                                     QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmServerSendMsg), m_core(core), m_selected(std::move(selected))
{
    ui->setupUi(this);
    connect(ui->BtnClear, &QPushButton::clicked, this, [this] {
        ui->Memo1->clear();
        ui->Memo1->setFocus();
    });
    connect(ui->BtnSendMsg, &QPushButton::clicked, this, [this] {
        if (refuseEmpty())
            return;
        const auto [ip, port] = m_selected();
        if (!m_core.sendMessage(ip, port, lines())) {
            // the workstation went meanwhile
            Msg::error(this, protocol::serverFailureText(protocol::SocketFailure::Send));
            return;
        }
        accept();
    });
    connect(ui->BtnRadioMsg, &QPushButton::clicked, this, [this] {
        if (refuseEmpty())
            return;
        // Unlike sendMessage(), whose result is tested directly, a broadcast's failure shows only
        // in what guarded() returns.
        if (guarded(this, [this] { m_core.broadcast(lines()); }))
            accept();
    });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmServerSendMsg::~TfrmServerSendMsg() = default;

QStringList TfrmServerSendMsg::lines() const
{
    const QString text = ui->Memo1->toPlainText();
    // Without this an empty editor would split into one empty line and refuseEmpty() would let it
    // pass.
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    // "a\n" splits into "a" and "", and becomes one line; "a\n\n" keeps one blank line after "a".
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();  // a final line break starts no new line
    return lines;
}

bool TfrmServerSendMsg::refuseEmpty()
{
    if (!lines().isEmpty())
        return false;
    Msg::information(this, QStringLiteral("不能发送空消息！"), QStringLiteral("提醒"));
    ui->Memo1->setFocus();
    return true;
}
