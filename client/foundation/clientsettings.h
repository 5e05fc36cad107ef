#pragma once
#include <QString>

#include <optional>

// Cli_PactIni.ini, section Cli_PactSet: where pactserver runs.
namespace clientsettings {

QString filePath(const QString &dir);
bool exists(const QString &dir);

struct Server
{
    QString host;
    QString port;  // as written; checked when used
};
// What the operator is told about a port that is not valid.
QString invalidPortText(const QString &port);
std::optional<Server> load(const QString &dir);
bool save(const QString &dir, const QString &host, const QString &port);
bool remove(const QString &dir);
// Another key of the section (a workstation's own choices); empty when missing.
QString value(const QString &dir, const QString &key);

}  // namespace clientsettings
