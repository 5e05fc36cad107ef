#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmServerRecvMsg;
}
class ServerCore;

// The messages received from workstations in this run; saved as a .log file in GBK, or replaced
// by an earlier one.
class TfrmServerRecvMsg : public QDialog
{
    Q_OBJECT
public:
    // Logs are saved in `folder` (the server's own folder).
    TfrmServerRecvMsg(ServerCore &core, const QString &folder, QWidget *parent = nullptr);
    ~TfrmServerRecvMsg() override;

private:
    void save();
    void openLogFile();
    void showLog();

    std::unique_ptr<Ui::TfrmServerRecvMsg> ui;
    ServerCore &m_core;
    QString m_folder;
};
