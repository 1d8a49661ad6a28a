#pragma once

#include <memory>

class QSocketNotifier;

namespace ns::qt {

// Notices that the wall clock was set (NTP at boot, a person, the clock put right after a resume)
// and posts SystemClockDidChangeNotification from the main queue. The kernel tells: a timer on the
// real-time clock made to be cancelled when that clock is set becomes readable with ECANCELED.
// The timer itself is armed years ahead and never falls due, so nothing wakes the program but a
// change of the clock.
class ClockWatcher final {
public:
    ClockWatcher();
    ~ClockWatcher();
    ClockWatcher(const ClockWatcher&) = delete;
    ClockWatcher& operator=(const ClockWatcher&) = delete;

    bool isWatching() const { return m_timer >= 0; }

private:
    bool arm();
    void timerIsReadable();

    int m_timer = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}
