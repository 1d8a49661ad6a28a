#include <platform/qt/TerminationSignals.h>

#include <platform/foundation/Log.h>

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ns::qt {

namespace {

constexpr const char* kNoSignals = "SIGTERM and SIGINT end the program at once, not cleanly: %@";
constexpr int kSignals[] = { SIGTERM, SIGINT };

// The writing end of the pipe, for the handler. NOTE: one watcher at a time; the handler reads
// only this, and an async-signal-safe write is all it does.
volatile std::sig_atomic_t gWriteEnd = -1;

extern "C" void signalReceived(int)
{
    int saved = errno;
    if (gWriteEnd >= 0) {
        char byte = 1;
        // A full pipe already holds a wake-up: the byte may be dropped.
        [[maybe_unused]] auto written = ::write(gWriteEnd, &byte, 1);
    }
    errno = saved;
}

}

TerminationSignals::TerminationSignals(std::function<void()> received)
    : m_received(std::move(received))
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        log(kNoSignals, std::strerror(errno));
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    gWriteEnd = m_pipe[1];
    struct sigaction action {};
    action.sa_handler = signalReceived;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { drain(); });
}

TerminationSignals::~TerminationSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    if (m_pipe[1] >= 0) {
        for (int signal : kSignals)
            ::sigaction(signal, &action, nullptr);
    }
    gWriteEnd = -1;
    m_notifier.reset();
    for (int& end : m_pipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void TerminationSignals::drain()
{
    char buffer[16];
    while (::read(m_pipe[0], buffer, sizeof buffer) > 0) {
    }
    if (m_received)
        m_received();
}

}
