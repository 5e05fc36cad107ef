#pragma once
#include "client/foundation/loginsupport.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmrelogin;
}
class TDM;

// Hands the workstation to another operator. The third wrong password in a row ends the program.
class Tfrmrelogin : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmrelogin(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmrelogin() override;

private:
    void login();

    std::unique_ptr<Ui::Tfrmrelogin> ui;
    TDM &m_dm;
    WrongPasswords m_wrong{QStringLiteral("对不起，错误密码连续输入超过三次！")};
};
