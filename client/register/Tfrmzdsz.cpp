/*
 * Lists the rows of `zdsz` in a grid with each spare column's original and current name.
 * Double-clicking a row or the modify button opens the edit window on the dataset's current row.
 * Restoring walks the rows and gives each its `old_name` through the same `renameCustomField`.
 * Both paths share `m_names`, so its current row decides which name changes.
 */
#include "client/register/Tfrmzdsz.h"

#include "client/register/Tfrmzdsz_edit.h"

#include "client/foundation/datagrid.h"
#include "client/foundation/datamodule.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmzdsz.h"

#include <QTableView>

Tfrmzdsz::Tfrmzdsz(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmzdsz), m_dm(dm), m_names(&dm.db(), QStringLiteral("zdsz"))
{
    ui->setupUi(this);
    DataGrid::Column original, current;
    original.field = QStringLiteral("old_name");
    original.title = QStringLiteral("原字段名称");
    original.width = 150;
    current.field = QStringLiteral("new_name");
    current.title = QStringLiteral("现字段名称");
    current.width = 150;
    ui->DBGrid1->setDataset(&m_names);
    ui->DBGrid1->setColumns({original, current});
    connect(ui->DBGrid1->view(), &QTableView::doubleClicked, this, &Tfrmzdsz::modify);
    connect(ui->ModifyBtn, &QPushButton::clicked, this, &Tfrmzdsz::modify);
    connect(ui->MorenBtn, &QPushButton::clicked, this, &Tfrmzdsz::restoreDefaults);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    guarded(this, [this] { m_names.open(QStringLiteral("select * from zdsz order by id")); });
}

Tfrmzdsz::~Tfrmzdsz() = default;

void Tfrmzdsz::modify()
{
    if (!m_names.isOpen() || m_names.isEmpty()) {
        Msg::information(this, QStringLiteral("表格内没有要修改的数据！"));
        return;
    }
    Tfrmzdsz_edit(m_dm, m_names, this).exec();
}

void Tfrmzdsz::restoreDefaults()
{
    // a failed restore leaves the names as the database keeps them
    const bool restored = guarded(this, [this] {
        const BusyCursor busy;
        Database &db = m_dm.db();
        // Spans the whole loop: it commits only after the last row, so a failure at one row takes
        // the earlier renames back too.
        Transaction tx(db);
        // `renameCustomField` works on the current row, so the loop has to move it; the user's
        // selection is put back afterwards.
        const int current = m_names.currentRow();
        for (int row = 0; row < m_names.count(); ++row) {
            m_names.setCurrentRow(row);
            renameCustomField(db, m_names, m_names.field(QStringLiteral("old_name")).toString());
        }
        m_names.setCurrentRow(current);
        tx.commit();
    });
    // After a failure the dataset may still show names the rollback undid, so the same query is
    // run again.
    if (restored)
        Msg::information(this, QStringLiteral("所有的字段名称已恢复为默认值！"));
    else
        guarded(this, [this] { m_names.open(m_names.sql()); });
}
