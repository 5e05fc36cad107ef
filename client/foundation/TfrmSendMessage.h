#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmSendMessage;
}
class TDM;

// A message from this workstation to the server's operator.
class TfrmSendMessage : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSendMessage(TDM &dm, QWidget *parent = nullptr);
    ~TfrmSendMessage() override;

private:
    void send();

    std::unique_ptr<Ui::TfrmSendMessage> ui;
    TDM &m_dm;
};
