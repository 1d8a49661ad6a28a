/*
 * Checks the conversion between local calendar fields and Unix time, day arithmetic over clock
 * changes, short times in several locales, and how the system zone follows TZ. Most calendar tests
 * compare with fixed numbers that hold only in the pinned zone. Others set TZ or the locale
 * variables for the whole process and leave them set, so a test that depends on the environment
 * has to set what it needs before it makes a formatter or reads the calendar.
 */
#include "../support/TestSupport.h"

#include <platform/foundation/Calendar.h>
#include <platform/foundation/DateFormatter.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>

#include <cstdlib>
#include <filesystem>

using namespace ns;

namespace {

// The test environment pins TZ=Europe/Berlin (CET, CEST from 29 March to 25 October 2026).
struct Instant {
    DateComponents local;
    double unixTime;
};

TEST(Calendar, ComponentsAndDatesRoundTripInTheSystemZone)
{
    // The local fields and the same moment in Unix time. For example, 1772452800 is 12:00 UTC on 2
    // March 2026, which is 13:00 in Berlin in winter, and -7200 is 22:00 UTC on the last day of
    // 1969, which is 23:00 there.
    const Instant cases[] = {
        { { 2026, 3, 2, 13, 0, 0 }, 1772452800 },  // winter: UTC+1
        { { 2026, 7, 1, 14, 30, 15 }, 1782909015 }, // summer: UTC+2
        { { 2024, 2, 29, 0, 0, 0 }, 1709161200 },  // leap day, midnight
        { { 2000, 12, 31, 23, 59, 59 }, 978303599 },
        { { 1969, 12, 31, 23, 0, 0 }, -7200 },      // before 1970
    };
    const auto& calendar = Calendar::current();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unixTime);
        auto l = c.local;
        // Each direction is held against the fixed number, not against the other, so two errors
        // that cancel out would still show.
        Date date = calendar.dateFrom(l.year, l.month, l.day, l.hour, l.minute, l.second);
        EXPECT_DOUBLE_EQ(date.unixTime(), c.unixTime);
        EXPECT_EQ(calendar.components(Date::fromUnixTime(c.unixTime)), c.local);
    }
}

TEST(Calendar, OutOfRangeFieldsCarryOver)
{
    struct Case {
        int year, month, day, hour, minute;
        DateComponents expected;
    };
    // Month 13 is January of the next year and month 0 is December of the year before. Day 0 of
    // March is the last day of February, the 28th in 2026. 24:90 is midnight of the next day plus
    // 90 minutes, so 01:30.
    const Case cases[] = {
        { 2026, 13, 1, 8, 0, { 2027, 1, 1, 8, 0, 0 } },
        { 2026, 3, 0, 8, 0, { 2026, 2, 28, 8, 0, 0 } },
        { 2026, 0, 15, 8, 0, { 2025, 12, 15, 8, 0, 0 } },
        { 2026, 3, 2, 24, 90, { 2026, 3, 3, 1, 30, 0 } },
    };
    const auto& calendar = Calendar::current();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute);
        EXPECT_EQ(calendar.components(calendar.dateFrom(c.year, c.month, c.day, c.hour, c.minute, 0)), c.expected);
    }
}

TEST(Calendar, YearZeroKeepsTheTimeOfDay)
{
    // The settings' registered start and end times are made this way; only hour and minute count.
    const auto& calendar = Calendar::current();
    // Year, month and day are all 0, so the fields carry back to before year 0. Berlin's offset
    // then was local mean time, 53 minutes 28 seconds, so the minute and second checks would catch
    // the two directions using different offsets.
    for (int hour : { 8, 17 }) {
        auto parts = calendar.components(calendar.dateFrom(0, 0, 0, hour, 0, 0));
        EXPECT_EQ(parts.hour, hour);
        EXPECT_EQ(parts.minute, 0);
        EXPECT_EQ(parts.second, 0);
    }
}

