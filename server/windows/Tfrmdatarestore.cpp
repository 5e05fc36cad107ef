/*
 * Lets the operator choose a .bak file and, once the warning is confirmed, has restore::run
 * replace the database with it. The outcome stays in m_restored, which restored() hands to the
 * caller. The dialog accepts itself only after a successful restore; a failed one leaves it open
 * with the path still in the box.
 */
#include "server/windows/Tfrmdatarestore.h"

#include "common/db/database.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "server/core/restore.h"
#include "ui_Tfrmdatarestore.h"

#include <QFileInfo>

Tfrmdatarestore::Tfrmdatarestore(ServerCore &core, Database &db, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmdatarestore), m_core(core), m_db(db)
{
    ui->setupUi(this);
    connect(ui->PathSearchBtn, &QToolButton::clicked, this, &Tfrmdatarestore::chooseFile);
    connect(ui->BackBtn, &QPushButton::clicked, this, &Tfrmdatarestore::restore);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmdatarestore::~Tfrmdatarestore() = default;

void Tfrmdatarestore::chooseFile()
{
    const QString file =
        FileDialog::openFileName(this, QStringLiteral("选择要恢复的备份数据文件"),
                                 QFileInfo(ui->RestorePathEdt->text()).path(), QStringLiteral("数据库文件(*.bak)"));
    if (!file.isEmpty())
        ui->RestorePathEdt->setText(file);
}

void Tfrmdatarestore::restore()
{
    const QString file = ui->RestorePathEdt->text().trimmed();
    if (file.isEmpty()) {
        Msg::warning(this, QStringLiteral("请选择要恢复的备份数据文件！"), QStringLiteral("提示"));
        ui->RestorePathEdt->setFocus();
        return;
    }
    if (!Msg::question(this, QStringLiteral("恢复数据将断开所有的客户端，并将现在的数据覆盖，确认吗？")))
        return;
    ui->ProgressBar1->setValue(0);
    ui->ProgressBar1->show();
    // The flag is set before any closing message, so restored() already tells the outcome when
    // accept() runs. The cursor object ends with the lambda, before the message below.
    m_restored = guarded(this, [&] {
        BusyCursor busy;
        restore::run(m_core, m_db, file, [this](int percent) {
            ui->ProgressBar1->setValue(percent);
            // repaint() draws at once, without waiting for the event loop, to which this slot has
            // not yet returned.
            ui->ProgressBar1->repaint();
        });
    });
    if (!m_restored) {
        ui->ProgressBar1->setValue(0);
        return;
    }
    Msg::information(this, QStringLiteral("数据恢复成功，请重新登陆软件！"));
    accept();
}
