/*
 * Tests how the engine turns a start and an end time into an armed timer, and what that timer does
 * to the tint when it fires. The tests move time by setting the clock or by running the main run
 * loop up to a date. A fired boundary ends an override, and the next boundary is armed about a
 * second later. Results are read from the armed timer, the panels on screen, the announcement log
 * and the count of schedule notices; those last two build up, so they are cleared before the step
 * under test.
 */
#include "EngineFixture.h"

using namespace dw::test;

namespace {

using Strings = std::vector<std::string>;

class ScheduleTest : public EngineTest {
public:
    // For the cases of a table.
    using EngineTest::day;
    using EngineTest::engine;
    using EngineTest::run;
    using EngineTest::timeOfDay;

protected:
    // A test that needs other hours calls useSchedule again before it starts the engine.
    ScheduleTest() { useSchedule(8, 0, 17, 0); }

    // The clock is set first because start() decides from the current time whether to show the
    // tint and which boundary to arm. Clearing both records afterwards leaves a test with just
    // what its own steps cause. Time then stands a second later than asked: startAt(16, 59, 59)
    // returns at 17:00:00.
    void startAt(int hour, int minute, int second = 0)
    {
        setTime(hour, minute, second);
        engine->start();
        run(1);
        announcements->take();
        scheduleNotices = 0;
    }
    void expectArmed(ns::Date fireDate, bool show)
    {
        auto a = armed();
        // Leaves this helper, not the calling test, but keeps an empty optional from being
        // dereferenced below.
        ASSERT_TRUE(a);
        EXPECT_EQ(a->fireDate, fireDate);
        EXPECT_EQ(a->show, show);
    }
};

// The engine is not started here: reschedule() works from the clock and the two times. The
// boundary it picks is strictly later than now, so 08:00:00 gives today's 17:00 and 17:00:00 gives
// tomorrow's 08:00.
TEST_F(ScheduleTest, RescheduleArmsTheNextBoundary)
{
    struct Case {
        int hour, minute, second;
        int dayOffset, fireHour;
        bool show;
    };
    for (auto c : std::vector<Case> {
             { 7, 0, 0, 0, 8, true },
             { 12, 0, 0, 0, 17, false },
             { 18, 0, 0, 1, 8, true },
             { 8, 0, 0, 0, 17, false }, // a boundary at the current time counts as passed
             { 17, 0, 0, 1, 8, true },
         }) {
        setTime(c.hour, c.minute, c.second);
        scheduleNotices = 0;
        engine->reschedule();
        SCOPED_TRACE(c.hour);
        expectArmed(day(c.dayOffset, c.fireHour, 0), c.show);
        EXPECT_EQ(scheduleNotices, 1);
    }
}

// A bound counts as inside although reschedule() treats it as passed: at 17:00:00 the time is
// still within, while the timer would already go to tomorrow's 08:00.
TEST_F(ScheduleTest, BothBoundsAreWithinTheSchedule)
{
    struct Case {
        int hour, minute, second;
        bool within;
    };
    for (auto c : std::vector<Case> { { 8, 0, 0, true }, { 17, 0, 0, true }, { 7, 59, 59, false }, { 17, 0, 1, false }, { 12, 0, 0, true } }) {
        setTime(c.hour, c.minute, c.second);
        EXPECT_EQ(engine->currentTimeIsWithinSchedule(), c.within) << c.hour << ":" << c.minute << ":" << c.second;
    }
    // With the schedule off, 03:00 counts as within although the hours exclude it.
    engine->setScheduleEnabled(false);
    setTime(3, 0);
    EXPECT_TRUE(engine->currentTimeIsWithinSchedule());
}

TEST_F(ScheduleTest, StartingOutsideTheScheduleArmsTheTimerAndShowsNothing)
{
    setTime(7, 0);
    engine->setEnabled(true);
    EXPECT_TRUE(engine->isStarted());
    expectArmed(day(0, 8, 0), true);
    EXPECT_EQ(scheduleNotices, 1);
    EXPECT_TRUE(panelsOnScreen().empty());
    EXPECT_FALSE(engine->isActive());
    EXPECT_EQ(announcements->take(), Strings { "enabled=1" }) << "active keeps its value";
}

TEST_F(ScheduleTest, TheStartTimerFadesInOverThirtySecondsThenRearms)
{
    startAt(7, 0);
    // Gives the firing a pause to clear, which the log then shows as paused=0 ahead of active=1.
    engine->setPaused(true);
    announcements->take();
    clock->setNow(day(0, 8, 0));
    ns::RunLoop::main().runDueItems(ns::RunLoopMode::Default); // the timer and its posted fade
    ns::RunLoop::main().runDueItems(ns::RunLoopMode::Default);
    EXPECT_FALSE(engine->isPaused());
    EXPECT_TRUE(engine->isActive()) << "at once";
    EXPECT_EQ(announcements->take(), (Strings { "paused=0", "active=1" }));
    EXPECT_EQ(panelsOnScreen().size(), 2u);
    EXPECT_LT(shownAlpha(), 0.01);
    EXPECT_EQ(scheduleNotices, 0);

    run(1);
    expectArmed(day(0, 17, 0), false);
    EXPECT_EQ(scheduleNotices, 1) << "posted when re-armed, one second after the fade began";
    ns::RunLoop::main().runUntil(day(0, 8, 0, 20));
    EXPECT_LT(shownAlpha(), 0.2);
    ns::RunLoop::main().runUntil(day(0, 8, 0, 30));
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2);
    EXPECT_TRUE(engine->wasLastVisible());
}

