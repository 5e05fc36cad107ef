#pragma once
#include "client/records/recordeditor.h"

#include <memory>

namespace Ui {
class Tfrmhtzxqk_add;
}

// How the current contract is being carried out: a dated note with its progress and who is
// responsible. Nothing is required and the contract is not touched.
class Tfrmhtzxqk_add : public RecordEditor
{
    Q_OBJECT
public:
    Tfrmhtzxqk_add(TDM &dm, Dataset &records, RecordMode mode, QWidget *parent = nullptr);
    ~Tfrmhtzxqk_add() override;

protected:
    bool checked() override { return true; }
    void showEmpty() override;
    QString savedText() const override;

private:
    std::unique_ptr<Ui::Tfrmhtzxqk_add> ui;
};
