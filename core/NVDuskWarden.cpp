#include <core/NVDuskWarden.h>
#include <core/ScreenHelpers.h>
#include <core/XSUserDefaults.h>

#include <platform/ui/AnimationContext.h>
#include <platform/foundation/Calendar.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Screen.h>
#include <platform/foundation/Timer.h>
#include <platform/ui/Window.h>

#include <cmath>

namespace {

const int ScreenUIDContext = 0;

// User actions fade over the single-precision 0.2 s; the override and re-applications over the
// double 0.2 s; schedule boundaries over 30 s.
constexpr double UserActionFade = static_cast<double>(0.2f);
constexpr double OverrideFade = 0.2;
constexpr double ScheduleFade = 30.0;
constexpr std::int64_t RearmDelayNanoseconds = 1'000'000'000;
constexpr double OvertakenTimerDelay = 5.0;

constexpr unsigned PanelCollectionBehavior = ns::WindowCollectionBehaviorCanJoinAllSpaces | ns::WindowCollectionBehaviorTransient
    | ns::WindowCollectionBehaviorIgnoresCycle | ns::WindowCollectionBehaviorFullScreenAuxiliary;

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
};

// Only the hour and minute of a schedule time count; a time never set counts as 00:00.
TimeOfDay timeOfDay(const std::optional<ns::Date>& date)
{
    if (!date)
        return {};
    auto c = ns::Calendar::current().components(*date);
    return { c.hour, c.minute };
}

// NOTE: a boundary in the hour a daylight-saving change skips takes effect when the gap ends; one
// in the hour it repeats, at the first occurrence only.
ns::Date onDayOf(ns::Date day, TimeOfDay time)
{
    return ns::Calendar::current().dateOnDayOf(day, time.hour, time.minute);
}

ns::Date today(TimeOfDay time)
{
    return onDayOf(ns::Date::now(), time);
}

ns::Date tomorrow(TimeOfDay time)
{
    return onDayOf(ns::Calendar::current().dateByAddingDays(ns::Date::now(), 1), time);
}

bool operator==(TimeOfDay a, TimeOfDay b)
{
    return a.hour == b.hour && a.minute == b.minute;
}

// NOTE: whether a schedule runs overnight is decided on the times of day, not on today's instants:
// when both fall in the hour a daylight-saving change skips, both instants are the end of the gap,
// and that day's span is empty rather than a whole day.
bool isOvernight(TimeOfDay start, TimeOfDay end)
{
    return end.hour * 60 + end.minute < start.hour * 60 + start.minute;
}

}

std::shared_ptr<NVDuskWarden> NVDuskWarden::sharedInstance()
{
    static const std::shared_ptr<NVDuskWarden> instance = [] {
        auto engine = std::make_shared<NVDuskWarden>(PassKey {});
        engine->init();
        return engine;
    }();
    return instance;
}

void NVDuskWarden::init()
{
    std::weak_ptr<NVDuskWarden> weak = std::static_pointer_cast<NVDuskWarden>(shared_from_this());
    auto handler = [weak](void (NVDuskWarden::*action)()) {
        return [weak, action](const ns::Notification&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        };
    };
    ns::NotificationCenter::defaultCenter().addObserver(ns::ApplicationDidChangeScreenParametersNotification, nullptr,
        handler(&NVDuskWarden::screensDidChange));
    XSUserDefaults::standardUserDefaults()->addObserver(shared_from_this(), "screenUID", ns::KeyValueObservingOptionNew, &ScreenUIDContext);
    auto& workspace = ns::NotificationCenter::workspaceCenter();
    workspace.addObserver(ns::WorkspaceWillSleepNotification, nullptr, handler(&NVDuskWarden::computerWillSleep));
    workspace.addObserver(ns::WorkspaceDidWakeNotification, nullptr, handler(&NVDuskWarden::computerDidWake));
    // The wall clock jumped or the zone changed: the times of the schedule are other instants now.
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(ns::SystemClockDidChangeNotification, nullptr, handler(&NVDuskWarden::systemClockDidChange));
    center.addObserver(ns::SystemTimeZoneDidChangeNotification, nullptr, handler(&NVDuskWarden::systemClockDidChange));
}

