#pragma once
#include "client/foundation/formbinding.h"
#include "common/db/dataset.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Tfrmsplc;
}
class QComboBox;
class QLineEdit;
class TDM;

// Approval flows set up without code: the flows with their conditions, each flow's steps with
// their own conditions (a step whose conditions a contract misses is skipped), each step's
// approvers (operators or groups), and the groups' members. Contracts already in a flow keep the
// steps they were submitted with.
class Tfrmsplc : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmsplc(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmsplc() override;

    const Dataset &flows() const { return m_flows; }
    const Dataset &steps() const { return m_steps; }

private:
    void fillChoices();
    void fillGroups();
    void openFlows();
    void openSteps();
    void openApprovers();
    void openMembers();
    void showFlow();
    void showStep();
    void addFlow();
    void saveFlow();
    void deleteFlow();
    void addStep();
    void saveStep();
    void deleteStep();
    void addApprover(bool group);
    void deleteApprover();
    void addMember();
    void deleteMember();
    // The amounts' bounds checked and stored with their bits; false (with the focus on the
    // faulty amount) when they cannot be.
    bool amountsValid(QLineEdit *from, QLineEdit *to);
    void storeBounds(Dataset &row, QLineEdit *from, QLineEdit *to);
    void loadBounds(const Dataset &row, QLineEdit *from, QLineEdit *to);
    // Saves the edit started by `add` or a change of the current row; false when refused.
    bool save(Dataset &rows, const FormBinding &binding, QLineEdit *from, QLineEdit *to, const QString &duplicate);
    qint64 currentId(const Dataset &rows) const;

    std::unique_ptr<Ui::Tfrmsplc> ui;
    TDM &m_dm;
    Dataset m_flows, m_steps, m_approvers, m_members;
    FormBinding m_flowBinding, m_stepBinding;
};