TEST(Calendar, AddingDaysKeepsTheWallClockAcrossDaylightSaving)
{
    struct Case {
        DateComponents from;
        int days;
        DateComponents expected;
        double hoursElapsed;
    };
    // The wall clock is kept and the elapsed time gives way. 08:00 on 28 March is 07:00 UTC, but
    // 08:00 on 29 March is 06:00 UTC, hence 23 hours; going back over the same change from 30
    // March gives 47 instead of 48. Where the wall time is missing, 02:30 moves on to 03:30 summer
    // time, which is 01:30 UTC and exactly 24 hours later.
    const Case cases[] = {
        { { 2026, 3, 2, 8, 0, 0 }, 1, { 2026, 3, 3, 8, 0, 0 }, 24 },
        { { 2026, 3, 28, 8, 0, 0 }, 1, { 2026, 3, 29, 8, 0, 0 }, 23 },    // spring forward
        { { 2026, 10, 24, 8, 0, 0 }, 1, { 2026, 10, 25, 8, 0, 0 }, 25 },  // fall back
        { { 2026, 3, 30, 8, 0, 0 }, -2, { 2026, 3, 28, 8, 0, 0 }, -47 },
        { { 2026, 3, 28, 2, 30, 0 }, 1, { 2026, 3, 29, 3, 30, 0 }, 24 },  // 02:30 does not exist that day
        { { 2026, 12, 31, 8, 0, 0 }, 1, { 2027, 1, 1, 8, 0, 0 }, 24 },
    };
    const auto& calendar = Calendar::current();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.month << "-" << c.from.day << " " << c.days);
        auto f = c.from;
        Date from = calendar.dateFrom(f.year, f.month, f.day, f.hour, f.minute, f.second);
        Date to = calendar.dateByAddingDays(from, c.days);
        EXPECT_EQ(calendar.components(to), c.expected);
        // The difference of two dates is in seconds, the table in hours.
        EXPECT_DOUBLE_EQ(to - from, c.hoursElapsed * 3600);
    }
}

TEST(Calendar, FollowsTheTimeZoneVariable)
{
    // Before anything in this process has read the calendar.
    setenv("TZ", "America/New_York", 1);
    // New York is still on winter time on 2 March, UTC-5, so noon UTC is 07:00.
    auto parts = Calendar::current().components(Date::fromUnixTime(1772452800)); // 12:00 UTC
    EXPECT_EQ(parts.hour, 7);
    // The test helper has to use the same zone as the calendar, or tests built on it would be off
    // by the difference.
    EXPECT_EQ(dw::test::localDate(2026, 3, 2, 7, 0).unixTime(), 1772452800);
}

TEST(DateFormatter, ShortTimeInTheUserLocale)
{
    // The rows show which variable wins: LC_ALL before LC_TIME before LANG. In the third row
    // LC_TIME makes an English LANG German, and in the fourth LC_ALL makes both German ones
    // English. The last row has a modifier and no encoding, and must still be read as German.
    struct Case {
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        const char* morning;
        const char* evening;
    };
    // ICU puts a narrow no-break space (U+202F) before the day period.
    const Case cases[] = {
        { "", "", "en_US.UTF-8", "8:00\u202FAM", "5:05\u202FPM" },
        { "", "", "de_DE.UTF-8", "08:00", "17:05" },
        { "", "de_DE.UTF-8", "en_US.UTF-8", "08:00", "17:05" },
        { "en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "8:00\u202FAM", "5:05\u202FPM" },
        { "", "", "de_DE@euro", "08:00", "17:05" },
    };
    Date morning = dw::test::localDate(2026, 3, 2, 8, 0);
    // The 40 seconds must be dropped, not rounded up: the text stays at five past.
    Date evening = dw::test::localDate(2026, 3, 2, 17, 5, 40);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lcAll << "|" << c.lcTime << "|" << c.lang);
        setenv("LC_ALL", c.lcAll, 1);
        setenv("LC_TIME", c.lcTime, 1);
        setenv("LANG", c.lang, 1);
        // Made after the variables are set, because the locale comes from the environment.
        DateFormatter formatter;
        EXPECT_EQ(formatter.stringFromDate(morning), c.morning);
        EXPECT_EQ(formatter.stringFromDate(evening), c.evening);
    }
}

TEST(DateFormatter, ThePosixLocaleCounts24Hours)
{
    // Clears the two stronger variables so that LANG alone decides.
    setenv("LC_ALL", "", 1);
    setenv("LC_TIME", "", 1);
    for (const char* lang : { "C", "C.UTF-8", "POSIX", "" }) {
        SCOPED_TRACE(lang);
        setenv("LANG", lang, 1);
        DateFormatter formatter;
        EXPECT_EQ(formatter.stringFromDate(dw::test::localDate(2026, 3, 2, 17, 5)), "17:05");
        EXPECT_FALSE(formatter.usesDayPeriod());
    }
}

