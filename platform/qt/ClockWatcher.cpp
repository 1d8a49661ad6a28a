/*
 * Turns a set of the wall clock into a notice on the main queue. The constructor arms a kernel
 * timer and ties a socket notifier to its descriptor; a cancelled timer makes that readable, and
 * timerIsReadable() arms it anew and queues the post. If creating or arming fails at the start, no
 * notifier exists.
 */
#include <platform/qt/ClockWatcher.h>

#include <platform/foundation/Log.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>
#include <platform/foundation/RunLoop.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace ns::qt {

namespace {

constexpr const char* kCannotWatch = "Cannot watch the wall clock (%@): a change of the time is followed only at the next boundary of the schedule";

// Far enough ahead never to fall due in the program's life.
constexpr std::time_t kYearsAhead = 50L * 365 * 24 * 3600;

}

ClockWatcher::ClockWatcher()
{
    m_timer = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timer < 0 || !arm()) {
        log(kCannotWatch, std::strerror(errno));
        if (m_timer >= 0)
            ::close(m_timer);
        m_timer = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_timer, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { timerIsReadable(); });
}

ClockWatcher::~ClockWatcher()
{
    // The notifier goes first: Qt must not go on watching a descriptor number that is closed and
    // may be reused.
    m_notifier.reset();
    if (m_timer >= 0)
        ::close(m_timer);
}

bool ClockWatcher::arm()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    itimerspec when {};
    // The kernel honours cancel-on-set only for an absolute time, hence now plus the distance.
    when.it_value.tv_sec = now.tv_sec + kYearsAhead;
    return ::timerfd_settime(m_timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) == 0;
}

void ClockWatcher::timerIsReadable()
{
    std::uint64_t expirations = 0;
    // Only a read failing with ECANCELED means the clock was set; an expiry or EAGAIN ends here.
    if (::read(m_timer, &expirations, sizeof expirations) >= 0 || errno != ECANCELED)
        return;
    // NOTE: armed again before the notice, so a second change while it is handled is not lost.
    if (!arm()) {
        log(kCannotWatch, std::strerror(errno));
        m_notifier->setEnabled(false);
    }
    RunLoop::main().async([] { NotificationCenter::defaultCenter().post(SystemClockDidChangeNotification); });
}

}
