// Saving a contract of a 100,000-contract register as the editor does, while the database keeps
// its change history, against the same save with no history at all (the triggers dropped, as
// before it existed): with the history the register's entry left, then with 1,000,000 rows more.
// Prints figures; never fails on them.
#include "bench/support/engines.h"
#include "bench/support/register.h"
#include "bench/support/timing.h"
#include "common/db/contracthistory.h"
#include "common/db/dataset.h"
#include "common/db/money.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int Contracts = 100000;
constexpr int HistoryCopies = 10;  // rows of history per contract: 1,000,000 in all
constexpr int Saves = 400;

// The median of `Saves` saves, each changing a name and an amount of another contract of the list
// and posting it in its own transaction.
double medianSave(Dataset &list, int round)
{
    std::vector<double> seconds;
    for (int i = 0; i < Saves; ++i) {
        list.setCurrentRow(int((qint64(i) * 7919 + round * 104729) % list.count()));
        QElapsedTimer timer;
        timer.start();
        list.edit();
        list.setField(QStringLiteral("htmc"), QStringLiteral("合同%1-%2").arg(round).arg(i));
        list.setField(QStringLiteral("htje"), QVariant::fromValue(Money::fromUnits(qint64(round) * 1000003 + i)));
        list.post();
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::nth_element(seconds.begin(), seconds.begin() + Saves / 2, seconds.end());
    return seconds[Saves / 2];
}

void fillHistory(Database &db)
{
    db.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                           "insert into htls (htbh, czlx, zd, zdmc, jz, xz, czy, gzz) "
                           "select htbh, '修改', 'htmc', '合同名称', 'old', 'new', 'bench', 'bench' from pactinfo, n")
                .arg(HistoryCopies));
}

// The engine's own work after a bulk write (PostgreSQL's autovacuum, SQLite's WAL still to be
// copied back) is done before measuring, so that it falls on neither side.
void settle(Database &owner)
{
    if (owner.dialect().engine() == Engine::PostgreSQL)
        owner.exec(QStringLiteral("vacuum analyze"));
    else
        owner.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
}

// Rounds with and without the triggers take turns, so that whatever else the machine does falls
// on both alike; each side keeps its least disturbed round.
// Each round writes values of its own: a save that wrote what the field held already would leave
// no history.
std::pair<double, double> withAndWithout(Database &owner, Dataset &list, int firstRound)
{
    double with = 1e9, without = 1e9;
    for (int round = firstRound; round < firstRound + 3; ++round) {
        with = std::min(with, medianSave(list, 2 * round));
        contracthistory::uninstall(owner);
        without = std::min(without, medianSave(list, 2 * round + 1));
        contracthistory::install(owner);
    }
    return {with, without};
}

void benchEngine(Engine engine, const char *name)
{
    TestDatabase t(engine);
    fillRegister(t.db(), Contracts);
    settle(t.owner());
    t.db().setOperator(QStringLiteral("bench"));
    Dataset list(&t.db(), QStringLiteral("pactinfo"));
    list.open(QStringLiteral("select * from pactinfo order by id"));

    medianSave(list, -1);  // the register was just written: its pages settle first
    const qint64 before = t.db().count(QStringLiteral("select count(*) from htls"));
    const auto [small, smallWithout] = withAndWithout(t.owner(), list, 0);
    const double fill = bestSeconds(1, [&] { fillHistory(t.owner()); });
    settle(t.owner());
    const qint64 rows = t.db().count(QStringLiteral("select count(*) from htls"));
    const auto [large, largeWithout] = withAndWithout(t.owner(), list, 3);

    std::printf("%s: saving one of %d contracts, median of %d saves, least of 3 rounds\n", name, Contracts, Saves);
    std::printf("  history of %7lld rows   %7.3f ms, without the history %7.3f ms   ratio %.2f\n", before, small * 1e3,
                smallWithout * 1e3, small / smallWithout);
    std::printf("  history of %7lld rows   %7.3f ms, without the history %7.3f ms   ratio %.2f (target <= 1.1; "
                "rows added in %.1f s)\n",
                rows, large * 1e3, largeWithout * 1e3, large / largeWithout, fill);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    onEachEngine(benchEngine);
    return 0;
}
