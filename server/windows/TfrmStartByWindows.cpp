#include "server/windows/TfrmStartByWindows.h"

#include "common/widgets/msg.h"
#include "server/core/autostart.h"
#include "server/core/title.h"
#include "ui_TfrmStartByWindows.h"

#include <QCoreApplication>

TfrmStartByWindows::TfrmStartByWindows(QWidget *parent) : QDialog(parent), ui(new Ui::TfrmStartByWindows)
{
    ui->setupUi(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] {
        // The first argument is the program itself, already given by applicationFilePath(); mid(1)
        // passes on just the rest, so the autostarted server gets the arguments of this run.
        if (!autostart::enable(serverTitle(), QCoreApplication::applicationFilePath(),
                               QCoreApplication::arguments().mid(1))) {
            Msg::error(this, QStringLiteral("无法写入开机启动项：%1").arg(autostart::entryPath(serverTitle())));
            return;
        }
        Msg::information(this, QStringLiteral("已设置成随Windows系统一同启动！"));
        accept();
    });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] {
        if (!autostart::disable(serverTitle())) {
            Msg::error(this, QStringLiteral("无法删除开机启动项：%1").arg(autostart::entryPath(serverTitle())));
            return;
        }
        Msg::information(this, QStringLiteral("已取消开机自动运行！"));
        accept();
    });
}

TfrmStartByWindows::~TfrmStartByWindows() = default;
