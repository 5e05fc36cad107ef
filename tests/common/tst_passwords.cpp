/*
 * Checks typed passwords against stored values of the present and the older forms, and the
 * rewriting of older values at login. A hashed value carries its own round count and salt, which
 * passwords::verify uses to repeat the derivation; a value of the old cipher is accepted as well.
 * operators::checkPassword builds on this with the operator table: a right password whose stored
 * value needsRehash picks out is hashed anew and written back. The last test reads the permission
 * columns of that same table.
 */
#include "common/crypto/passwords.h"
#include "common/crypto/storedcipher.h"
#include "common/db/operators.h"
#include "tests/support/testdb.h"

#include <QPasswordDigestor>
#include <QTest>

namespace {

// The four parts are the method, the rounds, the salt and the hash. Base64 has no dollar sign, so
// splitting at it gives exactly these parts; the rows below rely on that when they replace one of
// them.
QString storedHash(int rounds, const QByteArray &salt, const QByteArray &hash)
{
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(rounds)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

// A hash as the previous release stored it: 60,000 rounds, made by Qt's own derivation.
QString previousReleaseHash(const QString &password)
{
    // A fixed salt makes the value the same in each run. The derived 32 bytes are the full length
    // of a SHA-256 result.
    const QByteArray salt = QByteArrayLiteral("0123456789abcdef");
    return storedHash(
        60000, salt,
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 60000, 32));
}

// Published PBKDF2-HMAC-SHA256 results (RFC 7914), the first 32 bytes.
QString publishedVector(int rounds, const QByteArray &salt, const char *hex)
{
    // The salt is given as plain characters and the result in hex, while storedHash writes both in
    // Base64.
    return storedHash(rounds, salt, QByteArray::fromHex(hex));
}

}  // namespace