// A timer registered for the default mode alone would not fire in these two modes. Each run ends
// 31 seconds after a boundary, one second past its fade.
TEST_F(ScheduleTest, TheBoundariesFireWhileAMenuOrAModalWindowHoldsTheLoop)
{
    startAt(7, 0);
    ns::RunLoop::main().runUntil(day(0, 8, 0, 31), ns::RunLoopMode::EventTracking);
    EXPECT_TRUE(engine->isActive());
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2);
    ns::RunLoop::main().runUntil(day(0, 17, 0, 31), ns::RunLoopMode::Modal);
    EXPECT_FALSE(engine->isActive());
    EXPECT_TRUE(panelsOnScreen().empty());
}

// Re-arming comes a second after a boundary fires. Stopping half a second in must cancel that
// pending step too, or the next five seconds would arm a timer on a stopped engine.
TEST_F(ScheduleTest, StoppingInTheSecondAfterAFireLeavesNoTimer)
{
    startAt(7, 0);
    clock->setNow(day(0, 8, 0));
    run(0.5);
    engine->setEnabled(false);
    run(5);
    EXPECT_FALSE(armed());
}

// A show override lasts until the next end. At 18:00 today's end has passed, so the timer goes to
// tomorrow's 17:00 and skips the 08:00 start in between.
TEST_F(ScheduleTest, EnableNowInTheEveningHoldsUntilTomorrowsEnd)
{
    startAt(18, 0);
    engine->pauseUntilNextScheduledDateShouldEnable(true);
    EXPECT_TRUE(engine->isPaused());
    EXPECT_TRUE(engine->isActive());
    EXPECT_EQ(scheduleNotices, 1);
    expectArmed(day(1, 17, 0), false);
    run(0.3);
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2) << "faded in over 0.2 s";

    clock->setNow(day(1, 7, 59));
    run(120); // tomorrow's 08:00 passes without an event
    EXPECT_TRUE(engine->isPaused());
    EXPECT_EQ(panelsOnScreen().size(), 2u);

    // One second after the end fires, the timer is armed again and `active` is already false, but
    // the panels stay until the fade is over at 17:00:30.
    ns::RunLoop::main().runUntil(day(1, 17, 0, 1));
    EXPECT_FALSE(engine->isPaused());
    EXPECT_FALSE(engine->isActive());
    expectArmed(day(2, 8, 0), true);
    EXPECT_EQ(panelsOnScreen().size(), 2u) << "fading out over 30 s";
    ns::RunLoop::main().runUntil(day(1, 17, 0, 30));
    EXPECT_TRUE(panelsOnScreen().empty());
}

