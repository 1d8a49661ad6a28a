#include "EngineFixture.h"

#include <ctime>

using namespace dw::test;

namespace {

// An instant given in UTC, whatever the zone.
ns::Date utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    std::tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return ns::Date::fromUnixTime(static_cast<double>(timegm(&parts)));
}

class ClockTest : public EngineTest {
protected:
    void startAt(ns::Date now)
    {
        clock->setNow(now);
        engine->start();
        run(1);
    }
    // What the desktop's watchers report: the notice runs from the main queue, then nothing else
    // has to happen for the engine to act.
    void step(ns::Date to)
    {
        clock->stepTo(to);
        ns::RunLoop::main().runFor(0);
    }
    bool tinted() const { return !panelsOnScreen().empty() && shownAlpha() == 0.2; }
};

TEST_F(ClockTest, AStepOfTheWallClockReappliesTheScheduleAtOnce)
{
    struct Case {
        const char* what;
        int startHour, endHour;
        ns::Date from, to;
        bool tinted;
        ns::Date fires;
        bool show;
    };
    const Case cases[] = {
        { "16:58:20 to 04:58:20 the next morning", 8, 17, day(0, 16, 58, 20), day(1, 4, 58, 20), false, day(1, 8, 0), true },
        { "forward 12 h at 12:00", 8, 17, day(0, 12, 0), day(1, 0, 0), false, day(1, 8, 0), true },
        { "back 12 h at 16:00", 8, 17, day(0, 16, 0), day(0, 4, 0), false, day(0, 8, 0), true },
        { "03:00 to 10:00", 8, 17, day(0, 3, 0), day(0, 10, 0), true, day(0, 17, 0), false },
        { "17:02 to 16:57", 8, 17, day(0, 17, 2), day(0, 16, 57), true, day(0, 17, 0), false },
        { "20:00 to 20:59:54 overnight", 21, 6, day(0, 20, 0), day(0, 20, 59, 54), false, day(0, 21, 0), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine->pause();
        run(1);
        useSchedule(c.startHour, 0, c.endHour, 0);
        startAt(c.from);
        step(c.to);
        EXPECT_EQ(tinted(), c.tinted) << "at once, without a fade";
        EXPECT_EQ(engine->isActive(), c.tinted);
        auto a = armed();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->fireDate, c.fires);
        EXPECT_EQ(a->show, c.show);
        // The boundary acts at the wall-clock time it was armed for, not a moment earlier.
        ns::RunLoop::main().runUntil(c.fires + -0.5);
        EXPECT_EQ(engine->isActive(), c.tinted);
        ns::RunLoop::main().runUntil(c.fires + 0.5);
        EXPECT_EQ(engine->isActive(), c.show);
    }
}

// The run loop may wake for something else before the notice of a step arrives: the timer of a
// boundary long past fires first, and the schedule is re-applied at once, not faded over 30 s.
TEST_F(ClockTest, ATimerOvertakenByAStepActsAtOnce)
{
    useSchedule(8, 0, 17, 0);
    startAt(day(0, 16, 58, 20));
    clock->setNow(day(1, 4, 58, 20));
    ns::RunLoop::main().runFor(0);
    ns::RunLoop::main().runFor(0);
    EXPECT_TRUE(panelsOnScreen().empty());
    EXPECT_FALSE(engine->isActive());
    auto a = armed();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->fireDate, day(1, 8, 0));
}

TEST_F(ClockTest, AStepIsFollowedOnlyWhileTheEngineRunsAndLeavesAnOverrideToItsTimer)
{
    useSchedule(8, 0, 17, 0);
    clock->setNow(day(0, 12, 0));
    step(day(0, 3, 0));
    EXPECT_FALSE(armed()) << "a stopped engine arms nothing";
    EXPECT_TRUE(panelsOnScreen().empty());

    startAt(day(0, 18, 0));
    engine->pauseUntilNextScheduledDateShouldEnable(true);
    run(1);
    step(day(0, 19, 0));
    EXPECT_TRUE(tinted()) << "the override keeps the tint up";
    EXPECT_TRUE(engine->isPaused());
}

