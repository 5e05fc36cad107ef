// Backing up and restoring a register of 100,000 contracts with 100,000 payments, against the
// engine's own tool run bare (SQLite "vacuum into" on the connection, PostgreSQL pg_dump -Fc).
// Prints figures; never fails on them.
#include "bench/support/engines.h"
#include "bench/support/register.h"
#include "bench/support/timing.h"
#include "common/db/backup.h"
#include "common/db/database.h"
#include "server/core/restore.h"
#include "server/core/servercore.h"
#include "server/core/serversettings.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// For each engine, fills a database with contracts and payments, then times the engine's own dump,
// backup::run and restore::run, and prints medians with their spread. The order matters: the
// restore reads the file that the last timed backup left in the temporary folder, so it cannot
// come first. The bare dump and the backup read the same data over the same owner connection,
// which makes their ratio meaningful.
constexpr int Contracts = 100000;
constexpr int Runs = 3;

void bareBackup(Database &db, const QString &file)
{
    // SQLite's "vacuum into" refuses a target that already holds data, and every run writes to the
    // same name, so the previous run's file has to go first.
    QFile::remove(file);
    if (db.dialect().engine() == Engine::SQLite)
        db.exec(QStringLiteral("vacuum into ?"), {file});
    else
        backup::runPostgresTool(QStringLiteral("pg_dump"),
                                QStringList{QStringLiteral("--format=custom"), QStringLiteral("--file=") + file} +
                                    backup::postgresLogin(db.settings()),
                                db.settings().password);
}

void measure(Engine engine, const char *name)
{
    TestDatabase t(engine);
    fillRegister(t.owner(), Contracts);
    fillRecords(t.owner(), QStringLiteral("sfkjl"), Contracts);
    QTemporaryDir folder;
    const QString bare = folder.filePath(QStringLiteral("bare.bak"));
    const Spread plain = spreadSeconds(Runs, [&] { bareBackup(t.owner(), bare); });
    QString file;
    // Each run overwrites the name, so after the last one `file` is the backup that gets restored
    // and whose size is printed.
    const Spread ours = spreadSeconds(Runs, [&] { file = backup::run(t.owner(), folder.path()); });
    ServerCore core(t.owner(), AllowList::parse(QLatin1String(serversettings::DefaultAllow)));
    const Spread restored = spreadSeconds(Runs, [&] { restore::run(core, t.owner(), file); });
    std::printf("%s: backup %.2f s (%.2f–%.2f) against %.2f s bare, ratio %.2f; file %.1f MB; "
                "restore %.2f s (%.2f–%.2f)\n",
                name, ours.median, ours.least, ours.most, plain.median, ours.median / plain.median,
                QFileInfo(file).size() / 1e6, restored.median, restored.least, restored.most);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%d contracts and %d payments, median of %d runs\n", Contracts, Contracts, Runs);
    onEachEngine(measure);
    return 0;
}
