/*
 * Turns a date into a short time text through an ICU format chosen once, in the constructor, from
 * the environment's locale. The constructor also reads off the pattern whether a day period is
 * shown, and caches its two names. Each formatting call sets the time zone anew, formats, and
 * translates ICU's field positions into byte ranges of the UTF-8 result. stringFromDate takes the
 * same path and drops the ranges.
 */
#include <platform/foundation/DateFormatter.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/Calendar.h>

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/fpositer.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <cstdlib>

namespace ns {

struct DateFormatter::Impl {
    std::unique_ptr<icu::DateFormat> format;
    bool usesDayPeriod = false;
    std::string am;
    std::string pm;
};

namespace {

constexpr const char* kPosixLocale = "en_US_POSIX";
// The POSIX locale's time: ICU's short style for it has a day period, the C library's has none.
constexpr const char* kPosixPattern = "HH:mm";

// "en_US.UTF-8" gives "en_US"; "C", "POSIX" and an unset locale give "en_US_POSIX".
std::string localeNameFromEnvironment()
{
    std::string name;
    for (const char* variable : { "LC_ALL", "LC_TIME", "LANG" }) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, and the next one is tried.
        if (value && *value) {
            name = value;
            break;
        }
    }
    // "language_TERRITORY.codeset@modifier": ICU wants the part before the codeset.
    name = name.substr(0, name.find_first_of(".@"));
    // "C.UTF-8" has been cut to "C" by now and ends here too; a value that starts with the dot
    // leaves an empty name.
    if (name.empty() || name == "C" || name == "POSIX")
        return kPosixLocale;
    return name;
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

// Whether a pattern shows a day period: a letter a, b or B outside quotes.
bool patternHasDayPeriod(const icu::UnicodeString& pattern)
{
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        char16_t c = pattern.charAt(i);
        // A doubled quote, which stands for a literal one, flips the flag twice and leaves it as
        // it was. In "HH 'h a' mm" the a is quoted, so the answer is false.
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'a' || c == u'b' || c == u'B'))
            return true;
    }
    return false;
}

}

DateFormatter::DateFormatter()
    : m_impl(std::make_unique<Impl>())
{
    std::string localeName = localeNameFromEnvironment();
    icu::Locale locale(localeName.c_str());
    UErrorCode status = U_ZERO_ERROR;
    if (localeName == kPosixLocale)
        m_impl->format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(kPosixPattern), locale, status);
    else
        m_impl->format.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    // The two branches fail differently: one through status, the other with a null pointer. Either
    // way the object stays usable, with empty texts and symbols and no day period.
    if (!m_impl->format || U_FAILURE(status)) {
        m_impl->format.reset();
        log("Could not make the short time format of the locale %@", localeName);
        return;
    }
    // Only a SimpleDateFormat gives out its pattern and symbols; for another kind the defaults
    // stay.
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(m_impl->format.get())) {
        icu::UnicodeString pattern;
        simple->toPattern(pattern);
        m_impl->usesDayPeriod = patternHasDayPeriod(pattern);
        int32_t count = 0;
        const icu::UnicodeString* names = simple->getDateFormatSymbols()->getAmPmStrings(count);
        if (names && count >= 2) {
            m_impl->am = utf8(names[0]);
            m_impl->pm = utf8(names[1]);
        }
    }
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

std::string DateFormatter::stringFromDate(Date date) const
{
    return partsFromDate(date).text;
}

DateFormatter::Parts DateFormatter::partsFromDate(Date date) const
{
    Parts parts;
    // m_impl is null after the formatter was moved from, format after the constructor failed.
    if (!m_impl || !m_impl->format)
        return parts;
    // NOTE: in the zone the calendar is in now, also after the system's zone has changed.
    Calendar::current();
    // The format takes ownership of the zone. This changes the format inside a const method, so
    // calls on one formatter must not overlap.
    m_impl->format->adoptTimeZone(icu::TimeZone::createDefault());
    icu::UnicodeString text;
    icu::FieldPositionIterator positions;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts milliseconds since 1970, so the reference date itself is passed as 978307200000.
    m_impl->format->format(date.unixTime() * 1000.0, text, &positions, status);
    parts.text = utf8(text);
    // ICU counts UTF-16 units; the ranges are of the UTF-8 text.
    auto bytes = [&](int32_t units) { return utf8(text.tempSubString(0, units)).size(); };
    icu::FieldPosition position;
    while (U_SUCCESS(status) && positions.next(position)) {
        // With a narrow no-break space in "8:00 AM", AM covers units 5 to 7 but bytes 7 to 9,
        // because that space is one UTF-16 unit and three UTF-8 bytes.
        Range range { bytes(position.getBeginIndex()), bytes(position.getEndIndex()) };
        switch (position.getField()) {
        // A pattern may count hours 0 to 23, 1 to 24, 0 to 11 or 1 to 12, and ICU has a field for
        // each.
        case UDAT_HOUR_OF_DAY0_FIELD:
        case UDAT_HOUR_OF_DAY1_FIELD:
        case UDAT_HOUR0_FIELD:
        case UDAT_HOUR1_FIELD:
            parts.hour = range;
            break;
        case UDAT_MINUTE_FIELD:
            parts.minute = range;
            break;
        case UDAT_AM_PM_FIELD:
        case UDAT_AM_PM_MIDNIGHT_NOON_FIELD:
        case UDAT_FLEXIBLE_DAY_PERIOD_FIELD:
            parts.dayPeriod = range;
            break;
        default:
            break;
        }
    }
    return parts;
}

bool DateFormatter::usesDayPeriod() const
{
    return m_impl && m_impl->usesDayPeriod;
}

std::string DateFormatter::amSymbol() const
{
    return m_impl ? m_impl->am : std::string();
}

std::string DateFormatter::pmSymbol() const
{
    return m_impl ? m_impl->pm : std::string();
}

}
