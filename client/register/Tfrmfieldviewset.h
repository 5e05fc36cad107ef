#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmfieldviewset;
}
class TDM;

// Which columns of the main grid show: titles move between the shown list and the hidden
// (checkable) list; saving writes every title's choice in one transaction. The opener applies
// the settings to the grid when the window is accepted.
class Tfrmfieldviewset : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmfieldviewset(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmfieldviewset() override;

private:
    void fill();
    void hideSelected();
    void showChecked();
    void checkAll(bool checked);
    void save();

    std::unique_ptr<Ui::Tfrmfieldviewset> ui;
    TDM &m_dm;
};