// A hide override waits for the next start, so the timer moves from today's 17:00 to tomorrow's
// 08:00.
TEST_F(ScheduleTest, DisableNowAtNoonHoldsUntilTomorrowsStart)
{
    startAt(12, 0);
    engine->pauseUntilNextScheduledDateShouldEnable(false);
    expectArmed(day(1, 8, 0), true);
    run(0.2);
    EXPECT_TRUE(panelsOnScreen().empty());
    ns::RunLoop::main().runUntil(day(0, 23, 0)); // 17:00 passes without an event
    EXPECT_TRUE(engine->isPaused());
    ns::RunLoop::main().runUntil(day(1, 8, 0, 30));
    EXPECT_FALSE(engine->isPaused());
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2);
    expectArmed(day(1, 17, 0), false);
}

// Writing a time arms the ordinary next boundary in place of the override's own: tomorrow's 08:00
// becomes today's 16:00, and the override ends that much sooner.
TEST_F(ScheduleTest, ChangingTimesDuringAnOverrideRearmsButLeavesThePanels)
{
    startAt(12, 0);
    engine->pauseUntilNextScheduledDateShouldEnable(false);
    run(1);
    announcements->take();
    engine->setEndTime(timeOfDay(16, 0));
    expectArmed(day(0, 16, 0), false);
    EXPECT_TRUE(panelsOnScreen().empty());
    EXPECT_TRUE(engine->isPaused());
    auto seen = announcements->take();
    ASSERT_EQ(seen.size(), 1u) << "no show or hide";
    EXPECT_EQ(seen[0].rfind("endTime=", 0), 0u);
    ns::RunLoop::main().runUntil(day(0, 16, 0, 1));
    EXPECT_FALSE(engine->isPaused()) << "the override ends when that timer fires";
}

// Turning the schedule off drops the timer and the override together, since no boundary would be
// left to end the override.
TEST_F(ScheduleTest, SwitchingTheScheduleOffOutsideItBringsTheTintUp)
{
    startAt(20, 0);
    engine->pauseUntilNextScheduledDateShouldEnable(false);
    scheduleNotices = 0;
    announcements->take();
    engine->setScheduleEnabled(false);
    EXPECT_FALSE(armed());
    EXPECT_EQ(scheduleNotices, 0);
    EXPECT_FALSE(engine->isPaused());
    EXPECT_EQ(announcements->take(), (Strings { "active=1", "active=1", "scheduleEnabled=0" })) << "paused is cleared silently";
    run(0.2);
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2);
}

TEST_F(ScheduleTest, SwitchingTheScheduleWhileStoppedOnlyStores)
{
    engine->setPaused(true);
    engine->setScheduleEnabled(false);
    EXPECT_FALSE(engine->isPaused());
    EXPECT_FALSE(armed());
    EXPECT_TRUE(panelsOnScreen().empty());
}

// With no boundary to wait for, the override hides the tint and stays paused without a timer.
TEST_F(ScheduleTest, TheOverrideWithTheScheduleOffArmsNothing)
{
    engine->setScheduleEnabled(false);
    startAt(12, 0);
    engine->pauseUntilNextScheduledDateShouldEnable(false);
    EXPECT_TRUE(engine->isPaused());
    EXPECT_FALSE(armed());
    EXPECT_EQ(scheduleNotices, 0);
    run(1);
    EXPECT_TRUE(panelsOnScreen().empty());
}

TEST_F(ScheduleTest, EnableNowDuringTheScheduleFadeOutEndsUp)
{
    startAt(16, 59, 59);
    // Stops ten seconds into the fade. The show that follows must win over the remaining twenty,
    // or the end of the old fade would take the panels down.
    run(10); // 17:00 fires: a 30 s fade-out begins
    engine->pauseUntilNextScheduledDateShouldEnable(true);
    expectSettledAndConsistent();
    EXPECT_TRUE(engine->isActive());
    EXPECT_EQ(panelsOnScreen().size(), 2u);
}

