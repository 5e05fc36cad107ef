/*
 * Keeps the server's settings in an INI file and converts database connection settings to a
 * one-line text and back. The functions share no state: each opens the file in the directory it is
 * given, and those that write load it first and change entries in place. save() enciphers the
 * connection entries with the key text that load() uses to decipher, while the port, the allow
 * list and the workstation login stay readable. connectionString() and parseConnectionString() are
 * a pair and must agree on quoting.
 */
#include "server/core/serversettings.h"

#include "common/crypto/storedcipher.h"
#include "common/protocol/messages.h"
#include "common/text/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace serversettings {

const char *const FileName = "Ser_PactIni.ini";
const char *const Section = "Ser_PactSet";
// Loopback and link-local addresses of both IP versions and the private IPv4 ranges. load() uses
// it when the entry is absent, and save() writes it in place of an empty list.
const char *const DefaultAllow = "127.0.0.0/8,::1/128,10.0.0.0/8,172.16.0.0/12,192.168.0.0/16,169.254.0.0/16,fe80::/10";

namespace {

QString key(const char *name)
{
    return QLatin1String(name);
}

QString section()
{
    return QLatin1String(Section);
}

// Quotes a value that the parser could misread: "a}b;c" becomes "{a}}b;c}". An opening brace needs
// quoting too, because the parser takes a value that begins with one as quoted.
QString braced(const QString &value)
{
    if (!value.contains(QRegularExpression(QStringLiteral("[;={}]"))))
        return value;
    return u'{' + QString(value).replace(u'}', QLatin1String("}}")) + u'}';
}

}  // namespace

QString filePath(const QString &dir)
{
    return QDir(dir).filePath(QLatin1String(FileName));
}

bool exists(const QString &dir)
{
    return QFileInfo::exists(filePath(dir));
}

std::optional<ServerSettings> load(const QString &dir)
{
    IniFile ini(filePath(dir));
    if (!ini.exists() || !ini.load())
        return std::nullopt;
    ServerSettings s;
    // Of the enciphered entries only DSN is read back; server, data, user and password keep their
    // defaults in the result.
    s.dsn = StoredCipher::forKeyText(installationKeyText()).decipher(ini.value(section(), key("DSN")));
    s.link = ini.value(section(), key("Link"));
    s.port = ini.value(section(), key("Dk"));
    s.allow = ini.value(section(), key("Allow"), QLatin1String(DefaultAllow));
    s.workstationUser = ini.value(section(), key("WorkstationUser"));
    return s;
}

bool save(const QString &dir, const ServerSettings &s)
{
    IniFile ini(filePath(dir));
    // The existing entries are read first so that those not set below survive the save; if that
    // fails, nothing is written.
    if (!ini.load())
        return false;
    StoredCipher cipher = StoredCipher::forKeyText(installationKeyText());
    ini.setValue(section(), key("DSN"), cipher.encipher(s.dsn));
    ini.setValue(section(), key("Server"), cipher.encipher(s.server));
    ini.setValue(section(), key("Data"), cipher.encipher(s.data));
    ini.setValue(section(), key("User"), cipher.encipher(s.user));
    // An empty password is stored as an empty entry, so it can be told from an enciphered one.
    ini.setValue(section(), key("PWD"), s.password.isEmpty() ? QString() : cipher.encipher(s.password));
    ini.setValue(section(), key("Link"), s.link);
    ini.setValue(section(), key("Dk"), s.port);
    ini.setValue(section(), key("Allow"), s.allow.isEmpty() ? QLatin1String(DefaultAllow) : s.allow);
    // The entry is removed rather than left empty, and load() then finds none.
    if (s.workstationUser.isEmpty())
        ini.remove(section(), key("WorkstationUser"));
    else
        ini.setValue(section(), key("WorkstationUser"), s.workstationUser);
    return ini.save();
}

quint16 port(const QString &dir)
{
    IniFile ini(filePath(dir));
    // A file that cannot be loaded and a text that parsePort() rejects both end in the default
    // port.
    const auto value = ini.load() ? protocol::parsePort(ini.value(section(), key("Dk"))) : std::nullopt;
    return value.value_or(protocol::DefaultPort);
}

bool savePort(const QString &dir, quint16 port)
{
    IniFile ini(filePath(dir));
    if (!ini.load())
        return false;
    ini.setValue(section(), key("Dk"), QString::number(port));
    return ini.save();
}

// Text values pass through braced(), so a file named "C:/a;b.db" gives
// "Driver=QSQLITE;Database={C:/a;b.db}" and is parsed back unchanged.
QString connectionString(const ConnectionSettings &c)
{
    if (c.engine == Engine::SQLite)
        return QStringLiteral("Driver=QSQLITE;Database=") + braced(c.sqliteFile);
    return QStringLiteral("Driver=QPSQL;Host=%1;Port=%2;Database=%3;User=%4;Password=%5")
        .arg(braced(c.host))
        .arg(c.port)
        .arg(braced(c.database), braced(c.user), braced(c.password));
}

std::optional<ConnectionSettings> parseConnectionString(const QString &text)
{
    QHash<QString, QString> values;
    qsizetype i = 0;
    // Each round starts with i on the first character of a name and ends with i on the ';' or at
    // the end of the text. One closing ';' is accepted, but any other text without '=' makes the
    // whole string invalid. Empty text gives no values and fails at the driver test.
    while (i < text.size()) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            return std::nullopt;
        const QString name = text.mid(i, eq - i).trimmed().toLower();
        QString value;
        i = eq + 1;
        if (i < text.size() && text[i] == u'{') {
            for (++i;; ++i) {
                if (i >= text.size())
                    return std::nullopt;
                if (text[i] == u'}') {
                    // A doubled brace stands for one brace in the value; a single one ends it.
                    // Reaching the end of the text without a closing brace is an error.
                    if (i + 1 < text.size() && text[i + 1] == u'}') {
                        value += u'}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i];
            }
            if (i < text.size() && text[i] != u';')
                return std::nullopt;
        } else {
            // An unquoted value runs to the next ';', so it may hold '=' and keeps its spaces.
            const qsizetype end = text.indexOf(u';', i);
            value = text.mid(i, end < 0 ? -1 : end - i);
            i = end < 0 ? text.size() : end;
        }
        // Names are compared in lower case, and when one is repeated the last value wins.
        values.insert(name, value);
        ++i;  // the ';'
    }
    const QString driver = values.value(QStringLiteral("driver"));
    // A SQLite text without a database falls through to the next test, which refuses it because
    // the driver is not QPSQL.
    if (driver == QLatin1String("QSQLITE") && !values.value(QStringLiteral("database")).isEmpty())
        return ConnectionSettings::sqlite(values.value(QStringLiteral("database")));
    if (driver != QLatin1String("QPSQL") || values.value(QStringLiteral("host")).isEmpty())
        return std::nullopt;
    bool portOk = false;
    // A missing port means PostgreSQL's usual 5432; one that is present but not a number is
    // refused rather than replaced.
    const int port = values.value(QStringLiteral("port"), QStringLiteral("5432")).toInt(&portOk);
    if (!portOk)
        return std::nullopt;
    return ConnectionSettings::postgres(values.value(QStringLiteral("host")), port,
                                        values.value(QStringLiteral("user")), values.value(QStringLiteral("password")),
                                        values.value(QStringLiteral("database"), QLatin1String(schema::DatabaseName)));
}

}  // namespace serversettings
