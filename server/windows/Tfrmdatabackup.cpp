#include "server/windows/Tfrmdatabackup.h"

#include "common/db/backup.h"
#include "common/db/database.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmdatabackup.h"

#include <QFileInfo>

Tfrmdatabackup::Tfrmdatabackup(Database &db, const QString &programFolder, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmdatabackup), m_db(db)
{
    ui->setupUi(this);
    // The result is ignored on purpose of use: if the record cannot be read, the window still
    // opens and a folder can be chosen by hand.
    guarded(this, [&] {
        const backup::Record record = backup::record(m_db);
        ui->BackPathEdt->setText(backup::folderOf(record.backPath, programFolder));
        ui->Lbllastback->setText(backup::lastBackupText(record));
    });
    connect(ui->PathSearchBtn, &QToolButton::clicked, this, &Tfrmdatabackup::chooseFolder);
    connect(ui->BackBtn, &QPushButton::clicked, this, &Tfrmdatabackup::backUp);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmdatabackup::~Tfrmdatabackup() = default;

void Tfrmdatabackup::chooseFolder()
{
    const QString folder = FileDialog::existingDirectory(this, QStringLiteral("选择备份路径"), ui->BackPathEdt->text());
    if (!folder.isEmpty())
        ui->BackPathEdt->setText(backup::asFolder(folder));
}

void Tfrmdatabackup::backUp()
{
    const QString folder = ui->BackPathEdt->text().trimmed();
    if (folder.isEmpty()) {
        Msg::information(this, QStringLiteral("请选择数据备份路径！"));
        ui->BackPathEdt->setFocus();
        return;
    }
    // The recorded folder may have been removed or its drive unplugged since the last backup.
    if (!QFileInfo(folder).isDir()) {
        Msg::warning(this, QStringLiteral("存放备份文件的目标文件夹不存在！"), QStringLiteral("请检查"));
        ui->BackPathEdt->setFocus();
        return;
    }
    if (!Msg::question(this, QStringLiteral("确实要备份数据吗？")))
        return;
    ui->ProgressBar1->setValue(0);
    ui->ProgressBar1->show();
    QString file;
    // The busy cursor lives inside the lambda, so it is gone before the closing message appears;
    // `file` is declared outside because that message needs it.
    const bool done = guarded(this, [&] {
        BusyCursor busy;
        // No events are processed during the run, so the bar is painted at once with repaint().
        file = backup::run(m_db, folder, [this](int percent) {
            ui->ProgressBar1->setValue(percent);
            ui->ProgressBar1->repaint();
        });
    });
    if (!done) {
        ui->ProgressBar1->setValue(0);
        return;
    }
    Msg::information(this, backup::doneText(file));
    accept();
}
