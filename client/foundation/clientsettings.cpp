/*
 * Reads and writes the server's host and port in the client's ini file, in the directory the
 * caller gives. Each call opens the file anew and nothing is cached, so a change by save() or
 * remove() shows in the next call.
 */
#include "client/foundation/clientsettings.h"

#include "common/text/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace clientsettings {
namespace {

const QString Section = QStringLiteral("Cli_PactSet");

}  // namespace

QString filePath(const QString &dir)
{
    return QDir(dir).filePath(QStringLiteral("Cli_PactIni.ini"));
}

QString invalidPortText(const QString &port)
{
    return QStringLiteral("'%1' 不是有效的端口号").arg(port);
}

bool exists(const QString &dir)
{
    return QFileInfo::exists(filePath(dir));
}

std::optional<Server> load(const QString &dir)
{
    IniFile ini(filePath(dir));
    // A missing file and one that cannot be loaded both give nullopt, so callers cannot tell them
    // apart here; exists() can.
    if (!ini.exists() || !ini.load())
        return std::nullopt;
    return Server{ini.value(Section, QStringLiteral("Server")), ini.value(Section, QStringLiteral("Dk"))};
}

bool save(const QString &dir, const QString &host, const QString &port)
{
    IniFile ini(filePath(dir));
    // Unlike load(), this does not ask for the file to exist. One that cannot be loaded is not
    // written over.
    if (!ini.load())
        return false;
    ini.setValue(Section, QStringLiteral("Server"), host);
    ini.setValue(Section, QStringLiteral("Dk"), port);
    return ini.save();
}

QString value(const QString &dir, const QString &key)
{
    IniFile ini(filePath(dir));
    return ini.load() ? ini.value(Section, key) : QString();
}

bool remove(const QString &dir)
{
    // No file to delete counts as success.
    return !exists(dir) || QFile::remove(filePath(dir));
}

}  // namespace clientsettings
