/*
 * Shows an operator's permissions as a tree of check boxes and writes them back. The list from
 * permissions() drives it all: buildTree() makes a leaf for each entry and stores the database
 * column in it, load() sets the marks from the operator's row, and grant() saves the checked
 * columns. load() and grant() find the leaves by column through itemOf().
 */
#include "client/foundation/Tfrmsetquanxian.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/loginsupport.h"
#include "common/db/permissions.h"
#include "common/db/seed.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmsetquanxian.h"

namespace {

// Item data role under which a leaf keeps its column name; group nodes have nothing stored there.
constexpr int ColumnRole = Qt::UserRole + 1;

}  // namespace

Tfrmsetquanxian::Tfrmsetquanxian(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmsetquanxian), m_dm(dm), m_operators(&dm.db(), QStringLiteral("operator"))
{
    ui->setupUi(this);
    // Must come before the first load(), which uses the result of itemOf() without a null test and
    // so needs a leaf for each permission.
    buildTree();
    showOperators(ui->DBGrid1, m_operators, QStringLiteral("操作员名称"));
    // The permissions shown are always those of the selected operator, however it was selected,
    // so that granting saves them for the operator the question names.
    connect(&m_operators, &Dataset::currentRowChanged, this, &Tfrmsetquanxian::load);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfrmsetquanxian::grant);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    if (!m_operators.isEmpty()) {
        ui->DBGrid1->selectRow(0);
        load();  // the first operator is current already: no change to follow
    }
}

Tfrmsetquanxian::~Tfrmsetquanxian() = default;

void Tfrmsetquanxian::buildTree()
{
    QTreeWidgetItem *group = nullptr;
    for (const Permission &p : permissions()) {
        const QString groupName = QString::fromUtf8(p.group);
        // A new group starts whenever the name differs from the entry before, so the entries of a
        // group must stand together: A, A, B gives two nodes, A, B, A gives three.
        if (!group || group->text(0) != groupName) {
            group = new QTreeWidgetItem(ui->RzCheckTree, {groupName});
            // With auto-tristate the group's box follows its leaves, and a click on it checks or
            // clears them all.
            group->setFlags(group->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            group->setExpanded(true);
        }
        auto *item = new QTreeWidgetItem(group, {QString::fromUtf8(p.caption)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(0, ColumnRole, QLatin1String(p.column));
        // An item shows a check box only after a state has been set, even an unchecked one.
        item->setCheckState(0, Qt::Unchecked);
    }
}

QTreeWidgetItem *Tfrmsetquanxian::itemOf(const QString &column) const
{
    for (QTreeWidgetItemIterator it(ui->RzCheckTree); *it; ++it) {
        if ((*it)->data(0, ColumnRole).toString() == column)
            return *it;
    }
    return nullptr;
}

void Tfrmsetquanxian::load()
{
    const QString name = m_operators.field(QStringLiteral("czy")).toString();
    BusyCursor busy;
    try {
        // One query reads all the columns: for two entries a and b it is "select a, b from
        // operator where czy=?", with the name bound to the mark.
        QStringList columns;
        for (const Permission &p : permissions())
            columns << QLatin1String(p.column);
        // the names come from the fixed list
        QSqlQuery row = m_dm.db().exec(
            QStringLiteral("select %1 from operator where czy=?").arg(columns.join(QStringLiteral(", "))), {name});
        // An operator deleted meanwhile gives no row; the boxes are then all cleared instead of
        // keeping the marks of the one shown before.
        const bool found = row.next();
        for (const Permission &p : permissions())
            itemOf(QLatin1String(p.column))
                ->setCheckState(0, found && row.value(p.column).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
    } catch (const DbError &e) {
        Msg::error(this, e.text());
    }
}

void Tfrmsetquanxian::grant()
{
    if (m_operators.isEmpty())
        return;
    const QString name = m_operators.field(QStringLiteral("czy")).toString();
    if (name == QString::fromUtf8(AdministratorName)) {
        Msg::warning(this, QStringLiteral("不能给超级用户——系统管理员授权！"), QStringLiteral("提示"));
        return;
    }
    if (!Msg::question(this, QStringLiteral("确实要给操作员【") + name + QStringLiteral("】授权吗？")))
        return;
    QStringList granted;
    for (const Permission &p : permissions()) {
        if (itemOf(QLatin1String(p.column))->checkState(0) == Qt::Checked)
            granted << QLatin1String(p.column);
    }
    bool written = false;
    try {
        // Ends with the try block, so the busy cursor is gone before a message box opens, the one
        // in the catch included.
        BusyCursor busy;
        written = operators::setPermissions(m_dm.db(), name, granted);
    } catch (const DbError &e) {
        Msg::error(this, e.text());
        return;
    }
    if (!written) {
        Msg::error(this, QStringLiteral("操作员【") + name + QStringLiteral("】不存在，可能已经被其它客户端删除！"),
                   QStringLiteral("授权失败"));
        return;
    }
    Msg::information(this, QStringLiteral("该操作员授权成功！"), QStringLiteral("提醒"));
}
