/*
 * Accepts connections on a thread of its own and passes each on with the first bytes it sent
 * already read. The thread waits in epoll on the listener, on an eventfd that ends it, and on
 * accepted connections that are still silent. Connections finished in one round gather in a local
 * list, which hand() appends to m_taken under the lock; ready() then tells the receiver to call
 * take(). m_silent and the epoll state belong to the thread while it runs, so stop() touches them
 * only after joining it.
 */
#include "server/core/acceptor.h"

#include <QHostAddress>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Accepted in one go before the round's connections are handed over: the core starts on a burst
// while it is still arriving.
constexpr int AcceptsPerRound = 64;
// Out of descriptors: accepting waits this long, the connects meanwhile in the kernel's queue.
constexpr qint64 ResourcePauseMs = 100;

// The steady clock, so that setting the system time neither shortens nor stretches the pause kept
// in m_resumeAt.
qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString systemError(const char *what, int error)
{
    return QStringLiteral("%1：%2").arg(QString::fromUtf8(what), QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace

Acceptor::Acceptor(const AllowList &allow, QObject *parent) : QObject(parent), m_allow(allow)
{}

Acceptor::~Acceptor()
{
    stop();
    // Connections nobody took are still owned here. A descriptor of -1 marks one that failed and
    // was closed already.
    for (const Connection &c : m_taken) {
        if (c.descriptor >= 0)
            ::close(c.descriptor);
    }
}

bool Acceptor::start(int listener, QString *error)
{
    stop();
    const auto fail = [&](const char *what) {
        // Saved first, since the close() calls below may change errno. The listener itself is not
        // closed on failure.
        const int code = errno;
        if (m_poller >= 0)
            ::close(m_poller);
        if (m_wake >= 0)
            ::close(m_wake);
        m_poller = m_wake = m_listener = -1;
        if (error)
            *error = systemError(what, code);
        return false;
    };
    m_listener = listener;
    // a connect that is gone again before accept() must not block the thread
    const int flags = ::fcntl(listener, F_GETFL);
    if (flags < 0 || ::fcntl(listener, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail("listener");
    m_poller = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_poller < 0)
        return fail("epoll_create1");
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        return fail("eventfd");
    for (const int fd : {m_wake, m_listener}) {
        epoll_event interest{};
        interest.events = EPOLLIN;
        interest.data.fd = fd;
        if (::epoll_ctl(m_poller, EPOLL_CTL_ADD, fd, &interest) != 0)
            return fail("epoll_ctl");
    }
    // The thread starts last, as run() uses the poller and both descriptors without a lock.
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &e) {
        // fail() takes its reason from errno, which std::thread does not set.
        errno = e.code().value();
        return fail("thread");
    }
    return true;
}

void Acceptor::stop()
{
    if (!m_thread.joinable())
        return;
    const quint64 one = 1;
    // The eventfd stays readable once written, so the wake-up is not lost if the thread is busy
    // outside epoll_wait.
    while (::write(m_wake, &one, sizeof one) < 0 && errno == EINTR) {
    }
    m_thread.join();
    ::close(m_poller);
    ::close(m_wake);
    m_poller = m_wake = m_listener = -1;
    m_resumeAt = -1;
    std::vector<Connection> silent;
    silent.reserve(m_silent.size());
    // Still open but without a request: they go to the receiver like the others, which from then
    // on owns their descriptors.
    for (const auto &[fd, peer] : m_silent)
        silent.push_back({fd, peer.ip, peer.port, std::nullopt, {}});
    m_silent.clear();
    hand(std::move(silent));
}

std::vector<Acceptor::Connection> Acceptor::take()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // Takes the whole list and leaves it empty; hand() relies on this to know when ready() is due
    // again.
    return std::exchange(m_taken, {});
}

void Acceptor::run()
{
    epoll_event events[256];
    for (;;) {
        // -1 waits without end. During a pause it is the time left: with m_resumeAt 5100 and the
        // clock at 5040, epoll_wait returns after 60 ms at the latest.
        int timeout = -1;
        if (m_resumeAt >= 0)
            timeout = int(std::max<qint64>(0, m_resumeAt - nowMs()));
        const int ready = ::epoll_wait(m_poller, events, int(std::size(events)), timeout);
        if (ready < 0 && errno != EINTR) {
            qWarning("acceptor: epoll_wait: %s", std::strerror(errno));
            return;
        }
        // Checked after every wake-up, not just a timeout, as traffic on silent connections may
        // end the wait early. An interrupted wait leaves ready at -1, so the loop over the events
        // is skipped.
        if (m_resumeAt >= 0 && nowMs() >= m_resumeAt) {
            m_resumeAt = -1;
            watchListener(true);
        }
        std::vector<Connection> taken;
        for (int i = 0; i < ready; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_wake) {
                // What this round has finished must be handed over before leaving, as the list is
                // local. Connections whose events were not reached are still in m_silent, where
                // stop() finds them.
                hand(std::move(taken));
                return;
            }
            if (fd == m_listener) {
                acceptSome(taken);
                continue;
            }
            const auto peer = m_silent.find(fd);
            // Erased only after readFirst(), which uses the peer by reference, and before another
            // accept can return the same descriptor number: emplace() would keep the old entry.
            if (peer != m_silent.end() && readFirst(fd, peer->second, true, taken))
                m_silent.erase(peer);
        }
        hand(std::move(taken));
    }
}

