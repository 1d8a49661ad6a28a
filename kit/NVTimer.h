#pragma once

#include <platform/foundation/Object.h>
#include <platform/foundation/Timer.h>

#include <functional>
#include <memory>

// A callback timer: wraps one run-loop timer (default mode) and calls its block with itself on
// each fire. The factories start it at once; a timer made with make_shared<NVTimer>() waits for
// run(). While running, the run-loop timer holds the NVTimer, so a repeating one keeps firing
// after its owner lets go, until it is invalidated.
class NVTimer : public ns::Object {
    NS_OBJECT(NVTimer, ns::Object)
public:
    using Block = std::function<void(NVTimer&)>;

    NVTimer() = default;
    ~NVTimer() override;

    // Makes an instance of T (NVTimer or a subclass), sets its properties in order, then runs it.
    template<class T = NVTimer>
    static std::shared_ptr<T> timerWithInterval(double interval, bool repeats, ns::Value userInfo, Block block)
    {
        auto timer = std::make_shared<T>();
        timer->setInterval(interval);
        timer->setRepeats(repeats);
        timer->setUserInfo(std::move(userInfo));
        timer->setDidFinishBlock(std::move(block));
        timer->run();
        return timer;
    }
    template<class T = NVTimer>
    static std::shared_ptr<T> timerWithInterval(double interval, bool repeats, Block block)
    {
        return timerWithInterval<T>(interval, repeats, ns::Value(), std::move(block));
    }

    std::string description() const override;

    void run();
    void invalidate();
    void invalidateTimerOnly();
    void timerDidFinish(ns::Timer&);

    double interval() const { return m_interval; }
    void setInterval(double interval) { m_interval = interval; }
    bool repeats() const { return m_repeats; }
    void setRepeats(bool repeats) { m_repeats = repeats; }
    const ns::Value& userInfo() const { return m_userInfo; }
    void setUserInfo(ns::Value userInfo) { m_userInfo = std::move(userInfo); }
    const Block& didFinishBlock() const { return m_didFinishBlock; }
    void setDidFinishBlock(Block block) { m_didFinishBlock = std::move(block); }
    const std::shared_ptr<ns::Timer>& timer() const { return m_timer; }
    void setTimer(std::shared_ptr<ns::Timer> timer) { m_timer = std::move(timer); }
    bool isRunning() const { return m_running; }
    void setRunning(bool running) { m_running = running; }

private:
    double m_interval = 0;
    bool m_repeats = false;
    ns::Value m_userInfo;
    Block m_didFinishBlock;
    std::shared_ptr<ns::Timer> m_timer;
    bool m_running = false;
};
