#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmsetquanxian_edit;
}
class TDM;

// The current operator changes the own password.
class Tfrmsetquanxian_edit : public QDialog
{
    Q_OBJECT
public:
    // `name` is the operator whose password changes (the opener gives current_czy).
    Tfrmsetquanxian_edit(TDM &dm, const QString &name, QWidget *parent = nullptr);
    ~Tfrmsetquanxian_edit() override;

private:
    void change();

    std::unique_ptr<Ui::Tfrmsetquanxian_edit> ui;
    TDM &m_dm;
};
