// One operator login check (verifying a stored hash at today's rounds), against Qt's own PBKDF2 at
// the same rounds, and what the administrator's seed hash adds to every database creation; then a
// whole login as the login window does it on each engine: on PostgreSQL the operator's own session,
// which the database server checks, and the first login of an operator whose database kept a hash.
// Prints figures; never fails on them.
#include "bench/support/engines.h"
#include "bench/support/timing.h"
#include "common/crypto/passwords.h"
#include "common/db/operators.h"
#include "common/db/seed.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>
#include <QPasswordDigestor>

#include <cstdio>

namespace {

constexpr int Runs = 7;
constexpr int PreviousRounds = 60000;

void print(const char *what, const Spread &s)
{
    std::printf("  %-46s median %6.3f s  (%.3f .. %.3f, %d runs)\n", what, s.median, s.least, s.most, Runs);
}

Spread qtDerivation(int rounds)
{
    return spreadSeconds(Runs, [rounds] {
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "口令 123", "0123456789abcdef", rounds, 32);
    });
}

// From a workstation's connection with the login handed out to the operator's session.
void logins(Engine engine, const char *name)
{
    TestDatabase t(engine);
    t.addOperator(QStringLiteral("张三"), QStringLiteral("口令 123"));
    std::printf("%s:\n", name);
    bool right = true;
    const Spread login = spreadSeconds(Runs, [&] {
        const auto workstation = t.openHandedOut();
        right = operators::signIn(*workstation, QStringLiteral("张三"), QStringLiteral("口令 123")) ==
                operators::Check::Right &&
            right;
    });
    print("login (connect and sign in)", login);
    std::printf("  login %s the 0.3 s target%s\n", login.median <= 0.3 ? "within" : "OVER",
                right ? "" : " (a login FAILED)");
    int n = 0;
    const Spread first = spreadSeconds(Runs, [&] {
        const QString who = QStringLiteral("旧操作员%1").arg(n++);
        t.owner().exec("insert into operator (czy, pass) values (?, ?)", {who, passwords::hash(QStringLiteral("pw"))});
        const auto workstation = t.openHandedOut();
        right = operators::signIn(*workstation, who, QStringLiteral("pw")) == operators::Check::Right && right;
    });
    print("first login with a kept hash (hashing included)", first);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString stored = passwords::hash(QStringLiteral("口令 123"));
    bool right = true;
    std::printf("password hashing, PBKDF2-HMAC-SHA256 at %d rounds:\n", passwords::Rounds);
    const Spread check =
        spreadSeconds(Runs, [&] { right = passwords::verify(stored, QStringLiteral("口令 123")) && right; });
    print("login check, passwords::verify", check);
    const Spread qt = qtDerivation(passwords::Rounds);
    print("the same with QPasswordDigestor", qt);
    std::printf("  ratio Qt / ours %.1f; login check %s the 0.5 s target%s\n", qt.median / check.median,
                check.median < 0.5 ? "within" : "OVER", right ? "" : " (the check FAILED)");

    const Spread before = qtDerivation(PreviousRounds);
    print("previous hash, Qt at 60,000 rounds", before);
    const Spread creation = spreadSeconds(Runs, [] { TestDatabase t(Engine::SQLite); });
    print("SQLite test database creation (one seed hash)", creation);
    std::printf("  seed hash per database creation: %.3f s now, %.3f s before (%+.3f s)\n", check.median, before.median,
                check.median - before.median);
    onEachEngine(logins);
    return right ? 0 : 1;
}
