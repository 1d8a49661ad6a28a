#pragma once

#include <platform/foundation/Date.h>

#include <memory>

namespace ns {

// The parts of a date on the calendar: month 1 to 12, day 1 to 31, hour 0 to 23. The year is the
// astronomical one (0 is 1 BC).
struct DateComponents {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

// The one Gregorian calendar of the process, in the system time zone ($TZ when set). It is made at
// the first call and never changes, so a test that wants another zone sets $TZ before that.
class Calendar {
public:
    static const Calendar& current();

    DateComponents components(Date) const;
    // Lenient: out-of-range fields carry over, so month 0 is December of the year before and day 0
    // the last day of the month before.
    Date dateFrom(int year, int month, int day, int hour, int minute, int second) const;
    // Calendar arithmetic on the day: the wall-clock time is kept across a daylight-saving change,
    // so 23 or 25 hours can pass; a time the change skips moves forward by the gap.
    Date dateByAddingDays(Date, int days) const;

    ~Calendar();
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;

private:
    Calendar();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}
