#include "common/crypto/passwords.h"
#include "common/crypto/storedcipher.h"
#include "common/db/operators.h"
#include "tests/support/testdb.h"

#include <QTest>

class TestPasswords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void verification_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        const QString hashed = passwords::hash(QStringLiteral("口令 123"));
        QTest::newRow("hash, right") << hashed << "口令 123" << true;
        QTest::newRow("hash, outer blanks ignored") << hashed << "  口令 123\t" << true;
        QTest::newRow("hash, inner blank matters") << hashed << "口令123" << false;
        QTest::newRow("hash, case matters") << passwords::hash(QStringLiteral("Admin")) << "admin" << false;
        QTest::newRow("set with outer blanks") << passwords::hash(QStringLiteral(" secret ")) << "secret" << true;
        QTest::newRow("legacy cipher value") << encipherStored(QStringLiteral("老口令")) << " 老口令 " << true;
        QTest::newRow("legacy, wrong") << encipherStored(QStringLiteral("老口令")) << "新口令" << false;
        QTest::newRow("no stored value") << QString() << "" << false;
        QTest::newRow("damaged hash") << QStringLiteral("pbkdf2-sha256$x$AAAA$BBBB") << "x" << false;
        QStringList otherSalt = hashed.split(u'$');
        otherSalt[2] = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA==");
        QTest::newRow("hash with another salt") << otherSalt.join(u'$') << "口令 123" << false;
    }
    void verification()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, right);
        QCOMPARE(passwords::verify(stored, typed), right);
    }

    void saltedHashes()
    {
        const QString a = passwords::hash(QStringLiteral("same"));
        QVERIFY(a != passwords::hash(QStringLiteral("same")));
        QVERIFY(a.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(passwords::Rounds)));
        QVERIFY(!passwords::isLegacy(a));
        QVERIFY(!a.contains(QStringLiteral("same")));
    }

    void operatorChecksAndUpgrade()
    {
        TestDatabase t;
        Database &db = t.db();
        db.exec("insert into operator (czy, pass) values (?, ?)", {QStringLiteral("老用户"), encipherStored("pw")});
        QCOMPARE(operators::checkPassword(db, QStringLiteral("老用户"), "wrong"), operators::Check::Wrong);
        QVERIFY(passwords::isLegacy(
            db.scalar("select pass from operator where czy=?", {QStringLiteral("老用户")}).toString()));
        QCOMPARE(operators::checkPassword(db, QStringLiteral("老用户"), " pw "), operators::Check::Right);
        const QString upgraded =
            db.scalar("select pass from operator where czy=?", {QStringLiteral("老用户")}).toString();
        QVERIFY(!passwords::isLegacy(upgraded));
        QCOMPARE(operators::checkPassword(db, QStringLiteral("老用户"), "pw"), operators::Check::Right);
        QCOMPARE(operators::checkPassword(db, QStringLiteral("没有这人"), "pw"), operators::Check::NoOperator);

        operators::setPassword(db, QStringLiteral("老用户"), QStringLiteral("  new one  "));
        QCOMPARE(operators::checkPassword(db, QStringLiteral("老用户"), "new one"), operators::Check::Right);
    }

    void permissionsAreReadAtTheMoment()
    {
        TestDatabase t;
        Database &db = t.db();
        db.exec("insert into operator (czy, pass) values (?, ?)", {QStringLiteral("张三"), QString()});
        QVERIFY(operators::isAllowed(db, QStringLiteral("张三"), "htgl_addht"));
        QVERIFY(!operators::isAllowed(db, QStringLiteral("张三"), "htgl_deleteht"));
        db.exec("update operator set htgl_addht=0 where czy=?", {QStringLiteral("张三")});
        QVERIFY(!operators::isAllowed(db, QStringLiteral("张三"), "htgl_addht"));
        QVERIFY(!operators::isAllowed(db, QStringLiteral("无此人"), "htgl_addht"));
        QVERIFY(!operators::isAllowed(db, QStringLiteral("系统管理员"), "pass"));  // not a permission column
        QVERIFY(operators::isAllowed(db, QStringLiteral("系统管理员"), "sjwh_sjcsh"));
    }
};

QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
