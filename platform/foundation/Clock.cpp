/*
 * Supplies the current time and the run loop's wait through one replaceable clock. The system
 * clock sleeps on a condition variable until its deadline or a wake; the manual one moves its own
 * time to the deadline and returns. A manual step sets the time at once and leaves the
 * notification to the main queue.
 */
#include <platform/foundation/Clock.h>
#include <platform/foundation/Calendar.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>
#include <platform/foundation/RunLoop.h>

#include <chrono>
#include <cstdlib>

namespace ns {

namespace {

std::shared_ptr<Clock>& currentClock()
{
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

}

Clock& Clock::current()
{
    return *currentClock();
}

void Clock::setCurrent(std::shared_ptr<Clock> clock)
{
    currentClock() = std::move(clock);
}

Date Date::now()
{
    return Clock::current().now();
}

Date SystemClock::now() const
{
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return Date::fromUnixTime(std::chrono::duration<double>(since).count());
}

void SystemClock::waitUntil(std::optional<Date> deadline)
{
    std::unique_lock lock(m_mutex);
    if (!deadline) {
        // The flag catches a wake that came before this wait, and keeps spurious wake-ups from
        // ending it.
        m_condition.wait(lock, [&] { return m_woken; });
    } else {
        auto until = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(deadline->unixTime())));
        m_condition.wait_until(lock, until, [&] { return m_woken; });
    }
    // Cleared under the lock, so several wakes before one wait count as one.
    m_woken = false;
}

void SystemClock::wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_condition.notify_all();
}

void ManualClock::waitUntil(std::optional<Date> deadline)
{
    // Waiting never moves time back: at 100, a deadline of 130 gives 130 and one of 90 leaves 100.
    // Without a deadline it returns at once.
    if (deadline && *deadline > m_now)
        m_now = *deadline;
}

void ManualClock::stepTo(Date date)
{
    m_now = date;
    RunLoop::main().async([] { NotificationCenter::defaultCenter().post(SystemClockDidChangeNotification); });
}

void ManualClock::changeTimeZone(const std::string& id)
{
    ::setenv("TZ", id.c_str(), 1);
    RunLoop::main().async([] { Calendar::systemTimeZoneDidChange(); });
}

std::shared_ptr<ManualClock> ManualClock::install(Date start)
{
    auto clock = std::make_shared<ManualClock>(start);
    Clock::setCurrent(clock);
    return clock;
}

}
