/*
 * Runs the window of a classification tree, with its texts, table and refusals taken from a
 * TreeDef. Buttons and popup items lead to the same handlers, which act on the tree's current
 * item, ask treestore about the database and leave naming to TreeNameForm. The purpose given at
 * construction decides whether a node can be chosen; a chosen name is kept in m_chosen and handed
 * out by pick() once the window is accepted. The TreeDef and TDM are held by reference and must
 * outlive the window.
 */
#include "client/reference/treewindow.h"

#include "client/foundation/classtree.h"
#include "client/foundation/datamodule.h"
#include "client/foundation/permission.h"
#include "client/foundation/share.h"
#include "client/reference/treenameform.h"
#include "client/reference/treestore.h"
#include "common/db/operators.h"
#include "common/widgets/chooser.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_treewindow.h"

#include <QAction>
#include <QLineEdit>
#include <QTreeWidget>

TreeWindow::TreeWindow(const TreeDef &def, TDM &dm, TreePurpose purpose, QWidget *parent)
    : QDialog(parent), ui(new Ui::TreeWindow), m_def(def), m_dm(dm), m_purpose(purpose)
{
    ui->setupUi(this);
    setObjectName(QLatin1String(def.windowName));
    applyTexts();
    ui->TreeView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->TreeView1->addActions({ui->pop_Addlb, ui->pop_Edtlb, ui->pop_Deletelb});
    // Turns a member function into a slot that runs inside guarded(), so a button and its popup
    // twin behave alike and a DbError from a handler does not escape into Qt's event loop.
    const auto run = [this](void (TreeWindow::*handler)()) {
        return [this, handler] { guarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(ui->BtnAddlb, &QPushButton::clicked, this, run(&TreeWindow::addNode));
    connect(ui->pop_Addlb, &QAction::triggered, this, run(&TreeWindow::addNode));
    connect(ui->BtnEdtlb, &QPushButton::clicked, this, run(&TreeWindow::modifyNode));
    connect(ui->pop_Edtlb, &QAction::triggered, this, run(&TreeWindow::modifyNode));
    connect(ui->BtnDeletelb, &QPushButton::clicked, this, run(&TreeWindow::deleteNode));
    connect(ui->pop_Deletelb, &QAction::triggered, this, run(&TreeWindow::deleteNode));
    connect(ui->BtnSelect, &QPushButton::clicked, this, run(&TreeWindow::choose));
    connect(ui->TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_purpose != TreePurpose::Maintain)
            guarded(this, [this] { choose(); });
    });
    connect(ui->Edtsearch, &QLineEdit::textChanged, this,
            [this](const QString &text) { guarded(this, [this, text] { search(text); }); });
    connect(ui->BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    guarded(this, [this] {
        rebuild();
        applyMode();
    });
}

TreeWindow::~TreeWindow() = default;

void TreeWindow::applyTexts()
{
    setWindowTitle(QString::fromUtf8(m_def.caption));
    ui->LblSearch->setText(QString::fromUtf8(m_def.searchLabel));
    ui->Edtsearch->setToolTip(QString::fromUtf8(m_def.searchHint));
    ui->Lblhint->setText(QString::fromUtf8(m_def.doubleClickHint));
    ui->pop_Addlb->setText(QString::fromUtf8(m_def.popupAdd));
    ui->pop_Edtlb->setText(QString::fromUtf8(m_def.popupModify));
    ui->pop_Deletelb->setText(QString::fromUtf8(m_def.popupDelete));
}

// Choosing shows the hint and the select button; a tree guarded by a permission offers its
// changes only to operators who have it.
void TreeWindow::applyMode()
{
    const bool choosing = m_purpose != TreePurpose::Maintain;
    ui->Lblhint->setVisible(choosing);
    ui->BtnSelect->setVisible(m_def.selectButton);
    ui->BtnSelect->setEnabled(choosing);
    // A tree without an editPermission can be changed by everyone, and the database is then not
    // asked at all.
    const bool mayChange = !m_def.editPermission ||
        operators::isAllowed(m_dm.db(), share::current_czy, QLatin1String(m_def.editPermission));
    for (QWidget *button : {ui->BtnAddlb, ui->BtnEdtlb, ui->BtnDeletelb})
        button->setEnabled(mayChange);
    for (QAction *item : {ui->pop_Addlb, ui->pop_Edtlb, ui->pop_Deletelb})
        item->setEnabled(mayChange);
}

void TreeWindow::rebuild()
{
    classtree::fill(ui->TreeView1, m_dm.db(), m_def);
}

// Runs at each change of the search text. When nothing matches, the current node stays selected.
void TreeWindow::search(const QString &typed)
{
    const QString text = typed.trimmed();
    if (share::substringCount(text, QStringLiteral("'")) > 0) {
        Msg::warning(this, QString::fromUtf8(m_def.quoteInSearch), QStringLiteral("失败"));
        ui->Edtsearch->setFocus();
        return;
    }
    if (QTreeWidgetItem *node = classtree::find(ui->TreeView1, m_dm.db(), m_def, text))
        ui->TreeView1->setCurrentItem(node);
}

// For a rename the node must have a parent, because its text is read without a check;
// changeableNode() ensures this by refusing the root.
bool TreeWindow::openNameForm(bool add, QTreeWidgetItem *node)
{
    const QTreeWidgetItem *parentNode = add ? node : node->parent();
    TreeNameForm form(m_def, m_dm, {add, parentNode->text(0), add ? QString() : node->text(0)}, this);
    if (form.exec() != QDialog::Accepted)
        return false;
    // A new node needs the tree read again, while a rename only changes the text of the existing
    // item, which keeps the selection and the expanded branches.
    if (add)
        rebuild();
    else
        node->setText(0, form.savedName());
    return true;
}

void TreeWindow::addNode()
{
    if (QTreeWidgetItem *node = ui->TreeView1->currentItem())
        openNameForm(true, node);
}

// The two lambdas show their own message and return whether they refused. The definition decides
// which goes first, and the short circuit means that at most one message appears. With no current
// item in a filled table neither refuses, and the result is a silent nullptr.
QTreeWidgetItem *TreeWindow::changeableNode(const char *nothingThere, const char *rootRefused)
{
    QTreeWidgetItem *node = ui->TreeView1->currentItem();
    const auto refuseRoot = [&] {
        const bool isRoot = node && !node->parent();
        if (isRoot)
            Msg::error(this, QString::fromUtf8(rootRefused));
        return isRoot;
    };
    const auto refuseEmpty = [&] {
        const bool empty = treestore::nodeCount(m_dm.db(), m_def) == 0;
        if (empty)
            Msg::information(this, QString::fromUtf8(nothingThere));
        return empty;
    };
    const bool refused = m_def.emptyTableCheckedFirst ? refuseEmpty() || refuseRoot() : refuseRoot() || refuseEmpty();
    return refused ? nullptr : node;
}

void TreeWindow::modifyNode()
{
    if (QTreeWidgetItem *node = changeableNode(m_def.nothingToModify, m_def.rootModify))
        openNameForm(false, node);
}

void TreeWindow::deleteNode()
{
    QTreeWidgetItem *node = changeableNode(m_def.nothingToDelete, m_def.rootDelete);
    if (!node)
        return;
    const QString name = node->text(0);
    // The database is asked rather than the item, so children added elsewhere since the tree was
    // filled also block the deletion.
    if (treestore::hasChildren(m_dm.db(), m_def, name)) {
        Msg::error(this, QString::fromUtf8(m_def.hasChildren));
        return;
    }
    if (!Msg::question(this, QString::fromUtf8(m_def.deleteQuestion) + name + QStringLiteral("】吗？")))
        return;
    // The row goes first: if this throws, the item stays in the tree and still matches the table.
    // Deleting a QTreeWidgetItem also takes it out of its widget.
    treestore::remove(m_dm.db(), m_def, name);
    delete node;
}

void TreeWindow::choose()
{
    const QTreeWidgetItem *node = ui->TreeView1->currentItem();
    if (!node)
        return;
    // A definition without a rootChoose text allows the root to be chosen like any other node.
    if (!node->parent() && m_def.rootChoose) {
        Msg::error(this, QString::fromUtf8(m_def.rootChoose));
        return;
    }
    m_chosen = node->text(0);
    accept();
}

void addTreeChooser(QLineEdit *field, TDM &dm, Tree tree, TreePurpose purpose, const char *permission,
                    const QString &toolTip)
{
    // The lambda copies the permission pointer, not its characters, and keeps a reference to dm,
    // so both must live as long as the field. With the field as context object, the connection
    // ends when the field is destroyed.
    QObject::connect(addChooser(field, toolTip), &QAction::triggered, field, [=, &dm] {
        QWidget *window = field->window();
        if (!permitted(window, dm.db(), permission))
            return;
        if (const auto chosen = TreeWindow::pick(tree, purpose, window, dm))
            field->setText(*chosen);
    });
}

std::optional<QString> TreeWindow::pick(Tree tree, TreePurpose purpose, QWidget *parent, TDM &dm)
{
    TreeWindow window(treeDef(tree), dm, purpose, parent);
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    // chosen() returns a reference into the local window; the optional takes a copy before the
    // window is destroyed.
    return window.chosen();
}

void TreeWindow::maintain(Tree tree, QWidget *parent, TDM &dm)
{
    TreeWindow window(treeDef(tree), dm, TreePurpose::Maintain, parent);
    window.exec();
}
