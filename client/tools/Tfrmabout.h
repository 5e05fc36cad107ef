#pragma once
#include <QDialog>
#include <memory>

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
    std::unique_ptr<Ui::Tfrmabout> ui;
};
