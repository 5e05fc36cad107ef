// The server's answer to 1,000 workstations connecting at once on loopback: time from the start
// of the connect to the credentials reply, per workstation. Runs the installed pactserver.
#include "server/core/serversettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int Clients = 1000;

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// CPU time of every thread of the process so far, in nanoseconds; -1 when it cannot be read.
qint64 cpuTime(qint64 pid)
{
    clockid_t clock{};
    timespec spent{};
    if (::clock_getcpuclockid(pid_t(pid), &clock) != 0 || ::clock_gettime(clock, &spent) != 0)
        return -1;
    return qint64(spent.tv_sec) * 1000000000 + spent.tv_nsec;
}

struct Burst
{
    std::vector<double> latencies;  // milliseconds, one per answered client
    qint64 serverCpu = -1;          // nanoseconds the server spent from the first connect to the last reply
};

bool run(const QStringList &arguments, QProcess &process)
{
    process.start(QStringLiteral(PACTSERVER), arguments);
    return process.waitForStarted(10000);
}

// Milliseconds from connect to reply for each client; empty when one was not answered. Each
// client sends its request as soon as it is connected, as a workstation does, and a second thread
// takes the time of each reply as it arrives: the time spent starting the other clients is the
// burst the server sees, not part of any one client's wait.
Burst handshakes(quint16 port, qint64 serverPid)
{
    std::vector<int> fds(Clients);
    for (int &fd : fds)
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
    std::vector<qint64> sentAt(Clients), answeredAt(Clients, -1);
    const int poller = ::epoll_create1(0);
    QElapsedTimer clock;
    clock.start();
    std::atomic<int> answered{0};
    const qint64 cpuBefore = cpuTime(serverPid);
    std::thread reader([&] {
        epoll_event events[64];
        while (answered < Clients && clock.elapsed() < 30000) {
            const int ready = ::epoll_wait(poller, events, 64, 100);
            for (int k = 0; k < ready; ++k) {
                const size_t i = events[k].data.u32;
                char reply[512];
                if (answeredAt[i] < 0 && ::recv(fds[i], reply, sizeof reply, 0) > 0) {
                    answeredAt[i] = clock.nsecsElapsed();
                    ++answered;
                }
            }
        }
    });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (size_t i = 0; i < fds.size(); ++i) {
        sentAt[i] = clock.nsecsElapsed();
        if (::connect(fds[i], reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            continue;
        epoll_event interest{};
        interest.events = EPOLLIN;
        interest.data.u32 = quint32(i);
        ::epoll_ctl(poller, EPOLL_CTL_ADD, fds[i], &interest);
        const QByteArray request = "ConnectPC-" + QByteArray::number(int(i));
        ::send(fds[i], request.constData(), size_t(request.size()), 0);
    }
    reader.join();
    const qint64 cpuAfter = cpuTime(serverPid);
    ::close(poller);
    Burst burst;
    if (cpuBefore >= 0 && cpuAfter >= 0)
        burst.serverCpu = cpuAfter - cpuBefore;
    for (size_t i = 0; i < fds.size(); ++i) {
        if (answeredAt[i] >= 0)
            burst.latencies.push_back(double(answeredAt[i] - sentAt[i]) / 1e6);
        ::send(fds[i], "Close", 5, 0);
        ::close(fds[i]);
    }
    return burst;
}

void bench(const char *name, const QStringList &initArguments)
{
    QTemporaryDir dir;
    QProcess init;
    if (!run(initArguments + QStringList{"--dir", dir.path()}, init) || !init.waitForFinished(60000) ||
        init.exitCode()) {
        std::printf("%s: --init failed: %s\n", name, init.readAllStandardError().constData());
        return;
    }
    const quint16 port = freePort();
    serversettings::savePort(dir.path(), port);
    QProcess server;
    // it logs a line per arrival and departure: an unread pipe would fill and stop it
    server.setStandardErrorFile(QProcess::nullDevice());
    if (!run({"--headless", "--dir", dir.path()}, server) || !server.waitForReadyRead(30000)) {
        std::printf("%s: the server did not start\n", name);
        return;
    }
    for (int round = 0; round < 2; ++round) {  // the first round warms the server up
        Burst burst = handshakes(port, server.processId());
        std::vector<double> &ms = burst.latencies;
        QThread::msleep(500);  // the server removes the rows of the workstations that closed
        if (round == 0)
            continue;
        if (ms.size() != size_t(Clients)) {
            std::printf("%s: only %zu of %d answered\n", name, ms.size(), Clients);
            break;
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%s: %d clients at once, handshake p50 %.2f ms, p99 %.2f ms, max %.2f ms (target p99 < 20 ms)\n",
                    name, Clients, ms[size_t(Clients / 2)], ms[size_t(Clients * 99 / 100)], ms.back());
        if (burst.serverCpu >= 0)
            std::printf("%s: server CPU over the burst %.1f ms, %.1f us per connection\n", name,
                        double(burst.serverCpu) / 1e6, double(burst.serverCpu) / 1e3 / Clients);
    }
    server.terminate();
    server.waitForFinished(10000);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench("SQLite", {"--init", "sqlite"});
    if (qEnvironmentVariableIsEmpty("PACT_PG_HOST")) {
        std::printf("PostgreSQL: skipped (no PACT_PG_HOST; ./pact bench starts one)\n");
        return 0;
    }
    bench("PostgreSQL",
          {"--init", "postgres", "--host", qEnvironmentVariable("PACT_PG_HOST"), "--port",
           qEnvironmentVariable("PACT_PG_PORT"), "--user", qEnvironmentVariable("PACT_PG_USER"), "--password-env",
           "PACT_PG_PASSWORD"});
    return 0;
}
