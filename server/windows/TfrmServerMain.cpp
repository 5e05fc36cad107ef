#include "server/windows/TfrmServerMain.h"

#include "common/db/operators.h"
#include "common/protocol/messages.h"
#include "common/widgets/guarded.h"
#include "common/widgets/help.h"
#include "common/widgets/msg.h"
#include "server/core/servercore.h"
#include "server/core/serversettings.h"
#include "server/core/title.h"
#include "server/windows/TfrmLocatPort_Set.h"
#include "server/windows/TfrmSerData_Set.h"
#include "server/windows/TfrmServerAbout.h"
#include "server/windows/TfrmServerRecvMsg.h"
#include "server/windows/TfrmServerSendMsg.h"
#include "server/windows/TfrmStartByWindows.h"
#include "server/windows/Tfrmdatabackup.h"
#include "server/windows/Tfrmdatarestore.h"
#include "ui_TfrmServerMain.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>

TfrmServerMain::TfrmServerMain(ServerCore &core, Database &db, const QString &settingsDir, QWidget *parent)
    : QMainWindow(parent), ui(new Ui::TfrmServerMain), m_core(core), m_db(db), m_dir(settingsDir),
      m_registry(&db, QStringLiteral("cstate"))
{
    ui->setupUi(this);
    setWindowTitle(serverCaption());
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    for (QLabel *&panel : m_panels) {
        panel = new QLabel(this);
        ui->SB1->addWidget(panel, 1);
    }
    m_registry.setFieldTitle(QStringLiteral("Client_IP"), QStringLiteral("客户端IP"));
    m_registry.setFieldTitle(QStringLiteral("Client_User"), QStringLiteral("客户端名称"));
    m_registry.setFieldTitle(QStringLiteral("Client_Port"), QStringLiteral("端口号"));
    m_registry.setFieldTitle(QStringLiteral("Client_InTime"), QStringLiteral("进入时间"));
    ui->DBGServer->setModel(&m_registry);
    ui->DBGServer->horizontalHeader()->setStretchLastSection(true);
    m_sendWindow = new TfrmServerSendMsg(
        m_core, [this] { return selectedClient(); }, this);

    // Boxes open from the event loop, not from a socket's handler: the link goes on being read
    // (a "Close" behind a message) while the operator looks at a box.
    connect(&m_core, &ServerCore::registryChanged, this, &TfrmServerMain::registryChanged, Qt::QueuedConnection);
    connect(
        &m_core, &ServerCore::messageReceived, this,
        [this](const QString &text) { Msg::information(this, QStringLiteral("收到客户端发来的消息：\r\n") + text); },
        Qt::QueuedConnection);
    connect(
        &m_core, &ServerCore::failure, this, [this](const QString &text) { Msg::error(this, text); },
        Qt::QueuedConnection);
    connect(&m_core, &ServerCore::socketFailed, this, &TfrmServerMain::socketFailed, Qt::QueuedConnection);
    connect(&m_clock, &QTimer::timeout, this,
            [this] { m_panels[0]->setText(uptimeText(m_started.secsTo(QDateTime::currentDateTime()))); });

    connect(ui->Menu_System_start, &QAction::triggered, this, [this] { TfrmStartByWindows(this).exec(); });
    connect(ui->Menu_System_hide, &QAction::triggered, this, [this] {
        if (m_tray)
            hide();
        else
            showMinimized();
    });
    connect(ui->Menu_System_closecurrent, &QAction::triggered, this, &TfrmServerMain::disconnectCurrent);
    connect(ui->Menu_System_closeall, &QAction::triggered, this, &TfrmServerMain::disconnectAll);
    connect(ui->Menu_System_portset, &QAction::triggered, this, &TfrmServerMain::setPort);
    connect(ui->Menu_System_exit, &QAction::triggered, this, &QWidget::close);
    connect(ui->Menu_DataBase_backup, &QAction::triggered, this, &TfrmServerMain::backUp);
    connect(ui->Menu_DataBase_restore, &QAction::triggered, this, &TfrmServerMain::restoreDatabase);
    connect(ui->Menu_DataBase_set, &QAction::triggered, this, &TfrmServerMain::databaseSettings);
    connect(ui->Menu_Message_send, &QAction::triggered, this, &TfrmServerMain::sendMessage);
    connect(ui->Menu_Message_recive, &QAction::triggered, this,
            [this] { TfrmServerRecvMsg(m_core, m_dir, this).exec(); });
    connect(ui->Menu_Help_shuming, &QAction::triggered, this,
            [this] { help::open(this, QLatin1String(help::ServerSetup)); });
    connect(ui->Menu_Help_about, &QAction::triggered, this, [this] { TfrmServerAbout(this).exec(); });
    setUpTray();
}

