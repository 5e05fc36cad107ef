/*
 * Changes the custom name on the dataset's current row, with `renameCustomField` writing it to
 * both `fieldshow` and `zdsz`. The window trims and checks the typed name, calls that function
 * under `guarded`, and closes only when it succeeded. The caller must leave the current row in
 * place while the window is open.
 */
#include "client/register/Tfrmzdsz_edit.h"

#include "client/foundation/datamodule.h"
#include "common/db/database.h"
#include "common/db/dataset.h"
#include "common/text/trim.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmzdsz_edit.h"

void renameCustomField(Database &db, Dataset &names, const QString &name)
{
    Transaction tx(db);
    // The row's `zd` links the two tables: it holds the field whose grid title changes.
    db.exec(QStringLiteral("update fieldshow set f_name=? where field=?"), {name, names.field(QStringLiteral("zd"))});
    names.edit();
    try {
        names.setField(QStringLiteral("new_name"), name);
        names.post();
    } catch (...) {
        // Takes the dataset out of edit mode before the error travels on; the commit below is then
        // never reached, so the `fieldshow` update is undone as well.
        names.cancel();
        throw;
    }
    tx.commit();
}

Tfrmzdsz_edit::Tfrmzdsz_edit(TDM &dm, Dataset &names, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmzdsz_edit), m_dm(dm), m_names(names)
{
    ui->setupUi(this);
    ui->Lbloldname->setText(m_names.field(QStringLiteral("old_name")).toString());
    ui->NewNameEdt->setText(m_names.field(QStringLiteral("new_name")).toString());
    EnterMovesFocus::chain({ui->NewNameEdt, ui->SureBtn}, ui->SureBtn);
    connect(ui->SureBtn, &QPushButton::clicked, this, &Tfrmzdsz_edit::save);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmzdsz_edit::~Tfrmzdsz_edit() = default;

void Tfrmzdsz_edit::save()
{
    const QString name = trimBlanks(ui->NewNameEdt->text());
    // Checked after trimming, so a name of blanks alone counts as empty.
    const QString refusal = name.isEmpty() ? QStringLiteral("请输入现字段名称！")
        : name.contains(u'\'')             ? QStringLiteral("现字段名称中不能出现引号！")
                                           : QString();
    if (!refusal.isEmpty()) {
        Msg::information(this, refusal);
        ui->NewNameEdt->setFocus();
        return;
    }
    // On failure the window stays open with the typed name, ready for another try.
    if (!guarded(this, [&] { renameCustomField(m_dm.db(), m_names, name); }))
        return;
    Msg::information(this, QStringLiteral("新字段名称修改成功！"));
    accept();
}
