#include "client/register/Tfrmfieldviewset.h"

#include "client/foundation/datamodule.h"
#include "common/db/database.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmfieldviewset.h"

#include <QAction>
#include <QListWidget>
#include <QSqlQuery>

namespace {

// Columns the grid cannot do without.
const QStringList Mandatory = {QStringLiteral("合同编号"), QStringLiteral("合同名称")};
const QString NothingHidden = QStringLiteral("没有待选的不显示字段！");

// Builds an item without a parent list; the caller's addItem hands it over to CheckList. It starts
// unchecked, so a title just hidden is not brought back by the next showChecked().
QListWidgetItem *hiddenItem(const QString &title)
{
    auto *item = new QListWidgetItem(title);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

}  // namespace

Tfrmfieldviewset::Tfrmfieldviewset(TDM &dm, QWidget *parent) : QDialog(parent), ui(new Ui::Tfrmfieldviewset), m_dm(dm)
{
    ui->setupUi(this);
    auto *all = new QAction(QStringLiteral("全部选中"), ui->CheckList);
    auto *none = new QAction(QStringLiteral("全部取消"), ui->CheckList);
    ui->CheckList->addActions({all, none});
    ui->CheckList->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(all, &QAction::triggered, this, [this] { checkAll(true); });
    connect(none, &QAction::triggered, this, [this] { checkAll(false); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, &Tfrmfieldviewset::hideSelected);
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, &Tfrmfieldviewset::hideSelected);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfrmfieldviewset::showChecked);
    connect(ui->Btnok, &QPushButton::clicked, this, &Tfrmfieldviewset::save);
    connect(ui->Btnclose, &QPushButton::clicked, this, &QDialog::reject);
    guarded(this, [this] { fill(); });
}

Tfrmfieldviewset::~Tfrmfieldviewset() = default;

void Tfrmfieldviewset::fill()
{
    QSqlQuery rows = m_dm.db().exec(QStringLiteral("select f_name, is_show from fieldshow order by index_id"));
    while (rows.next()) {
        const QString title = rows.value(0).toString();
        if (rows.value(1).toInt() == 1)
            ui->ListBox1->addItem(title);
        else
            ui->CheckList->addItem(hiddenItem(title));
    }
}

void Tfrmfieldviewset::hideSelected()
{
    if (ui->ListBox1->count() == 0) {
        Msg::information(this, QStringLiteral("没有选择已显示的字段！"));
        return;
    }
    // The selected items are gathered first because deleting one shifts the rows below it. The
    // mandatory titles are then tested before anything moves, so a selection that includes one of
    // them is refused whole.
    QList<QListWidgetItem *> chosen;
    for (int row = 0; row < ui->ListBox1->count(); ++row) {
        if (ui->ListBox1->item(row)->isSelected())
            chosen << ui->ListBox1->item(row);
    }
    for (const QListWidgetItem *item : chosen) {
        if (Mandatory.contains(item->text())) {
            Msg::warning(this, QStringLiteral("合同编号和合同名称为必须显示项，不能设置成不显示！"),
                         QStringLiteral("提醒"));
            return;
        }
    }
    for (QListWidgetItem *item : chosen) {
        ui->CheckList->addItem(hiddenItem(item->text()));
        // Deleting a QListWidgetItem also takes it out of its list, so no takeItem is needed here.
        delete item;
    }
}

void Tfrmfieldviewset::showChecked()
{
    if (ui->CheckList->count() == 0) {
        Msg::information(this, NothingHidden);
        return;
    }
    QStringList shown;
    // Walking from the last row up keeps the remaining indexes right while rows are taken out. The
    // titles are therefore collected in reverse: with A and C checked among A, B, C, the shown
    // list gains C and then A. That order is not saved, as save() writes only is_show.
    for (int row = ui->CheckList->count() - 1; row >= 0; --row) {
        if (ui->CheckList->item(row)->checkState() == Qt::Checked) {
            shown << ui->CheckList->item(row)->text();
            delete ui->CheckList->takeItem(row);
        }
    }
    ui->ListBox1->addItems(shown);
}

void Tfrmfieldviewset::checkAll(bool checked)
{
    if (ui->CheckList->count() == 0) {
        Msg::information(this, NothingHidden);
        return;
    }
    for (int row = 0; row < ui->CheckList->count(); ++row)
        ui->CheckList->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Updates fieldshow once per title, with 1 for the shown list and 0 for the hidden one, and
// commits after both lists are through. If guarded returns false the window stays open with the
// choices still in place.
void Tfrmfieldviewset::save()
{
    const bool saved = guarded(this, [this] {
        const BusyCursor busy;
        Database &db = m_dm.db();
        Transaction tx(db);
        const auto write = [&db](const QListWidget *list, int shown) {
            for (int row = 0; row < list->count(); ++row)
                db.exec(QStringLiteral("update fieldshow set is_show=? where f_name=?"),
                        {shown, list->item(row)->text()});
        };
        write(ui->ListBox1, 1);
        write(ui->CheckList, 0);
        tx.commit();
    });
    if (!saved)
        return;
    Msg::information(this, QStringLiteral("表格字段显示设置成功！"));
    accept();
}
