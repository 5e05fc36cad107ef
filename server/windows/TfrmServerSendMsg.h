#pragma once
#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfrmServerSendMsg;
}
class ServerCore;

// Messages to the workstation selected in the main window, or to every registered one. Created
// once, so the editor keeps the last text between openings.
class TfrmServerSendMsg : public QDialog
{
    Q_OBJECT
public:
    // `selected` gives the address and port of the main grid's selected row.
    TfrmServerSendMsg(ServerCore &core, std::function<QPair<QString, QString>()> selected, QWidget *parent = nullptr);
    ~TfrmServerSendMsg() override;

private:
    // The editor's lines; empty when it holds no line at all.
    QStringList lines() const;
    bool refuseEmpty();

    std::unique_ptr<Ui::TfrmServerSendMsg> ui;
    ServerCore &m_core;
    std::function<QPair<QString, QString>()> m_selected;
};
