/*
 * Sets up the shared dispute editor for claims: the constructor hands over titles, numbering and
 * messages, ties the fields to their columns and then starts the editor with the amount and cause
 * fields. Its only behaviour of its own is that a new claim is dated today.
 */
#include "client/records/Tfrmhtsp_add.h"

#include "common/widgets/entermovesfocus.h"
#include "ui_Tfrmhtsp_add.h"

#include <QDate>

namespace {

// The messages are matched by position, so their order must stay.
const DisputeEditor::Setup Claims{
    {
        "合同索赔--新增",
        "合同索赔--修改",
        RecordEditor::Numbering{"Edtspbh", RecordEditor::numbersOf(RecordKind::Claim), "DTsprq",
                                "合同索赔编号重复，请检查！", "索赔编号重复，请检查！"},
        true,
        nullptr,
    },
    {"请填写索赔编号！", "索赔编号中不能出现引号！", "请填写索赔原因！", "索赔金额栏里输入的不是货币型数据！请检查。",
     "该合同索赔信息录入成功！", "该合同索赔信息修改成功！"},
    DisputeEditor::Order::AmountFirst,
};

}  // namespace

Tfrmhtsp_add::Tfrmhtsp_add(TDM &dm, Dataset &records, RecordMode mode, QWidget *parent)
    : DisputeEditor(dm, records, mode, Claims, parent), ui(new Ui::Tfrmhtsp_add)
{
    ui->setupUi(this);
    using Kind = FormBinding::Kind;
    binding().bind(ui->DTsprq, QStringLiteral("sprq"), Kind::Date);
    binding().bind(ui->Edtspyj, QStringLiteral("spyj"), Kind::Text);
    binding().bind(ui->Edtspfs, QStringLiteral("spfs"), Kind::Text);
    binding().bind(ui->Edtspje, QStringLiteral("spje"), Kind::Money);
    binding().bind(ui->Edtspyy, QStringLiteral("spyy"), Kind::Text);
    binding().bind(ui->Edtbz, QStringLiteral("bz"), Kind::Text);
    EnterMovesFocus::chain({ui->Edtspbh, ui->DTsprq, ui->Edtspyj, ui->Edtspfs, ui->Edtspje, ui->Edtspyy});
    // Comes after the bindings. The list is empty because a claim has no period; its single date
    // is filled by showEmpty().
    startDispute(ui->Edtspje, ui->Edtspyy, {});
}

Tfrmhtsp_add::~Tfrmhtsp_add() = default;

void Tfrmhtsp_add::showEmpty()
{
    // The base goes first, so that today's date is what remains.
    DisputeEditor::showEmpty();
    ui->DTsprq->setDate(QDate::currentDate());
}