void NVDuskWarden::announce(const char* key, const std::function<void()>& body)
{
    willChangeValueForKey(key);
    body();
    didChangeValueForKey(key);
}

ns::Value NVDuskWarden::valueForKey(const std::string& key) const
{
    if (key == "enabled")
        return m_enabled;
    if (key == "active")
        return m_active;
    if (key == "paused")
        return m_paused;
    if (key == "started")
        return m_started;
    if (key == "wasLastVisible")
        return m_wasLastVisible;
    if (key == "scheduleEnabled")
        return m_scheduleEnabled;
    if (key == "alphaValue")
        return m_alphaValue;
    if (key == "tintColor")
        return ns::Value(m_tintColor);
    if (key == "startTime")
        return m_startTime ? ns::Value(*m_startTime) : ns::Value();
    if (key == "endTime")
        return m_endTime ? ns::Value(*m_endTime) : ns::Value();
    return {};
}

void NVDuskWarden::observeValueForKeyPath(const std::string&, ns::Object&, const ns::KeyValueChange&, const void* context)
{
    if (context == &ScreenUIDContext)
        screensDidChange();
}

// MARK: State

void NVDuskWarden::setActive(bool flag)
{
    announce("active", [&] { m_active = flag; });
}

void NVDuskWarden::setStarted(bool flag)
{
    announce("started", [&] { m_started = flag; });
}

void NVDuskWarden::setWasLastVisible(bool flag)
{
    announce("wasLastVisible", [&] { m_wasLastVisible = flag; });
}

void NVDuskWarden::setPaused(bool flag)
{
    announce("paused", [&] { m_paused = flag; });
}

void NVDuskWarden::setEnabled(bool flag, bool silently)
{
    m_enabled = flag;
    if (silently)
        return;
    if (flag)
        startAnimated(true);
    else
        pause();
}

void NVDuskWarden::setEnabled(bool flag)
{
    announce("enabled", [&] { setEnabled(flag, false); });
}

void NVDuskWarden::setAlphaValue(double alpha)
{
    announce("alphaValue", [&] {
        // NOTE: a new window starts at opacity 1 and ignores a NaN, so taking a non-finite value
        // would put solid colour on the screens; the call then changes nothing.
        if (!std::isfinite(alpha))
            return;
        m_alphaValue = alpha;
        if (m_started)
            updateWindows();
    });
}

void NVDuskWarden::setTintColor(const ns::ColorRef& color)
{
    announce("tintColor", [&] {
        m_tintColor = color;
        if (m_started)
            updateWindows();
    });
}

// MARK: Starting and stopping

void NVDuskWarden::start()
{
    startAnimated(false);
}

void NVDuskWarden::startAnimated(bool animated)
{
    if (m_started)
        return;
    setStarted(true);
    reschedule();
    if (!currentTimeIsWithinSchedule())
        return;
    setActive(true);
    setWasLastVisible(true);
    if (animated) {
        showWindowsAnimated(true, UserActionFade);
    } else {
        ++m_fadeGeneration;
        setupWindows();
        updateWindows();
        orderFrontRegardless(m_windowArray);
    }
}

void NVDuskWarden::pause()
{
    dropScheduleTimer();
    resetWindowsAnimated(true, UserActionFade);
    setStarted(false);
}

// MARK: Panels

std::vector<std::shared_ptr<ns::Screen>> NVDuskWarden::screens() const
{
    auto all = ns::Screen::screens();
    auto uid = XSUserDefaults::standardUserDefaults()->screenUID();
    if (uid == -1)
        return all;
    std::vector<std::shared_ptr<ns::Screen>> chosen;
    for (auto& screen : all) {
        if (nv_uid(*screen) == uid)
            chosen.push_back(screen);
    }
    // The chosen monitor is not attached: tint the main screen instead.
    if (chosen.empty()) {
        if (auto main = ns::Screen::mainScreen())
            chosen.push_back(main);
    }
    return chosen;
}

