#pragma once
#include "client/records/disputeeditor.h"

#include <memory>

namespace Ui {
class Tfrmhtwy_add;
}

// A breach of the current contract: the other party, the phase, the amount, the cause, how it
// is handled and when it started and ended. Saving changes nothing in the contract.
class Tfrmhtwy_add : public DisputeEditor
{
    Q_OBJECT
public:
    Tfrmhtwy_add(TDM &dm, Dataset &records, RecordMode mode, QWidget *parent = nullptr);
    ~Tfrmhtwy_add() override;

private:
    std::unique_ptr<Ui::Tfrmhtwy_add> ui;
};
