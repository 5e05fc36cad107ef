#include "client/register/Tfrmeditzrbmbatch.h"

#include "client/foundation/datamodule.h"
#include "common/db/namelookup.h"
#include "common/text/trim.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmeditzrbmbatch.h"

#include <QEvent>
#include <QSqlQuery>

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
    ui->Cmbzrbm->installEventFilter(this);
    guarded(this, [this] { fillDepartments(); });
    ui->Cmbzrbm->setCurrentText(QString());
}

Tfrmeditzrbmbatch::~Tfrmeditzrbmbatch()
{
    delete ui;
}

QString Tfrmeditzrbmbatch::value() const
{
    return ui->Cmbzrbm->currentText();
}

QWidget *Tfrmeditzrbmbatch::valueControl() const
{
    return ui->Cmbzrbm;
}

bool Tfrmeditzrbmbatch::acceptable(const QString &department)
{
    if (!department.contains(u'\''))
        return true;
    Msg::information(this, QStringLiteral("输入的责任部门名称中不能出现引号！"));
    ui->Cmbzrbm->setFocus();
    return false;
}

void Tfrmeditzrbmbatch::fillDepartments()
{
    QSqlQuery rows = m_dm.db().exec(QStringLiteral("select departname from departset order by id"));
    while (rows.next())
        ui->Cmbzrbm->addItem(rows.value(0).toString());
}

bool Tfrmeditzrbmbatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Cmbzrbm && event->type() == QEvent::FocusOut)
        completeDepartment();
    return BatchEditWindow::eventFilter(watched, event);
}

// A short code or part of a name becomes the department's name.
void Tfrmeditzrbmbatch::completeDepartment()
{
    const QString typed = trimBlanks(ui->Cmbzrbm->currentText());
    if (typed.isEmpty())
        return;
    if (typed.contains(u'\'')) {
        Msg::warning(this, QStringLiteral("输入的责任部门名称中不能带有引号！"), QStringLiteral("提示"));
        ui->Cmbzrbm->setFocus();
        return;
    }
    guarded(this, [&] {
        if (const auto found = namelookup::firstByCodeOrName(m_dm.db(), QStringLiteral("departset"),
                                                             QStringLiteral("departname"), typed))
            ui->Cmbzrbm->setCurrentText(*found);
    });
}