// A schedule setting changed while a boundary fade or an override's fade runs: the end state is the
// one the schedule and the override ask for, and the panels agree with `active`.
struct FadeInterruption {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    int hour, minute;
    // Moves time into a fade, then changes a setting. The lambdas are not members of the fixture,
    // so they reach it through its public names.
    std::function<void(ScheduleTest&)> duringFade;
    bool up;
};

// GoogleTest finds this by argument type and prints the name rather than the raw bytes of the
// struct.
void PrintTo(const FadeInterruption& c, std::ostream* out) { *out << c.name; }

class FadeInterruptionTest : public ScheduleTest, public testing::WithParamInterface<FadeInterruption> { };

TEST_P(FadeInterruptionTest, EndsAsTheScheduleSays)
{
    auto& c = GetParam();
    startAt(c.hour, c.minute);
    c.duringFade(*this);
    expectSettledAndConsistent();
    EXPECT_EQ(engine->isActive(), c.up);
    EXPECT_EQ(panelsOnScreen().size(), c.up ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Engine, FadeInterruptionTest,
    testing::Values(
        FadeInterruption { "ScheduleOffDuringTheEveningFadeOut", 16, 0,
            [](ScheduleTest& t) {
                ns::RunLoop::main().runUntil(t.day(0, 17, 0, 10));
                t.engine->setScheduleEnabled(false);
            },
            true },
        FadeInterruption { "EndMovedLaterDuringTheEveningFadeOut", 16, 0,
            [](ScheduleTest& t) {
                // At 17:00:10 the new end of 18:00 puts the time back inside the schedule, so the
                // fade-out has to turn round.
                ns::RunLoop::main().runUntil(t.day(0, 17, 0, 10));
                t.engine->setEndTime(t.timeOfDay(18, 0));
            },
            true },
        FadeInterruption { "StartMovedLaterDuringTheMorningFadeIn", 7, 0,
            [](ScheduleTest& t) {
                // 08:00:10 lies before the new start of 09:00, so the tint must go down again.
                ns::RunLoop::main().runUntil(t.day(0, 8, 0, 10));
                t.engine->setStartTime(t.timeOfDay(9, 0));
            },
            false },
        FadeInterruption { "ScheduleSwitchedOnDuringTheFadeOfDisableNow", 12, 0,
            [](ScheduleTest& t) {
                // The schedule is on already, yet writing the same value drops the override and
                // applies the schedule afresh. Noon is inside the hours, so the tint returns.
                t.engine->pauseUntilNextScheduledDateShouldEnable(false);
                t.run(0.1);
                t.engine->setScheduleEnabled(true);
            },
            true },
        FadeInterruption { "ScheduleSwitchedOnDuringTheFadeOfEnableNow", 18, 0,
            [](ScheduleTest& t) {
                t.engine->pauseUntilNextScheduledDateShouldEnable(true);
                t.run(0.1);
                t.engine->setScheduleEnabled(true);
            },
            false }),
    [](const testing::TestParamInfo<FadeInterruption>& info) { return std::string(info.param.name); });

TEST_F(ScheduleTest, AnAllDayScheduleKeepsTheTintAfterDisableNowThenEnableNow)
{
    useSchedule(9, 30, 9, 30);
    startAt(12, 0);
    engine->pauseUntilNextScheduledDateShouldEnable(false);
    run(1);
    engine->pauseUntilNextScheduledDateShouldEnable(true);
    // With equal times the boundary counts as a start, so even a show override ends there without
    // hiding the tint.
    expectArmed(day(1, 9, 30), true);
    ns::RunLoop::main().runUntil(day(1, 9, 31));
    EXPECT_FALSE(engine->isPaused());
    EXPECT_TRUE(engine->isActive());
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2);
    expectArmed(day(2, 9, 30), true);
}

