#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmwnl;
}
class TDM;

// The perpetual calendar: a month with lunar dates and solar terms, and the chosen day in full.
class Tfrmwnl : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmwnl(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmwnl() override;

private:
    void showSelectedDay();
    void goToToday();

    std::unique_ptr<Ui::Tfrmwnl> ui;
};
