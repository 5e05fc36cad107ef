// The main window's contract list with 100,000 contracts: opening it under its grid against a
// bare fetch, the memory it takes above the empty window, and sorting by a title click. Prints
// figures only.
#include "bench/support/engines.h"
#include "bench/support/memory.h"
#include "bench/support/register.h"
#include "bench/support/timing.h"
#include "client/foundation/datagrid.h"
#include "client/register/contractlist.h"
#include "common/db/dataset.h"
#include "tests/support/testdb.h"

#include <QApplication>

namespace {

void bench(Engine engine, const char *name)
{
    TestDatabase t(engine);
    fillRegister(t.db(), 100000);
    const QString sql = QStringLiteral("select * from pactinfo");
    const double bare = bestSeconds(3, [&] { fetchBare(t.db(), sql); });
    Dataset list(&t.db(), QStringLiteral("pactinfo"));
    DataGrid grid;
    grid.setDataset(&list);
    grid.setColumns(contractlist::gridColumns());
    grid.resize(1200, 700);
    grid.show();
    QCoreApplication::processEvents();
    resetPeakMemory();
    const long empty = residentMemory().now;
    const double firstOpen = bestSeconds(1, [&] { list.open(sql); });
    const double open = bestSeconds(
        3, [&] { list.open(sql); }, [&] { list.close(); });
    QCoreApplication::processEvents();  // the grid shows its first rows
    const ResidentMemory withList = residentMemory();
    const double byText = bestSeconds(3, [&] { grid.titleClicked(1); });
    const double byMoney = bestSeconds(3, [&] { grid.titleClicked(4); });
    std::printf("%s: list of %d contracts under the main grid\n", name, list.count());
    std::printf("  bare fetch %.3f s, first open %.3f s (ratio %.2f), open again %.3f s (ratio %.2f; target <= 1.2)\n",
                bare, firstOpen, firstOpen / bare, open, open / bare);
    std::printf("  memory: %ld MB with the empty window, peak %ld MB with the list: %ld MB above (target <= 150)\n",
                empty, withList.peak, withList.peak - empty);
    std::printf("  title click: by name %.3f s, by amount %.3f s (target <= 0.1 s)\n", byText, byMoney);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    onEachEngine(bench);
    return 0;
}
