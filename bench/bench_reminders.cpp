// Reminders due: ten years of 1,000 made-up contracts lived through day by day (edits, renewals,
// acknowledgements), every day's reminders checked against what the schedule says is due; then one
// day's reminders over 100,000 contracts, against the bare driver reading the terms they come from.
// Prints figures; never fails on them.
#include "bench/support/engines.h"
#include "bench/support/register.h"
#include "bench/support/timing.h"
#include "common/db/contractterms.h"
#include "common/db/duereminders.h"
#include "common/db/paymentplan.h"
#include "tests/support/remindersim.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int SimulatedContracts = 1000;
constexpr int SimulatedDays = 3650;
constexpr int Contracts = 100000;
constexpr int Runs = 3;

void simulate(Engine engine)
{
    TestDatabase t(engine);
    remindersim::Simulation simulation(SimulatedContracts, SimulatedDays, 20270104);
    simulation.fill(t.db());
    const remindersim::Figures f = simulation.run(t.db());
    std::printf("  simulation of %d contracts: %d days\n", SimulatedContracts, f.days);
    std::printf("    expected %lld\n    raised %lld\n    missed %lld\n    extra %lld, repeated %lld\n", f.expected,
                f.raised, f.missed, f.extra, f.repeated);
    std::printf("    (ends %lld, notice dates %lld of which passed %lld, instalments %lld of which overdue %lld; "
                "%lld edits, %lld payments, %lld renewals, %lld acknowledged silencing %lld)\n",
                f.ends, f.notices, f.passedNotices, f.instalments, f.overdue, f.edits, f.payments, f.renewals,
                f.acknowledged, f.silenced);
    std::printf("    %.2f ms per simulated day (edits, ending of terms, reminders, checks), %.1f s in all\n",
                f.seconds * 1e3 / f.days, f.seconds);
}

double dueSeconds(Database &db, const QDate &today, qsizetype &due)
{
    return bestSeconds(Runs, [&] { due = duereminders::dueOn(db, today).size(); });
}

// Half the register renews each year with a month's notice; the other half ends once. Then one
// contract in ten gets a plan of twelve monthly instalments, from July to June around the day, of
// which no payment settles any.
void oneDay(Engine engine)
{
    TestDatabase t(engine);
    fillRegister(t.db(), Contracts);
    t.owner().exec(QStringLiteral("update pactinfo set zdxy=1, xyzq=1, xyzqdw='年', tzq=1, tzqdw='月' where id%2=0"));
    const QDate today(2027, 1, 4);
    const double bare = bestSeconds(Runs, [&] {
        fetchBare(t.db(),
                  QStringLiteral("select htbh, htmc, txts, htfl, %1 from pactinfo where end_date<>''")
                      .arg(QLatin1String(contractterms::TermColumns)));
    });
    qsizetype due = 0;
    const double terms = dueSeconds(t.db(), today, due);
    std::printf("  one day's reminders over %d contracts: %lld due, %.1f ms (bare read of their terms %.1f ms)\n",
                Contracts, qint64(due), terms * 1e3, bare * 1e3);
    t.owner().exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<12) "
                                  "insert into htfkjh (htbh, qc, dqrq, je) select htbh, i, case when i<7 then "
                                  "'2026-' || case when i+6<10 then '0' else '' end || (i+6) else '2027-0' || "
                                  "(i-6) end || '-15', htje/12 from pactinfo, n where id%10=0"));
    const double withPlans = dueSeconds(t.db(), today, due);
    const BoundQuery instalments = paymentplan::listQuery(t.db().dialect(), {}, today);
    const double bareInstalments = bestSeconds(Runs, [&] { fetchBare(t.db(), instalments.sql, instalments.values); });
    std::printf("  the same with %lld instalments: %lld due, %.1f ms (bare read of the instalments as settled "
                "%.1f ms)\n",
                t.db().count(QStringLiteral("select count(*) from htfkjh")), qint64(due), withPlans * 1e3,
                bareInstalments * 1e3);
}

void benchEngine(Engine engine, const char *name)
{
    std::printf("%s:\n", name);
    simulate(engine);
    oneDay(engine);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    onEachEngine(benchEngine);
    return 0;
}
