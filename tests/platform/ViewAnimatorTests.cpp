/*
 * Runs animated frame changes through a view's animator inside an animation group and checks the
 * frames set, their times and the group's completion. Each test places a logging view in a
 * borderless window, starts a slide, then drives the main run loop, since a slide with a duration
 * moves nothing until the loop runs. The log supplies the steps, while completion times are
 * measured from the fixture's start date. Tests that reuse a view clear its log first, so that
 * earlier frames are not counted.
 */
#include "../support/TestSupport.h"

#include <platform/ui/AnimationContext.h>
#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>
#include <platform/ui/View.h>
#include <platform/ui/ViewAnimator.h>

#include <cmath>
#include <set>
#include <vector>

using namespace ns;

namespace {

// Notes every frame it is given, with the time.
class LoggingView final : public View {
public:
    using View::View;
    struct Set {
        Rect frame;
        double at;
    };
    void setFrame(Rect frame) override
    {
        // Logged before the base call and without comparing to the current frame, so a redundant
        // set shows up too.
        log.push_back({ frame, Date::now().timeIntervalSinceReferenceDate() });
        View::setFrame(frame);
    }
    std::vector<Set> log;
};

class ViewAnimatorTest : public dw::test::HeadlessTest {
protected:
    std::shared_ptr<LoggingView> viewIn(const std::shared_ptr<Window>& window, Rect frame)
    {
        auto view = std::make_shared<LoggingView>(frame);
        window->contentView()->addSubview(view);
        // Drops anything logged while the view was being attached, so a test sees only what its
        // slide sets.
        view->log.clear();
        return view;
    }

    // Slides the views to their targets in one group of `duration`; answers the completion times.
    std::shared_ptr<std::vector<double>> slide(const std::vector<std::pair<std::shared_ptr<LoggingView>, Rect>>& moves, double duration)
    {
        // Shared with the completion handler, which may run long after this function has returned.
        // An empty vector means the group is still running, and more than one entry means it
        // completed twice.
        auto completions = std::make_shared<std::vector<double>>();
        AnimationContext::runAnimationGroup(
            [&](AnimationContext& context) {
                context.setDuration(duration);
                for (auto& [view, target] : moves)
                    view->animator()->setFrame(target);
            },
            [this, completions] { completions->push_back(Date::now() - start); });
        return completions;
    }

    RunLoop& loop = RunLoop::main();
    // Read when a group completes, not when it begins, so a test that runs several timed slides
    // must reset it before each.
    Date start = Date::now();
    std::shared_ptr<Window> window = Window::make(makeRect(0, 0, 200, 100), WindowStyleMaskBorderless, BackingStoreType::Buffered, false);
};

bool onGrid(double value, double scale)
{
    // At scale 2, 11.5 becomes 23 and passes; at scale 1 it is half a pixel off and fails. The
    // tolerance absorbs floating-point error.
    return std::abs(value * scale - std::round(value * scale)) < 1e-9;
}

TEST_F(ViewAnimatorTest, GroupSlidesItsViewsTogetherOneDevicePixelAtATimeOfTheShortestMover)
{
    for (double scale : { 1.0, 2.0 }) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        window->setBackingScaleFactor(scale);
        auto knob = viewIn(window, makeRect(23, -1, 30, 30));
        auto background = viewIn(window, makeRect(0, 0, 94, 20));
        start = Date::now();
        auto wakeUps = loop.wakeUps();

        auto completions = slide({ { background, makeRect(-47, 0, 94, 20) }, { knob, makeRect(-3, -1, 30, 30) } }, 0.1);
        EXPECT_TRUE(knob->log.empty()) << "nothing moves before the loop runs";
        loop.run();

        ASSERT_EQ(completions->size(), 1u);
        EXPECT_NEAR(completions->front(), 0.1, 1e-6);
        ASSERT_FALSE(knob->log.empty());
        EXPECT_EQ(knob->frame(), makeRect(-3, -1, 30, 30));
        EXPECT_EQ(background->frame(), makeRect(-47, 0, 94, 20));

        // The knob paces: each of its device pixels once, and the background moves in the same turns.
        EXPECT_EQ(knob->log.size(), std::size_t(26 * scale));
        // Exact time values are compared as sets, so both views must be moved at the same reading
        // of the clock.
        std::set<double> knobTimes, backgroundTimes;
        double knobX = 23, backgroundX = 0;
        for (auto& s : knob->log) {
            knobTimes.insert(s.at);
            // The knob travels from 23 to -3, which is 26 points: 26 steps of 1 at scale 1, or 52
            // steps of 0.5 at scale 2.
            EXPECT_NEAR(knobX - s.frame.origin.x, 1 / scale, 1e-9) << "at " << s.at;
            EXPECT_EQ(s.frame.size, (Size { 30, 30 }));
            knobX = s.frame.origin.x;
        }
        for (auto& s : background->log) {
            backgroundTimes.insert(s.at);
            EXPECT_TRUE(onGrid(s.frame.origin.x, scale)) << s.frame.origin.x;
            // The background covers 47 points in the knob's 26, so it may skip pixels, but each
            // set must move it left by at least one.
            EXPECT_GE(backgroundX - s.frame.origin.x, 1 / scale - 1e-9);
            backgroundX = s.frame.origin.x;
        }
        EXPECT_EQ(knobTimes, backgroundTimes);
        EXPECT_LE(loop.wakeUps() - wakeUps, knob->log.size() + 1) << "the loop wakes for the steps and the end alone";
        // The window is shared by both passes, so the views go before the next scale is set.
        knob->removeFromSuperview();
        background->removeFromSuperview();
    }
}