class TestPasswords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void verification_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        // Used again by several rows, since each hashing costs 600,000 rounds.
        const QString hashed = passwords::hash(QStringLiteral("口令 123"));
        QTest::newRow("hash, right") << hashed << "口令 123" << true;
        QTest::newRow("hash, outer blanks ignored") << hashed << "  口令 123\t" << true;
        QTest::newRow("hash, inner blank matters") << hashed << "口令123" << false;
        QTest::newRow("hash, case matters") << passwords::hash(QStringLiteral("Admin")) << "admin" << false;
        // Outer blanks are dropped when a password is set as well as when it is typed; otherwise
        // this password could not be matched by its bare form.
        QTest::newRow("set with outer blanks") << passwords::hash(QStringLiteral(" secret ")) << "secret" << true;
        QTest::newRow("legacy cipher value") << encipherStored(QStringLiteral("老口令")) << " 老口令 " << true;
        QTest::newRow("legacy, wrong") << encipherStored(QStringLiteral("老口令")) << "新口令" << false;
        // An operator without a stored value is refused even when nothing is typed.
        QTest::newRow("no stored value") << QString() << "" << false;
        QTest::newRow("damaged hash") << QStringLiteral("pbkdf2-sha256$x$AAAA$BBBB") << "x" << false;
        // Only the salt changes, the hash stays, so a match here would mean that the stored salt
        // is not used.
        QStringList otherSalt = hashed.split(u'$');
        otherSalt[2] = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA==");
        QTest::newRow("hash with another salt") << otherSalt.join(u'$') << "口令 123" << false;
        // One round lies far from the count used for new hashes, so this matches only if the count
        // is read from the stored value.
        const QString oneRound =
            publishedVector(1, "salt", "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
        QTest::newRow("published vector, 1 round") << oneRound << "passwd" << true;
        QTest::newRow("published vector, 80,000 rounds")
            << publishedVector(80000, "NaCl", "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56")
            << "Password" << true;
        QTest::newRow("published vector, wrong") << oneRound << "passwd2" << false;
        QTest::newRow("previous release, 60,000 rounds") << previousReleaseHash("old pw") << "old pw" << true;
        QTest::newRow("previous release, wrong") << previousReleaseHash("old pw") << "old pw2" << false;
        QStringList hostile = hashed.split(u'$');
        // The count has to be refused before the derivation starts, as a comparison afterwards
        // would come too late for this row.
        hostile[1] = QStringLiteral("2147483647");  // would take hours
        QTest::newRow("rounds beyond any sane count") << hostile.join(u'$') << "口令 123" << false;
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
        // Each call takes a new salt, so equal passwords do not give equal stored values.
        QVERIFY(a != passwords::hash(QStringLiteral("same")));
        QVERIFY(a.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
        QVERIFY(!passwords::needsRehash(a));
        QVERIFY(!a.contains(QStringLiteral("same")));
    }

    void operatorChecksAndUpgrade_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("old cipher value") << encipherStored("pw");
        QTest::newRow("60,000 rounds") << previousReleaseHash("pw");
    }
    void operatorChecksAndUpgrade()
    {
        QFETCH(QString, stored);
        TestDatabase t;
        // Ends the test here on PostgreSQL, before any operator is inserted.
        if (t.settings().engine == Engine::PostgreSQL)
            QSKIP("on PostgreSQL the database checks passwords; the upgrade test covers these");
        Database &db = t.db();
        // Reads the column anew at each call, so the comparisons below see what checkPassword
        // wrote.
        const auto storedNow = [&db] {
            return db.scalar("select pass from operator where czy=?", {QStringLiteral("老用户")}).toString();
        };
        db.exec("insert into operator (czy, pass) values (?, ?)", {QStringLiteral("老用户"), stored});
        QVERIFY(passwords::needsRehash(stored));
        // A wrong password must leave the old value as it is: the upgrade needs the right
        // password, as only then is there something to hash.
        QCOMPARE(operators::checkPassword(db, QStringLiteral("老用户"), "wrong"), operators::Check::Wrong);
        QCOMPARE(storedNow(), stored);
        // Typed with blanks and upgraded in the same call. The check with the bare password
        // further down shows that the blanks did not get into the new hash.
        QCOMPARE(operators::checkPassword(db, QStringLiteral("老用户"), " pw "), operators::Check::Right);
        const QString upgraded = storedNow();
        QVERIFY2(upgraded.startsWith(QStringLiteral("pbkdf2-sha256$600000$")), qPrintable(upgraded));
        QVERIFY(!passwords::needsRehash(upgraded));
        QCOMPARE(operators::checkPassword(db, QStringLiteral("老用户"), "pw"), operators::Check::Right);
        // Hashing again would take a new salt and so change the text, even for the same password.
        QCOMPARE(storedNow(), upgraded);  // hashed once, not at every login
        QCOMPARE(operators::checkPassword(db, QStringLiteral("没有这人"), "pw"), operators::Check::NoOperator);

        // The outer blanks are dropped and the inner one is kept, so the new password is "new
        // one".
        operators::changePassword(db, QStringLiteral("老用户"), QStringLiteral("  new one  "));
        QCOMPARE(operators::checkPassword(db, QStringLiteral("老用户"), "new one"), operators::Check::Right);
    }

    void permissionsAreReadAtTheMoment()
    {
        TestDatabase t;
        Database &db = t.db();
        // Only the name and an empty password are given, so the permissions come from the column
        // defaults: adding is allowed, deleting is not.
        t.owner().exec("insert into operator (czy, pass) values (?, ?)", {QStringLiteral("张三"), QString()});
        QVERIFY(operators::isAllowed(db, QStringLiteral("张三"), "htgl_addht"));
        QVERIFY(!operators::isAllowed(db, QStringLiteral("张三"), "htgl_deleteht"));
        // Changed over the owner's connection and seen by the other one at its next question, so
        // an answer must not be kept between calls.
        t.owner().exec("update operator set htgl_addht=0 where czy=?", {QStringLiteral("张三")});
        QVERIFY(!operators::isAllowed(db, QStringLiteral("张三"), "htgl_addht"));
        // An unknown operator gets a plain no, not an error.
        QVERIFY(!operators::isAllowed(db, QStringLiteral("无此人"), "htgl_addht"));
        QVERIFY(!operators::isAllowed(db, QStringLiteral("系统管理员"), "pass"));  // not a permission column
        // This operator is not inserted here; the test database already has it.
        QVERIFY(operators::isAllowed(db, QStringLiteral("系统管理员"), "sjwh_sjcsh"));
    }
};

QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
