/*
 * Queues the extraction of file texts on one background thread, with at most one job at a time for
 * a content. start() and startWaiting() both go through startReading(), which claims the content's
 * hash before queueing; read() gives the claim back once the text is stored or a database error is
 * logged. The claims are shared by the calling threads and the pool's thread, under one mutex.
 */
#include "common/db/fulltextjobs.h"

#include "common/db/database.h"
#include "common/db/fulltext.h"
#include "common/text/textextract.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlQuery>
#include <QThreadPool>

#include <optional>

namespace fulltextjobs {
namespace {

// A child of the application, so it waits for its running job before the drivers go; jobs not
// started yet are dropped when the program ends (the server's next pass reads them).
QThreadPool &pool()
{
    // Made on the first call, so the application object must exist by then.
    static QThreadPool *jobs = [] {
        auto *made = new QThreadPool(QCoreApplication::instance());
        made->setMaxThreadCount(1);
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, made, &QThreadPool::clear);
        return made;
    }();
    return *jobs;
}

// The contents a job is reading, so that a pass does not start them twice.
QMutex claimedLock;
QSet<QString> claimed;

// The test and the insertion share one lock; otherwise two callers could both find the hash free.
bool claim(const QString &sha256)
{
    const QMutexLocker locked(&claimedLock);
    if (claimed.contains(sha256))
        return false;
    claimed.insert(sha256);
    return true;
}

void release(const QString &sha256)
{
    const QMutexLocker locked(&claimedLock);
    claimed.remove(sha256);
}

// Nothing means the row is gone; an empty content is still a value and is stored as such.
std::optional<QByteArray> contentOf(Database &db, const QString &sha256)
{
    QSqlQuery row = db.exec(QStringLiteral("select nr from htwjnr where sha256=?"), {sha256});
    if (!row.next())
        return std::nullopt;
    return row.value(0).toByteArray();
}

void read(const ConnectionSettings &settings, const QString &sha256, const QString &fileName,
          std::optional<QByteArray> bytes)
{
    try {
        // A connection of its own, since Qt allows one to be used only in the thread that opened
        // it.
        const auto db = Database::open(settings);
        if (!bytes)
            bytes = contentOf(*db, sha256);
        if (bytes)
            fulltext::store(*db, sha256, textextract::extractWithOcr(fileName, *bytes));
    } catch (const DbError &e) {
        qWarning("pact: the text of %s was not stored: %s", qPrintable(fileName), qPrintable(e.text()));
    }
    // Released after storing: earlier, a pass could still find no text and queue the content
    // again.
    release(sha256);
}

bool startReading(const ConnectionSettings &settings, const QString &sha256, const QString &fileName,
                  const std::optional<QByteArray> &bytes)
{
    if (!claim(sha256))
        return false;
    // Captured by value, as the caller's references may be gone when the job runs.
    pool().start([settings, sha256, fileName, bytes] { read(settings, sha256, fileName, bytes); });
    return true;
}

}  // namespace

void start(Database &db, const QString &sha256, const QString &fileName, const QByteArray &bytes)
{
    startReading(db.settings(), sha256, fileName, bytes);
}

int startWaiting(Database &db, int limit)
{
    const int waiting = textextract::ocrAvailable() ? int(textextract::State::WaitingForOcr) : -1;
    // Files with the same content form one group, so they give one job, under the smallest of
    // their names.
    QSqlQuery rows = db.exec(QStringLiteral("select n.sha256, min(f.wjmc) from htwjnr n "
                                            "join htwj f on f.sha256=n.sha256 left join htwjwb w on w.sha256=n.sha256 "
                                            "where w.id is null or w.zt=? group by n.sha256 order by n.sha256 limit ?"),
                             {waiting, limit});
    // Contents already claimed use up the limit but are not counted: with a limit of 10 and 3 of
    // them claimed, the result is 7.
    int started = 0;
    while (rows.next())
        started +=
            startReading(db.settings(), rows.value(0).toString(), rows.value(1).toString(), std::nullopt) ? 1 : 0;
    return started;
}

void prepare()
{
    pool().start([] { textextract::ocrAvailable(); });
}

void waitForAll()
{
    pool().waitForDone();
}

}  // namespace fulltextjobs
