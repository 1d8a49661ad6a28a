#include <platform/foundation/DateFormatter.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/Calendar.h>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>

namespace ns {

struct DateFormatter::Impl {
    std::unique_ptr<icu::DateFormat> format;
};

namespace {

// "en_US.UTF-8" gives "en_US"; "C", "POSIX" and an unset locale give "en_US_POSIX".
std::string localeNameFromEnvironment()
{
    std::string name;
    for (const char* variable : { "LC_ALL", "LC_TIME", "LANG" }) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    // "language_TERRITORY.codeset@modifier": ICU wants the part before the codeset.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US_POSIX";
    return name;
}

}

DateFormatter::DateFormatter()
    : m_impl(std::make_unique<Impl>())
{
    std::string localeName = localeNameFromEnvironment();
    m_impl->format.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale(localeName.c_str())));
    if (!m_impl->format)
        log("Could not make the short time format of the locale %@", localeName);
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

std::string DateFormatter::stringFromDate(Date date) const
{
    if (!m_impl || !m_impl->format)
        return {};
    // NOTE: in the zone the calendar is in now, also after the system's zone has changed.
    Calendar::current();
    m_impl->format->adoptTimeZone(icu::TimeZone::createDefault());
    icu::UnicodeString text;
    m_impl->format->format(date.unixTime() * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

}
