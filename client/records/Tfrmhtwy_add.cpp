/*
 * Sets up the shared dispute editor for breaches of contract, differing from the claim form in its
 * fields, texts and checking order. The constructor creates the form, ties its fields to their
 * columns and last starts the editor with the amount, the cause and the two dates; no other
 * behaviour is added here.
 */
#include "client/records/Tfrmhtwy_add.h"

#include "common/widgets/entermovesfocus.h"
#include "ui_Tfrmhtwy_add.h"

namespace {

// The messages are matched by position, so one put in the wrong place would appear for another
// case.
const DisputeEditor::Setup Breaches{
    {
        "合同违约--新增",
        "合同违约--修改",
        RecordEditor::Numbering{"Edtwybh", RecordEditor::numbersOf(RecordKind::Breach), "Edtdfdsr",
                                "合同违约编号重复，请检查！", "违约编号重复，请检查！"},
        true,
        nullptr,
    },
    {"请填写违约编号！", "违约编号中不能出现引号！", "请填写违约原因！", "违约金额栏里输入的不是货币型数据！请检查。",
     "该合同违约信息录入成功！", "该合同违约信息修改成功！"},
    DisputeEditor::Order::CauseFirst,
};

}  // namespace

Tfrmhtwy_add::Tfrmhtwy_add(TDM &dm, Dataset &records, RecordMode mode, QWidget *parent)
    : DisputeEditor(dm, records, mode, Breaches, parent), ui(new Ui::Tfrmhtwy_add)
{
    ui->setupUi(this);
    using Kind = FormBinding::Kind;
    binding().bind(ui->Edtdfdsr, QStringLiteral("dfdsr"), Kind::Text);
    binding().bind(ui->Cmbhtjd, QStringLiteral("htjd"), Kind::Combo);
    binding().bind(ui->Edtwyje, QStringLiteral("wyje"), Kind::Money);
    binding().bind(ui->Edtwyyy, QStringLiteral("wyyy"), Kind::Text);
    binding().bind(ui->Edtclcx, QStringLiteral("clcx"), Kind::Text);
    binding().bind(ui->Edtcljg, QStringLiteral("cljg"), Kind::Text);
    // a date emptied by a change is stored empty, not kept as it was
    binding().bind(ui->DTStart, QStringLiteral("wyksrq"), Kind::Date);
    binding().bind(ui->DTEnd, QStringLiteral("wyjsrq"), Kind::Date);
    binding().bind(ui->Edtbz, QStringLiteral("bz"), Kind::Text);
    EnterMovesFocus::chain(
        {ui->Edtwybh, ui->Edtdfdsr, ui->Cmbhtjd, ui->Edtwyje, ui->Edtwyyy, ui->Edtclcx, ui->Edtcljg});
    // Unlike a claim, a breach has a start and an end date, and both are handed to the base here.
    startDispute(ui->Edtwyje, ui->Edtwyyy, {ui->DTStart, ui->DTEnd});
}

// Defined where the Ui class is complete, as the unique_ptr needs to delete it.
Tfrmhtwy_add::~Tfrmhtwy_add() = default;