std::shared_ptr<ns::Panel> NVDuskWarden::windowForScreen(const std::shared_ptr<ns::Screen>& screen) const
{
    auto rect = screen ? screen->frame() : ns::zeroRect();
    auto panel = ns::Panel::make(rect, ns::WindowStyleMaskNonactivatingPanel, ns::BackingStoreType::Buffered, false);
    panel->setCollectionBehavior(PanelCollectionBehavior);
    panel->setHasShadow(false);
    panel->setIgnoresMouseEvents(true);
    panel->setLevel(ns::windowLevelForKey(ns::MaximumWindowLevelKey));
    return panel;
}

void NVDuskWarden::setupWindows()
{
    replaceWindows();
    updateWindows();
}

void NVDuskWarden::replaceWindows()
{
    std::vector<std::shared_ptr<ns::Panel>> panels;
    for (auto& screen : screens())
        panels.push_back(windowForScreen(screen));
    // NOTE: the panels this replaces leave the screen now; no overlay stays up that the engine
    // no longer holds.
    auto previous = std::exchange(m_windowArray, std::move(panels));
    for (auto& panel : previous)
        panel->orderOut();
}

void NVDuskWarden::updateWindows()
{
    for (auto& panel : m_windowArray) {
        panel->setBackgroundColor(m_tintColor);
        panel->setAlphaValue(m_alphaValue);
        panel->makeKeyAndOrderFront();
        panel->orderFrontRegardless();
    }
}

void NVDuskWarden::orderFrontRegardless(const std::vector<std::shared_ptr<ns::Panel>>& panels) const
{
    for (auto& panel : panels)
        panel->orderFrontRegardless();
}

void NVDuskWarden::showWindowsAnimated(bool animated, double duration)
{
    auto generation = ++m_fadeGeneration;
    if (animated) {
        replaceWindows();
        for (auto& panel : m_windowArray)
            panel->setAlphaValue(0);
        auto panels = m_windowArray;
        std::weak_ptr<NVDuskWarden> weak = std::static_pointer_cast<NVDuskWarden>(shared_from_this());
        ns::AnimationContext::runAnimationGroup(
            [&](ns::AnimationContext& context) {
                context.setDuration(duration);
                for (auto& panel : m_windowArray) {
                    panel->setBackgroundColor(m_tintColor);
                    panel->animator()->setAlphaValue(m_alphaValue);
                    // NOTE: ordered in only now, at the opacity the fade starts from (or, with a
                    // duration of 0, the one it applied at once), never at one it does not show.
                    panel->orderFrontRegardless();
                }
            },
            [weak, generation, panels] {
                auto self = weak.lock();
                // A show or hide that began since then owns the panels now.
                if (!self || generation != self->m_fadeGeneration)
                    return;
                self->setWasLastVisible(true);
                self->orderFrontRegardless(panels);
            });
    } else {
        setupWindows();
        orderFrontRegardless(m_windowArray);
        setWasLastVisible(true);
    }
    setActive(true);
}

void NVDuskWarden::resetWindowsAnimated(bool animated, double duration)
{
    auto generation = ++m_fadeGeneration;
    if (animated) {
        auto panels = m_windowArray;
        std::weak_ptr<NVDuskWarden> weak = std::static_pointer_cast<NVDuskWarden>(shared_from_this());
        ns::AnimationContext::runAnimationGroup(
            [&](ns::AnimationContext& context) {
                context.setDuration(duration);
                for (auto& panel : panels)
                    panel->animator()->setAlphaValue(0);
            },
            [weak, generation, panels] {
                // The panels this hide faded leave the screen whatever came since.
                for (auto& panel : panels)
                    panel->orderOut();
                auto self = weak.lock();
                if (!self || generation != self->m_fadeGeneration)
                    return;
                self->m_windowArray.clear();
                self->setWasLastVisible(false);
            });
    } else {
        for (auto& panel : m_windowArray)
            panel->orderOut();
        m_windowArray.clear();
        setWasLastVisible(false);
    }
    setActive(false);
}

