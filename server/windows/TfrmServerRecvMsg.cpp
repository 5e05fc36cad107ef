#include "server/windows/TfrmServerRecvMsg.h"

#include "common/text/gbk.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/msg.h"
#include "server/core/servercore.h"
#include "ui_TfrmServerRecvMsg.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

TfrmServerRecvMsg::TfrmServerRecvMsg(ServerCore &core, const QString &folder, QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmServerRecvMsg), m_core(core), m_folder(folder)
{
    ui->setupUi(this);
    connect(ui->BtnSave, &QPushButton::clicked, this, &TfrmServerRecvMsg::save);
    connect(ui->BtnOpen, &QPushButton::clicked, this, &TfrmServerRecvMsg::openLogFile);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_core, &ServerCore::messageReceived, this, &TfrmServerRecvMsg::showLog);
    showLog();
}

TfrmServerRecvMsg::~TfrmServerRecvMsg() = default;

void TfrmServerRecvMsg::showLog()
{
    ui->Memo1->setPlainText(m_core.receivedLog().join(u'\n'));
}

void TfrmServerRecvMsg::save()
{
    if (m_core.receivedLog().isEmpty()) {
        Msg::warning(this, QStringLiteral("没有要保存的消息记录！"), QStringLiteral("提示"));
        return;
    }
    const QString name =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + QStringLiteral(".log");
    // The final name is taken only by commit(), so a save that fails at any of the three steps
    // below leaves no half-written log.
    QSaveFile file(QDir(m_folder).filePath(name));
    QString text;
    for (const QString &line : m_core.receivedLog())
        text += line + QStringLiteral("\r\n");
    if (!file.open(QIODevice::WriteOnly) || file.write(gbk::encode(text)) < 0 || !file.commit()) {
        Msg::error(this, file.errorString());
        return;
    }
    Msg::information(this, QStringLiteral("消息保存完毕！"), QStringLiteral("提醒"));
}

void TfrmServerRecvMsg::openLogFile()
{
    if (!Msg::question(this, QStringLiteral("此操作将清空当前接收的消息，如需要请先保存！")))
        return;
    const QString path =
        FileDialog::openFileName(this, QStringLiteral("打开原有消息"), m_folder, QStringLiteral("*.log"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Msg::error(this, file.errorString());
        return;
    }
    QString text = gbk::decode(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    m_core.replaceLog(text.isEmpty() ? QStringList() : text.split(u'\n'));
    showLog();
}
