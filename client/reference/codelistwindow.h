#pragma once
#include "client/reference/codeentrywindow.h"
#include "common/db/codelists.h"
#include "common/db/dataset.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>

namespace Ui {
class CodeListWindow;
}
class Database;
class QComboBox;
class QModelIndex;
class TDBGridToExcel;
class TDM;

// What the contract editor gets from a list opened for choosing: the chosen name, and every name
// of the list in the order the grid showed them (the pick list's new items).
struct CodePick
{
    QString chosen;
    QStringList names;
};

// Opens a code list for maintenance (the menu "基础数据(&B)"). The caller asks the list's
// permission column (codelists::of(list).permission) first, as the main window's commands do.
void openCodeList(QWidget *parent, TDM &dm, CodeList list);
// Opens a code list for choosing (the contract editor's buttons beside its pick lists), after
// asking the list's permission; nullopt when refused, closed without a choice, or for a list that
// offers no choice (contract status).
std::optional<CodePick> pickCode(QWidget *parent, TDM &dm, CodeList list);
// A pick list's items: the names of the list in id order; the box is left empty. Throws DbError.
void fillPickList(QComboBox *combo, Database &db, CodeList list);
// The same from any query whose first column gives the names.
void fillPickList(QComboBox *combo, Database &db, const QString &sql);

// The list window of one code list: toolbar and grid, entries added, modified and deleted through
// the edit window, the list exported, and, when opened for choosing, an entry chosen. Named and
// worded by the list's definition.
class CodeListWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Purpose { Maintain, Choose };

    CodeListWindow(TDM &dm, CodeList list, Purpose purpose, QWidget *parent = nullptr);
    ~CodeListWindow() override;

    const std::optional<CodePick> &picked() const { return m_picked; }

private:
    void setUpGrid();
    void openList();
    // True, after telling the operator, when the list holds nothing to act on.
    bool refusedEmpty(const QString &text);
    void add();
    void modify();
    void remove();
    void exportList();
    void choose();
    void rowDoubleClicked(const QModelIndex &index);
    void openEntry(CodeEntryWindow::Mode mode);
    void followCurrentRow(int row);

    std::unique_ptr<Ui::CodeListWindow> ui;
    TDM &m_dm;
    const CodeListDef &m_def;
    Dataset m_entries;
    TDBGridToExcel *m_export;
    std::optional<CodePick> m_picked;
};
