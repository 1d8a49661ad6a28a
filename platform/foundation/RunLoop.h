#pragma once

#include <platform/foundation/Date.h>
#include <platform/foundation/RunLoopMode.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ns {

class Timer;

// The main thread's run loop: timers in modes, the main queue (whose work runs in every mode), and
// a display pass after each turn. Between items it waits in the backend until the next due date,
// without polling; on a manual clock that wait is a jump of the clock.
class RunLoop {
public:
    static RunLoop& main();

    void addTimer(const std::shared_ptr<Timer>&, RunLoopModes);

    // Runs in `mode` until `limit` passes or stop() is called.
    void runUntil(Date limit, RunLoopMode mode = RunLoopMode::Default);
    void runFor(double seconds, RunLoopMode mode = RunLoopMode::Default);
    // Runs until stop(). On a manual clock it also returns when nothing is left to run.
    void run(RunLoopMode mode = RunLoopMode::Default);
    // Ends the innermost run of the loop.
    void stop();
    // Ends every run of the loop, the nested ones (a menu's, a modal session's) and the outermost.
    void stopAll();
    // Whether stopAll is ending the runs: a caller that runs the loop again and again (until a menu
    // closes) must stop too, as every run now returns at once.
    bool isStoppingAll() const { return m_stoppingAll; }

    // Runs what is due now in `mode`, without waiting; answers how many items ran.
    std::size_t runDueItems(RunLoopMode mode);
    std::optional<Date> nextDueDate(RunLoopMode mode) const;

    // The main queue.
    void async(std::function<void()>);
    void after(std::int64_t nanoseconds, std::function<void()>);

    // Runs after every turn that did some work, and after a turn asked for by requestDisplayPass.
    using HookId = std::uint64_t;
    HookId addDisplayPassHook(std::function<void()>);
    void removeDisplayPassHook(HookId);
    // Something needs drawing: the loop does not sleep before the next display pass. Requests
    // before that pass are one.
    void requestDisplayPass();

    // Turns of the loop that ran at least one item: what an idle program should keep at zero.
    std::uint64_t wakeUps() const { return m_wakeUps; }
    std::size_t pendingTimerCount() const;

private:
    struct Item {
        Date due;
        std::uint64_t sequence;
        std::shared_ptr<Timer> timer;
        RunLoopModes modes;
        std::function<void()> work;
    };
    void prune();
    // Runs items and waits for the next until `limit` (none: until stop()).
    void spin(std::optional<Date> limit, RunLoopMode mode);

    std::vector<Item> m_items;
    std::vector<std::pair<HookId, std::function<void()>>> m_hooks;
    std::uint64_t m_sequence = 0;
    HookId m_nextHook = 1;
    std::uint64_t m_wakeUps = 0;
    int m_stopRequests = 0;
    int m_depth = 0;
    bool m_stoppingAll = false;
    bool m_displayRequested = false;
};

// The main queue of deferred work: ns::mainQueue().async(f), ns::mainQueue().after(ns, f).
class MainQueue {
public:
    void async(std::function<void()> work) { RunLoop::main().async(std::move(work)); }
    void after(std::int64_t nanoseconds, std::function<void()> work) { RunLoop::main().after(nanoseconds, std::move(work)); }
};

inline MainQueue mainQueue() { return {}; }

}
