#pragma once
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

// The cipher of stored secrets (operator passwords of old databases, the server's settings file):
// CAST-128 keyed with the first 128 bits of SHA-1 of a key text, CFB with 8-bit feedback, Base64.
// Values written by earlier installations depend on exactly this construction.
class StoredCipher
{
public:
    // Sets a 16-byte key up; the feedback register starts at the encryption of a zero block.
    explicit StoredCipher(const QByteArray &key);
    // The key of a key text: the first 128 bits of SHA-1 of its GBK bytes.
    static QByteArray keyFor(const QString &keyText);
    static StoredCipher forKeyText(const QString &keyText) { return StoredCipher(keyFor(keyText)); }
    // One CAST-128 block (8 bytes) under a 16-byte key.
    static QByteArray encryptBlock(const QByteArray &key, const QByteArray &block);

    ~StoredCipher();
    StoredCipher(StoredCipher &&) noexcept;
    StoredCipher &operator=(StoredCipher &&) noexcept;

    // Each call runs on from where the previous one left the feedback register, so one object
    // serves a chain of values; use a fresh object (or reset()) for an independent value.
    QString encipher(const QString &text);
    QString decipher(const QString &base64);
    void reset();

    QByteArray encipherBytes(const QByteArray &plain);
    QByteArray decipherBytes(const QByteArray &cipher);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
    std::array<uint8_t, 8> m_initialVector{};
    std::array<uint8_t, 8> m_register{};
};

// The installation's key text: setting KeyText of section [Cipher] in pact.ini beside the program,
// else in the user's configuration folder (pact/pact.ini); the same default in both programs.
QString installationKeyText();
// The pact.ini the key text was read from; empty when the default is used.
QString installationKeyFile();
QString defaultKeyText();

// One independent value with the installation key.
QString encipherStored(const QString &text);
QString decipherStored(const QString &base64);
