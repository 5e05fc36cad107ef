/*
 * Lists the contract layouts and opens the chosen one for design or preview. The row in ListBox1
 * is also the index into contractprints::all(), and both slots get it through chosen() and stop at
 * -1. The data comes from the current contract of the main list, read when the button is pressed.
 */
#include "client/register/Tfrmreportdesigner.h"

#include "client/foundation/datamodule.h"
#include "client/output/reportdesigner.h"
#include "client/register/contractprints.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmreportdesigner.h"

#include <QPushButton>

Tfrmreportdesigner::Tfrmreportdesigner(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmreportdesigner), m_dm(dm)
{
    ui->setupUi(this);
    // Added in the order of all() and left unsorted, because design() and preview() use the row as
    // an index into it.
    for (const ContractPrint &print : contractprints::all())
        ui->ListBox1->addItem(QString::fromUtf8(print.title));
    connect(ui->BtnDesigner, &QPushButton::clicked, this, &Tfrmreportdesigner::design);
    connect(ui->BtnPreview, &QPushButton::clicked, this, &Tfrmreportdesigner::preview);
    connect(ui->BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    // arrows choose, Enter or a double-click previews
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, &Tfrmreportdesigner::preview);
    ui->ListBox1->setFocus();
}

Tfrmreportdesigner::~Tfrmreportdesigner() = default;

// A list can have a current item that is not selected, so both are required before a row counts as
// chosen.
int Tfrmreportdesigner::chosen(const QString &refusal)
{
    const int row =
        ui->ListBox1->currentItem() && ui->ListBox1->currentItem()->isSelected() ? ui->ListBox1->currentRow() : -1;
    if (row < 0)
        Msg::information(this, refusal, QStringLiteral("提醒"));
    return row;
}

void Tfrmreportdesigner::design()
{
    const int row = chosen(QStringLiteral("请在列表内选择要设计的报表！"));
    if (row < 0)
        return;
    const ContractPrint &print = contractprints::all()[size_t(row)];
    // Lives until the designer call returns, since the report handed to it comes from this object.
    contractprints::PrintData printed(m_dm.db());
    // the preview beside the text shows the current contract, or no contract at all
    if (guarded(this, [&] { printed.open(print, contractprints::currentContract(m_dm.UniQry1())); }))
        ReportDesigner::edit(this, contractprints::layoutFile(print), printed.report());
}

void Tfrmreportdesigner::preview()
{
    const int row = chosen(QStringLiteral("请在列表内选择要预览的报表！"));
    if (row < 0)
        return;
    contractprints::run(this, m_dm.db(), m_dm.UniQry1(), contractprints::all()[size_t(row)],
                        contractprints::Purpose::Preview);
}
