#include "common/crypto/passwords.h"

#include "common/crypto/storedcipher.h"
#include "common/text/trim.h"

#include <QRandomGenerator>
#include <QStringList>

#include <nettle/pbkdf2.h>

namespace passwords {

// The count current guidance gives for PBKDF2-HMAC-SHA256. Hashes made with fewer (60,000 before)
// still verify and are made again at the next right password.
const int Rounds = 600000;

namespace {

const QString Prefix = QStringLiteral("pbkdf2-sha256$");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
// A stored text asking for more is damaged or planted: verifying it would hold a login for hours.
constexpr int MostRounds = 10000000;

// Nettle keeps the HMAC key pads from one round to the next (Qt's digestor builds them again every
// round), so a login check takes about a tenth of Qt's time; the bytes are the same.
QByteArray derive(const QString &password, const QByteArray &salt, int rounds)
{
    const QByteArray key = trimmed(password).toUtf8();
    QByteArray out(HashBytes, Qt::Uninitialized);
    pbkdf2_hmac_sha256(size_t(key.size()), reinterpret_cast<const uint8_t *>(key.constData()), unsigned(rounds),
                       size_t(salt.size()), reinterpret_cast<const uint8_t *>(salt.constData()), size_t(out.size()),
                       reinterpret_cast<uint8_t *>(out.data()));
    return out;
}

// The rounds of a hash text, 0 when it is not one or asks for an unreasonable count.
int roundsOf(const QStringList &parts)
{
    bool ok = false;
    const int rounds = parts.size() == 3 ? parts[0].toInt(&ok) : 0;
    return ok && rounds > 0 && rounds <= MostRounds ? rounds : 0;
}

QStringList partsOf(const QString &stored)
{
    return stored.mid(Prefix.size()).split(u'$');
}

bool isCipherValue(const QString &stored)
{
    return !stored.startsWith(Prefix);
}

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

QString trimmed(const QString &password)
{
    return trimBlanks(password);
}

QString hash(const QString &password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltBytes / 4);
    return Prefix + QString::number(Rounds) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
        QString::fromLatin1(derive(password, salt, Rounds).toBase64());
}

bool needsRehash(const QString &stored)
{
    return isCipherValue(stored) || roundsOf(partsOf(stored)) < Rounds;
}

QString hashWith(const QString &roundsAndSalt, const QString &typed)
{
    const QStringList parts = QString(roundsAndSalt + u'$').split(u'$');
    const int rounds = roundsOf(parts);
    if (rounds == 0)
        return {};
    return QString::fromLatin1(derive(typed, QByteArray::fromBase64(parts[1].toLatin1()), rounds).toBase64());
}

bool verify(const QString &stored, const QString &typed)
{
    if (isCipherValue(stored))
        return !stored.isEmpty() && decipherStored(stored) == trimmed(typed);
    const QStringList parts = partsOf(stored);
    const int rounds = roundsOf(parts);
    if (rounds == 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[2].toLatin1());
    return equalInConstantTime(derive(typed, salt, rounds), expected);
}

}  // namespace passwords
