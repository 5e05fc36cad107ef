/*
 * Shows the contracts awaiting a decision and passes the operator's agreement or rejection on to
 * the approval functions. The constructor ties the grid to m_list, gives the list its database and
 * only then loads it. Both decision buttons go through decide(), which acts on the list's current
 * row and ends by loading the list anew.
 */
#include "client/queries/Tfrmspdb.h"

#include "client/foundation/datagrid.h"
#include "client/foundation/datamodule.h"
#include "common/db/approval.h"
#include "common/text/trim.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmspdb.h"

Tfrmspdb::Tfrmspdb(TDM &dm, QWidget *parent) : QDialog(parent), ui(new Ui::Tfrmspdb), m_dm(dm)
{
    ui->setupUi(this);
    ui->DBGridEh1->setDataset(&m_list);
    ui->DBGridEh1->setColumns({DataGrid::Column::of("htbh", "合同编号", DataGrid::Footer::Count),
                               DataGrid::Column::of("htmc", "合同名称", DataGrid::Footer::None, 200),
                               DataGrid::Column::of("htje", "合同金额", DataGrid::Footer::Sum),
                               DataGrid::Column::of("bzmc", "审批步骤"), DataGrid::Column::of("tjr", "提交人"),
                               DataGrid::Column::of("tjsj", "提交时间", DataGrid::Footer::None, 140)});
    connect(ui->BtnAgree, &QPushButton::clicked, this, [this] { decide(true); });
    connect(ui->BtnReject, &QPushButton::clicked, this, [this] { decide(false); });
    connect(ui->BtnRefresh, &QPushButton::clicked, this, &Tfrmspdb::refresh);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    m_list.setDatabase(&m_dm.db());
    refresh();
}

Tfrmspdb::~Tfrmspdb() = default;

void Tfrmspdb::refresh()
{
    guarded(this, [this] {
        const BusyCursor busy;
        const BoundQuery query = approval::pendingList(m_dm.db());
        m_list.open(query.sql, query.values);
    });
}

// A rejection says why; an approval may go without a word.
void Tfrmspdb::decide(bool agree)
{
    // Without a current row there is no contract or step to read further down.
    if (m_list.rowCount() == 0 || m_list.currentRow() < 0) {
        Msg::information(this, QStringLiteral("没有待审批的合同！"));
        return;
    }
    // Trimmed before the test, so a comment of nothing but blanks does not count as a reason.
    const QString comment = trimBlanks(ui->Memoyj->toPlainText());
    if (!agree && comment.isEmpty()) {
        Msg::information(this, QStringLiteral("请填写驳回的理由！"));
        ui->Memoyj->setFocus();
        return;
    }
    // Contract and step are read before refresh() replaces the rows they come from.
    const qint64 contract = m_list.field(QStringLiteral("htid")).toLongLong();
    const int step = m_list.field(QStringLiteral("xh")).toInt();
    // The typed comment is cleared only when this succeeds, so after a failure it is still there
    // for another try.
    const bool done = guarded(this, [&] { approval::decide(m_dm.db(), contract, step, agree, comment); });
    if (done)
        ui->Memoyj->clear();
    // Runs after a failed decision too, so the grid does not go on showing rows read before the
    // attempt.
    refresh();
}
