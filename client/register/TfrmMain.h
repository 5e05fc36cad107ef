#pragma once
#include <QMainWindow>
#include <QTimer>

namespace Ui {
class TfrmMain;
}
class QLabel;
class QTreeWidgetItem;
class TDBGridToExcel;
class TDM;

// The client's home window: the contract register with its class tree and quick search. It asks
// for the login before it shows anything.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(TDM &dm, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The login window, modally; true when an operator logged in (the contents are then loaded).
    bool login();
    // Loads tree, list, caption and display settings (after a login, with the database open).
    void showContents();
    // The grid's columns from fieldshow, by position.
    void applyDisplaySettings();
    // "刷新显示": the whole list, the search bar emptied.
    void refresh();
    QString panelText(int panel) const;
    // The check before a batch edit: the number of selected contracts, or 0 after telling the
    // operator how to select them.
    int rowsForBatchEdit();

Q_SIGNALS:
    // Once per showing, when the installation asks for the reminders after login.
    void remindersDue();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showOperator();
    void connectCommands();
    void setUpGrids();
    void setUpSearchBar();
    void buildTree();
    void treeChanged();
    void fieldChanged();
    void completeKeyword();
    void search();
    void leaveAmount();
    void openList(const QString &sql, const QVariantList &values = {});
    void deleteContracts();
    void exportList();
    void saveTreeWidth();
    void tick();
    bool guarded(const std::function<void()> &work);

    Ui::TfrmMain *ui;
    TDM &m_dm;
    QLabel *m_panels[6];
    QTimer m_clock;
    TDBGridToExcel *m_export;
    // Set when the server ordered this workstation off: closing then asks nothing.
    bool m_skipExitQuestion = false;
};
