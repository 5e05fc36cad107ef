#pragma once
#include "client/foundation/loginsupport.h"

#include <QDialog>
#include <QTimer>
#include <memory>

namespace Ui {
class Tfrmlogin;
}
class TDM;

// The login at program start: waits for the server link and the database, then offers the
// operators. Three wrong passwords in a row end the program (the window closes unaccepted).
class Tfrmlogin : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmlogin(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmlogin() override;

    // One poll of the link (the timer does it every second).
    void poll();

private:
    void login();

    std::unique_ptr<Ui::Tfrmlogin> ui;
    TDM &m_dm;
    QTimer m_timer;
    WrongPasswords m_wrong{QStringLiteral("对不起，错误密码连续输入超过了三次！")};
};
