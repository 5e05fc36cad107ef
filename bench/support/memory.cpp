/*
 * Reads this process's memory figures from the Linux kernel: text lines of /proc/self/status for
 * the current and peak size, getrusage for the fault count.
 */
#include "bench/support/memory.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <malloc.h>
#include <sys/resource.h>

namespace {

// A line such as "VmRSS:   204800 kB" gives 200; a key that is absent gives -1.
long statusMegabytes(const QByteArray &status, const char *key)
{
    const int at = status.indexOf(key);
    if (at < 0)
        return -1;
    const int end = status.indexOf('\n', at);
    const QByteArray kilobytes = status.mid(at + int(qstrlen(key)), end - at - int(qstrlen(key))).trimmed();
    return kilobytes.left(kilobytes.indexOf(' ')).toLong() / 1024;
}

}  // namespace

ResidentMemory residentMemory()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray status = file.readAll();
    return {statusMegabytes(status, "VmRSS:"), statusMegabytes(status, "VmHWM:")};
}

void resetPeakMemory()
{
    // Trimming comes first, because writing 5 sets the peak to the resident size at that moment.
    malloc_trim(0);
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

long minorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}
