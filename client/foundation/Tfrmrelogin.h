#pragma once
#include <QDialog>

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

    Ui::Tfrmrelogin *ui;
    TDM &m_dm;
    int m_failures = 0;
};