void Acceptor::acceptSome(std::vector<Connection> &taken)
{
    // Refused and failed connects count towards the limit too. Whatever is left keeps the listener
    // readable, so the next epoll_wait returns at once.
    for (int n = 0; n < AcceptsPerRound; ++n) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        const int fd =
            ::accept4(m_listener, reinterpret_cast<sockaddr *>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            switch (errno) {
            case EAGAIN:
                return;
            // the connect that failed is gone; the next may be fine (accept(2) passes network errors on)
            case EINTR:
            case ECONNABORTED:
            case EPROTO:
            case ENETDOWN:
            case ENOPROTOOPT:
            case EHOSTDOWN:
            case ENONET:
            case EHOSTUNREACH:
            case EOPNOTSUPP:
            case ENETUNREACH:
                continue;
            default:
                // out of descriptors or memory: the connects wait in the kernel's queue meanwhile,
                // rather than the thread spinning on a listener that stays readable
                if (!m_starved)
                    qWarning("acceptor: accept: %s", std::strerror(errno));
                // Keeps the warning to one per shortage, however many pauses it lasts; the next
                // successful accept clears it.
                m_starved = true;
                watchListener(false);
                m_resumeAt = nowMs() + ResourcePauseMs;
                return;
            }
        }
        m_starved = false;
        // the server listens on IPv4 only
        const QHostAddress from(ntohl(address.sin_addr.s_addr));
        if (address.sin_family != AF_INET || !m_allow.admits(from)) {
            ::close(fd);
            continue;
        }
        const Peer peer{from.toString(), QString::number(ntohs(address.sin_port))};
        // a workstation sends its request as soon as it is connected: often it is there already
        if (readFirst(fd, peer, false, taken))
            continue;
        epoll_event interest{};
        interest.events = EPOLLIN;
        interest.data.fd = fd;
        if (::epoll_ctl(m_poller, EPOLL_CTL_ADD, fd, &interest) != 0) {
            qWarning("acceptor: epoll_ctl: %s", std::strerror(errno));
            ::close(fd);
            taken.push_back({-1, peer.ip, peer.port, std::nullopt, protocol::SocketFailure::Other});
            continue;
        }
        m_silent.emplace(fd, peer);
    }
}

// False means nothing has arrived and the descriptor is still the caller's to watch. True means it
// is settled: an entry was added to `taken`, with the open descriptor and its request or with -1
// and the failure. `watched` says whether the descriptor is registered with epoll.
bool Acceptor::readFirst(int descriptor, const Peer &peer, bool watched, std::vector<Connection> &taken)
{
    char chunk[4096];
    ssize_t got = 0;
    do {
        got = ::recv(descriptor, chunk, sizeof chunk, 0);
    } while (got < 0 && errno == EINTR);
    // Kept before epoll_ctl and close can overwrite errno.
    const int error = errno;
    if (got < 0 && (error == EAGAIN || error == EWOULDBLOCK))
        return false;
    // Removed before the descriptor changes hands, otherwise this thread would go on waking for
    // data that its new owner is to read.
    if (watched)
        ::epoll_ctl(m_poller, EPOLL_CTL_DEL, descriptor, nullptr);
    if (got <= 0) {
        // as Qt reads it: a reset is the peer closing, anything else a failed read
        QAbstractSocket::SocketError why = QAbstractSocket::NetworkError;
        if (got == 0 || error == ECONNRESET)
            why = QAbstractSocket::RemoteHostClosedError;
        ::close(descriptor);
        taken.push_back({-1, peer.ip, peer.port, std::nullopt, protocol::failureOf(why, false)});
        return true;
    }
    QByteArray bytes(chunk, got);
    // With 10000 bytes waiting, the first recv fills the chunk with 4096, FIONREAD reports 5904
    // and the second recv appends them. A request of exactly 4096 bytes leaves `more` at 0 and
    // needs no second read.
    int more = 0;
    // what is there now is one read, however long, as Qt would have taken it
    if (got == ssize_t(sizeof chunk) && ::ioctl(descriptor, FIONREAD, &more) == 0 && more > 0) {
        const qsizetype had = bytes.size();
        bytes.resize(had + more);
        const ssize_t extra = ::recv(descriptor, bytes.data() + had, size_t(more), 0);
        // Cuts off the part of the enlarged array that recv did not fill, all of it when recv
        // failed.
        bytes.resize(had + std::max<ssize_t>(extra, 0));
    }
    taken.push_back({descriptor, peer.ip, peer.port, protocol::readAtServer(bytes), {}});
    return true;
}

void Acceptor::watchListener(bool on)
{
    epoll_event interest{};
    // With no events asked for, the listener stays registered and can be switched on again by the
    // same call.
    interest.events = on ? quint32(EPOLLIN) : 0U;
    interest.data.fd = m_listener;
    ::epoll_ctl(m_poller, EPOLL_CTL_MOD, m_listener, &interest);
}

void Acceptor::hand(std::vector<Connection> &&taken)
{
    if (taken.empty())
        return;
    bool wasEmpty = false;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        wasEmpty = m_taken.empty();
        if (wasEmpty) {
            m_taken = std::move(taken);
        } else {
            m_taken.insert(m_taken.end(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
        }
    }
    // One signal covers everything added until the next take(). It is emitted outside the lock
    // because a directly connected slot calling take() would otherwise block on the same mutex.
    if (wasEmpty)
        emit ready();
}
