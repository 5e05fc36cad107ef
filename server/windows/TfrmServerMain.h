#pragma once
#include "common/db/dataset.h"
#include "common/protocol/messages.h"

#include <QDateTime>
#include <QMainWindow>
#include <QTimer>
#include <memory>

namespace Ui {
class TfrmServerMain;
}
class QLabel;
class QSystemTrayIcon;
class ServerCore;
class TfrmServerSendMsg;

// The server's window: the registry of connected workstations, disconnecting them, messages both
// ways, the port, starting with the session, and a tray icon.
class TfrmServerMain : public QMainWindow
{
    Q_OBJECT
public:
    TfrmServerMain(ServerCore &core, Database &db, const QString &settingsDir, QWidget *parent = nullptr);
    ~TfrmServerMain() override;

    // Empties the registry and listens on the configured port; false (after the error box) when
    // the port cannot be had. Runs once, when the window is first shown.
    bool start();
    QString panelText(int panel) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void registryChanged(qint64 count);
    void socketFailed(protocol::SocketFailure failure);
    void showPortPanel(quint16 port);
    QPair<QString, QString> clientAt(int row) const;
    int selectedRow() const;
    // Address and port of the selected row (the first when none is); empty with no rows.
    QPair<QString, QString> selectedClient() const;
    void disconnectCurrent();
    void disconnectAll();
    void setPort();
    void sendMessage();
    void databaseSettings();
    void backUp();
    // The administrator's password first: a restore replaces every row and throws everyone out.
    void restoreDatabase();
    void setUpTray();
    void restore();

    std::unique_ptr<Ui::TfrmServerMain> ui;
    ServerCore &m_core;
    Database &m_db;
    QString m_dir;
    Dataset m_registry;
    QLabel *m_panels[3];
    QDateTime m_started;
    QTimer m_clock;
    QSystemTrayIcon *m_tray = nullptr;
    TfrmServerSendMsg *m_sendWindow;
    bool m_ending = false;  // closing without asking
};
