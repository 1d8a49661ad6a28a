#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ns::qt {

// SIGTERM and SIGINT, turned into a call on the main thread: the handler only writes a byte to a
// pipe, whose reading end Qt's event loop watches. The default handling comes back when it goes.
class TerminationSignals final {
public:
    explicit TerminationSignals(std::function<void()> received);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool isWatching() const { return m_notifier != nullptr; }

private:
    void drain();

    std::function<void()> m_received;
    int m_pipe[2] = { -1, -1 };
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}
