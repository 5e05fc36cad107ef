#include "common/crypto/passwords.h"

#include "common/crypto/storedcipher.h"
#include "common/text/trim.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace passwords {

// About 30 ms a check on a small machine: slow for guessing, unnoticed at a login.
const int Rounds = 60000;

namespace {

const QString Prefix = QStringLiteral("pbkdf2-sha256$");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int rounds)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, trimmed(password).toUtf8(), salt, rounds,
                                              HashBytes);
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

bool isLegacy(const QString &stored)
{
    return !stored.startsWith(Prefix);
}

bool verify(const QString &stored, const QString &typed)
{
    if (isLegacy(stored))
        return !stored.isEmpty() && decipherStored(stored) == trimmed(typed);
    const QStringList parts = stored.mid(Prefix.size()).split(u'$');
    bool ok = false;
    const int rounds = parts.size() == 3 ? parts[0].toInt(&ok) : 0;
    if (!ok || rounds <= 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[2].toLatin1());
    return equalInConstantTime(derive(typed, salt, rounds), expected);
}

}  // namespace passwords
