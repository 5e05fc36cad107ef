#pragma once
#include "client/records/recordeditor.h"
#include "client/reference/treewindow.h"

#include <memory>

namespace Ui {
class Tfrmhtbg_add;
}
class QLineEdit;
struct ChangeItem;

// A change of one item of the current contract: the item, its value before and after, who
// applied and who approved. Saving also writes the after value into the contract, in the same
// transaction as the record.
class Tfrmhtbg_add : public RecordEditor
{
    Q_OBJECT
public:
    Tfrmhtbg_add(TDM &dm, Dataset &records, RecordMode mode, QWidget *parent = nullptr);
    ~Tfrmhtbg_add() override;

protected:
    bool checked() override;
    void showEmpty() override;
    void loaded() override;
    void storeMore(Dataset &row) override;
    void written(Database &db) override;
    void saved() override;
    QString savedText() const override;

private:
    void setUpPanels();
    void itemEntered(const QString &text);
    // Shows the item's panel (the text panel for an unknown item) with its list filled.
    void showItem(const ChangeItem *item);
    void fillLists(const ChangeItem &item);
    // The contract's current value in both controls, so that only the after value is edited.
    void preset(const ChangeItem &item);
    void showValues(const QString &before, const QString &after);
    QWidget *beforeControl() const;
    QWidget *afterControl() const;
    void choose(QLineEdit *field, TreePurpose purpose);
    void approverChanged(const QString &approver);
    // The responsible person that goes with the party written into the contract.
    QString partyContact() const;

    std::unique_ptr<Ui::Tfrmhtbg_add> ui;
    const ChangeItem *m_item = nullptr;  // the item the panel was prepared for
    QString m_pickedParty;               // the partner whose contact Lbljforyf_lxr holds
};
