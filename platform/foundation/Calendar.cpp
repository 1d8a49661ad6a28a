#include <platform/foundation/Calendar.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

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

constexpr const char* kZoneFolder = "/usr/share/zoneinfo";
constexpr const char* kLocalTime = "/etc/localtime";

std::string readWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The zone id of a zone file: the path below a zoneinfo folder that it is (or links to), else the
// zone file of the system's database with the same contents, as where the file is a copy.
std::optional<std::string> zoneOfFile(const std::filesystem::path& file)
{
    std::error_code error;
    auto target = std::filesystem::canonical(file, error);
    if (error)
        return std::nullopt;
    std::string path = target.string();
    if (auto at = path.find("/zoneinfo/"); at != std::string::npos) {
        std::string id = path.substr(at + 10);
        for (const char* variant : { "posix/", "right/" }) {
            if (id.starts_with(variant))
                id.erase(0, std::string(variant).size());
        }
        return id;
    }
    auto size = std::filesystem::file_size(target, error);
    if (error)
        return std::nullopt;
    std::string contents = readWhole(target);
    std::filesystem::path folder = kZoneFolder;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error); !error && it != std::filesystem::recursive_directory_iterator();
        it.increment(error)) {
        auto relative = it->path().lexically_relative(folder).string();
        std::error_code ignored;
        if (it->is_directory(ignored) && (relative == "posix" || relative == "right")) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ignored) && it->file_size(ignored) == size && readWhole(it->path()) == contents)
            return relative;
    }
    return std::nullopt;
}

// The system's zone: the one $TZ names (an id, or a zone file by its path, with or without the
// leading colon), else /etc/localtime's; ICU's own guess where neither tells.
std::unique_ptr<icu::TimeZone> systemTimeZone()
{
    std::optional<std::string> id;
    if (const char* variable = std::getenv("TZ"); variable && *variable) {
        std::string name = variable[0] == ':' ? variable + 1 : variable;
        id = name.starts_with("/") ? zoneOfFile(name) : std::optional(name);
    } else {
        id = zoneOfFile(kLocalTime);
    }
    if (id) {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*id)));
        if (zone && *zone != icu::TimeZone::getUnknown())
            return zone;
    }
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
}

}

Calendar::Calendar()
    : m_impl(std::make_unique<Impl>())
{
    renew();
}

void Calendar::renew()
{
    auto zone = systemTimeZone();
    // Formatters made from now on follow the same zone.
    icu::TimeZone::setDefault(*zone);
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
    if (U_FAILURE(status)) {
        log("Could not create the Gregorian calendar of the system time zone (%@); using UTC", u_errorName(status));
        status = U_ZERO_ERROR;
        calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), status);
    }
    calendar->setLenient(true);
    m_impl->calendar = std::move(calendar);
}

Calendar::~Calendar() = default;

Calendar& Calendar::instance()
{
    static Calendar calendar;
    return calendar;
}

const Calendar& Calendar::current()
{
    return instance();
}

void Calendar::systemTimeZoneDidChange()
{
    // The C library's local time (the log's time stamps) follows as well.
    ::tzset();
    instance().renew();
    NotificationCenter::defaultCenter().post(SystemTimeZoneDidChangeNotification);
}

std::string Calendar::timeZoneID() const
{
    icu::UnicodeString id;
    m_impl->calendar->getTimeZone().getID(id);
    std::string result;
    id.toUTF8String(result);
    return result;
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

Date Calendar::dateOnDayOf(Date day, int hour, int minute) const
{
    auto c = components(day);
    auto& calendar = *m_impl->calendar;
    calendar.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar.setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    Date date = dateFrom(c.year, c.month, c.day, hour, minute, 0);
    // Back to ICU's defaults, which the other operations keep.
    calendar.setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    calendar.setRepeatedWallTimeOption(UCAL_WALLTIME_LAST);
    return date;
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
