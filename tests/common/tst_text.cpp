#include "common/text/gbk.h"
#include "common/text/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gbkRoundTrip()
    {
        QVERIFY(gbk::available());
        QCOMPARE(gbk::encode(QStringLiteral("中A")), QByteArray::fromHex("d6d041"));
        const QString text = QStringLiteral("岚拓合同管理系统 V2.2 SQL网络版①②");
        QCOMPARE(gbk::decode(gbk::encode(text)), text);
    }

    void iniWrittenInGbkAndReadBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/Cli_PactIni.ini"));
        IniFile ini(path);
        QVERIFY(!ini.exists());
        QVERIFY(ini.load());
        ini.setValue(QStringLiteral("Cli_PactSet"), QStringLiteral("Server"), QStringLiteral("服务器"));
        ini.setValue(QStringLiteral("Cli_PactSet"), QStringLiteral("Dk"), QStringLiteral("5177"));
        QVERIFY(ini.save());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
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
        QCOMPARE(ini.value(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1"));
        ini.setValue(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3"));
        ini.setValue(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("二"));
        ini.setValue(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral("4"));
        ini.remove(QStringLiteral("A"), QStringLiteral("x"));
        QVERIFY(ini.save());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(gbk::decode(file.readAll()),
                 QStringLiteral("; 说明\r\n[A]\r\nz=3\r\n\r\n[B]\r\ny=二\r\n\r\n[C]\r\nw=4\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
