/*
 * Tests the main run loop with its timers and main queue against a clock the fixture controls, so
 * long periods pass at once and times come out exact. Running the loop moves that clock from one
 * due item to the next; a test can also advance it by hand to imitate a stalled process. The loop
 * is the shared main one, which is why repeating timers are invalidated at the end of a test.
 */
#include "../support/TestSupport.h"

#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Timer.h>

#include <vector>

using namespace ns;

namespace {

class RunLoopTest : public dw::test::HeadlessTest {
protected:
    RunLoop& loop = RunLoop::main();
    // Taken when the fixture is built, as the zero point from which elapsed counts seconds.
    Date start = Date::now();
    double elapsed() const { return Date::now() - start; }
};

TEST_F(RunLoopTest, RunningForAPeriodJumpsFromOneDueItemToTheNext)
{
    std::vector<double> fires;
    auto timer = Timer::scheduledTimer(10, true, [&](Timer&) { fires.push_back(elapsed()); });
    loop.runFor(35);
    EXPECT_EQ(fires, (std::vector<double> { 10, 20, 30 }));
    EXPECT_DOUBLE_EQ(elapsed(), 35);
    // One wake-up for each firing at 10, 20 and 30; reaching the end of the period at 35 does not
    // count as one.
    EXPECT_EQ(loop.wakeUps(), 3u);
    timer->invalidate();
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAndIsInvalidated)
{
    int fires = 0;
    auto timer = Timer::scheduledTimer(1, false, [&](Timer&) { ++fires; });
    loop.runFor(10);
    EXPECT_EQ(fires, 1);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

TEST_F(RunLoopTest, InvalidatedTimerNeverFiresAndReleasesItsCallback)
{
    auto target = std::make_shared<int>(0);
    std::weak_ptr<int> weakTarget = target;
    auto timer = Timer::scheduledTimer(1, true, [target](Timer&) { ++*target; });
    // From here on the callback's copy is the only owner, so the weak pointer shows exactly when
    // the callback is released. That has to happen on invalidate, even though timer itself is
    // still held.
    target.reset();
    EXPECT_FALSE(weakTarget.expired()) << "a scheduled timer holds its target";
    timer->invalidate();
    EXPECT_TRUE(weakTarget.expired());
    loop.runFor(5);
}

TEST_F(RunLoopTest, TimersFireOnlyInTheirModesButTheMainQueueRunsInAll)
{
    std::vector<std::string> log;
    // Timer::make only creates the timer; it is addTimer below that puts it on the loop and picks
    // its modes.
    auto defaultOnly = Timer::make(Date::now() + 1, 0, false, [&](Timer&) { log.push_back("default"); });
    auto common = Timer::make(Date::now() + 1, 0, false, [&](Timer&) { log.push_back("common"); });
    loop.addTimer(defaultOnly, modesOf(RunLoopMode::Default));
    loop.addTimer(common, RunLoopCommonModes);
    // Delays on the queue are in nanoseconds, so this is due after 2 seconds, inside the 3-second
    // run.
    mainQueue().after(2'000'000'000, [&] { log.push_back("after"); });

    loop.runFor(3, RunLoopMode::EventTracking);
    EXPECT_EQ(log, (std::vector<std::string> { "common", "after" }));
    loop.runFor(1, RunLoopMode::Default);
    EXPECT_EQ(log.back(), "default") << "a timer that was due in another mode fires when its mode runs";
}

TEST_F(RunLoopTest, DueItemsRunInOrderOfDueDateThenOfArrival)
{
    std::vector<int> order;
    // Queued first but due a second later, so it runs last, even after the item that another item
    // adds.
    mainQueue().after(1'000'000'000, [&] { order.push_back(3); });
    mainQueue().async([&] { order.push_back(1); });
    mainQueue().async([&] {
        order.push_back(2);
        mainQueue().async([&] { order.push_back(4); }); // queued by a running item: the next turn
    });
    loop.runFor(2);
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 4, 3 }));
}

TEST_F(RunLoopTest, DisplayPassRunsAfterEachTurnThatDidWork)
{
    int passes = 0;
    std::vector<int> seen;
    int work = 0;
    loop.addDisplayPassHook([&] { ++passes; seen.push_back(work); });
    mainQueue().async([&] { ++work; });
    mainQueue().async([&] { ++work; });
    mainQueue().after(5'000'000'000, [&] { ++work; });
    loop.runFor(60);
    EXPECT_EQ(passes, 2);
    // The two items due at once share a turn and are followed by a single pass, which sees 2. The
    // item at 5 seconds brings the second pass, and the idle time up to 60 brings none.
    EXPECT_EQ(seen, (std::vector<int> { 2, 3 }));
}

TEST_F(RunLoopTest, StopEndsTheRunFromInsideAnItem)
{
    auto timer = Timer::scheduledTimer(1, true, [&](Timer&) { loop.stop(); });
    // run() is given no period and the timer repeats, so it is the call to stop() that ends the
    // run, at the first firing.
    loop.run();
    EXPECT_DOUBLE_EQ(elapsed(), 1);
    timer->invalidate();
}

TEST_F(RunLoopTest, RepeatingTimerSkipsMissedIntervals)
{
    int fires = 0;
    auto timer = Timer::scheduledTimer(10, true, [&](Timer&) { ++fires; });
    // Moves time without running the loop, so the firings due at 10, 20 and 30 are all missed.
    clock->advance(35); // the process was stopped, say
    loop.runDueItems(RunLoopMode::Default);
    EXPECT_EQ(fires, 1);
    // The missed firings collapse into one and the timer keeps to its original grid: the next is
    // at 40, not at 35 + 10 = 45.
    EXPECT_DOUBLE_EQ(timer->fireDate() - start, 40);
    timer->invalidate();
}

}
