#pragma once
#include "client/queries/reminderwatch.h"
#include "client/register/Tfrmhtgl_add.h"
#include "common/db/boundquery.h"

#include <QMainWindow>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class TfrmMain;
}
class QLabel;
class QSystemTrayIcon;
class TDBGridToExcel;
class TDM;
struct ContractPrint;

// The client's home window: the contract register with its class tree and quick search. It asks
// for the login before it shows anything.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    // One command of the menus, the tool bar, the popup menus and the search bar's buttons.
    struct Command
    {
        const char *action;                   // objectName of the menu item, popup item or search-bar button
        const char *permission;               // permission column asked first; nullptr when none
        std::function<void(TfrmMain &)> run;  // what it opens or does
        std::vector<const char *> alsoFrom;   // tool buttons, popup items and buttons doing the same
    };
    static const std::vector<Command> &commands();

    explicit TfrmMain(TDM &dm, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The login window, modally; true when an operator logged in (the contents are then loaded).
    bool login();
    // Loads tree, list, caption and display settings and shows the first records tab (after a
    // login, with the database open).
    void showContents();
    // The grid's columns from fieldshow, by position.
    void applyDisplaySettings();
    // "刷新显示": the whole list, the search bar emptied.
    void refresh();
    QString panelText(int panel) const;
    // The check before a batch edit: the number of selected contracts, or 0 after telling the
    // operator how to select them.
    int rowsForBatchEdit();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showOperator();
    void connectCommands();
    void runCommand(const Command &command);
    void setUpGrids();
    void buildTree();
    void treeChanged();
    void openList(const QString &sql, const QVariantList &values = {});
    void openQuery(const BoundQuery &query);
    void tick();
    // Once per showing, when the installation asks for the reminders after login.
    void showReminders();
    // Then, while the operator works, what newly falls due is told on the desktop, never in a box.
    void watchReminders(int days);
    void tellNewlyDue();
    // On `page` when given; an open reminder window is brought to it rather than opened twice.
    void openReminders(std::optional<reminders::Page> page);
    void applyTreeWidth();

    // what the commands run
    template <typename Window> void openModal();
    template <Tfrmhtgl_add::Mode mode> void editContract();
    template <typename Window> void editTitleSettings();
    void maintainContractClasses();
    template <typename Window> void batchEdit();
    template <typename Window> void changeGrid();
    void saveGridLayout();
    void combinedSearch();
    void changeOperator();
    void changePassword();
    void exitProgram();
    void deleteContracts();
    void exportList();
    void importContracts();
    void printContract(const ContractPrint &print);
    void saveTreeWidth();
    // The current contract into approval (submit) or back to its drafter (withdraw).
    void moveContract(bool submitting);
    void showPending();

    std::unique_ptr<Ui::TfrmMain> ui;
    TDM &m_dm;
    QVariantList m_listValues;  // bound in the list's query, for reading it again
    QLabel *m_panels[6];
    QLabel *m_pendingPanel;  // how many contracts wait for this operator's approval
    QTimer m_clock;
    TDBGridToExcel *m_export;
    // Set when the server ordered this workstation off: closing then asks nothing.
    bool m_skipExitQuestion = false;
    // The saved tree width, until the window has its size to give it (0: nothing to give).
    int m_pendingTreeWidth = 0;
    ReminderWatch m_reminderWatch;
    QTimer m_reminderTimer;
    QSystemTrayIcon *m_tray = nullptr;
    reminders::Page m_toldPage = reminders::Page::Starting;  // where a click on the message leads
};
