#include "client/register/Tfrmedithtflbatch.h"

#include "client/foundation/datamodule.h"
#include "client/reference/treewindow.h"
#include "ui_Tfrmedithtflbatch.h"

namespace {

const BatchEditWindow::Texts ClassTexts = {"请选择要修改成的合同分类！", "个合同分类全部修改成新的合同分类：",
                                           "合同分类批量修改成功！"};

}  // namespace

Tfrmedithtflbatch::Tfrmedithtflbatch(TDM &dm, const QStringList &numbers, QWidget *parent)
    : BatchEditWindow(dm, contractlist::BatchColumn::Class, ClassTexts, numbers, parent), ui(new Ui::Tfrmedithtflbatch)
{
    ui->setupUi(this);
    setUp(ui->Lblhtcount, ui->BtnSave, ui->BtnExit);
    addTreeChooser(ui->Edthtfl, m_dm, Tree::ContractClasses, TreePurpose::BatchEdit, "base_htfl",
                   QStringLiteral("选择合同分类"));
}

Tfrmedithtflbatch::~Tfrmedithtflbatch() = default;

QString Tfrmedithtflbatch::value() const
{
    return ui->Edthtfl->text();
}

QWidget *Tfrmedithtflbatch::valueControl() const
{
    return ui->Edthtfl;
}