void NVDuskWarden::resetWindows()
{
    resetWindowsAnimated(false, 0);
}

// MARK: Re-applying the schedule

void NVDuskWarden::autoEnableIfNeededFadeIn(bool fade)
{
    if (m_paused)
        return;
    double duration = fade ? OverrideFade : 0;
    bool within = currentTimeIsWithinSchedule();
    // NOTE: `active` says where the panels are heading from the moment a show or hide begins;
    // wasLastVisible changes only when its fade ends, and deciding on it would let a running fade
    // finish against the schedule.
    bool last = m_active;
    if (within) {
        if (!last)
            showWindowsAnimated(true, duration);
        setWasLastVisible(true);
        setActive(true);
    } else {
        if (last || m_windowArray.empty())
            resetWindowsAnimated(true, duration);
        setWasLastVisible(false);
        setActive(false);
    }
}

void NVDuskWarden::autoEnableIfNeeded()
{
    autoEnableIfNeededFadeIn(true);
}

// MARK: Notices

void NVDuskWarden::computerWillSleep()
{
    if (!m_started)
        return;
    dropScheduleTimer();
    resetWindows();
}

void NVDuskWarden::computerDidWake()
{
    if (!m_started)
        return;
    autoEnableIfNeededFadeIn(false);
    reschedule();
}

void NVDuskWarden::systemClockDidChange()
{
    // As after a wake: the panels as the schedule says now, at once, and the timer for the next
    // boundary by the new clock.
    computerDidWake();
}

void NVDuskWarden::screensDidChange()
{
    if (!m_started)
        return;
    resetWindows();
    autoEnableIfNeededFadeIn(false);
}

// MARK: The schedule

void NVDuskWarden::setScheduleEnabled(bool flag)
{
    announce("scheduleEnabled", [&] {
        m_scheduleEnabled = flag;
        m_paused = false; // ends any override without announcing
        scheduleDidChange();
    });
}

void NVDuskWarden::setStartTime(const std::optional<ns::Date>& date)
{
    announce("startTime", [&] {
        m_startTime = date;
        scheduleDidChange();
    });
}

void NVDuskWarden::setEndTime(const std::optional<ns::Date>& date)
{
    announce("endTime", [&] {
        m_endTime = date;
        scheduleDidChange();
    });
}

void NVDuskWarden::scheduleDidChange()
{
    if (m_started) {
        reschedule();
        autoEnableIfNeeded();
    }
}

std::array<ns::Date, 2> NVDuskWarden::adjustedScheduledTimes() const
{
    auto startTime = timeOfDay(m_startTime);
    auto endTime = timeOfDay(m_endTime);
    auto start = today(startTime);
    auto end = today(endTime);
    if (end - start <= 0 && (isOvernight(startTime, endTime) || startTime == endTime))
        end = tomorrow(endTime);
    return { start, end };
}

bool NVDuskWarden::currentTimeIsWithinSchedule() const
{
    if (!m_scheduleEnabled)
        return true;
    auto now = ns::Date::now();
    auto startTime = timeOfDay(m_startTime);
    auto endTime = timeOfDay(m_endTime);
    auto start = today(startTime);
    auto end = today(endTime);
    if (!isOvernight(startTime, endTime) && !(startTime == endTime))
        return start <= now && now <= end;
    // Overnight: on from today's start, and up to today's end (which began yesterday). Equal times
    // mean all day.
    return now >= start || now <= end;
}

void NVDuskWarden::dropScheduleTimer()
{
    if (auto timer = std::move(m_scheduleTimer))
        timer->invalidate();
}

