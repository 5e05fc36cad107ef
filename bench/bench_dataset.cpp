// Dataset against the bare driver on a register of 100,000 contracts, in-memory sorting, and the
// speed of short codes. Prints figures; never fails on them.
#include "bench/support/engines.h"
#include "bench/support/memory.h"
#include "bench/support/register.h"
#include "bench/support/timing.h"
#include "client/foundation/shortcode.h"
#include "common/db/dataset.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>

namespace {

// Times opening and sorting a Dataset on each engine against two plainer ways of reading the same
// rows, then measures the rate of shortcode::of. The bare fetch, the native loop and the Dataset
// share one SQL text over one filled register, so the printed ratios compare like with like. The
// sorts come last because they work on the rows the final open left in the Dataset.
constexpr int Contracts = 100000;

void benchEngine(Engine engine, const char *name)
{
    TestDatabase t(engine);
    const double fill = bestSeconds(1, [&] { fillRegister(t.db(), Contracts); });
    const QString sql = QStringLiteral("select * from pactinfo");

    // Adds up over all three bare fetches, so the printout divides it by 3 again.
    qint64 values = 0;
    long faults = minorPageFaults();
    const double bare = bestSeconds(3, [&] { values += fetchBare(t.db(), sql); });
    // The fault counter runs on through the three fetches, so this is the mean for one of them.
    // The divisor has to follow the run count given to bestSeconds.
    const long bareFaults = (minorPageFaults() - faults) / 3;
    const double native = bestSeconds(3, [&] { fetchNative(t.db(), sql); });
    Dataset ds(&t.db(), QStringLiteral("pactinfo"));
    faults = minorPageFaults();
    // One run only: a second would no longer be the first open of this Dataset.
    const double firstOpen = bestSeconds(1, [&] { ds.open(sql); });
    const long firstFaults = minorPageFaults() - faults;
    faults = minorPageFaults();
    // Closing is a callable of its own, kept out of the opening that is compared. The rows must
    // still be there after the third run, since both sorts and count() use them.
    const double open = bestSeconds(
        3, [&] { ds.open(sql); }, [&] { ds.close(); });
    const long openFaults = (minorPageFaults() - faults) / 3;
    const double sortText = bestSeconds(3, [&] { ds.sortBy(QStringLiteral("htmc"), Qt::AscendingOrder); });
    const double sortMoney = bestSeconds(3, [&] { ds.sortBy(QStringLiteral("htje"), Qt::DescendingOrder); });

    std::printf("%s: %d contracts, %d columns (written in %.1f s)\n", name, ds.count(), int(ds.fieldNames().size()),
                fill);
    std::printf("  bare QSqlQuery fetch      %7.3f s   (%lld values read, %ld page faults)\n", bare, values / 3,
                bareFaults);
    std::printf("  bare native loop          %7.3f s   (the engine's own API, every value touched)\n", native);
    std::printf("  Dataset open, first       %7.3f s   ratio %.2f (target <= 1.0), to native %.2f (target <= 1.3; "
                "%ld page faults)\n",
                firstOpen, firstOpen / bare, firstOpen / native, firstFaults);
    std::printf("  Dataset open again        %7.3f s   ratio %.2f (target <= 1.0), to native %.2f (target <= 1.3; "
                "%ld page faults)\n",
                open, open / bare, open / native, openFaults);
    std::printf("  sort by text (htmc)       %7.3f s   (target <= 0.1)\n", sortText);
    std::printf("  sort by money (htje)      %7.3f s   (target <= 0.1)\n", sortMoney);
}

void benchShortCodes()
{
    const QString text = QStringLiteral("北京岚拓科技有限公司合同管理系统中华人民共和国长城重庆银行");
    const int rounds = 50000;
    shortcode::of(text);  // load the table outside the measurement
    // Collects the result sizes and later decides the end of the printed line, which gives the
    // calls a visible use so that the compiler can't drop them.
    int sink = 0;
    const double seconds = bestSeconds(3, [&] {
        for (int i = 0; i < rounds; ++i)
            sink += shortcode::of(text).size();
    });
    // The text has 29 characters, so a run handles 29 × 50,000 = 1,450,000. A run of 0.1 s would
    // give 14,500,000 a second, and the target allows 0.145 s.
    const double perSecond = double(text.size()) * rounds / seconds;
    std::printf("short codes: %.0f characters/s (target >= 10,000,000)%s\n", perSecond, sink ? "" : " ");
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchShortCodes();
    onEachEngine(benchEngine);
    return 0;
}
