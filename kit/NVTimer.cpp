/*
 * Wraps a run-loop timer that calls a stored block with this object. Calling run() schedules it;
 * invalidate() stops it and drops the block.
 */
#include <kit/NVTimer.h>

#include <platform/foundation/Log.h>

NVTimer::~NVTimer()
{
    invalidate();
}

std::string NVTimer::description() const
{
    return ns::format("<NVTimer %p, interval=%f, repeats=%@, userInfo=%@>",
        { static_cast<const void*>(this), m_interval, m_repeats ? "YES" : "NO", m_userInfo });
}

void NVTimer::run()
{
    // Running again replaces the earlier timer, so two never fire side by side.
    invalidateTimerOnly();
    // NOTE: the run-loop timer holds this object strongly until it is invalidated.
    auto self = std::static_pointer_cast<NVTimer>(shared_from_this());
    m_timer = ns::Timer::scheduledTimer(m_interval, m_repeats, [self](ns::Timer& timer) { self->timerDidFinish(timer); });
}

void NVTimer::invalidate()
{
    invalidateTimerOnly();
    m_didFinishBlock = nullptr;
}

void NVTimer::invalidateTimerOnly()
{
    // Moved out first, so m_timer is already empty if invalidating releases the closure that holds
    // this object.
    if (auto timer = std::move(m_timer))
        timer->invalidate();
}

void NVTimer::timerDidFinish(ns::Timer&)
{
    if (m_didFinishBlock) {
        // A copy is called, so the block may itself call invalidate(), which clears the member,
        // while it is still running.
        auto block = m_didFinishBlock;
        block(*this);
    }
}
