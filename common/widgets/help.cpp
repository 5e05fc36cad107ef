/*
 * Turns a page name into a file in the help folder and hands it to the desktop as a file URL. Two
 * function-local statics hold the overrides of folder and opener, and an empty one selects the
 * real thing. open() looks for the file first, so that a missing page and a refused opening each
 * get their own message.
 */
#include "common/widgets/help.h"

#include "common/text/settingsfolder.h"
#include "common/widgets/msg.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace help {
namespace {

QString &folderOverride()
{
    static QString folder;
    return folder;
}

std::function<bool(const QUrl &)> &openerOverride()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

QString folder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return shippedFile(QStringLiteral("help"));
}

bool openWithDesktop(const QUrl &url)
{
    return openerOverride() ? openerOverride()(url) : QDesktopServices::openUrl(url);
}

}  // namespace

QString pagePath(const QString &page)
{
    return QDir(folder()).filePath(page);
}

bool open(QWidget *parent, const QString &page)
{
    // Native separators are for the message text only; the check and the URL take the path as
    // pagePath() gives it.
    const QString path = QDir::toNativeSeparators(pagePath(page));
    if (!QFileInfo(pagePath(page)).isFile()) {
        Msg::warning(
            parent,
            QStringLiteral("找不到帮助文件：%1\n请重新安装程序，或把 help 文件夹放回程序所在的文件夹。").arg(path));
        return false;
    }
    if (!openWithDesktop(QUrl::fromLocalFile(pagePath(page)))) {
        Msg::warning(parent,
                     QStringLiteral("无法打开帮助文件：%1\n请检查系统是否设置了打开网页的默认程序。").arg(path));
        return false;
    }
    return true;
}

void setFolder(const QString &folder)
{
    folderOverride() = folder;
}

void setOpener(const std::function<bool(const QUrl &)> &opener)
{
    openerOverride() = opener;
}

}  // namespace help
