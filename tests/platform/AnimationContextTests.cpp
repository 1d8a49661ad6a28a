/*
 * Checks how window opacity fades run through animation groups: when steps happen, which values
 * they set and when a group's completion runs. The fixture installs a backend that logs each
 * opacity change with its time, and fades are started on panels through their animators. Tests
 * then drive the main run loop, in full or for a stretch, and compare the log, the panels' alpha
 * and the completion times. Times are read from the current clock and counted from the fixture's
 * start value.
 */
#include "../support/TestSupport.h"

#include <platform/ui/AnimationContext.h>
#include <platform/ui/Backend.h>
#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>

#include <cmath>
#include <vector>

using namespace ns;

namespace {

// One logged opacity change: the window's number, the alpha it then had, and the clock's time in
// seconds since the reference date.
struct OpacitySet {
    std::uint64_t window;
    double alpha;
    double at;
};

// The log is shared with the fixture because the installed backend is handed over for good, and
// the test still has to read what it wrote.
class RecordingBackend final : public Backend {
public:
    explicit RecordingBackend(std::shared_ptr<std::vector<OpacitySet>> log) : m_log(std::move(log)) { }
    // Waits on the current clock, not for real events, so the loop's deadlines follow whatever
    // clock is installed.
    void waitForEvents(std::optional<Date> deadline) override { Clock::current().waitUntil(deadline); }
    std::vector<ScreenRecord> screens() const override { return {}; }
    // The alpha is read back from the window during the call, so the log holds the value in force
    // at that moment. Other kinds of change are ignored.
    void windowDidChange(Window& window, WindowChange change) override
    {
        if (change == WindowChange::Opacity)
            m_log->push_back({ window.windowNumber(), window.alphaValue(), Date::now().timeIntervalSinceReferenceDate() });
    }

private:
    std::shared_ptr<std::vector<OpacitySet>> m_log;
};

class AnimationContextTest : public dw::test::HeadlessTest {
protected:
    // The members are initialised before this body runs, so the log already exists when the
    // backend takes its share of it.
    AnimationContextTest() { Backend::install(std::make_unique<RecordingBackend>(sets)); }

    // Setting the alpha here can leave an entry in the log before any fade starts. Tests that
    // count entries clear the log afterwards or compare with an earlier count.
    static std::shared_ptr<Panel> panelAt(double alpha)
    {
        auto panel = Panel::make(makeRect(0, 0, 1920, 1080), WindowStyleMaskNonactivatingPanel, BackingStoreType::Buffered, false);
        panel->setAlphaValue(alpha);
        panel->orderFrontRegardless();
        return panel;
    }

    // Fades the windows to `alpha` over `duration` in one group; the group's completion notes the
    // time it ran at, once per run.
    void fade(const std::vector<std::shared_ptr<Panel>>& panels, double alpha, double duration, std::vector<double>& completions)
    {
        // The completion keeps a reference to the caller's vector and to the fixture, so the
        // vector has to live until the loop has run the group to its end.
        AnimationContext::runAnimationGroup(
            [&](AnimationContext& context) {
                context.setDuration(duration);
                for (auto& panel : panels)
                    panel->animator()->setAlphaValue(alpha);
            },
            [this, &completions] { completions.push_back(elapsed()); });
    }

    double elapsed() const { return Date::now() - start; }
    // Keeps the order of the log, so the result can be read as the course of one window's fade.
    std::vector<OpacitySet> setsOf(const Window& window) const
    {
        std::vector<OpacitySet> result;
        for (auto& s : *sets)
            if (s.window == window.windowNumber())
                result.push_back(s);
        return result;
    }

