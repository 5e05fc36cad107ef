/*
 * Checks the cipher for stored texts from the bottom up: first the CAST-128 block and the key
 * derivation against published values, then Base64, then whole texts against a hand-written CFB-8.
 * What is stored is the text's GBK bytes, enciphered and written as Base64. A cipher object
 * carries its shift register from one call to the next, so a value on its own needs a fresh object
 * or a reset, while a chain has to be read in the order it was written.
 */
#include "common/crypto/storedcipher.h"
#include "common/text/gbk.h"

#include <QCryptographicHash>
#include <QTest>

namespace {

// CFB with 8-bit feedback written out byte by byte over the block cipher alone.
QByteArray referenceCfb8(const QByteArray &key, const QByteArray &plain)
{
    // The register starts as the enciphered zero block, not as the zeros themselves, so the first
    // keystream byte comes from two passes through the block cipher.
    QByteArray shift = StoredCipher::encryptBlock(key, QByteArray(8, '\0'));
    QByteArray out;
    for (char p : plain) {
        const char c = char(p ^ StoredCipher::encryptBlock(key, shift)[0]);
        out += c;
        // Drops the oldest byte and appends the cipher byte, which keeps the register at the eight
        // bytes the block cipher takes. Appending the plain byte instead would be another mode and
        // give other output.
        shift = shift.mid(1) + c;
    }
    return out;
}

}  // namespace

class TestStoredCipher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cast128KnownAnswer()
    {
        // RFC 2144, appendix B.1, 128-bit key
        const QByteArray key = QByteArray::fromHex("0123456712345678234567893456789A");
        QCOMPARE(StoredCipher::encryptBlock(key, QByteArray::fromHex("0123456789ABCDEF")).toHex(),
                 QByteArray("238b4fe5847e44b2"));
    }

    void keyIsTheStartOfSha1()
    {
        // FIPS 180-1, "abc"
        QCOMPARE(QCryptographicHash::hash("abc", QCryptographicHash::Sha1).toHex(),
                 QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
        // SHA-1 gives 20 bytes; the first 16 make the 128-bit key and the last four, 9cd0d89d, are
        // dropped.
        QCOMPARE(StoredCipher::keyFor(QStringLiteral("abc")).toHex(), QByteArray("a9993e364706816aba3e25717850c26c"));
        // the key text is taken as GBK bytes
        QCOMPARE(StoredCipher::keyFor(QStringLiteral("中")),
                 QCryptographicHash::hash(QByteArray::fromHex("d6d0"), QCryptographicHash::Sha1).left(16));
    }

    void base64_data()
    {
        // RFC 4648, section 10
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("f") << QByteArray("f") << QByteArray("Zg==");
        QTest::newRow("fo") << QByteArray("fo") << QByteArray("Zm8=");
        QTest::newRow("foo") << QByteArray("foo") << QByteArray("Zm9v");
        QTest::newRow("foob") << QByteArray("foob") << QByteArray("Zm9vYg==");
        QTest::newRow("fooba") << QByteArray("fooba") << QByteArray("Zm9vYmE=");
        QTest::newRow("foobar") << QByteArray("foobar") << QByteArray("Zm9vYmFy");
    }
    void base64()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, encoded);
        QCOMPARE(plain.toBase64(), encoded);
        QCOMPARE(QByteArray::fromBase64(encoded), plain);
    }

    void matchesCfb8ByHand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("password1");
        QTest::newRow("chinese") << QStringLiteral("系统管理员的口令");
        QTest::newRow("one byte") << QStringLiteral("x");
        QTest::newRow("long") << QStringLiteral("Driver=QPSQL;Host=db;Port=5432;Database=ltpact22;User=u;Password=p");
    }
    void matchesCfb8ByHand()
    {
        QFETCH(QString, text);
        const QByteArray key = StoredCipher::keyFor(defaultKeyText());
        const QByteArray expected = referenceCfb8(key, gbk::encode(text)).toBase64();
        StoredCipher cipher(key);
        const QString enciphered = cipher.encipher(text);
        QCOMPARE(enciphered.toLatin1(), expected);
        const qsizetype n = gbk::encode(text).size();
        // Base64 writes four characters for every three bytes begun: the nine bytes of password1
        // give 12, the 16 GBK bytes of the Chinese row give 24, and a single byte gives 4.
        QCOMPARE(enciphered.size(), 4 * ((n + 2) / 3));
        // A new object, because the register in cipher has already moved past this text.
        QCOMPARE(StoredCipher(key).decipher(enciphered), text);
    }

    void sameTextSameCipherText()
    {
        const QString once = StoredCipher::forKeyText(defaultKeyText()).encipher(QStringLiteral("口令"));
        QCOMPARE(StoredCipher::forKeyText(defaultKeyText()).encipher(QStringLiteral("口令")), once);
        QVERIFY(StoredCipher::forKeyText(QStringLiteral("87654321")).encipher(QStringLiteral("口令")) != once);
        QCOMPARE(encipherStored(QStringLiteral("口令")), once);  // no pact.ini here: the default key
        QCOMPARE(decipherStored(once), QStringLiteral("口令"));
    }

    void emptyAndDamagedValues()
    {
        QCOMPARE(encipherStored(QString()), QString());
        QCOMPARE(decipherStored(QString()), QString());
        // The star is outside the Base64 alphabet; the whole value then reads as empty, not as
        // whatever the other characters would decode to.
        QCOMPARE(decipherStored(QStringLiteral("not*base64")), QString());
    }

    void chainedValuesRunOn()
    {
        const QStringList values{QStringLiteral("Driver=QSQLITE"), QStringLiteral("服务器"),
                                 QStringLiteral("ltpact22")};
        StoredCipher writer = StoredCipher::forKeyText(defaultKeyText());
        QStringList stored;
        for (const QString &v : values)
            stored << writer.encipher(v);
        // the second value is not enciphered as it would be alone
        QVERIFY(stored[1] != encipherStored(values[1]));
        QCOMPARE(stored[0], encipherStored(values[0]));
        StoredCipher reader = StoredCipher::forKeyText(defaultKeyText());
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(reader.decipher(stored[i]), values[i]);
        // Back to the starting register: after three values the first would no longer decipher
        // correctly without it.
        reader.reset();
        QCOMPARE(reader.decipher(stored[0]), values[0]);
    }
};

QTEST_GUILESS_MAIN(TestStoredCipher)
#include "tst_storedcipher.moc"
