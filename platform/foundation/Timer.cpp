#include <platform/foundation/Log.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Timer.h>

#include <cmath>

namespace ns {

Timer::Timer(Date fireDate, double interval, bool repeats, Callback callback, Value userInfo)
    : m_fireDate(fireDate)
    , m_interval(interval)
    , m_repeats(repeats)
    , m_callback(std::move(callback))
    , m_userInfo(std::move(userInfo))
{
}

std::shared_ptr<Timer> Timer::make(Date fireDate, double interval, bool repeats, Callback callback, Value userInfo)
{
    // A repeating timer needs a positive interval, as the platform's does: it takes 0.1 ms instead.
    if (repeats && !(interval > 0))
        interval = 0.0001;
    return std::make_shared<Timer>(fireDate, interval, repeats, std::move(callback), std::move(userInfo));
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Callback callback, Value userInfo)
{
    auto timer = make(Date::now() + std::max(interval, 0.0), interval, repeats, std::move(callback), std::move(userInfo));
    RunLoop::main().addTimer(timer, modesOf(RunLoopMode::Default));
    return timer;
}

void Timer::invalidate()
{
    m_valid = false;
    // NOTE: dropping the callback releases the target it holds; keep it alive until this returns.
    auto callback = std::move(m_callback);
    m_callback = nullptr;
}

void Timer::fire()
{
    if (!m_valid)
        return;
    auto keepAlive = std::static_pointer_cast<Timer>(shared_from_this());
    if (m_callback) {
        auto callback = m_callback;
        callback(*this);
    }
    if (!m_repeats)
        invalidate();
}

void Timer::advanceFireDate(Date now)
{
    // Missed intervals are skipped, not fired in a burst.
    double behind = now - m_fireDate;
    double steps = behind < 0 ? 1 : std::floor(behind / m_interval) + 1;
    m_fireDate = m_fireDate + steps * m_interval;
}

std::string Timer::description() const
{
    return format("<Timer %p, fireDate=%f, interval=%f>", { static_cast<const void*>(this), m_fireDate.timeIntervalSinceReferenceDate(), m_interval });
}

}