    // Declared with its value here so that it is ready before the constructor's body, which passes
    // it on.
    std::shared_ptr<std::vector<OpacitySet>> sets = std::make_shared<std::vector<OpacitySet>>();
    RunLoop& loop = RunLoop::main();
    Date start = Date::now();
};

// The opacity as one of 256 levels, the unit in which a fade is expected to step: 0.2 gives 51,
// and 0.37 (94.35) gives 94.
long level(double alpha) { return std::lround(alpha * 255); }

TEST_F(AnimationContextTest, FadeSetsTheOpacityOnlyWhenTheShownLevelChanges)
{
    struct Case {
        double from, to, duration;
        std::size_t minSets, maxSets;
    };
    // The limits follow from the levels crossed, not from the duration. From 0 to 0.2 there are 51
    // levels, whether over 30 s or 0.2 s. From 0.37 to 0.3712 the level goes from 94 to 95, hence
    // a single set.
    const Case cases[] = {
        { 0, 0.2, 30, 50, 53 },
        { 0, 0.2, 0.2, 50, 53 },
        { 0.2, 0, 30, 50, 53 },
        { 0, 1, 30, 255, 256 },
        { 0.37, 0.3712, 30, 1, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " over " << c.duration << " s");
        auto panel = panelAt(c.from);
        // Drops what making the panel logged, so that the counts below are the fade's alone.
        sets->clear();
        // The clock runs on from case to case, so each case needs a new start for its completion
        // time to equal its duration.
        start = Date::now();
        auto wakeUpsBefore = loop.wakeUps();
        std::vector<double> completions;

        fade({ panel }, c.to, c.duration, completions);
        loop.run();

        auto shown = setsOf(*panel);
        EXPECT_GE(shown.size(), c.minSets);
        EXPECT_LE(shown.size(), c.maxSets);
        EXPECT_EQ(panel->alphaValue(), c.to) << "the last step sets the exact target";
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_NEAR(completions.front(), c.duration, 1e-6);
        // The loop wakes for the steps and the end, never in between.
        EXPECT_GE(loop.wakeUps() - wakeUpsBefore, shown.size());
        // The one wake-up beyond the sets leaves room for an end that comes apart from the last
        // step.
        EXPECT_LE(loop.wakeUps() - wakeUpsBefore, shown.size() + 1);
        long previous = level(c.from);
        for (auto& s : shown) {
            // Neighbouring sets may differ by one level at most, so a fade that skipped levels
            // would fail here even with an allowed count.
            EXPECT_LE(std::abs(level(s.alpha) - previous), 1) << "at " << s.at;
            previous = level(s.alpha);
        }
    }
}

TEST_F(AnimationContextTest, FadeEasesInAndOut)
{
    auto panel = panelAt(0);
    std::vector<double> completions;
    fade({ panel }, 0.2, 30, completions);

    // A quarter of the 30 s. A linear fade would stand at 0.05 here, and the limit below is 70% of
    // that, 0.035.
    loop.runFor(7.5);
    double quarter = panel->alphaValue();
    // Now at 22.5 s, as far from the end as the first reading was from the start. The two values
    // should add up to the target, give or take one level, since the shown alpha moves in steps.
    loop.runFor(15);
    double threeQuarters = panel->alphaValue();
    EXPECT_LT(quarter, 0.2 * 0.25 * 0.7) << "slower than linear at the start";
    EXPECT_NEAR(quarter + threeQuarters, 0.2, 1.0 / 255) << "symmetric about the middle";
    EXPECT_TRUE(completions.empty());
    loop.run();
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(AnimationContextTest, DurationZeroAndEmptyGroupsCompleteAtOnce)
{
    auto panel = panelAt(0);
    int completions = 0;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(0);
            panel->animator()->setAlphaValue(0.2);
        },
        [&] { ++completions; });
    // Checked before the loop has run: both the value and the completion must be in place when
    // runAnimationGroup returns.
    EXPECT_EQ(panel->alphaValue(), 0.2);
    EXPECT_EQ(completions, 1);

    AnimationContext::runAnimationGroup([](AnimationContext&) { }, [&] { ++completions; });
    EXPECT_EQ(completions, 2);

    // Running the loop afterwards must find nothing to do: no second completion, no timer left,
    // and no time passed.
    loop.run();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
    EXPECT_DOUBLE_EQ(elapsed(), 0);
}

// The windows cross different numbers of levels, 51 up from 0 and 77 down from 0.5, so their steps
// fall at different times. The group must still wait for both and complete once, at 30 s.
TEST_F(AnimationContextTest, GroupCompletesOnceWhenItsLastAnimationEnds)
{
    auto first = panelAt(0);
    auto second = panelAt(0.5);
    std::vector<double> completions;
    fade({ first, second }, 0.2, 30, completions);
    EXPECT_TRUE(completions.empty()) << "not inside runAnimationGroup";

    loop.runFor(29.9);
    EXPECT_TRUE(completions.empty());
    loop.run();
    EXPECT_EQ(completions, (std::vector { 30.0 }));
    EXPECT_DOUBLE_EQ(elapsed(), 30);
    EXPECT_EQ(first->alphaValue(), 0.2);
    EXPECT_EQ(second->alphaValue(), 0.2);
}

// A real clock moves while a group is being filled; its windows still change in the same moments.
TEST_F(AnimationContextTest, EveryAnimationOfAGroupStartsAtTheGroupsStart)
{
    auto first = panelAt(0);
    auto second = panelAt(0);
    // Both panels exist by now, so the entries that follow come from the fades.
    sets->clear();
    AnimationContext::runAnimationGroup([&](AnimationContext& context) {
        context.setDuration(30);
        first->animator()->setAlphaValue(0.2);
        // Moves the time by 3 ms between the two animations. If each counted from its own
        // creation, the second window's times would all lag by that much and the comparison below
        // would fail.
        clock->advance(0.003);
        second->animator()->setAlphaValue(0.2);
    });
    loop.run();

    auto times = [&](const Window& window) {
        std::vector<double> at;
        for (auto& s : setsOf(window))
            at.push_back(s.at);
        return at;
    };
    // One set for each level from 1 to 51.
    EXPECT_EQ(times(*first).size(), 51u);
    EXPECT_EQ(times(*first), times(*second));
}

