#pragma once
#include <QMainWindow>

namespace Ui {
class TfrmMain;
}
class QLabel;
class TDM;

// The client's home window. It asks for the login before it shows anything.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(TDM &dm, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The login window, modally; true when an operator logged in.
    bool login();
    QString panelText(int panel) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showOperator();
    void connectCommands();

    Ui::TfrmMain *ui;
    TDM &m_dm;
    QLabel *m_panels[6];
    // Set when the server ordered this workstation off: closing then asks nothing.
    bool m_skipExitQuestion = false;
};
