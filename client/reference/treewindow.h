#pragma once
#include "common/db/treedefs.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class TreeWindow;
}
class QLineEdit;
class TDM;
class QTreeWidgetItem;

// Why a tree window opens: for maintenance from the main menu, or to choose a node for one of
// the forms that need a class or project. The chooser writes the chosen name into its own field.
enum class TreePurpose {
    Maintain,
    ContractEditor,  // contract class or project of a contract
    BatchEdit,       // contract class of the batch class edit
    ChangeBefore,    // value before a change of class or project
    ChangeAfter,     // value after it
    PartnerEditor,   // class of a partner
};

// The window of one classification tree (Tfrmdwfl, Tfrmhtfl, Tfrmxmgl): add under the selected
// node, rename, delete, search, and in a choosing mode choose a node. What differs between the
// trees comes from their TreeDef.
class TreeWindow : public QDialog
{
    Q_OBJECT
public:
    TreeWindow(const TreeDef &def, TDM &dm, TreePurpose purpose, QWidget *parent = nullptr);
    ~TreeWindow() override;

    // The name chosen (the window then closes accepted); empty until a node is chosen.
    const QString &chosen() const { return m_chosen; }

    // Opens the tree to choose a node; the chosen name, or nullopt when the window was left.
    static std::optional<QString> pick(Tree tree, TreePurpose purpose, QWidget *parent, TDM &dm);
    // Opens the tree for maintenance.
    static void maintain(Tree tree, QWidget *parent, TDM &dm);

private:
    void applyTexts();
    void applyMode();
    void rebuild();
    void search(const QString &text);
    void addNode();
    void modifyNode();
    void deleteNode();
    void choose();
    // The selected node when it may be changed; the refusal shown and nullptr otherwise.
    QTreeWidgetItem *changeableNode(const char *nothingThere, const char *rootRefused);
    bool openNameForm(bool add, QTreeWidgetItem *node);

    std::unique_ptr<Ui::TreeWindow> ui;
    const TreeDef &m_def;
    TDM &m_dm;
    TreePurpose m_purpose;
    QString m_chosen;
};

// A field filled by choosing a node of `tree` (the field's chooser button, or F4): `permission`
// is asked first, and the chosen name goes into the field.
void addTreeChooser(QLineEdit *field, TDM &dm, Tree tree, TreePurpose purpose, const char *permission,
                    const QString &toolTip);

// One tree window per tree, as openers name them.
template <Tree Which> class TreeWindowOf : public TreeWindow
{
public:
    explicit TreeWindowOf(TDM &dm, TreePurpose purpose = TreePurpose::Maintain, QWidget *parent = nullptr)
        : TreeWindow(treeDef(Which), dm, purpose, parent)
    {}
    static std::optional<QString> pick(QWidget *parent, TDM &dm, TreePurpose purpose)
    {
        return TreeWindow::pick(Which, purpose, parent, dm);
    }
    static void maintain(QWidget *parent, TDM &dm) { TreeWindow::maintain(Which, parent, dm); }
};

using Tfrmdwfl = TreeWindowOf<Tree::PartnerClasses>;
using Tfrmhtfl = TreeWindowOf<Tree::ContractClasses>;
using Tfrmxmgl = TreeWindowOf<Tree::Projects>;
