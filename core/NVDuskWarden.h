#pragma once

#include <platform/graphics/Color.h>
#include <platform/foundation/Object.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ns {
class Panel;
class Screen;
class Timer;
}

// The tint engine: one overlay panel per chosen screen, filled with the tint colour at the tint
// opacity above every other window; fades for user actions and schedule boundaries; the daily
// schedule timer and the manual override; screen changes, sleep and wake, steps of the wall clock
// and changes of the time zone. One per process.
//
// Every property setter announces its key after its whole body has run. `active` changes when a
// show or hide begins; `wasLastVisible` when one completes.
class NVDuskWarden final : public ns::Object {
    NS_OBJECT(NVDuskWarden, ns::Object)
    struct PassKey { };

public:
    static std::shared_ptr<NVDuskWarden> sharedInstance();
    explicit NVDuskWarden(PassKey) { }

    // Set by the application.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool);
    void setEnabled(bool flag, bool silently);
    void start();
    void startAnimated(bool animated);
    void pause();
    double alphaValue() const { return m_alphaValue; }
    void setAlphaValue(double);
    ns::ColorRef tintColor() const { return m_tintColor; }
    void setTintColor(const ns::ColorRef&);

    // The schedule.
    bool isScheduleEnabled() const { return m_scheduleEnabled; }
    void setScheduleEnabled(bool);
    std::optional<ns::Date> startTime() const { return m_startTime; }
    void setStartTime(const std::optional<ns::Date>&);
    std::optional<ns::Date> endTime() const { return m_endTime; }
    void setEndTime(const std::optional<ns::Date>&);
    // "Enable Now" (YES) or "Disable Now" (NO) until the next scheduled boundary.
    void pauseUntilNextScheduledDateShouldEnable(bool enable);
    bool isPaused() const { return m_paused; }
    void setPaused(bool);
    // Today's start and the matching end: the end moves to the next day when it is not after the start.
    std::array<ns::Date, 2> adjustedScheduledTimes() const;
    bool currentTimeIsWithinSchedule() const;

    bool isActive() const { return m_active; }

    // Internal state, readable for tests and the program.
    bool isStarted() const { return m_started; }
    bool wasLastVisible() const { return m_wasLastVisible; }
    const std::vector<std::shared_ptr<ns::Panel>>& windowArray() const { return m_windowArray; }
    const std::shared_ptr<ns::Timer>& scheduleTimer() const { return m_scheduleTimer; }

    // Internal operations.
    void showWindowsAnimated(bool animated, double duration);
    void resetWindowsAnimated(bool animated, double duration);
    void resetWindows();
    std::vector<std::shared_ptr<ns::Screen>> screens() const;
    void setupWindows();
    std::shared_ptr<ns::Panel> windowForScreen(const std::shared_ptr<ns::Screen>&) const;
    void updateWindows();
    void reschedule();
    void pausedRescheduleWithShouldEnable(bool armStart);
    void autoEnableIfNeededFadeIn(bool fade);
    void autoEnableIfNeeded();
    void timerDidFinish(ns::Timer&);
    void computerWillSleep();
    void computerDidWake();
    // The wall clock was set or the system's time zone changed.
    void systemClockDidChange();
    void screensDidChange();

    ns::Value valueForKey(const std::string& key) const override;
    void observeValueForKeyPath(const std::string& key, ns::Object& object, const ns::KeyValueChange&, const void* context) override;

    static constexpr const char* ScheduleDidFireNotification = "NVDuskWardenScheduleDidFire";

private:
    void init();
    void setActive(bool);
    void setStarted(bool);
    void setWasLastVisible(bool);
    // New panels for the chosen screens, not yet shown.
    void replaceWindows();
    void dropScheduleTimer();
    // A schedule setting changed: a started engine re-arms and brings the tint up or down.
    void scheduleDidChange();
    void armScheduleTimer(ns::Date fireDate, bool show);
    void orderFrontRegardless(const std::vector<std::shared_ptr<ns::Panel>>&) const;
    void announce(const char* key, const std::function<void()>& body);

    bool m_enabled = false;
    bool m_scheduleEnabled = false;
    bool m_active = false;
    bool m_paused = false;
    bool m_started = false;
    bool m_wasLastVisible = false;
    double m_alphaValue = 0;
    ns::ColorRef m_tintColor;
    std::optional<ns::Date> m_startTime;
    std::optional<ns::Date> m_endTime;
    std::vector<std::shared_ptr<ns::Panel>> m_windowArray;
    std::shared_ptr<ns::Timer> m_scheduleTimer;
    // Counts shows and hides: a fade's completion changes the engine's state only when no other
    // show or hide has begun since it started.
    std::uint64_t m_fadeGeneration = 0;
};
