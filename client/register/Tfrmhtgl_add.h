#pragma once
#include "client/foundation/formbinding.h"
#include "client/register/contractfilelist.h"
#include "common/db/contractterms.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Tfrmhtgl_add;
}
class AutoNumber;
class ModifierStamp;
class Dataset;
class PaymentPlanEditor;
class QComboBox;
class QLineEdit;
class TDM;

// One contract of the register's list, entered, copied, changed or shown. It writes through the
// list, so the main grid shows a saved contract at once; changing and showing step through the
// list, and the main grid follows.
class Tfrmhtgl_add : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, CopyAdd, Modify, View };

    Tfrmhtgl_add(TDM &dm, Dataset &list, Mode mode, QWidget *parent = nullptr);
    ~Tfrmhtgl_add() override;

    // Whether the custom fields were renamed from here (the main grid's titles follow them).
    bool customFieldsRenamed() const { return m_customFieldsRenamed; }

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool adding() const { return m_mode == Mode::Add || m_mode == Mode::CopyAdd; }
    // The number the contract has in the database (not the one being typed).
    QString savedNumber() const;
    // The permission this editor was opened with, which adding a file needs too.
    const char *editPermission() const;
    void bindFields();
    void connectPickers();
    void connectFiles();
    void connectCompletions();
    void chainEnter();
    void connectTerms();
    void showMode();
    void titleCustomFields();
    void fillPickLists();
    void setAddDefaults();
    void load();
    void showLastChanges();

    // The terms as typed, with the reminder days that apply to them.
    contractterms::Terms typedTerms() const;
    // The dates the typed terms give, recomputed as they are typed.
    void showTermDates();
    // The days a contract of the chosen class takes without days of its own.
    void showInheritedDays();

    void choosePartner(QLineEdit *name, QLineEdit *contact);
    void editCustomFields();
    void addFile();
    void viewFile();

    // The contract's files, kept in the database.
    void showFiles();
    void updateFileButtons();
    int chosenFile() const;  // -1: none
    void chooseFileToKeep();
    void keepFile(const QString &path);
    void openFile();
    void saveFileAs();
    void deleteFile();
    void makeDocument();

    void save();
    // The checks before writing; false (after saying why) when one fails.
    bool checked();
    bool termsChecked();
    void insert();
    enum class Written { Saved, Duplicate, Failed };
    Written writeNew(const QString &number);
    void modify(const QString &number);
    void refuseDuplicate();
    // Drafts and submissions to the contract's approval flow (approval.h).
    void addApprovalButtons();
    void saveForApproval(bool submitting);
    void submitIfAsked();

    QString m_newState;  // the approval state a new contract is saved with
    bool m_submitSaved = false;
    std::unique_ptr<Ui::Tfrmhtgl_add> ui;
    TDM &m_dm;
    Dataset &m_list;
    Mode m_mode;
    FormBinding m_binding;
    ContractFileList m_files;
    AutoNumber *m_autoNumber;
    PaymentPlanEditor *m_plan;  // the tab 付款计划, saved with the contract
    std::unique_ptr<ModifierStamp> m_modifier;
    bool m_customFieldsRenamed = false;
    QList<int> m_inheritedDays;
};
