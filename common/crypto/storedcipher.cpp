/*
 * Turns texts into stored values and back, through GBK bytes, CAST-128 in 8-bit feedback mode and
 * Base64. A StoredCipher holds the prepared key and a feedback register that both directions move
 * on, so a chain must be deciphered from the same starting point and in the order it was
 * enciphered. encipherStored and decipherStored use a fresh object per call, keyed with the text
 * that keySource looks up once per process.
 */
#include "common/crypto/storedcipher.h"

#include "common/text/gbk.h"
#include "common/text/inifile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include <nettle/cast128.h>
#include <nettle/cfb.h>

struct StoredCipher::Context
{
    cast128_ctx cast;
};

namespace {

// Adapts cast128_encrypt to the function type nettle's CFB calls expect. Deciphering passes it
// too, because CFB runs the block cipher forwards in both directions.
void encryptBlocks(const void *ctx, size_t length, uint8_t *dst, const uint8_t *src)
{
    cast128_encrypt(static_cast<const cast128_ctx *>(ctx), length, dst, src);
}

}  // namespace

StoredCipher::StoredCipher(const QByteArray &key) : m_context(std::make_unique<Context>())
{
    Q_ASSERT(key.size() == CAST128_KEY_SIZE);
    cast128_set_key(&m_context->cast, reinterpret_cast<const uint8_t *>(key.constData()));
    const std::array<uint8_t, 8> zero{};
    // The starting register is derived from the key alone, so no vector has to be stored with a
    // value. The key must be set before this call, and reset copies the result into the working
    // register.
    cast128_encrypt(&m_context->cast, zero.size(), m_initialVector.data(), zero.data());
    reset();
}

// These are defaulted here, not in the header, because unique_ptr needs the complete Context to
// destroy it.
StoredCipher::~StoredCipher() = default;
StoredCipher::StoredCipher(StoredCipher &&) noexcept = default;
StoredCipher &StoredCipher::operator=(StoredCipher &&) noexcept = default;

QByteArray StoredCipher::keyFor(const QString &keyText)
{
    // SHA-1 gives 20 bytes, of which the first 16 make the key. The text is hashed as GBK, so
    // another encoding would give a different key for non-ASCII text.
    return QCryptographicHash::hash(gbk::encode(keyText), QCryptographicHash::Sha1).left(CAST128_KEY_SIZE);
}

QByteArray StoredCipher::encryptBlock(const QByteArray &key, const QByteArray &block)
{
    Q_ASSERT(key.size() == CAST128_KEY_SIZE && block.size() == CAST128_BLOCK_SIZE);
    cast128_ctx ctx;
    cast128_set_key(&ctx, reinterpret_cast<const uint8_t *>(key.constData()));
    QByteArray out(CAST128_BLOCK_SIZE, Qt::Uninitialized);
    cast128_encrypt(&ctx, CAST128_BLOCK_SIZE, reinterpret_cast<uint8_t *>(out.data()),
                    reinterpret_cast<const uint8_t *>(block.constData()));
    return out;
}

void StoredCipher::reset()
{
    m_register = m_initialVector;
}

QByteArray StoredCipher::encipherBytes(const QByteArray &plain)
{
    QByteArray out(plain.size(), Qt::Uninitialized);
    // With 8-bit feedback the output is as long as the input and needs no padding. nettle updates
    // m_register in place, which is what carries the chain into the next call.
    cfb8_encrypt(&m_context->cast, encryptBlocks, CAST128_BLOCK_SIZE, m_register.data(), plain.size(),
                 reinterpret_cast<uint8_t *>(out.data()), reinterpret_cast<const uint8_t *>(plain.constData()));
    return out;
}

QByteArray StoredCipher::decipherBytes(const QByteArray &cipher)
{
    QByteArray out(cipher.size(), Qt::Uninitialized);
    cfb8_decrypt(&m_context->cast, encryptBlocks, CAST128_BLOCK_SIZE, m_register.data(), cipher.size(),
                 reinterpret_cast<uint8_t *>(out.data()), reinterpret_cast<const uint8_t *>(cipher.constData()));
    return out;
}

QString StoredCipher::encipher(const QString &text)
{
    return QString::fromLatin1(encipherBytes(gbk::encode(text)).toBase64());
}

QString StoredCipher::decipher(const QString &base64)
{
    // Text that is not valid Base64 gives an empty string, the same answer as for an empty value,
    // and leaves the register unmoved.
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return gbk::decode(decipherBytes(*decoded));
}

QString defaultKeyText()
{
    return QStringLiteral("20220616");
}

namespace {

struct KeySource
{
    QString file;  // empty: no pact.ini names a key
    QString key;
};

const KeySource &keySource()
{
    // The lookup runs at the first call, and its result stays until the process ends: a changed
    // pact.ini is seen after a restart. The folder beside the program is searched only if the
    // application object already exists by then.
    static const KeySource source = [] {
        QStringList places;
        if (QCoreApplication::instance())
            places << QCoreApplication::applicationDirPath();
        places << QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/pact");
        for (const QString &dir : places) {
            IniFile ini(QDir(dir).filePath(QStringLiteral("pact.ini")));
            // A file that lacks KeyText, or does not load, is passed over and the next place is
            // tried.
            if (ini.exists() && ini.load() && ini.contains(QStringLiteral("Cipher"), QStringLiteral("KeyText")))
                return KeySource{ini.path(), ini.value(QStringLiteral("Cipher"), QStringLiteral("KeyText"))};
        }
        return KeySource{QString(), defaultKeyText()};
    }();
    return source;
}

}  // namespace

QString installationKeyText()
{
    return keySource().key;
}

QString installationKeyFile()
{
    return keySource().file;
}

QString encipherStored(const QString &text)
{
    return StoredCipher::forKeyText(installationKeyText()).encipher(text);
}

QString decipherStored(const QString &base64)
{
    return StoredCipher::forKeyText(installationKeyText()).decipher(base64);
}
