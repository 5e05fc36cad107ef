#pragma once
#include <QDialog>

namespace Ui {
class Tfrmabout;
}
class TDM;

// The client's about window: name, version, licence and the libraries it uses.
class Tfrmabout : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmabout(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmabout() override;

private:
    Ui::Tfrmabout *ui;
};
