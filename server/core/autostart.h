#pragma once
#include <QString>
#include <QStringList>

// Starting a program with the user's session: the Run key on Windows, an XDG autostart entry
// (~/.config/autostart) elsewhere. `name` identifies the entry; registering again replaces it.
namespace autostart {

bool enable(const QString &name, const QString &programPath, const QStringList &arguments = {});
bool disable(const QString &name);
bool isEnabled(const QString &name);
// The entry's file on XDG systems (for tests and messages).
QString entryPath(const QString &name);

}  // namespace autostart
