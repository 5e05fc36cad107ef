#include "client/foundation/share.h"
#include "client/foundation/shortcode.h"

#include <QTest>

class TestFoundation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("two characters") << QStringLiteral("中国") << QStringLiteral("ZG");
        QTest::newRow("ascii kept") << QStringLiteral("a中国") << QStringLiteral("aZG");
        QTest::newRow("outer blanks") << QStringLiteral("  中国 ") << QStringLiteral("ZG");
        QTest::newRow("control characters trimmed") << QStringLiteral("\t中国\x01") << QStringLiteral("ZG");
        QTest::newRow("customary reading of 重") << QStringLiteral("重") << QStringLiteral("Z");
        QTest::newRow("customary reading of 行") << QStringLiteral("银行") << QStringLiteral("YX");
        QTest::newRow("customary reading of 长") << QStringLiteral("长城") << QStringLiteral("CC");
        QTest::newRow("traditional form") << QStringLiteral("中國") << QStringLiteral("ZG");
        QTest::newRow("earlier line's traditional form wins") << QStringLiteral("乾") << QStringLiteral("G");
        QTest::newRow("company name") << QStringLiteral("北京岚拓科技有限公司") << QStringLiteral("BJLTKJYXGS");
        QTest::newRow("full-width digit maps to itself") << QStringLiteral("１号") << QStringLiteral("１H");
        QTest::newRow("not in the table") << QStringLiteral("丂") << QString();
        QTest::newRow("digits and letters") << QStringLiteral("A4纸") << QStringLiteral("A4Z");
        QTest::newRow("empty") << QString() << QString();
    }
    void initials()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(shortcode::of(text), code);
    }

    void otherFields()
    {
        QCOMPARE(shortcode::of(QStringLiteral("中国"), shortcode::Field::Pinyin), QStringLiteral("ZHONGGUO"));
        QCOMPARE(shortcode::of(QStringLiteral("中国"), shortcode::Field::Wubi), QStringLiteral("KL"));
        QCOMPARE(shortcode::of(QStringLiteral("重"), shortcode::Field::Wubi), QStringLiteral("TGJ"));
        QCOMPARE(shortcode::of(QStringLiteral("吖重"), shortcode::Field::WubiInitial), QStringLiteral("KT"));
    }

    void substringCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<int>("count");
        QTest::newRow("no quote") << QStringLiteral("张三") << QStringLiteral("'") << 0;
        QTest::newRow("one quote") << QStringLiteral("O'Neil") << QStringLiteral("'") << 1;
        QTest::newRow("several") << QStringLiteral("''a'") << QStringLiteral("'") << 3;
        QTest::newRow("longer piece") << QStringLiteral("abcabcab") << QStringLiteral("abc") << 2;
        QTest::newRow("empty piece") << QStringLiteral("abc") << QString() << 0;
    }
    void substringCount()
    {
        QFETCH(QString, text);
        QFETCH(QString, piece);
        QFETCH(int, count);
        QCOMPARE(share::substringCount(text, piece), count);
    }
};

QTEST_GUILESS_MAIN(TestFoundation)
#include "tst_foundation.moc"
