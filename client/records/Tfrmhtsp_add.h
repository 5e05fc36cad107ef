#pragma once
#include "client/records/disputeeditor.h"

#include <memory>

namespace Ui {
class Tfrmhtsp_add;
}

// A claim made under the current contract: its date, basis, manner, amount and cause. Saving
// changes nothing in the contract.
class Tfrmhtsp_add : public DisputeEditor
{
    Q_OBJECT
public:
    Tfrmhtsp_add(TDM &dm, Dataset &records, RecordMode mode, QWidget *parent = nullptr);
    ~Tfrmhtsp_add() override;

protected:
    void showEmpty() override;

private:
    std::unique_ptr<Ui::Tfrmhtsp_add> ui;
};
