/*
 * Dialog for choosing the server's listening port. Confirming it changes two things that have to
 * agree, the settings file and the running listener, and apply undoes the first when the second
 * fails. The port shown at opening comes from the file, not from the listener.
 */
#include "server/windows/TfrmLocatPort_Set.h"

#include "common/protocol/messages.h"
#include "common/widgets/msg.h"
#include "server/core/servercore.h"
#include "server/core/serversettings.h"
#include "ui_TfrmLocatPort_Set.h"

#include <QEvent>
#include <QRegularExpressionValidator>

TfrmLocatPort_Set::TfrmLocatPort_Set(ServerCore &core, const QString &settingsDir, QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmLocatPort_Set), m_core(core), m_dir(settingsDir)
{
    ui->setupUi(this);
    // Limits typing to digits but not their number or value, so apply still has to parse the text.
    ui->Edtport->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    ui->Edtport->setText(QString::number(serversettings::port(m_dir)));
    ui->Edtport->installEventFilter(this);
    connect(ui->BtnSure, &QPushButton::clicked, this, &TfrmLocatPort_Set::apply);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmLocatPort_Set::~TfrmLocatPort_Set() = default;

bool TfrmLocatPort_Set::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Edtport && event->type() == QEvent::FocusOut && ui->Edtport->text().trimmed().isEmpty())
        ui->Edtport->setText(QStringLiteral("5177"));
    // The event is passed on so that the field still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

void TfrmLocatPort_Set::apply()
{
    const QString text = ui->Edtport->text().trimmed();
    // The event filter fills in a blank field only when it loses focus, so blank text can still
    // arrive here if the button is triggered without that.
    if (text.isEmpty()) {
        Msg::information(this, QStringLiteral("请输入端口信息！"));
        ui->Edtport->setFocus();
        return;
    }
    const auto parsed = protocol::parsePort(text);
    if (!parsed) {
        Msg::error(this, QStringLiteral("'%1' 不是有效的端口号").arg(text));
        return;
    }
    const quint16 port = *parsed;
    // Read before savePort overwrites it; it is what the file gets back if listening fails.
    const quint16 previous = serversettings::port(m_dir);
    // the file first: the server never listens on a port the file does not name
    if (!serversettings::savePort(m_dir, port)) {
        Msg::error(this, QStringLiteral("无法写入 %1").arg(serversettings::filePath(m_dir)));
        return;
    }
    // Both are noted before listen is tried, as that call can change them.
    const bool wasListening = m_core.isListening();
    const quint16 listening = m_core.port();
    QString error;
    if (!m_core.listen(port, &error)) {
        // If 8080 cannot be had while the server was on 5177, the file gets its earlier port back
        // and the server listens on 5177 again. A server that was not listening stays stopped.
        serversettings::savePort(m_dir, previous);
        if (wasListening)
            m_core.listen(listening);
        Msg::error(this, error);
        return;
    }
    // Reached only once the file is written and the server listens on the new port.
    emit portChanged(port);
    Msg::information(this, QStringLiteral("默认端口设置成功！"));
    accept();
}
