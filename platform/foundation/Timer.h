#pragma once

#include <platform/foundation/Object.h>
#include <platform/foundation/RunLoopMode.h>

#include <functional>

namespace ns {

// A run-loop timer. While scheduled it is held by the run loop, and it holds its callback (and so
// whatever target the callback holds) until it is invalidated; a one-shot timer invalidates itself
// after its fire.
class Timer final : public Object {
    NS_OBJECT(Timer, Object)
public:
    using Callback = std::function<void(Timer&)>;

    // A timer that is not yet on a run loop; add it with RunLoop::addTimer.
    static std::shared_ptr<Timer> make(Date fireDate, double interval, bool repeats, Callback, Value userInfo = {});
    // A timer scheduled on the main run loop in the default mode, first firing `interval` from now.
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Callback, Value userInfo = {});

    Date fireDate() const { return m_fireDate; }
    double timeInterval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    const Value& userInfo() const { return m_userInfo; }
    bool isValid() const { return m_valid; }

    void invalidate();
    // Runs the callback now; a one-shot timer is then invalidated.
    void fire();

    std::string description() const override;

    // Private to the run loop: a repeating timer's next fire date after a fire at `now`.
    void advanceFireDate(Date now);

    Timer(Date fireDate, double interval, bool repeats, Callback, Value userInfo);

private:
    Date m_fireDate;
    double m_interval;
    bool m_repeats;
    Callback m_callback;
    Value m_userInfo;
    bool m_valid = true;
};

}