TfrmServerMain::~TfrmServerMain() = default;

// Returns false after showing the error when the core cannot start. The port and count panels are
// filled only once it runs; the direct call to registryChanged loads the table for the first time
// without waiting for a signal.
bool TfrmServerMain::start()
{
    m_started = QDateTime::currentDateTime();
    m_clock.start(1000);
    m_panels[0]->setText(uptimeText(0));
    const quint16 port = serversettings::port(m_dir);
    QString error;
    if (!m_core.start(port, &error)) {
        Msg::error(this, error);
        return false;
    }
    showPortPanel(port);
    registryChanged(0);
    return true;
}

QString TfrmServerMain::panelText(int panel) const
{
    return m_panels[panel]->text();
}

// The selected client is noted before the query is run again, since that replaces the rows, and is
// then found by its IP and port. If row 2 is selected and the client in row 0 leaves, the same
// client is now in row 1 and that row is selected. When the client itself has gone, the loop
// selects nothing.
void TfrmServerMain::registryChanged(qint64 count)
{
    // the selection stays on the same workstation, wherever its row moves
    const QPair<QString, QString> selected = selectedClient();
    guarded(this, [this] {
        m_registry.open(
            QStringLiteral("select id, Client_IP, Client_User, Client_Port, Client_InTime from cstate order by id"));
        // Column 0 is the id, which is fetched for the ordering and means nothing to the operator.
        ui->DBGServer->hideColumn(0);
    });
    for (int row = 0; row < m_registry.rowCount(); ++row) {
        if (clientAt(row) == selected) {
            ui->DBGServer->selectRow(row);
            break;
        }
    }
    // The number comes with the signal, not from the rows just read.
    m_panels[1]->setText(QStringLiteral("连接数：%1").arg(count));
}

void TfrmServerMain::socketFailed(protocol::SocketFailure failure)
{
    // An empty text stands for a failure that is not reported to the operator.
    const QString text = protocol::serverFailureText(failure);
    // a failed send matters only to an operator who is sending
    if (text.isEmpty() || (failure == protocol::SocketFailure::Send && !m_sendWindow->isVisible()))
        return;
    Msg::error(this, text);
}

void TfrmServerMain::showPortPanel(quint16 port)
{
    m_panels[2]->setText(QStringLiteral("本机IP：%1 端口：%2").arg(protocol::localIPv4()).arg(port));
}

// IP and port together identify a workstation here, since several connections can share one IP.
// Both are returned as text, the form in which disconnectClient is given them.
QPair<QString, QString> TfrmServerMain::clientAt(int row) const
{
    return {m_registry.value(row, QStringLiteral("Client_IP")).toString(),
            m_registry.value(row, QStringLiteral("Client_Port")).toString()};
}

// Falls back to row 0 when the table has no current row, so the first client counts as selected.
// That row exists only in a table with entries, which is why callers test isEmpty first.
int TfrmServerMain::selectedRow() const
{
    const QModelIndex current = ui->DBGServer->currentIndex();
    return current.isValid() ? current.row() : 0;
}

// An empty table gives a pair of empty strings.
QPair<QString, QString> TfrmServerMain::selectedClient() const
{
    return m_registry.isEmpty() ? QPair<QString, QString>() : clientAt(selectedRow());
}

void TfrmServerMain::disconnectCurrent()
{
    if (m_registry.isEmpty()) {
        Msg::information(this, QStringLiteral("表格内没有登陆的用户！"));
        return;
    }
    const QString user = m_registry.value(selectedRow(), QStringLiteral("Client_User")).toString();
    if (!Msg::question(this, QStringLiteral("是否要断开当前的客户端：") + user + QStringLiteral(" 吗？")))
        return;
    const auto [ip, port] = selectedClient();
    guarded(this, [&, ip = ip, port = port] { m_core.disconnectClient(ip, port); });
}

void TfrmServerMain::disconnectAll()
{
    if (m_registry.isEmpty()) {
        Msg::information(this, QStringLiteral("表格内没有登陆的用户！"));
        return;
    }
    if (Msg::question(this, QStringLiteral("是否要断开所有的客户端？")))
        guarded(this, [this] { m_core.disconnectAll(); });
}

// The port can change only while no workstation is registered. The count is read inside guarded
// because registryCount can throw DbError.
void TfrmServerMain::setPort()
{
    guarded(this, [this] {
        if (m_core.registryCount() > 0) {
            Msg::warning(this, QStringLiteral("已经连接了客户端，暂时不能设置服务器电脑的端口！"),
                         QStringLiteral("提示"));
            return;
        }
        TfrmLocatPort_Set window(m_core, m_dir, this);
        // The dialog reports a new port as soon as the server listens on it, so the status panel
        // is already right when the success message appears.
        connect(&window, &TfrmLocatPort_Set::portChanged, this, &TfrmServerMain::showPortPanel);
        window.exec();
    });
}

