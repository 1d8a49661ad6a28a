/*
 * Keeps timers and one-shot work in a single list and runs what is due in a given mode, earliest
 * first. Each pass of spin calls runDueItems, checks the stop state and the limit, then waits in
 * the backend until the next due date or the limit. The stop calls and requestDisplayPass set
 * state and wake the clock; spin acts on it as it comes round. Callbacks may run the loop again,
 * so nested runs share the list and the stop state.
 */
#include <platform/foundation/Clock.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/SystemBackend.h>
#include <platform/foundation/Timer.h>

#include <algorithm>

namespace ns {

RunLoop& RunLoop::main()
{
    static RunLoop loop;
    return loop;
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, RunLoopModes modes)
{
    if (!timer || !timer->isValid())
        return;
    // A timer has one entry: adding it again widens its modes, so Default and then Modal gives 1 |
    // 4 = 5.
    for (auto& item : m_items) {
        if (item.timer == timer) {
            item.modes |= modes;
            return;
        }
    }
    m_items.push_back({ timer->fireDate(), m_sequence++, timer, modes, {} });
}

void RunLoop::async(std::function<void()> work)
{
    m_items.push_back({ Date::now(), m_sequence++, nullptr, RunLoopCommonModes, std::move(work) });
}

void RunLoop::after(std::int64_t nanoseconds, std::function<void()> work)
{
    // A negative delay counts as zero; 1,500,000,000 ns makes the work due 1.5 seconds from now.
    auto due = Date::now() + static_cast<double>(std::max<std::int64_t>(nanoseconds, 0)) / 1e9;
    m_items.push_back({ due, m_sequence++, nullptr, RunLoopCommonModes, std::move(work) });
}

void RunLoop::prune()
{
    std::erase_if(m_items, [](const Item& item) { return item.timer && !item.timer->isValid(); });
}

std::optional<Date> RunLoop::nextDueDate(RunLoopMode mode) const
{
    std::optional<Date> next;
    for (auto& item : m_items) {
        if (!(item.modes & modesOf(mode)))
            continue;
        if (item.timer && !item.timer->isValid())
            continue;
        // The date is read from the timer itself, which may have moved since it was added.
        Date due = item.timer ? item.timer->fireDate() : item.due;
        if (!next || due < *next)
            next = due;
    }
    return next;
}

std::size_t RunLoop::runDueItems(RunLoopMode mode)
{
    prune();
    Date now = Date::now();
    // Due items are gathered first because callbacks may change m_items. Work leaves the queue
    // before it runs, so a nested run cannot run it twice; a timer keeps its entry.
    std::vector<Item> due;
    for (auto it = m_items.begin(); it != m_items.end();) {
        bool inMode = it->modes & modesOf(mode);
        Date when = it->timer ? it->timer->fireDate() : it->due;
        if (inMode && when <= now) {
            if (it->timer) {
                due.push_back(*it);
                due.back().due = when;
                ++it;
            } else {
                due.push_back(std::move(*it));
                due.back().due = when;
                it = m_items.erase(it);
            }
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const Item& a, const Item& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });

    std::size_t ran = 0;
    for (auto& item : due) {
        if (item.timer) {
            auto& timer = *item.timer;
            // An earlier item of this turn may have invalidated or moved it.
            if (!timer.isValid() || timer.fireDate() > now)
                continue;
            // The date moves before the callback, so that a nested run inside it does not find the
            // timer still due at the old date.
            if (timer.repeats())
                timer.advanceFireDate(now);
            timer.fire();
        } else {
            item.work();
        }
        ++ran;
        if (m_stopRequests || m_stoppingAll)
            break;
    }
    prune();

    if (ran)
        ++m_wakeUps;
    if (ran || m_displayRequested) {
        // Cleared before the hooks run, so a request made by a hook brings another pass.
        m_displayRequested = false;
        // Hooks may add or remove hooks, so the loop walks a copy; one removed meanwhile still
        // runs this time.
        auto hooks = m_hooks;
        for (auto& [id, hook] : hooks)
            hook();
    }
    return ran;
}

void RunLoop::runUntil(Date limit, RunLoopMode mode)
{
    spin(limit, mode);
}

void RunLoop::runFor(double seconds, RunLoopMode mode)
{
    runUntil(Date::now() + seconds, mode);
}

void RunLoop::run(RunLoopMode mode)
{
    spin(std::nullopt, mode);
}

void RunLoop::spin(std::optional<Date> limit, RunLoopMode mode)
{
    ++m_depth;
    struct Leave {
        RunLoop& loop;
        ~Leave()
        {
            // The flag lasts until the outermost run leaves, so that each nested run sees it; the
            // destructor does this also when a callback throws.
            if (--loop.m_depth == 0)
                loop.m_stoppingAll = false;
        }
    } leave { *this };
    while (true) {
        runDueItems(mode);
        if (m_stoppingAll)
            return;
        // Each run uses up one request, so two calls of stop() end two nested runs.
        if (m_stopRequests) {
            --m_stopRequests;
            return;
        }
        Date now = Date::now();
        if (limit && now >= *limit)
            return;
        auto deadline = nextDueDate(mode);
        if (limit && (!deadline || *limit < *deadline))
            deadline = limit;
        if (m_displayRequested)
            continue;
        // A manual clock with nothing left to run would wait forever.
        if (!deadline && Clock::current().isManual())
            return;
        if (!deadline || *deadline > now)
            SystemBackend::current().waitForEvents(deadline);
    }
}

void RunLoop::stop()
{
    ++m_stopRequests;
    Clock::current().wake();
}

void RunLoop::stopAll()
{
    // Outside any run, the next run returns at once.
    if (!m_depth) {
        stop();
        return;
    }
    m_stoppingAll = true;
    // The flag already ends the runs in progress; a leftover request would cut short a later one.
    m_stopRequests = 0;
    Clock::current().wake();
}

RunLoop::HookId RunLoop::addDisplayPassHook(std::function<void()> hook)
{
    HookId id = m_nextHook++;
    m_hooks.emplace_back(id, std::move(hook));
    return id;
}

void RunLoop::removeDisplayPassHook(HookId id)
{
    std::erase_if(m_hooks, [&](auto& h) { return h.first == id; });
}

void RunLoop::requestDisplayPass()
{
    if (m_displayRequested)
        return;
    m_displayRequested = true;
    Clock::current().wake();
}

std::size_t RunLoop::pendingTimerCount() const
{
    return std::count_if(m_items.begin(), m_items.end(), [](const Item& item) { return item.timer && item.timer->isValid(); });
}

}
