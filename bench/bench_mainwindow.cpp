// The main window's contract list with 100,000 contracts: opening it under its grid against a
// bare fetch, the process's peak memory, and sorting by a title click. Prints figures only.
#include "bench/support/register.h"
#include "bench/support/timing.h"
#include "client/foundation/datagrid.h"
#include "client/register/contractlist.h"
#include "common/db/dataset.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QSqlRecord>

#include <sys/resource.h>

namespace {

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void bench(Engine engine, const char *name)
{
    TestDatabase t(engine);
    fillRegister(t.db(), 100000);
    const QString sql = QStringLiteral("select * from pactinfo");
    const double bare = bestSeconds(3, [&] {
        QSqlQuery q(t.db().connection());
        q.setForwardOnly(true);
        q.exec(sql);
        const int width = q.record().count();
        qint64 cells = 0;
        while (q.next()) {
            for (int i = 0; i < width; ++i)
                cells += q.value(i).isValid();
        }
    });
    const long before = peakMegabytes();
    Dataset list(&t.db(), QStringLiteral("pactinfo"));
    DataGrid grid;
    grid.setDataset(&list);
    grid.setColumns(contractlist::gridColumns());
    grid.resize(1200, 700);
    grid.show();
    const double open = bestSeconds(
        3, [&] { list.open(sql); }, [&] { list.close(); });
    const double byText = bestSeconds(3, [&] { grid.titleClicked(1); });
    const double byMoney = bestSeconds(3, [&] { grid.titleClicked(4); });
    std::printf("%s: list of %d contracts under the main grid\n", name, list.count());
    std::printf("  bare fetch %.3f s, open %.3f s, ratio %.2f (target <= 1.5)\n", bare, open, open / bare);
    std::printf("  peak memory %ld MB (%ld MB before the list; target < 300 MB)\n", peakMegabytes(), before);
    std::printf("  title click: by name %.3f s, by amount %.3f s (target <= 0.2 s)\n", byText, byMoney);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench(Engine::SQLite, "SQLite");
    if (TestDatabase::postgresConfigured())
        bench(Engine::PostgreSQL, "PostgreSQL");
    return 0;
}
