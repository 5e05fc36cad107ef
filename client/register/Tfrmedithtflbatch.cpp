#include "client/register/Tfrmedithtflbatch.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/permission.h"
#include "client/reference/treewindow.h"
#include "common/widgets/chooser.h"
#include "ui_Tfrmedithtflbatch.h"

#include <QAction>

namespace {

const BatchEditWindow::Texts ClassTexts = {"请选择要修改成的合同分类！", "个合同分类全部修改成新的合同分类：",
                                           "合同分类批量修改成功！"};

}  // namespace

Tfrmedithtflbatch::Tfrmedithtflbatch(TDM &dm, const QStringList &numbers, QWidget *parent)
    : BatchEditWindow(dm, contractlist::BatchColumn::Class, ClassTexts, numbers, parent), ui(new Ui::Tfrmedithtflbatch)
{
    ui->setupUi(this);
    setUp(ui->Lblhtcount, ui->BtnSave, ui->BtnExit);
    connect(addChooser(ui->Edthtfl, QStringLiteral("选择合同分类")), &QAction::triggered, this,
            &Tfrmedithtflbatch::chooseClass);
}

Tfrmedithtflbatch::~Tfrmedithtflbatch()
{
    delete ui;
}

QString Tfrmedithtflbatch::value() const
{
    return ui->Edthtfl->text();
}

QWidget *Tfrmedithtflbatch::valueControl() const
{
    return ui->Edthtfl;
}

void Tfrmedithtflbatch::chooseClass()
{
    if (!permitted(this, m_dm.db(), "base_htfl"))
        return;
    if (const auto chosen = Tfrmhtfl::pick(this, m_dm, TreePurpose::BatchEdit))
        ui->Edthtfl->setText(*chosen);
}
