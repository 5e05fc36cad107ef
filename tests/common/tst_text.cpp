/*
 * Pins down the text helpers, mostly against real files in temporary folders: GBK conversion, ini
 * files written in GBK and changed in place, warnings about files and folders open to other users,
 * and the choice of folder for shipped files, settings and server data. Tests that touch the disk
 * build their own tree. Only the warnings test uses shared state, a list filled by a message
 * handler that it installs for the length of two calls.
 */
#include "common/text/gbk.h"
#include "common/text/inifile.h"
#include "common/text/privatefiles.h"
#include "common/text/settingsfolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Filled by keepWarnings, which as a plain function for qInstallMessageHandler cannot capture a
// local list; clear it before each use.
QStringList warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

}  // namespace

class TestText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gbkRoundTrip()
    {
        QVERIFY(gbk::available());
        // 中 takes the two bytes D6 D0, while A stays the single ASCII byte 41.
        QCOMPARE(gbk::encode(QStringLiteral("中A")), QByteArray::fromHex("d6d041"));
        const QString text = QStringLiteral("岚拓合同管理系统 V2.2 SQL网络版①②");
        QCOMPARE(gbk::decode(gbk::encode(text)), text);
    }

    void iniWrittenInGbkAndReadBack()
    {
        QTemporaryDir dir;
        // The folder sub does not exist yet, so save() has to create it.
        const QString path = dir.filePath(QStringLiteral("sub/Cli_PactIni.ini"));
        IniFile ini(path);
        QVERIFY(!ini.exists());
        // A missing file loads as an empty one and counts as success.
        QVERIFY(ini.load());
        ini.setValue(QStringLiteral("Cli_PactSet"), QStringLiteral("Server"), QStringLiteral("服务器"));
        ini.setValue(QStringLiteral("Cli_PactSet"), QStringLiteral("Dk"), QStringLiteral("5177"));
        QVERIFY(ini.save());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared as raw bytes, so the encoding, the CRLF line ends and the order in which the
        // keys were set all count.
        QCOMPARE(file.readAll(), gbk::encode(QStringLiteral("[Cli_PactSet]\r\nServer=服务器\r\nDk=5177\r\n")));

        IniFile again(path);
        QVERIFY(again.load());
        QCOMPARE(again.value(QStringLiteral("cli_pactset"), QStringLiteral("SERVER")), QStringLiteral("服务器"));
        QVERIFY(!again.contains(QStringLiteral("Cli_PactSet"), QStringLiteral("Other")));
        QCOMPARE(again.value(QStringLiteral("Cli_PactSet"), QStringLiteral("Other"), QStringLiteral("x")),
                 QStringLiteral("x"));
    }

    void iniKeepsWhatItDoesNotChange()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(gbk::encode(QStringLiteral("; 说明\r\n[A]\r\nx = 1\r\n\r\n[B]\r\ny=2\r\n")));
        file.close();

        IniFile ini(path);
        QVERIFY(ini.load());
        // Spaces around the equals sign do not belong to the value.
        QCOMPARE(ini.value(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1"));
        ini.setValue(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3"));
        ini.setValue(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("二"));
        ini.setValue(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral("4"));
        ini.remove(QStringLiteral("A"), QStringLiteral("x"));
        QVERIFY(ini.save());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The comment line and the place of section B survive. z joins section A ahead of the
        // blank line that closes it, x goes with its whole line, and the new section C comes last
        // after a blank line of its own.
        QCOMPARE(gbk::decode(file.readAll()),
                 QStringLiteral("; 说明\r\n[A]\r\nz=3\r\n\r\n[B]\r\ny=二\r\n\r\n[C]\r\nw=4\r\n"));
    }

    void openFilesAreReportedOnceAndLeftAsTheyAre_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("advice");  // empty: no warning
        QTest::newRow("private file") << false << 0600 << QString();
        QTest::newRow("file others may read") << false << 0644 << "chmod 600";
        QTest::newRow("file its group may write") << false << 0620 << "chmod 600";
        QTest::newRow("private folder") << true << 0700 << QString();
        QTest::newRow("folder others may list") << true << 0755 << "chmod 700";
    }
    void openFilesAreReportedOnceAndLeftAsTheyAre()
    {
        QFETCH(bool, folder);
        QFETCH(int, mode);
        QFETCH(QString, advice);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("私有 %1").arg(QTest::currentDataTag()));
        QVERIFY(folder ? QDir().mkdir(path) : QFile(path).open(QIODevice::WriteOnly));
        // Set explicitly, since the mode given at creation depends on the process's umask.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
        // An empty path and a missing file must pass without a warning.
        privatefiles::warnIfOpen({path, QString(), dir.filePath(QStringLiteral("missing"))});
        // The second call for the same path must stay silent, which the expected count of one
        // checks.
        privatefiles::warnIfOpen({path});
        // Put back before the checks below, because a failing QCOMPARE returns at once and would
        // leave keepWarnings installed.
        qInstallMessageHandler(previous);

        struct stat status;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        // The mask cuts off the file type bits; the mode must come out as it went in, because the
        // call only reports.
        QCOMPARE(int(status.st_mode & 07777), mode);
        QCOMPARE(warnings.size(), advice.isEmpty() ? 0 : 1);
        if (!advice.isEmpty()) {
            QVERIFY2(warnings[0].contains(path), qPrintable(warnings[0]));
            QVERIFY2(warnings[0].contains(QString::number(mode, 8)), qPrintable(warnings[0]));
            QVERIFY2(warnings[0].contains(advice + u' ' + path), qPrintable(warnings[0]));
        }
    }
    // Shipped files are found beside the program first (the build tree, a copied folder), then in
    // the installed layout (bin/ and share/pact/ side by side).
    void shippedFilesBesideTheProgramFirst_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("found");
        QTest::newRow("build tree") << true << false << "bin/help/index.html";
        QTest::newRow("installed") << false << true << "share/pact/help/index.html";
        QTest::newRow("both") << true << true << "bin/help/index.html";
        QTest::newRow("neither: named beside") << false << false << "bin/help/index.html";
    }

    void shippedFilesBesideTheProgramFirst()
    {
        QFETCH(bool, beside);
        QFETCH(bool, installed);
        QFETCH(QString, found);
        QTemporaryDir root;
        const QDir top(root.path());
        for (const auto &[wanted, folder] : {std::pair{beside, "bin/help"}, std::pair{installed, "share/pact/help"}}) {
            // Both folders exist in every row and only index.html differs, so a lookup that tests
            // for the folder alone would fail the installed row.
            QVERIFY(top.mkpath(folder));
            if (wanted)
                QVERIFY(QFile(top.filePath(QString::fromLatin1(folder) + "/index.html")).open(QIODevice::WriteOnly));
        }
        QCOMPARE(shippedFile("help/index.html", top.filePath("bin")), top.filePath(found));
    }

    // An installed program (bin/ beside share/pact/) keeps no settings in bin/, even when root may
    // write there.
    void settingsFolders()
    {
        QTemporaryDir root;
        const QDir top(root.path());
        QVERIFY(top.mkpath("copied"));
        QVERIFY(top.mkpath("usr/bin"));
        QVERIFY(top.mkpath("usr/share/pact"));
        const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QCOMPARE(defaultSettingsFolder(top.filePath("copied")), top.filePath("copied"));
        QCOMPARE(defaultSettingsFolder(top.filePath("usr/bin")), config);
        QCOMPARE(defaultSettingsFolder(top.filePath("gone")), config);
    }

    void serverFolder()
    {
        QTemporaryDir root;
        const QDir top(root.path());
        QVERIFY(top.mkpath("bin"));
        QVERIFY(top.mkpath("var/lib/pact"));
        QCOMPARE(defaultServerFolder(top.filePath("bin"), top.filePath("var/lib/pact")), top.filePath("bin"));
        // a program folder that cannot be written (here: gone), as under /usr/bin
        QCOMPARE(defaultServerFolder(top.filePath("usr/bin"), top.filePath("var/lib/pact")),
                 top.filePath("var/lib/pact"));
        // With neither folder to be had, the last resort is the configuration folder.
        QCOMPARE(defaultServerFolder(top.filePath("usr/bin"), top.filePath("var/lib/none")),
                 QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
        // Made only now, because the two checks above need usr/bin to be missing. It then exists
        // and can be written, yet share/pact marks it as installed, so the server folder still
        // wins.
        QVERIFY(top.mkpath("usr/share/pact"));
        QVERIFY(top.mkpath("usr/bin"));
        QCOMPARE(defaultServerFolder(top.filePath("usr/bin"), top.filePath("var/lib/pact")),
                 top.filePath("var/lib/pact"));
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
