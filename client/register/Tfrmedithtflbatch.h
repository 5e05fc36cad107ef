#pragma once
#include "client/register/batchedit.h"

#include <memory>

namespace Ui {
class Tfrmedithtflbatch;
}

// The contract class of the chosen contracts, set at once; the class comes from the class tree.
class Tfrmedithtflbatch : public BatchEditWindow
{
    Q_OBJECT
public:
    Tfrmedithtflbatch(TDM &dm, const QStringList &numbers, QWidget *parent = nullptr);
    ~Tfrmedithtflbatch() override;

protected:
    QString value() const override;
    QWidget *valueControl() const override;

private:
    std::unique_ptr<Ui::Tfrmedithtflbatch> ui;
};
