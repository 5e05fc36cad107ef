/*
 * Checks the pieces the server is configured from: the settings file, connection strings, the name
 * handed to workstations, the list of admitted addresses and the autostart entry. No server or
 * database runs; values are written and read back, and compared as text where the written form is
 * fixed. Several tests take their cases from a table filled by the function of the same name
 * ending in _data. Settings tests use a temporary folder of their own, while autostart entries go
 * below the home folder set up in initTestCase, which Qt Test runs first.
 */
#include "common/crypto/storedcipher.h"
#include "common/text/inifile.h"
#include "server/core/allowlist.h"
#include "server/core/autostart.h"
#include "server/core/serversettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestServerSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // a home of its own: other runs of this test on the machine write autostart entries too
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // Test mode puts the standard paths into a test folder below HOME and leaves XDG variables
        // aside, so both settings are needed to keep the entries out of the real home.
        QStandardPaths::setTestModeEnabled(true);
    }

    void settingsFileRoundTrip()
    {
        QTemporaryDir dir;
        QVERIFY(!serversettings::load(dir.path()));
        QCOMPARE(serversettings::port(dir.path()), quint16(5177));

        ServerSettings s;
        s.dsn = QStringLiteral("Driver=QPSQL;Host=db;Port=5432;Database=ltpact22;User=sa;Password=秘密");
        s.server = QStringLiteral("db");
        s.data = QStringLiteral("ltpact22");
        s.user = QStringLiteral("sa");
        s.password = QStringLiteral("秘密");
        s.link = QStringLiteral("1");
        s.port = QStringLiteral("6000");
        QVERIFY(serversettings::save(dir.path(), s));

        const auto loaded = serversettings::load(dir.path());
        QVERIFY(loaded);
        QCOMPARE(loaded->dsn, s.dsn);
        QCOMPARE(loaded->link, QStringLiteral("1"));
        QCOMPARE(serversettings::port(dir.path()), quint16(6000));
        QCOMPARE(loaded->allow, QLatin1String(serversettings::DefaultAllow));

        // the five secrets are one chained run: each deciphers only after the ones before it
        IniFile ini(serversettings::filePath(dir.path()));
        QVERIFY(ini.load());
        // One reader takes the values in the order they were enciphered, since its state moves on
        // with each; another order, or a fresh reader in the middle, gives wrong text.
        StoredCipher reader = StoredCipher::forKeyText(defaultKeyText());
        QStringList plain;
        for (const char *key : {"DSN", "Server", "Data", "User", "PWD"})
            plain << reader.decipher(ini.value(QStringLiteral("Ser_PactSet"), QLatin1String(key)));
        QCOMPARE(plain, QStringList({s.dsn, s.server, s.data, s.user, s.password}));
        // A cipher begun afresh at the second value must fail to give the server name, which shows
        // that the values depend on each other.
        QVERIFY(decipherStored(ini.value(QStringLiteral("Ser_PactSet"), QStringLiteral("Server"))) != s.server);
        QVERIFY(!ini.value(QStringLiteral("Ser_PactSet"), QStringLiteral("PWD")).contains(QStringLiteral("秘密")));

        // a blank password is stored as an empty value
        s.password.clear();
        QVERIFY(serversettings::save(dir.path(), s));
        QVERIFY(ini.load());
        QCOMPARE(ini.value(QStringLiteral("Ser_PactSet"), QStringLiteral("PWD")), QString());

        QVERIFY(serversettings::savePort(dir.path(), 7001));
        QCOMPARE(serversettings::port(dir.path()), quint16(7001));
        QCOMPARE(serversettings::load(dir.path())->dsn, s.dsn);  // the rest is kept
    }

    void blankPortMeansDefault()
    {
        QTemporaryDir dir;
        IniFile ini(serversettings::filePath(dir.path()));
        // The key is present with a single blank, which must count as missing and not as port 0.
        ini.setValue(QStringLiteral("Ser_PactSet"), QStringLiteral("Dk"), QStringLiteral(" "));
        QVERIFY(ini.save());
        QCOMPARE(serversettings::port(dir.path()), quint16(5177));
    }

    void connectionStrings_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "db.local"
                               << "secret";
        // Written plainly, the password would end at the semicolon and "b=c" would be read as a
        // further key.
        QTest::newRow("separators in the password") << "db"
                                                    << "a;b=c";
        // It starts like a quoted value and holds a doubled brace, so the braces themselves need
        // quoting for the text to come back unchanged.
        QTest::newRow("braces in the password") << "db"
                                                << "{x}}y{";
        QTest::newRow("chinese and blanks") << "服务器"
                                            << " 密 码 ";
        QTest::newRow("empty password") << "db"
                                        << "";
    }
    void connectionStrings()
    {
        QFETCH(QString, host);
        QFETCH(QString, password);
        // The user name has a semicolon in each case, so a row with a plain password tests the
        // quoting too. No database is named, hence the default compared at the end.
        const ConnectionSettings pg = ConnectionSettings::postgres(host, 5433, QStringLiteral("u;1"), password);
        const auto back = serversettings::parseConnectionString(serversettings::connectionString(pg));
        QVERIFY(back);
        QCOMPARE(back->engine, Engine::PostgreSQL);
        QCOMPARE(back->host, host);
        QCOMPARE(back->port, 5433);
        QCOMPARE(back->user, QStringLiteral("u;1"));
        QCOMPARE(back->password, password);
        QCOMPARE(back->database, QStringLiteral("ltpact22"));
    }

    void sqliteConnectionStringAndBrokenOnes()
    {
        const auto lite = serversettings::parseConnectionString(
            serversettings::connectionString(ConnectionSettings::sqlite(QStringLiteral("/srv/数据;1/ltpact22.db"))));
        QVERIFY(lite);
        QCOMPARE(lite->engine, Engine::SQLite);
        QCOMPARE(lite->sqliteFile, QStringLiteral("/srv/数据;1/ltpact22.db"));
        // Among these are an unknown driver, a host without a value, a port that is no number, a
        // brace that is not closed and a key without "=". The result must be empty, not settings
        // filled in by half.
        for (const char *broken : {"", "Driver=ODBC;Database=x", "Driver=QPSQL;Host=", "Driver=QPSQL;Host=h;Port=x",
                                   "Driver=QSQLITE;Database={unclosed", "Driver"})
            QVERIFY2(!serversettings::parseConnectionString(QLatin1String(broken)), broken);
    }

    void handOverNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host") << "dbhost"
                              << "dbhost" << 5432;
        QTest::newRow("host and port") << "10.0.0.5:5433"
                                       << "10.0.0.5" << 5433;
        QTest::newRow("ipv6 with port") << "[::1]:5434"
                                        << "::1" << 5434;
    }
    void handOverNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, host);
        QFETCH(int, port);
        const ConnectionSettings c = ConnectionSettings::fromHandOver(name, QStringLiteral("u"), QStringLiteral("p"));
        QCOMPARE(c.engine, Engine::PostgreSQL);
        QCOMPARE(c.host, host);
        QCOMPARE(c.port, port);
        QCOMPARE(c.database, name.contains(u'/') ? QStringLiteral("pact_test") : QStringLiteral("ltpact22"));
        QCOMPARE(ConnectionSettings::fromHandOver(c.handOverName(), {}, {}).database, c.database);
        QCOMPARE(ConnectionSettings::fromHandOver(QStringLiteral("sqlite:/d/a.db"), {}, {}).sqliteFile,
                 QStringLiteral("/d/a.db"));
    }

    void handOverNamesBothWays_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("name");
        // Defaults are left out of the name: port 5432 and database ltpact22 leave just "db",
        // while 5433 and pact_test give "db:5433/pact_test".
        QTest::newRow("host, default port") << "db" << 5432 << "ltpact22"
                                            << "db";
        QTest::newRow("host, port, database") << "db" << 5433 << "pact_test"
                                              << "db:5433/pact_test";
        QTest::newRow("ipv6 with port") << "::1" << 5434 << "ltpact22"
                                        << "[::1]:5434";
        QTest::newRow("ipv6 with port and database") << "fe80::2" << 5433 << "x"
                                                     << "[fe80::2]:5433/x";
        // No port is written, so there are no brackets; reading it back must take the whole of
        // "::1" as the address and not 1 as a port.
        QTest::newRow("ipv6, default port") << "::1" << 5432 << "ltpact22"
                                            << "::1";
    }
    void handOverNamesBothWays()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(QString, name);
        QCOMPARE(ConnectionSettings::postgres(host, port, {}, {}, database).handOverName(), name);
        const ConnectionSettings back = ConnectionSettings::fromHandOver(name, {}, {});
        QCOMPARE(back.host, host);
        QCOMPARE(back.port, port);
        QCOMPARE(back.database, database);
    }

    void bracketedIpv6WithoutPort()
    {
        // Brackets are understood without a port as well: the slash right after them begins the
        // database name, and the port is the default 5432.
        const ConnectionSettings c = ConnectionSettings::fromHandOver(QStringLiteral("[::1]/x"), {}, {});
        QCOMPARE(c.host, QStringLiteral("::1"));
        QCOMPARE(c.port, 5432);
        QCOMPARE(c.database, QStringLiteral("x"));
    }

    void allowList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("admitted");
        const QString defaults = QLatin1String(serversettings::DefaultAllow);
        QTest::newRow("loopback") << defaults << "127.0.0.1" << true;
        QTest::newRow("private") << defaults << "192.168.3.4" << true;
        // A /12 fixes the first four bits of the second number, which leaves 16 to 31 for 172.16:
        // so 172.31 is inside, and 172.32 in the next row is outside.
        QTest::newRow("172.16/12 upper end") << defaults << "172.31.255.1" << true;
        QTest::newRow("outside 172.16/12") << defaults << "172.32.0.1" << false;
        QTest::newRow("public") << defaults << "8.8.8.8" << false;
        // An IPv4 peer appears in this form on a socket that serves IPv6 too, so it must match the
        // IPv4 entries.
        QTest::newRow("mapped loopback") << defaults << "::ffff:127.0.0.1" << true;
        QTest::newRow("single address") << "203.0.113.7"
                                        << "203.0.113.7" << true;
        QTest::newRow("single address, other") << "203.0.113.7"
                                               << "203.0.113.8" << false;
        // An empty list is taken at its word and not replaced by the defaults.
        QTest::newRow("empty list admits nobody") << ""
                                                  << "127.0.0.1" << false;
    }
    void allowList()
    {
        QFETCH(QString, list);
        QFETCH(QString, address);
        QFETCH(bool, admitted);
        QCOMPARE(AllowList::parse(list).admits(QHostAddress(address)), admitted);
    }

    void allowListNamesWhatItIgnores()
    {
        QStringList rejected;
        // Commas and blanks both part entries. 40 exceeds the 32 bits of an IPv4 address, so that
        // entry is rejected whole; the valid one stays in force.
        const AllowList list = AllowList::parse(QStringLiteral("10.0.0.0/8, nonsense 1.2.3.4/40"), &rejected);
        QCOMPARE(rejected, QStringList({"nonsense", "1.2.3.4/40"}));
        QVERIFY(list.admits(QHostAddress(QStringLiteral("10.1.1.1"))));
    }

    void autostartEntry()
    {
        const QString name = QStringLiteral("岚拓合同管理系统 V2.2 SQL网络版(服务器端)");
        autostart::disable(name);
        QVERIFY(!autostart::isEnabled(name));
        QVERIFY(autostart::enable(name, QStringLiteral("/opt/pact/pactserver"),
                                  {QStringLiteral("--dir"), QStringLiteral("/srv/my pact")}));
        QVERIFY(autostart::enable(name, QStringLiteral("/opt/pact/pactserver"),
                                  {QStringLiteral("--dir"), QStringLiteral("/srv/my pact")}));
        QVERIFY(autostart::isEnabled(name));
        const QString path = autostart::entryPath(name);
        // Enabled twice, yet one file: the path follows from the name, so the second call replaces
        // the first entry.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("*.desktop")}).size(), 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString entry = QString::fromUtf8(file.readAll());
        QVERIFY(entry.contains(QStringLiteral("Name=") + name));
        // Each argument has quotes of its own, which keeps "/srv/my pact" one argument despite the
        // blank.
        QVERIFY(entry.contains(QStringLiteral("Exec=\"/opt/pact/pactserver\" \"--dir\" \"/srv/my pact\"")));
        QVERIFY(autostart::disable(name));
        QVERIFY(!autostart::isEnabled(name));
        QVERIFY(autostart::disable(name));
    }

    // Two layers of escaping apply. Quoting puts a backslash before a backslash, dollar or quote;
    // the string rules of desktop files then double the backslashes. So one backslash becomes two
    // and then four, and a dollar ends up with two before it.
    void autostartExecEscapes_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("exec");
        // a literal backslash is four in the file; "%" is doubled
        QTest::newRow("backslash") << "C:\\pact"
                                   << "\"C:\\\\\\\\pact\"";
        // A percent sign starts a field code in an Exec line, so a literal one is written twice;
        // no backslash is involved.
        QTest::newRow("percent") << "50%"
                                 << "\"50%%\"";
        QTest::newRow("dollar") << "$HOME"
                                << "\"\\\\$HOME\"";
        QTest::newRow("quote") << "a\"b"
                               << "\"a\\\\\"b\"";
    }
    void autostartExecEscapes()
    {
        QFETCH(QString, argument);
        QFETCH(QString, exec);
        const QString name = QStringLiteral("pact escape test");
        // Removes the entry even when a check below fails and returns early.
        const auto removeEntry = qScopeGuard([&] { autostart::disable(name); });
        QVERIFY(autostart::enable(name, QStringLiteral("/opt/pact/pactserver"), {argument}));
        QFile file(autostart::entryPath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString entry = QString::fromUtf8(file.readAll());
        // The line end is part of the comparison, so text after the argument would not go
        // unnoticed.
        QVERIFY2(entry.contains(QStringLiteral("Exec=\"/opt/pact/pactserver\" ") + exec + u'\n'), qPrintable(entry));
    }

private:
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(TestServerSettings)
#include "tst_serversettings.moc"
