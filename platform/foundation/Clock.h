#pragma once

#include <platform/foundation/Date.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ns {

// Where "now" comes from, and how the run loop waits for the next due item. The process has one
// current clock: the system clock unless a test installs a manual one before anything reads it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    // Waits until the deadline (forever when none) or until wake() is called.
    virtual void waitUntil(std::optional<Date> deadline) = 0;
    virtual void wake() = 0;
    virtual bool isManual() const { return false; }

    static Clock& current();
    static void setCurrent(std::shared_ptr<Clock>);
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    void waitUntil(std::optional<Date> deadline) override;
    void wake() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_woken = false;
};

// Time stands still until it is moved: waiting jumps straight to the deadline, so a 30 s fade or a
// timer at 17:00 tomorrow runs at once and exactly.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = Date()) : m_now(start) { }
    Date now() const override { return m_now; }
    void waitUntil(std::optional<Date> deadline) override;
    void wake() override { }
    bool isManual() const override { return true; }

    void setNow(Date date) { m_now = date; }
    void advance(double seconds) { m_now = m_now + seconds; }

    // The wall clock is set, as NTP or a person sets it: it jumps to `date`, and the main queue
    // posts SystemClockDidChangeNotification, as the desktop's watcher does.
    void stepTo(Date date);
    // The system's time zone becomes `id` ($TZ), as when /etc/localtime is replaced: the main
    // queue renews the calendar and posts the change (Calendar::systemTimeZoneDidChange).
    void changeTimeZone(const std::string& id);

    // Installs a manual clock as the current clock and returns it.
    static std::shared_ptr<ManualClock> install(Date start = Date());

private:
    Date m_now;
};

}