TEST_F(ViewAnimatorTest, SlideEasesInAndOut)
{
    auto view = viewIn(window, makeRect(0, 0, 10, 10));
    slide({ { view, makeRect(100, 0, 10, 10) } }, 1);
    loop.runFor(0.25);
    double quarter = view->frame().origin.x;
    loop.runFor(0.5);
    double threeQuarters = view->frame().origin.x;
    // Constant speed would give 25 here; easing in must leave the view short of 17.5.
    EXPECT_LT(quarter, 25 * 0.7);
    // A symmetric curve puts the two positions equally far from the ends, so they add up to 100,
    // give or take pixel rounding.
    EXPECT_NEAR(quarter + threeQuarters, 100, 1.01);
}

TEST_F(ViewAnimatorTest, ZeroDurationAndUnchangedFrames)
{
    auto view = viewIn(window, makeRect(0, 0, 10, 10));

    auto atOnce = slide({ { view, makeRect(40, 0, 10, 10) } }, 0);
    EXPECT_EQ(view->frame(), makeRect(40, 0, 10, 10)) << "set inside the call";
    EXPECT_EQ(atOnce->size(), 1u) << "and completed there";

    view->log.clear();
    auto unchanged = slide({ { view, makeRect(40, 0, 10, 10) } }, 0.1);
    loop.run();
    EXPECT_TRUE(view->log.empty());
    ASSERT_EQ(unchanged->size(), 1u);
    EXPECT_NEAR(unchanged->front(), 0.1, 1e-6) << "a slide to where the view is still takes the group's time";
}

TEST_F(ViewAnimatorTest, NewSlideOrDirectFrameReplacesTheRunningSlide)
{
    auto view = viewIn(window, makeRect(0, 0, 10, 10));
    auto first = slide({ { view, makeRect(100, 0, 10, 10) } }, 1);
    loop.runFor(0.5);
    double midway = view->frame().origin.x;
    ASSERT_GT(midway, 0);

    view->log.clear();
    auto second = slide({ { view, makeRect(0, 0, 10, 10) } }, 1);
    loop.runFor(0.2);
    ASSERT_EQ(first->size(), 1u) << "the replaced slide's group completes";
    // The first slide would have lasted 1 second; ending near 0.5 shows that replacement completed
    // it.
    EXPECT_LT(first->front(), 0.51);
    ASSERT_FALSE(view->log.empty());
    // The way back to 0 runs left from midway, whereas a restart from the old target would log a
    // frame near 100.
    EXPECT_LE(view->log.front().frame.origin.x, midway) << "the new slide starts where the view stands";

    view->setFrame(makeRect(5, 5, 10, 10));
    loop.run();
    EXPECT_EQ(view->frame(), makeRect(5, 5, 10, 10)) << "a frame set directly stops the slide";
    EXPECT_EQ(second->size(), 1u);
}

TEST_F(ViewAnimatorTest, ViewReleasedMidSlideEndsItsGroup)
{
    auto view = viewIn(window, makeRect(0, 0, 10, 10));
    auto completions = slide({ { view, makeRect(100, 0, 10, 10) } }, 1);
    loop.runFor(0.3);
    view->removeFromSuperview();
    // With the superview's reference gone too, this leaves the test holding none, and the group
    // must still complete once and leave no timer behind.
    view.reset();
    loop.run();
    EXPECT_EQ(completions->size(), 1u);
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

}
