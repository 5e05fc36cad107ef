// The main window's contract list with 100,000 contracts: opening it under its grid against a
// bare fetch, the memory it takes above the empty window, and sorting by a title click. Prints
// figures only.
#include "bench/support/engines.h"
#include "bench/support/memory.h"
#include "bench/support/register.h"
#include "bench/support/timing.h"
#include "client/foundation/datagrid.h"
#include "client/register/TfrmMain.h"
#include "client/register/contractlist.h"
#include "common/db/dataset.h"
#include "tests/support/clientfixture.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>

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

// Notes the first paint of a view that has rows.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QAbstractItemView *view) : m_view(view) { view->viewport()->installEventFilter(this); }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_view->model() && m_view->model()->rowCount() > 0)
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView *m_view;
    bool m_painted = false;
};

// The real main window after the login: the time until its grid shows the first rows of the
// register, and until the whole list is there (sorting, footers and export work on it).
void benchFirstScreen(Engine engine, const char *name)
{
    // the fixture's test database is on the engine the environment names
    qputenv("PACT_TEST_ENGINE", engine == Engine::PostgreSQL ? "pg" : "sqlite");
    ClientFixture f;
    fillRegister(f.t.db(), 100000);
    share::current_czy = QStringLiteral("系统管理员");
    std::vector<double> first, whole;
    for (int run = 0; run < 3; ++run) {
        TfrmMain w(*f.dm);
        w.resize(1280, 800);
        w.show();
        QCoreApplication::processEvents();
        FirstPaint paint(w.findChild<DataGrid *>(QStringLiteral("DBGridEh1"))->view());
        share::login_ok = 1;
        QElapsedTimer clock;
        clock.start();
        w.showContents();
        while (!paint.painted())
            QCoreApplication::processEvents();
        first.push_back(clock.nsecsElapsed() / 1e9);
        f.dm->UniQry1().count();  // waits for the whole list
        whole.push_back(clock.nsecsElapsed() / 1e9);
    }
    std::sort(first.begin(), first.end());
    std::sort(whole.begin(), whole.end());
    std::printf("%s: main window after the login, 100,000 contracts (three runs)\n", name);
    std::printf("  first screen %.3f-%.3f s (target < 0.25 s); whole list %.3f-%.3f s\n", first.front(), first.back(),
                whole.front(), whole.back());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    onEachEngine(bench);
    onEachEngine(benchFirstScreen);
    return 0;
}
