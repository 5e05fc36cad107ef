// The payment statistics, the four follow-up record lists and the five reminder pages over 100,000
// contracts, 1,000,000 payment records and 100,000 of each other kind of record: a Dataset opening
// each against the bare driver running the same statement.
// Prints figures; never fails on them.
#include "bench/support/engines.h"
#include "bench/support/register.h"
#include "bench/support/timing.h"
#include "client/queries/paymentstats.h"
#include "client/queries/recordqueries.h"
#include "client/queries/reminders.h"
#include "common/db/dataset.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int Contracts = 100000;
// fillRecords() spreads the records over the nine in ten contracts that may have them, so
// 1,000,000 payments over 90,000 contracts come to about eleven each.
constexpr int Payments = 1000000;
constexpr int RecordsPerTable = 100000;
constexpr int Runs = 3;

// One statement ready to run. Its text and values are kept apart from whatever built them, so the
// bare driver and the Dataset are handed exactly the same thing.
struct Measured
{
    QString name;
    QString sql;
    QVariantList values;
};

// The table name serves twice: fill() writes rows into that table and queries() labels the list of
// that kind with it, so a mismatched pair would put a wrong name on a figure.
const std::pair<RecordKind, const char *> FollowUps[] = {{RecordKind::Execution, "htzxqk"},
                                                         {RecordKind::Change, "htbgqk"},
                                                         {RecordKind::Breach, "htwyqk"},
                                                         {RecordKind::Claim, "htspqk"}};

// Builds every statement ahead of the measuring, so the cost of composing the SQL is in neither
// time.
std::vector<Measured> queries(const Dialect &dialect)
{
    using paymentstats::View;
    const std::pair<View, const char *> views[] = {{View::Detail, "payments, detail"},
                                                   {View::ByContract, "payments by contract"},
                                                   {View::ByPartners, "payments by partners"},
                                                   {View::BySalesperson, "payments by salesperson"}};
    std::vector<Measured> all;
    for (const auto &[view, name] : views) {
        const auto q = paymentstats::list(view, paymentstats::Type::All, dialect);
        all.push_back({QLatin1String(name), q.sql, q.values});
    }
    for (const auto &[kind, table] : FollowUps) {
        const auto q = recordqueries::list(kind, recordqueries::Archive::All, dialect);
        all.push_back({QStringLiteral("records of ") + QLatin1String(table), q.sql, q.values});
    }
    // a day inside the made-up dates (2021-2025), with three months of warning
    for (const reminders::PageView &page : reminders::pages()) {
        if (reminders::kindOf(page.page))
            continue;  // worked out in C++, measured by bench_reminders
        const auto q = reminders::query(page.page, QDate(2023, 6, 1), 90);
        // The printed number is the enum value plus one, so value 0 reads as page 1; a page
        // skipped above leaves a gap in the numbering.
        all.push_back({QStringLiteral("reminders, page %1").arg(int(page.page) + 1), q.sql, q.values});
    }
    return all;
}

void fill(Database &db)
{
    // The register goes first because fillRecords() reads its contract numbers. Each fill is timed
    // over a single run because it writes: a second run would insert the rows again.
    const double contracts = bestSeconds(1, [&] { fillRegister(db, Contracts); });
    const double payments = bestSeconds(1, [&] { fillRecords(db, QStringLiteral("sfkjl"), Payments); });
    const double records = bestSeconds(1, [&] {
        for (const auto &followUp : FollowUps)
            fillRecords(db, QLatin1String(followUp.second), RecordsPerTable);
        fillRecords(db, QStringLiteral("tongzhi"), RecordsPerTable);
    });
    std::printf("  written: %d contracts in %.1f s, %d payment records in %.1f s, %d records in each of the four "
                "follow-up tables and of notices in %.1f s\n",
                Contracts, contracts, Payments, payments, RecordsPerTable, records);
}

// Bare and Dataset runs take turns, so that a busy moment of the shared machine weighs on both.
void measure(Database &db, const Measured &query)
{
    Dataset ds(&db, QString());
    double bare = std::numeric_limits<double>::max();
    double open = bare;
    for (int run = 0; run < Runs; ++run) {
        bare = std::min(bare, bestSeconds(1, [&] { fetchBare(db, query.sql, query.values); }));
        // The close is the untimed step ahead of each open, so dropping the previous run's rows is
        // not charged to the Dataset. The last open stays in place and supplies the row and column
        // counts printed below.
        open = std::min(open,
                        bestSeconds(
                            1, [&] { ds.open(query.sql, query.values); }, [&] { ds.close(); }));
    }
    // Each side keeps its own best run, so the ratio may pair different rounds: bare 0.50, 0.40,
    // 0.45 and Dataset 0.44, 0.48, 0.42 give 0.42 / 0.40 = 1.05.
    std::printf("  %-26s %8d %5d %9.3f %9.3f %7.2f\n", qPrintable(query.name), ds.count(), int(ds.fieldNames().size()),
                bare, open, open / bare);
    // Shows each line as soon as it is measured, even when the output goes to a pipe or a file and
    // is buffered.
    std::fflush(stdout);
}

void benchEngine(Engine engine, const char *name)
{
    std::printf("%s:\n", name);
    TestDatabase t(engine);
    fill(t.db());
    // The column widths here repeat those of the format in measure(); change both together.
    std::printf("  %-26s %8s %5s %9s %9s %7s   (best of %d, taking turns; ratio target <= 1.1)\n", "query", "rows",
                "cols", "bare s", "Dataset s", "ratio", Runs);
    for (const Measured &query : queries(t.db().dialect()))
        measure(t.db(), query);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    onEachEngine(benchEngine);
    return 0;
}
