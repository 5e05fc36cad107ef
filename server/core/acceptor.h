#pragma once
#include "common/protocol/messages.h"
#include "server/core/allowlist.h"

#include <QObject>
#include <QString>

#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

// Takes the connections of a listening socket on a thread of its own and reads there what each
// one says first, so that a burst of workstations costs the event loop one wake-up per batch
// instead of several per connection. A connection is handed over, as a plain descriptor, once it
// has said something (or when the acceptor stops); one that goes without a word is only reported.
// Refused addresses are cut off at once.
class Acceptor : public QObject
{
    Q_OBJECT
public:
    struct Connection
    {
        int descriptor = -1;  // -1: gone without a word
        QString ip;
        QString port;
        std::optional<protocol::ServerInbound> first;  // its first read; none when it has not spoken
        protocol::SocketFailure failure = protocol::SocketFailure::Disconnect;  // why it went
    };

    explicit Acceptor(const AllowList &allow, QObject *parent = nullptr);
    // Stops, and closes the connections that were never taken.
    ~Acceptor() override;

    // Accepts from `listener` until stop(); the listener stays the caller's. The error text when no
    // thread could be started.
    bool start(int listener, QString *error = nullptr);
    // Ends the thread; the connections that have not spoken are handed over as they are.
    void stop();
    // What was handed over since the last call, in the order it happened.
    std::vector<Connection> take();

Q_SIGNALS:
    // Emitted on the acceptor's thread when something is handed over and nothing was waiting.
    void ready();

private:
    struct Peer
    {
        QString ip;
        QString port;
    };

    void run();
    void acceptSome(std::vector<Connection> &taken);
    // false while it has not spoken and is still there; `watched`: it is in the poller
    bool readFirst(int descriptor, const Peer &peer, bool watched, std::vector<Connection> &taken);
    void watchListener(bool on);
    void hand(std::vector<Connection> &&taken);

    const AllowList m_allow;
    int m_listener = -1;
    int m_poller = -1;
    int m_wake = -1;  // eventfd: stop
    std::thread m_thread;
    // The thread's own while it runs: connections that have not spoken yet.
    std::unordered_map<int, Peer> m_silent;
    qint64 m_resumeAt = -1;  // monotonic ms at which accepting starts again after running out of descriptors
    bool m_starved = false;  // said once

    std::mutex m_lock;
    std::vector<Connection> m_taken;
};
