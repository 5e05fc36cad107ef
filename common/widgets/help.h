#pragma once
#include <QString>

#include <functional>

class QUrl;
class QWidget;

// The help pages: HTML files in the "help" folder beside the program, opened with the desktop's
// browser. Both programs open them from F1 and their help menus.
namespace help {

inline const char *const Contents = "index.html";
inline const char *const GettingStarted = "start.html";
inline const char *const ServerSetup = "server.html";
inline const char *const BackupRestore = "backup.html";
inline const char *const Permissions = "permissions.html";

// The page's full name beside the program (it may not exist).
QString pagePath(const QString &page);
// Opens the page; a missing page or a desktop that cannot open it is told in a message box.
// False when the page was not opened.
bool open(QWidget *parent, const QString &page = QLatin1String(Contents));

// Test hooks: where the pages are (empty: beside the program) and what opens a page (empty: the
// desktop).
void setFolder(const QString &folder);
void setOpener(const std::function<bool(const QUrl &)> &opener);

}  // namespace help