TEST_F(ClockTest, AChangeOfTheTimeZoneReappliesTheScheduleInTheNewZone)
{
    // The stored times are 08:00 and 17:00 of a winter's day in Berlin: 16:00 and 01:00 in Tokyo.
    useSchedule(8, 0, 17, 0);
    startAt(utc(2026, 7, 1, 15, 30)); // 17:30 summer time in Berlin
    ASSERT_FALSE(tinted());
    ASSERT_EQ(armed()->fireDate, utc(2026, 7, 2, 6, 0)) << "08:00 tomorrow in Berlin";

    clock->changeTimeZone("Asia/Tokyo");
    ns::RunLoop::main().runFor(0);
    EXPECT_EQ(ns::Calendar::current().timeZoneID(), "Asia/Tokyo");
    EXPECT_TRUE(tinted()) << "00:30 in Tokyo is within 16:00-01:00, at once";
    auto a = armed();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->fireDate, utc(2026, 7, 1, 16, 0)) << "01:00 in Tokyo";
    EXPECT_FALSE(a->show);
    auto times = engine->adjustedScheduledTimes();
    EXPECT_EQ(ns::Calendar::current().components(times[0]).hour, 16) << "the schedule line's times, in the new zone";
}

// A boundary in the skipped hour acts when the gap ends (03:00); one in the repeated hour acts at
// its first occurrence and not again at the second.
TEST_F(ClockTest, DaylightSavingEdges)
{
    struct Case {
        const char* zone;
        int startHour, startMinute, endHour, endMinute;
        ns::Date now;
        bool within;
        ns::Date fires;
        bool show;
        ns::Date next; // armed once that boundary has acted
        ns::Date later;
        bool laterWithin;
    };
    const Case cases[] = {
        // Berlin springs forward at 02:00 CET (01:00 UTC) on 29 March.
        { "Europe/Berlin", 2, 30, 5, 0, utc(2026, 3, 29, 0, 30), false, utc(2026, 3, 29, 1, 0), true, utc(2026, 3, 29, 3, 0), utc(2026, 3, 29, 1, 0), true },
        // Both boundaries in the gap: nothing that day, not a whole day.
        { "Europe/Berlin", 2, 10, 2, 40, utc(2026, 3, 29, 0, 30), false, utc(2026, 3, 29, 1, 0), false, utc(2026, 3, 30, 0, 10), utc(2026, 3, 29, 2, 0), false },
        { "Europe/Berlin", 0, 30, 2, 30, utc(2026, 3, 29, 0, 0), true, utc(2026, 3, 29, 1, 0), false, utc(2026, 3, 29, 22, 30), utc(2026, 3, 29, 1, 0, 1), false },
        // New York springs forward at 02:00 EST (07:00 UTC) on 8 March.
        { "America/New_York", 1, 0, 2, 30, utc(2026, 3, 8, 6, 30), true, utc(2026, 3, 8, 7, 0), false, utc(2026, 3, 9, 5, 0), utc(2026, 3, 8, 7, 0, 1), false },
        // New York falls back at 02:00 EDT (06:00 UTC) on 1 November: 01:00-02:00 comes twice.
        { "America/New_York", 1, 15, 6, 0, utc(2026, 11, 1, 5, 0), false, utc(2026, 11, 1, 5, 15), true, utc(2026, 11, 1, 11, 0), utc(2026, 11, 1, 6, 15), true },
        { "America/New_York", 1, 30, 6, 0, utc(2026, 11, 1, 5, 59, 30), true, utc(2026, 11, 1, 11, 0), false, utc(2026, 11, 2, 6, 30), utc(2026, 11, 1, 6, 59, 30), true },
        // Berlin falls back at 03:00 CEST (01:00 UTC) on 25 October: 02:00-03:00 comes twice.
        { "Europe/Berlin", 2, 15, 2, 30, utc(2026, 10, 25, 0, 20), true, utc(2026, 10, 25, 0, 30), false, utc(2026, 10, 26, 1, 15), utc(2026, 10, 25, 1, 20), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.startHour << ":" << c.startMinute << "-" << c.endHour << ":" << c.endMinute);
        engine->pause();
        run(1);
        clock->changeTimeZone(c.zone);
        run(0);
        engine->setStartTime(localDate(2026, 1, 10, c.startHour, c.startMinute));
        engine->setEndTime(localDate(2026, 1, 10, c.endHour, c.endMinute));
        engine->setScheduleEnabled(true);
        clock->setNow(c.now);
        EXPECT_EQ(engine->currentTimeIsWithinSchedule(), c.within);
        startAt(c.now);
        auto a = armed();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->fireDate, c.fires);
        EXPECT_EQ(a->show, c.show);
        ns::RunLoop::main().runUntil(c.fires + 1.5);
        EXPECT_EQ(engine->isActive(), c.show);
        a = armed();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->fireDate, c.next) << "not again in the repeated hour";
        clock->setNow(c.later);
        EXPECT_EQ(engine->currentTimeIsWithinSchedule(), c.laterWithin) << "after the edge, the repeated hour's second time included";
    }
}

}
