/*
 * Edits a dated note on how a contract is being carried out; the base class loads, stamps and
 * stores it. The constructor has to build the widgets, bind them and then call start(), which
 * finds widgets by name and calls showEmpty() for a new note.
 */
#include "client/records/Tfrmhtzxqk_add.h"

#include "client/foundation/datamodule.h"
#include "client/reference/codelistwindow.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "ui_Tfrmhtzxqk_add.h"

namespace {

const RecordEditor::Config ExecutionNotes{"新增合同执行情况", "修改合同执行情况", std::nullopt, false, "DTrq"};

}  // namespace

Tfrmhtzxqk_add::Tfrmhtzxqk_add(TDM &dm, Dataset &records, RecordMode mode, QWidget *parent)
    : RecordEditor(dm, records, mode, ExecutionNotes, parent), ui(new Ui::Tfrmhtzxqk_add)
{
    ui->setupUi(this);
    using Kind = FormBinding::Kind;
    binding().bind(ui->DTrq, QStringLiteral("rq"), Kind::Date);
    binding().bind(ui->Edtzxjd, QStringLiteral("zxjd"), Kind::Text);
    binding().bind(ui->Cmbzrr, QStringLiteral("zrr"), Kind::Combo);
    binding().bind(ui->Meohtzxqksm, QStringLiteral("htzxqksm"), Kind::Text);
    // The date and the progress field start separate Enter chains that meet at the description.
    EnterMovesFocus::chain({ui->DTrq, ui->Cmbzrr, ui->Meohtzxqksm});
    EnterMovesFocus::chain({ui->Edtzxjd, ui->Meohtzxqksm});
    guarded(this, [this] { fillPickList(ui->Cmbzrr, this->dm().db(), CodeList::ResponsiblePerson); });
    start();
}

Tfrmhtzxqk_add::~Tfrmhtzxqk_add() = default;

void Tfrmhtzxqk_add::showEmpty()
{
    // Runs again after each saved addition, so the next note starts from today too.
    ui->DTrq->setDate(QDate::currentDate());
}

QString Tfrmhtzxqk_add::savedText() const
{
    return adding() ? QStringLiteral("该合同执行情况信息录入成功！") : QStringLiteral("该合同执行情况信息修改成功！");
}