void NVDuskWarden::armScheduleTimer(ns::Date fireDate, bool show)
{
    auto self = std::static_pointer_cast<NVDuskWarden>(shared_from_this());
    // NOTE: the timer holds the engine as its target, in the common modes so that it also fires
    // while a menu is open or a modal window runs.
    m_scheduleTimer = ns::Timer::make(fireDate, 0, false, [self](ns::Timer& timer) { self->timerDidFinish(timer); },
        ns::Value(show ? 1 : 0));
    ns::RunLoop::main().addTimer(m_scheduleTimer, ns::RunLoopCommonModes);
    ns::NotificationCenter::defaultCenter().post(ScheduleDidFireNotification, self);
}

void NVDuskWarden::reschedule()
{
    dropScheduleTimer();
    if (!m_scheduleEnabled)
        return;
    auto startTime = timeOfDay(m_startTime);
    auto endTime = timeOfDay(m_endTime);
    auto now = ns::Date::now();
    auto start = today(startTime);
    auto end = today(endTime);
    double s = start - now;
    double e = end - now;
    // A boundary at the current time counts as passed.
    if (!isOvernight(startTime, endTime)) {
        if (s <= 0 && e <= 0)
            armScheduleTimer(tomorrow(startTime), true);
        else if (s > 0 && (start < end || startTime == endTime))
            armScheduleTimer(start, true);
        else
            armScheduleTimer(end, false); // also a span that a daylight-saving gap has emptied
    } else {
        // Overnight: today's end comes before today's start.
        if (e > 0)
            armScheduleTimer(end, false);
        else if (s > 0)
            armScheduleTimer(start, true);
        else
            armScheduleTimer(tomorrow(endTime), false);
    }
}

void NVDuskWarden::pauseUntilNextScheduledDateShouldEnable(bool enable)
{
    setPaused(true);
    if (enable)
        showWindowsAnimated(true, OverrideFade);
    else
        resetWindowsAnimated(true, OverrideFade);
    pausedRescheduleWithShouldEnable(!enable);
}

void NVDuskWarden::pausedRescheduleWithShouldEnable(bool armStart)
{
    dropScheduleTimer();
    if (!m_scheduleEnabled)
        return;
    auto time = timeOfDay(armStart ? m_startTime : m_endTime);
    auto target = today(time);
    if (target - ns::Date::now() <= 0)
        target = tomorrow(time);
    // An all-day schedule is still in force after its boundary: the override ends with the tint up.
    bool allDay = timeOfDay(m_startTime) == timeOfDay(m_endTime);
    armScheduleTimer(target, allDay || !m_active);
}

void NVDuskWarden::timerDidFinish(ns::Timer& timer)
{
    setPaused(false);
    bool show = timer.userInfo().boolValue();
    // NOTE: a timer that fires long after its time was overtaken by a step of the clock (the run
    // loop may wake before the clock's notice comes) or by a sleep nobody announced: the schedule
    // is re-applied at once, as after a wake, not faded from a boundary long past.
    bool overtaken = ns::Date::now() - timer.fireDate() > OvertakenTimerDelay;
    std::weak_ptr<NVDuskWarden> weak = std::static_pointer_cast<NVDuskWarden>(shared_from_this());
    ns::mainQueue().async([weak, show, overtaken] {
        auto self = weak.lock();
        if (!self)
            return;
        if (overtaken) {
            self->computerDidWake();
            return;
        }
        if (!show)
            self->resetWindowsAnimated(true, ScheduleFade);
        else if (self->m_active && self->m_wasLastVisible && !self->m_windowArray.empty())
            self->setActive(true); // already up (a schedule whose start and end coincide): no fade from nothing
        else
            self->showWindowsAnimated(true, ScheduleFade);
        ns::mainQueue().after(RearmDelayNanoseconds, [weak] {
            auto self = weak.lock();
            if (self && self->m_started)
                self->reschedule();
        });
    });
}
