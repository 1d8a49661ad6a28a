#include <platform/foundation/Calendar.h>
#include <platform/foundation/Log.h>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace ns {

struct Calendar::Impl {
    // ICU calendars are stateful: every query sets the time first. All use is on the main thread.
    std::unique_ptr<icu::GregorianCalendar> calendar;
};

namespace {

constexpr double kMillisecondsPerSecond = 1000.0;

UDate udateOf(Date date)
{
    return date.unixTime() * kMillisecondsPerSecond;
}

Date dateOf(UDate milliseconds)
{
    return Date::fromUnixTime(milliseconds / kMillisecondsPerSecond);
}

}

Calendar::Calendar()
    : m_impl(std::make_unique<Impl>())
{
    UErrorCode status = U_ZERO_ERROR;
    m_impl->calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createDefault(), status);
    if (U_FAILURE(status)) {
        log("Could not create the Gregorian calendar of the system time zone (%@); using UTC", u_errorName(status));
        status = U_ZERO_ERROR;
        m_impl->calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), status);
    }
    m_impl->calendar->setLenient(true);
}

Calendar::~Calendar() = default;

const Calendar& Calendar::current()
{
    static const Calendar calendar;
    return calendar;
}

DateComponents Calendar::components(Date date) const
{
    auto& c = *m_impl->calendar;
    UErrorCode status = U_ZERO_ERROR;
    c.setTime(udateOf(date), status);
    DateComponents parts;
    parts.year = c.get(UCAL_EXTENDED_YEAR, status);
    parts.month = c.get(UCAL_MONTH, status) + 1;
    parts.day = c.get(UCAL_DATE, status);
    parts.hour = c.get(UCAL_HOUR_OF_DAY, status);
    parts.minute = c.get(UCAL_MINUTE, status);
    parts.second = c.get(UCAL_SECOND, status);
    if (U_FAILURE(status)) {
        log("Could not read the calendar fields of %f (%@)", date.timeIntervalSinceReferenceDate(), u_errorName(status));
        return {};
    }
    return parts;
}

Date Calendar::dateFrom(int year, int month, int day, int hour, int minute, int second) const
{
    auto& c = *m_impl->calendar;
    c.clear();
    // With the era left at AD, ICU reads the year as the astronomical one, 0 and below included.
    c.set(UCAL_YEAR, year);
    c.set(UCAL_MONTH, month - 1);
    c.set(UCAL_DATE, day);
    c.set(UCAL_HOUR_OF_DAY, hour);
    c.set(UCAL_MINUTE, minute);
    c.set(UCAL_SECOND, second);
    UErrorCode status = U_ZERO_ERROR;
    UDate result = c.getTime(status);
    if (U_FAILURE(status)) {
        log("Could not make a date from %ld-%ld-%ld %ld:%ld:%ld (%@)", year, month, day, hour, minute, second, u_errorName(status));
        return {};
    }
    return dateOf(result);
}

Date Calendar::dateByAddingDays(Date date, int days) const
{
    auto& c = *m_impl->calendar;
    UErrorCode status = U_ZERO_ERROR;
    c.setTime(udateOf(date), status);
    c.add(UCAL_DATE, days, status);
    UDate result = c.getTime(status);
    if (U_FAILURE(status)) {
        log("Could not add %ld days to %f (%@)", days, date.timeIntervalSinceReferenceDate(), u_errorName(status));
        return date;
    }
    return dateOf(result);
}

}