// An end not later than the start falls on the next day: 22 and 6 give 22:00 today and 06:00
// tomorrow, while 9 and 9 span a full day.
TEST_F(ScheduleTest, AdjustedTimesGiveTodaysStartThenTheEnd)
{
    struct Case {
        int startHour, endHour, endDay;
    };
    for (auto c : std::vector<Case> { { 8, 17, 0 }, { 22, 6, 1 }, { 9, 9, 1 } }) {
        engine->setStartTime(timeOfDay(c.startHour, 0));
        engine->setEndTime(timeOfDay(c.endHour, 0));
        auto times = engine->adjustedScheduledTimes();
        EXPECT_EQ(times[0], day(0, c.startHour, 0));
        EXPECT_EQ(times[1], day(c.endDay, c.endHour, 0));
    }
}

// The date of the end depends on the side of midnight: at 23:00 it is tomorrow's 06:00, at 03:00
// today's. At 06:00 the time is still within, but the timer already points at 22:00.
TEST_F(ScheduleTest, AnOvernightScheduleShowsFromStartToTheNextDaysEnd)
{
    useSchedule(22, 0, 6, 0);
    struct Case {
        int hour;
        bool within;
        int fireDay, fireHour;
        bool show;
    };
    for (auto c : std::vector<Case> { { 23, true, 1, 6, false }, { 3, true, 0, 6, false }, { 7, false, 0, 22, true }, { 22, true, 1, 6, false }, { 6, true, 0, 22, true } }) {
        setTime(c.hour, 0);
        SCOPED_TRACE(c.hour);
        EXPECT_EQ(engine->currentTimeIsWithinSchedule(), c.within);
        engine->reschedule();
        expectArmed(day(c.fireDay, c.fireHour, 0), c.show);
    }

    // Started at 03:00 the tint is up, and the 06:00 end takes it down.
    setTime(3, 0);
    engine->start();
    EXPECT_EQ(panelsOnScreen().size(), 2u);
    ns::RunLoop::main().runUntil(day(0, 6, 1));
    EXPECT_FALSE(engine->isActive());
    expectArmed(day(0, 22, 0), true);
    ns::RunLoop::main().runUntil(day(0, 22, 0, 30));
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2);
    expectArmed(day(1, 6, 0), false);
}

TEST_F(ScheduleTest, EqualTimesMeanAllDayWithoutAFadeAtTheBoundary)
{
    useSchedule(9, 0, 9, 0);
    for (int hour : { 0, 8, 9, 10, 23 }) {
        setTime(hour, 0);
        EXPECT_TRUE(engine->currentTimeIsWithinSchedule()) << hour;
    }
    startAt(8, 0);
    expectArmed(day(0, 9, 0), true);
    auto panels = panelsOnScreen();
    // Five seconds in, a 30-second fade from nothing would still be below 0.2.
    ns::RunLoop::main().runUntil(day(0, 9, 0, 5));
    EXPECT_EQ(panelsOnScreen(), panels) << "the same panels, never faded from nothing";
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2);
    expectArmed(day(1, 9, 0), true);
}

// The clock jumps from 02:00 to 03:00 that night, so the 14 hours it shows between 18:00 and 08:00
// last 13. Adding 24 hours to 08:00 on the 28th would give 09:00 on the 29th, so the date has to
// come from the calendar.
TEST_F(ScheduleTest, TheStartStillFiresAtEightLocalAcrossADaylightSavingChange)
{
    // Europe/Berlin moves its clocks forward on 29 March 2026.
    clock->setNow(localDate(2026, 3, 28, 18, 0));
    engine->start();
    auto a = armed();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->fireDate, localDate(2026, 3, 29, 8, 0));
    EXPECT_DOUBLE_EQ(a->fireDate - localDate(2026, 3, 28, 18, 0), 13 * 3600.0) << "a 23-hour day";
    auto c = ns::Calendar::current().components(a->fireDate);
    EXPECT_EQ(c.hour, 8);
    ns::RunLoop::main().runUntil(localDate(2026, 3, 29, 8, 0, 30));
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2);
}

}
