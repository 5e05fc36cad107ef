#pragma once
#include "common/db/database.h"

#include <QString>

#include <optional>

// Ser_PactIni.ini, section Ser_PactSet. DSN, Server, Data, User and PWD are enciphered in one
// chained run of the stored-text cipher, in that order; only DSN is read back.
struct ServerSettings
{
    QString dsn;
    QString server;
    QString data;
    QString user;
    QString password;
    QString link;  // "1" database password login, "0" the operating system's login
    QString port;  // Dk
    QString allow;
    QString workstationUser;  // PostgreSQL: the login handed to workstations; empty: the default name
};

namespace serversettings {

extern const char *const FileName;
extern const char *const Section;
// Loopback, the private ranges and link-local.
extern const char *const DefaultAllow;

QString filePath(const QString &dir);

bool exists(const QString &dir);

// The settings with DSN deciphered (the other secrets are not read back); nullopt when the file
// is missing or unreadable.
std::optional<ServerSettings> load(const QString &dir);
// Writes every key; false when the file cannot be written.
bool save(const QString &dir, const ServerSettings &settings);

// The listening port: Dk when set, else 5177.
quint16 port(const QString &dir);
bool savePort(const QString &dir, quint16 port);

// Our connection string: "Driver=QSQLITE;Database=…" or
// "Driver=QPSQL;Host=…;Port=…;Database=…;User=…;Password=…"; a value holding ";", "=", "{" or
// "}" is written in braces with "}" doubled.
QString connectionString(const ConnectionSettings &settings);
std::optional<ConnectionSettings> parseConnectionString(const QString &text);

}  // namespace serversettings
