#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmlogin_net_set;
}
class TDM;

// Where pactserver runs: tested with a full connection (the server's reply included), then saved
// to Cli_PactIni.ini.
class Tfrmlogin_net_set : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmlogin_net_set(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmlogin_net_set() override;

    // How long a test waits for the server's reply.
    static int testMilliseconds;

private:
    void test();
    void save();

    std::unique_ptr<Ui::Tfrmlogin_net_set> ui;
    TDM &m_dm;
};
