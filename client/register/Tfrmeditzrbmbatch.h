#pragma once
#include "client/register/batchedit.h"

#include <memory>

namespace Ui {
class Tfrmeditzrbmbatch;
}

// The responsible department of the chosen contracts, set at once; any department without a
// quote, typed or picked, its short code completing to its name.
class Tfrmeditzrbmbatch : public BatchEditWindow
{
    Q_OBJECT
public:
    Tfrmeditzrbmbatch(TDM &dm, const QStringList &numbers, QWidget *parent = nullptr);
    ~Tfrmeditzrbmbatch() override;

protected:
    QString value() const override;
    QWidget *valueControl() const override;
    bool acceptable(const QString &department) override;

private:
    std::unique_ptr<Ui::Tfrmeditzrbmbatch> ui;
};