TEST_F(AnimationContextTest, NewFadeReplacesTheRunningOneFromTheShownValue)
{
    auto panel = panelAt(0);
    std::vector<double> fadeIn, fadeOut;
    fade({ panel }, 0.2, 30, fadeIn);
    // Stops a third of the way in, so the alpha is strictly between the two ends, as the asserts
    // below require before the rest means anything.
    loop.runFor(10);
    double shown = panel->alphaValue();
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 0.2);
    auto setsBefore = setsOf(*panel).size();

    fade({ panel }, 0, 0.2, fadeOut);
    EXPECT_EQ(panel->alphaValue(), shown) << "starts from where the fade-in stood";
    EXPECT_TRUE(fadeIn.empty()) << "the replaced group completes from the run loop";

    loop.run();
    EXPECT_EQ(panel->alphaValue(), 0);
    // The replaced group's completion bears the time of the replacement, 10 s, not the 30 s it was
    // set to last.
    EXPECT_EQ(fadeIn, (std::vector { 10.0 }));
    ASSERT_EQ(fadeOut.size(), 1u);
    EXPECT_NEAR(fadeOut.front(), 10.2, 1e-6);
    // Going down from the shown level to 0 takes at most that many steps. Further steps of the old
    // fade would push the count over.
    EXPECT_LE(setsOf(*panel).size() - setsBefore, static_cast<std::size_t>(level(shown)));
    EXPECT_NEAR(elapsed(), 10.2, 1e-6) << "nothing of the fade-in is left to run";
}

TEST_F(AnimationContextTest, DirectOpacityCancelsTheFade)
{
    auto panel = panelAt(0);
    std::vector<double> completions;
    fade({ panel }, 0.2, 30, completions);
    loop.runFor(5);

    // A plain set, not through the animator. It takes hold at once, while the cancelled group's
    // completion waits for the loop and then runs at the same 5 s.
    panel->setAlphaValue(0.5);
    EXPECT_TRUE(completions.empty());
    loop.run();
    EXPECT_EQ(panel->alphaValue(), 0.5);
    EXPECT_EQ(completions, (std::vector { 5.0 }));
    // The last entry is the direct value, so no step of the fade came after it.
    EXPECT_EQ(setsOf(*panel).back().alpha, 0.5);
}

TEST_F(AnimationContextTest, WindowReleasedMidFadeEndsItsAnimation)
{
    auto panel = panelAt(0);
    std::vector<double> completions;
    fade({ panel }, 0.2, 30, completions);
    loop.runFor(5);
    // Drops the test's reference; the list passed to fade was a temporary and is already gone. A
    // running animation is thus expected not to keep its window alive. With 51 levels over 30 s, a
    // step comes about every 0.6 s on average, so the end shows well before 6 s.
    panel.reset();

    loop.run();
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_LT(completions.front(), 6) << "ends at its next step, not at the end of the duration";
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

TEST_F(AnimationContextTest, GroupingSetsDurationAndCompletionOfTheCurrentContext)
{
    EXPECT_EQ(AnimationContext::currentContext()->duration(), AnimationContext::DefaultDuration);
    auto panel = panelAt(0);
    int completions = 0;

    AnimationContext::beginGrouping();
    // Held beyond the end of the group so that the check after endGrouping can compare it with the
    // context that is current then.
    auto context = AnimationContext::currentContext();
    context->setDuration(2);
    context->setCompletionHandler([&] { ++completions; });
    panel->animator()->setAlphaValue(1);
    AnimationContext::endGrouping();
    EXPECT_NE(AnimationContext::currentContext(), context);

    loop.run();
    EXPECT_EQ(completions, 1);
    EXPECT_DOUBLE_EQ(elapsed(), 2);

    // Outside any group the default duration applies.
    panel->animator()->setAlphaValue(0);
    loop.run();
    EXPECT_EQ(panel->alphaValue(), 0);
    // The 2 s of the group plus 0.25 s for the fade made outside it.
    EXPECT_DOUBLE_EQ(elapsed(), 2.25);
}

TEST_F(AnimationContextTest, FadeGoesOnWhileTheLoopTracksAMenu)
{
    auto panel = panelAt(0);
    std::vector<double> completions;
    fade({ panel }, 0.2, 0.2, completions);
    // The loop runs in the tracking mode alone, for longer than the 0.2 s fade. Steps tied to the
    // default mode would leave the alpha at 0.
    loop.runFor(1, RunLoopMode::EventTracking);
    EXPECT_EQ(panel->alphaValue(), 0.2);
    EXPECT_EQ(completions.size(), 1u);
}

}
