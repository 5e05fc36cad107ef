#pragma once
#include "client/records/recordeditor.h"

#include <memory>

namespace Ui {
class Tfrmtzsjtx_add;
}

// A notice of the list, added or changed. Notices belong to no contract. A notice keeps the
// first operator who changed it as its modifier; later changes only move the date.
class Tfrmtzsjtx_add : public RecordEditor
{
    Q_OBJECT
public:
    // `notices` is the list window's list: adding appends to it, modifying changes its current
    // row, and the navigation steps through it.
    Tfrmtzsjtx_add(TDM &dm, Dataset &notices, RecordMode mode, QWidget *parent = nullptr);
    ~Tfrmtzsjtx_add() override;

protected:
    bool checked() override;
    void showEmpty() override;
    void loaded() override;
    void storeMore(Dataset &row) override;
    QString savedText() const override;

private:
    std::unique_ptr<Ui::Tfrmtzsjtx_add> ui;
    QString m_modifier;  // of the notice shown, before this change
};
