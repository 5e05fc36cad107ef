#include "client/register/Tfrmeditzrbmbatch.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/namecompletion.h"
#include "client/reference/codelistwindow.h"
#include "common/db/namelists.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmeditzrbmbatch.h"

namespace {

const BatchEditWindow::Texts DepartmentTexts = {"请选择要修改成的责任部门！", "个合同分类全部修改成新的责任部门：",
                                                "责任部门批量修改成功！"};

}  // namespace

Tfrmeditzrbmbatch::Tfrmeditzrbmbatch(TDM &dm, const QStringList &numbers, QWidget *parent)
    : BatchEditWindow(dm, contractlist::BatchColumn::Department, DepartmentTexts, numbers, parent),
      ui(new Ui::Tfrmeditzrbmbatch)
{
    ui->setupUi(this);
    setUp(ui->Lblhtcount, ui->BtnSave, ui->BtnExit);
    guarded(this, [this] { fillPickList(ui->Cmbzrbm, m_dm.db(), CodeList::Department); });
    // a short code or part of a name becomes the department's name
    namecompletion::install(ui->Cmbzrbm, m_dm, namecompletion::of(namelists::of(CodeList::Department)),
                            QStringLiteral("输入的责任部门名称中不能带有引号！"));
}

Tfrmeditzrbmbatch::~Tfrmeditzrbmbatch() = default;

QString Tfrmeditzrbmbatch::value() const
{
    return ui->Cmbzrbm->currentText();
}

QWidget *Tfrmeditzrbmbatch::valueControl() const
{
    return ui->Cmbzrbm;
}

// Refuses a name holding a single quote, puts the focus back in the box and returns false; other
// text passes, an empty one included. This check stands apart from the quote refusal given to the
// name completion in the constructor.
bool Tfrmeditzrbmbatch::acceptable(const QString &department)
{
    if (!department.contains(u'\''))
        return true;
    Msg::information(this, QStringLiteral("输入的责任部门名称中不能出现引号！"));
    ui->Cmbzrbm->setFocus();
    return false;
}
