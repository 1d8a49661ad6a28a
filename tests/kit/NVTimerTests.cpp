/*
 * Checks when NVTimer calls its block and how long a timer stays alive. Each test runs the main
 * run loop for a number of seconds and then looks at what the block recorded, so time moves on
 * only inside runFor. The factory returns a timer that is already running, while a plainly
 * constructed one stays idle. The exact comparisons of fire times need a run loop clock that lands
 * precisely on whole intervals.
 */
#include "../support/TestSupport.h"

#include <kit/NVTimer.h>

#include <platform/foundation/RunLoop.h>

#include <regex>

namespace {

class NVTimerTest : public dw::test::HeadlessTest {
protected:
    ns::Date start = ns::Date::now();
    std::vector<double> fires;
    // Stores seconds since the fixture was built, so a fire is measured from there and not from
    // the latest run().
    NVTimer::Block record = [this](NVTimer&) { fires.push_back(ns::Date::now() - start); };
    void runFor(double seconds) { ns::RunLoop::main().runFor(seconds); }
};

TEST_F(NVTimerTest, RepeatingTimerFiresEveryIntervalUntilInvalidatedForGood)
{
    auto timer = NVTimer::timerWithInterval(2, true, record);
    runFor(7);
    EXPECT_EQ(fires, (std::vector<double> { 2, 4, 6 }));
    timer->invalidate();
    runFor(10);
    timer->run(); // the block is gone: fires call nothing
    runFor(10);
    EXPECT_EQ(fires.size(), 3u);
    timer->invalidate(); // a running timer lives as long as it runs
}

TEST_F(NVTimerTest, InvalidateTimerOnlyKeepsTheBlockForTheNextRun)
{
    auto timer = NVTimer::timerWithInterval(2, true, record);
    runFor(3);
    timer->invalidateTimerOnly();
    runFor(4);
    EXPECT_EQ(fires, (std::vector<double> { 2 }));
    // The clock stands at 3 + 4 = 7, so the fire comes at 9; the following one, at 11, lies beyond
    // the 10 reached below.
    timer->run(); // at t = 7: the next fire a full interval later
    runFor(3);
    EXPECT_EQ(fires, (std::vector<double> { 2, 9 }));
    timer->invalidate();
}

TEST_F(NVTimerTest, RunOnARunningTimerDropsThePendingFire)
{
    auto timer = NVTimer::timerWithInterval(2, false, record);
    runFor(1.5);
    // Restarting at 1.5 cancels the fire due at 2 and puts the only one at 1.5 + 2 = 3.5.
    timer->run();
    runFor(10);
    EXPECT_EQ(fires, (std::vector<double> { 3.5 })) << "exactly one fire, a full interval after the second run";
}

TEST_F(NVTimerTest, OneShotFiresOnceAndKeepsTheSpentTimer)
{
    int calls = 0;
    NVTimer* seen = nullptr;
    auto timer = NVTimer::timerWithInterval(1, false, [&](NVTimer& t) { ++calls; seen = &t; });
    runFor(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, timer.get());
    ASSERT_TRUE(timer->timer());
    EXPECT_FALSE(timer->timer()->isValid());
}

TEST_F(NVTimerTest, ARunningTimerLivesOnWithoutItsOwnerUntilStopped)
{
    std::weak_ptr<NVTimer> weak;
    {
        auto timer = NVTimer::timerWithInterval(1, true, record);
        weak = timer;
    }
    runFor(3);
    EXPECT_EQ(fires.size(), 3u);
    ASSERT_FALSE(weak.expired());
    // The locked pointer is a temporary that dies with this statement, so it cannot keep the timer
    // alive for the next check.
    weak.lock()->invalidate();
    EXPECT_TRUE(weak.expired()) << "destroyed once stopped";
    runFor(3);
    EXPECT_EQ(fires.size(), 3u);
}

TEST_F(NVTimerTest, PlainInitDoesNotRunAndSubclassFactoriesMakeTheSubclass)
{
    struct BlinkTimer : NVTimer { };
    auto idle = std::make_shared<NVTimer>();
    idle->setInterval(1);
    idle->setDidFinishBlock(record);
    runFor(5);
    EXPECT_TRUE(fires.empty());

    auto blink = NVTimer::timerWithInterval<BlinkTimer>(1, false, record);
    static_assert(std::is_same_v<decltype(blink), std::shared_ptr<BlinkTimer>>);
    runFor(1);
    EXPECT_EQ(fires.size(), 1u);
}

TEST_F(NVTimerTest, DescriptionNamesAddressIntervalRepeatsAndUserInfo)
{
    auto timer = NVTimer::timerWithInterval(0.8, true, nullptr);
    std::regex expected(R"(<NVTimer 0x[0-9a-f]+, interval=0\.800000, repeats=YES, userInfo=\(null\)>)");
    EXPECT_TRUE(std::regex_match(timer->description(), expected)) << timer->description();
    timer->setUserInfo("blink");
    EXPECT_NE(timer->description().find("userInfo=blink>"), std::string::npos);
    timer->invalidate();
}

}
