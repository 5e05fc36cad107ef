/*
 * Takes the text of a memo, has protocol::clientMessageText turn its lines into one message, and
 * passes that to the link of the shared TDM. A send does not close the dialog, so several messages
 * can follow one another.
 */
#include "client/foundation/TfrmSendMessage.h"

#include "client/foundation/datamodule.h"
#include "common/widgets/msg.h"
#include "ui_TfrmSendMessage.h"

TfrmSendMessage::TfrmSendMessage(TDM &dm, QWidget *parent) : QDialog(parent), ui(new Ui::TfrmSendMessage), m_dm(dm)
{
    ui->setupUi(this);
    connect(ui->bbtClear, &QPushButton::clicked, this, [this] {
        ui->Memo1->clear();
        ui->Memo1->setFocus();
    });
    connect(ui->BtnSendMsg, &QPushButton::clicked, this, &TfrmSendMessage::send);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSendMessage::~TfrmSendMessage() = default;

void TfrmSendMessage::send()
{
    const QString text = protocol::clientMessageText(ui->Memo1->toPlainText().split(u'\n'));
    if (text.isEmpty()) {
        Msg::information(this, QStringLiteral("不能发送空消息！"));
        return;
    }
    // A result below 1 counts as a failure, 0 included; the typed text stays in the memo either
    // way.
    if (m_dm.link().sendMessage(text) < 1)
        Msg::information(this, QStringLiteral("消息发送失败！"));
    else
        Msg::information(this, QStringLiteral("消息已发送！"));
}