TEST(DateFormatter, ThePartsOfTheTimeStandWhereTheLocalesStylePutsThem)
{
    struct Case {
        const char* locale;
        const char* text;
        // The hour, the minute and the day period as they stand in the text; empty: not shown.
        const char* hour;
        const char* minute;
        const char* dayPeriod;
        const char* am;
        const char* pm;
    };
    const Case cases[] = {
        { "en_US.UTF-8", "9:30\u202FPM", "9", "30", "PM", "AM", "PM" },
        { "de_DE.UTF-8", "21:30", "21", "30", "", "AM", "PM" },
        // The day period first, in another script.
        { "ko_KR.UTF-8", "\uC624\uD6C4 9:30", "9", "30", "\uC624\uD6C4", "\uC624\uC804", "\uC624\uD6C4" },
    };
    setenv("LC_TIME", "", 1);
    setenv("LANG", "", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setenv("LC_ALL", c.locale, 1);
        DateFormatter formatter;
        auto parts = formatter.partsFromDate(dw::test::localDate(2026, 3, 2, 21, 30));
        auto part = [&](DateFormatter::Range r) { return parts.text.substr(r.start, r.end - r.start); };
        EXPECT_EQ(parts.text, c.text);
        EXPECT_EQ(part(parts.hour), c.hour);
        EXPECT_EQ(part(parts.minute), c.minute);
        EXPECT_EQ(part(parts.dayPeriod), c.dayPeriod);
        // A day period expected in the text and a formatter that says it uses one must go
        // together.
        EXPECT_EQ(formatter.usesDayPeriod(), *c.dayPeriod != 0);
        // The symbols are there even for a 24-hour locale, as the German row shows.
        EXPECT_EQ(formatter.amSymbol(), c.am);
        EXPECT_EQ(formatter.pmSymbol(), c.pm);
    }
}

}

namespace {

// The zone named by $TZ as an id, as a zone file by its path (with or without the colon), through a
// link into the zone database or as a copy; a change is taken up and announced once noticed.
TEST(Calendar, TheSystemZoneFollowsTZAndTheFileItNames)
{
    // The link still names its zone through its target, while the copy has only the rules inside
    // it. Both need the zone database under /usr/share/zoneinfo on the machine running the test.
    dw::test::TempDir folder;
    auto link = folder.path() / "localtime";
    std::filesystem::create_symlink("/usr/share/zoneinfo/Asia/Tokyo", link);
    auto copy = folder.path() / "copy";
    std::filesystem::copy_file("/usr/share/zoneinfo/America/New_York", copy);
    int notices = 0;
    NotificationCenter::defaultCenter().addObserver(SystemTimeZoneDidChangeNotification, nullptr, [&](const Notification&) { ++notices; });

    struct Case {
        std::string tz;
        int hourAtNoonUTC; // on 1 July 2026
    };
    // On 1 July New York is at UTC-4, Tokyo at UTC+9 and Berlin at UTC+2, so noon UTC reads 8, 21
    // and 14.
    const Case cases[] = {
        { "America/New_York", 8 },
        { ":" + link.string(), 21 },
        { link.string(), 21 },
        { copy.string(), 8 },
        { "Europe/Berlin", 14 },
    };
    const auto noon = Date::fromUnixTime(1782907200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz.c_str(), 1);
        Calendar::systemTimeZoneDidChange();
        EXPECT_EQ(Calendar::current().components(noon).hour, c.hourAtNoonUTC);
        // In the zone's hour, on a 12- or a 24-hour clock as the locale has it.
        int hour12 = c.hourAtNoonUTC > 12 ? c.hourAtNoonUTC - 12 : c.hourAtNoonUTC;
        // atoi stops at the first character that is not a digit. For Tokyo, "21:00" gives 21 and
        // "9:00 PM" gives 9, and either is accepted.
        int shown = std::atoi(DateFormatter().stringFromDate(noon).c_str());
        EXPECT_TRUE(shown == hour12 || shown == c.hourAtNoonUTC) << "formatters follow: " << DateFormatter().stringFromDate(noon);
    }
    // One notice for each row, also between the two link rows, where the text of TZ changes but
    // the zone does not.
    EXPECT_EQ(notices, 5);
}

}
