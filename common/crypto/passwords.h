#pragma once
#include <QString>

// Operator passwords: stored as salted PBKDF2-HMAC-SHA256 ("pbkdf2-sha256$" + rounds + "$" + salt +
// "$" + hash, Base64). A stored value without that prefix comes from an older database, where the
// password was kept in the stored-text cipher; it still verifies, as do hashes with fewer rounds
// than today's, and both are replaced by a new hash at the next successful login. A password is
// trimmed of outer blanks when it is set and when it is checked, so both see the same text.
namespace passwords {

extern const int Rounds;

QString hash(const QString &password);
bool verify(const QString &stored, const QString &typed);
// A cipher value or a hash with fewer rounds than today's: to be hashed anew once the password is
// known to be right.
bool needsRehash(const QString &stored);
// The Base64 hash part a stored hash with these rounds and salt ("rounds$salt") has for `typed`;
// empty when they are no such thing.
QString hashWith(const QString &roundsAndSalt, const QString &typed);
// Leading and trailing blanks and control characters off.
QString trimmed(const QString &password);

}  // namespace passwords
