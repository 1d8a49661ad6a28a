#pragma once

#include <platform/foundation/Date.h>

#include <memory>
#include <string>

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

// The one Gregorian calendar of the process, in the system time zone: the zone $TZ names (an id,
// or a zone file), else the one /etc/localtime is. It is made at the first call and renewed only
// when the system's zone changes (systemTimeZoneDidChange).
class Calendar {
public:
    static const Calendar& current();

    // The system's time zone may have changed: the calendar, and the zone that formatters made
    // from now on use, are renewed from $TZ and /etc/localtime; then the default centre hears
    // SystemTimeZoneDidChangeNotification.
    static void systemTimeZoneDidChange();
    // The id of the zone the calendar is in ("Europe/Berlin").
    std::string timeZoneID() const;

    DateComponents components(Date) const;
    // Lenient: out-of-range fields carry over, so month 0 is December of the year before and day 0
    // the last day of the month before.
    Date dateFrom(int year, int month, int day, int hour, int minute, int second) const;
    // Calendar arithmetic on the day: the wall-clock time is kept across a daylight-saving change,
    // so 23 or 25 hours can pass; a time the change skips moves forward by the gap.
    Date dateByAddingDays(Date, int days) const;
    // That wall-clock time on the day of `day`, second 0, as a daily boundary takes effect: a time
    // that a daylight-saving change skips becomes the first instant after the gap; a time that a
    // change repeats, its first occurrence.
    Date dateOnDayOf(Date day, int hour, int minute) const;

    ~Calendar();
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;

private:
    Calendar();
    static Calendar& instance();
    void renew();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}