void TfrmServerMain::sendMessage()
{
    guarded(this, [this] {
        if (m_core.registryCount() == 0) {
            Msg::information(this, QStringLiteral("没有连接有客户端，无法发送消息！"));
            return;
        }
        m_sendWindow->exec();
    });
}

// Also the way to hand workstations a new login: saving gives it a new password.
void TfrmServerMain::databaseSettings()
{
    TfrmSerData_Set window(m_dir, this);
    if (window.exec() != QDialog::Accepted)
        return;
    const auto saved = serversettings::load(m_dir);
    if (saved && saved->dsn != serversettings::connectionString(m_db.settings()))
        Msg::information(this, QStringLiteral("新的数据库连接设置在服务器程序重新启动后生效。"));
}

void TfrmServerMain::backUp()
{
    Tfrmdatabackup(m_db, m_core.backupFallback(), this).exec();
}

// Restoring replaces the data, so the system administrator's password is asked for first.
// Cancelling and a blank entry both end quietly, without an error box.
void TfrmServerMain::restoreDatabase()
{
    const std::optional<QString> typed =
        Msg::input(this, QStringLiteral("密码验证"), QStringLiteral("系统管理员密码：      "), true);
    if (!typed || typed->trimmed().isEmpty())
        return;
    // Starts as Wrong, so that nothing but a completed check can open the way to the restore.
    operators::Check check = operators::Check::Wrong;
    if (!guarded(this, [&] { check = operators::checkPassword(m_db, QStringLiteral("系统管理员"), *typed); }))
        return;
    if (check != operators::Check::Right) {
        Msg::error(this, QStringLiteral("输入的系统管理员密码错误！无权恢复数据。"), QStringLiteral("提示"));
        return;
    }
    Tfrmdatarestore window(m_core, m_db, this);
    window.exec();
    // Three outcomes: after a restore the program ends; if the core has stopped listening without
    // one, it is started again on the saved port; if it still listens, as when the operator just
    // closes the window, nothing is left to do.
    if (window.restored()) {
        // Must be set before close(), or closeEvent would ask for confirmation and could refuse.
        m_ending = true;  // the operator starts the server again, on the restored database
        close();
        QCoreApplication::quit();
    } else if (!m_core.isListening()) {
        // the restore failed after the workstations were sent away; the database is as it was
        QString error;
        if (!m_core.start(serversettings::port(m_dir), &error))
            Msg::error(this, error);
    }
}

// Where the desktop has no tray this returns early and m_tray stays as it was, which the hide
// action tests.
void TfrmServerMain::setUpTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(QStringLiteral("岚拓合同管理系统 SQL网络版 服务器端"));
    auto *menu = new QMenu(this);
    // Brings back the window; restoring the database is the separate restoreDatabase.
    QAction *restoreAction = menu->addAction(QStringLiteral("还原主窗体"), this, &TfrmServerMain::restore);
    restoreAction->setObjectName(QStringLiteral("pop_RestoreForm"));
    QAction *exitAction = menu->addAction(QStringLiteral("退    出"), this, &QWidget::close);
    exitAction->setObjectName(QStringLiteral("pop_Exit"));
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            restore();
    });
    m_tray->show();
}

// showNormal covers both a hidden and a minimised window; the other two calls bring it in front of
// other windows and give it the focus.
void TfrmServerMain::restore()
{
    showNormal();
    raise();
    activateWindow();
}

void TfrmServerMain::closeEvent(QCloseEvent *event)
{
    if (m_ending) {
        event->accept();
        return;
    }
    qint64 clients = 0;
    // Caught here rather than through guarded, because a failure decides the outcome: the window
    // must still be able to close when the database is gone.
    try {
        clients = m_core.registryCount();
    } catch (const DbError &) {
        // without the database there is nothing to ask about
        m_core.stopListening();
        event->accept();
        return;
    }
    const QString question = clients > 0 ? QStringLiteral("确定关闭服务器端吗？客户机将断开连接！")
                                         : QStringLiteral("确定关闭服务器端吗？客户机将无法使用！");
    if (!Msg::question(this, question)) {
        // Refusing keeps the window open and the server running, as nothing has been stopped yet.
        event->ignore();
        return;
    }
    // The workstations are sent away before listening stops. The call is guarded, so a database
    // error is dealt with there and the window still closes.
    if (clients > 0)
        guarded(this, [this] { m_core.disconnectAll(); });
    m_core.stopListening();
    event->accept();
}
