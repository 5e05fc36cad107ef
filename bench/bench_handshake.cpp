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
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Clients = 1000;

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool run(const QStringList &arguments, QProcess &process)
{
    process.start(QStringLiteral(PACTSERVER), arguments);
    return process.waitForStarted(10000);
}

// Milliseconds from connect to reply for each client, measured with plain non-blocking sockets
// so that the client side adds as little as possible; empty when one was not answered.
std::vector<double> handshakes(quint16 port)
{
    struct Client
    {
        int fd = -1;
        QElapsedTimer timer;
        bool sent = false;
        double ms = -1;
    };
    std::vector<Client> clients(Clients);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < Clients; ++i) {
        Client &c = clients[size_t(i)];
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        c.timer.start();
        ::connect(c.fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    }
    int answered = 0;
    QElapsedTimer limit;
    limit.start();
    while (answered < Clients && limit.elapsed() < 30000) {
        std::vector<pollfd> fds;
        for (const Client &c : clients)
            fds.push_back({c.fd, short(c.ms >= 0 ? 0 : c.sent ? POLLIN : POLLOUT), 0});
        ::poll(fds.data(), fds.size(), 100);
        for (size_t i = 0; i < fds.size(); ++i) {
            Client &c = clients[i];
            if ((fds[i].revents & POLLOUT) && !c.sent) {
                const QByteArray request = "ConnectPC-" + QByteArray::number(int(i));
                c.sent = ::send(c.fd, request.constData(), size_t(request.size()), 0) > 0;
            } else if ((fds[i].revents & POLLIN) && c.ms < 0) {
                char reply[512];
                if (::recv(c.fd, reply, sizeof reply, 0) > 0) {
                    c.ms = c.timer.nsecsElapsed() / 1e6;
                    ++answered;
                }
            }
        }
    }
    std::vector<double> latencies;
    for (Client &c : clients) {
        if (c.ms >= 0)
            latencies.push_back(c.ms);
        ::send(c.fd, "Close", 5, 0);
        ::close(c.fd);
    }
    return latencies;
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
        std::vector<double> ms = handshakes(port);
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
