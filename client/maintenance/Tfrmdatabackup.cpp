/*
 * Makes a backup from a dialog, either through this workstation's own connection or by asking the
 * server and waiting for its reply. backUpHere() and askServer() both return the file's name or
 * throw, so backUp() handles them alike inside guarded(). The bar follows the percentage on the
 * local path; on the server path it goes from 0 straight to 100.
 */
#include "client/maintenance/Tfrmdatabackup.h"

#include "client/foundation/datamodule.h"
#include "common/db/backup.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmdatabackup.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace {

bool onThisComputer(const Database &db)
{
    return db.settings().engine == Engine::SQLite;
}

}  // namespace

Tfrmdatabackup::Tfrmdatabackup(TDM &dm, QWidget *parent) : QDialog(parent), ui(new Ui::Tfrmdatabackup), m_dm(dm)
{
    ui->setupUi(this);
    guarded(this, [this] {
        Database &db = m_dm.db();
        const backup::Record record = backup::record(db);
        // the server's own folder, when none is chosen, is known only to the server
        ui->BackPathEdt->setPlaceholderText(QStringLiteral("服务器程序所在的文件夹"));
        // The fallback folder is the database file's own on SQLite and an empty text otherwise.
        ui->BackPathEdt->setText(backup::folderOf(
            record.backPath, onThisComputer(db) ? QFileInfo(db.settings().sqliteFile).path() : QString()));
        ui->Lbllastback->setText(backup::lastBackupText(record));
    });
    connect(ui->BackBtn, &QPushButton::clicked, this, &Tfrmdatabackup::backUp);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmdatabackup::~Tfrmdatabackup() = default;

void Tfrmdatabackup::showProgress(int percent)
{
    ui->ProgressBar1->setValue(percent);
    // Painted at once, because a local backup reports its progress without returning to the event
    // loop.
    ui->ProgressBar1->repaint();
}

void Tfrmdatabackup::backUp()
{
    if (!Msg::question(this, QStringLiteral("确实要开始备份数据吗？")))
        return;
    ui->ProgressBar1->show();
    showProgress(0);
    QString file;
    // `file` is usable only when this is true. On false the bar returns to 0 and the dialog stays
    // open for another try.
    const bool done = guarded(this, [&] {
        BusyCursor busy;
        file = onThisComputer(m_dm.db()) ? backUpHere(ui->BackPathEdt->text()) : askServer();
    });
    if (!done) {
        showProgress(0);
        return;
    }
    showProgress(100);
    Msg::information(this, backup::doneText(file));
    accept();
}

QString Tfrmdatabackup::backUpHere(const QString &folder)
{
    return backup::run(m_dm.db(), folder, [this](int percent) { showProgress(percent); });
}

// Turns the server's asynchronous answer into a plain return value: a local event loop runs until
// backupAnswered or the timeout ends it, and `answered` tells the two apart.
QString Tfrmdatabackup::askServer()
{
    ServerLink &link = m_dm.link();
    if (!link.requestBackup())
        throw DbError(DbError::Kind::Connection, QStringLiteral("没有连接到服务器，无法备份数据！"));
    QEventLoop wait;
    bool answered = false, done = false;
    QString text;
    const QMetaObject::Connection answer =
        connect(&link, &ServerLink::backupAnswered, this, [&](bool ok, const QString &reply) {
            answered = true;
            done = ok;
            text = reply;
            wait.quit();
        });
    QTimer::singleShot(m_answerTimeout, &wait, &QEventLoop::quit);
    // Leaving out user input keeps the operator from closing the dialog or starting a second
    // backup during the wait, while the socket and the timer are still served.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    // The lambda writes to this function's locals, so it must be cut off before they go; a late
    // answer would otherwise reach dead variables.
    disconnect(answer);
    if (!answered)
        throw DbError(DbError::Kind::Connection,
                      QStringLiteral("服务器没有回应备份请求：服务器程序可能是旧版本，请在服务器端备份数据。"));
    // On a refusal `text` holds the server's reason, not a file name.
    if (!done)
        throw DbError(DbError::Kind::Statement, text);
    return text;
}
