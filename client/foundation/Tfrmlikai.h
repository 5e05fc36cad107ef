#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmlikai;
}
class TDM;

// The screen lock: only the current operator's password opens it; it cannot be closed otherwise.
// When that operator was deleted meanwhile, the program ends.
class Tfrmlikai : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmlikai(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmlikai() override;

    void reject() override;  // Esc and the close button do nothing

private:
    void unlock();

    std::unique_ptr<Ui::Tfrmlikai> ui;
    TDM &m_dm;
};
