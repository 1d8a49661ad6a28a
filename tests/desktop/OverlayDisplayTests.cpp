#include "DesktopSession.h"

#include <gtest/gtest.h>

using namespace dw::desktop;

namespace {

// The blue and red presets.
constexpr double kBlue[] = { 0.1686, 0.5176, 0.8235 };
constexpr double kRed[] = { 0.9448, 0.2431, 0.2577 };
constexpr const char* kNoCompositorLine = "No compositing manager is running";

Rgb tinted(const double (&tint)[3], double alpha)
{
    return blend(tint[0], tint[1], tint[2], alpha, kWhite);
}

class OverlayDisplayTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(session.startBackground());
    }

    void expectCleanQuit(Process& probe)
    {
        probe.send("quit");
        EXPECT_EQ(probe.waitForExit(), 0) << probe.output();
    }
};

TEST_F(OverlayDisplayTest, TintCoversTheScreenBlendedAndClicksPassThrough)
{
    ASSERT_TRUE(session.startCompositor());
    auto* probe = session.startProbe();
    ASSERT_TRUE(probe);

    for (auto [x, y] : { std::pair { 640, 400 }, { 0, 0 }, { 1279, 799 } })
        expectPixel(x, y, tinted(kBlue, 0.2));
    EXPECT_EQ(probe->count(kNoCompositorLine), 0u);
    expectClickReachesBackground(640, 400);
    expectCleanQuit(*probe);
    expectPixel(640, 400, kWhite);
}

TEST_F(OverlayDisplayTest, OpacityFollowsEveryChange)
{
    ASSERT_TRUE(session.startCompositor());
    auto* probe = session.startProbe({ "--color", "0.9448,0.2431,0.2577", "--alpha", "0.5" });
    ASSERT_TRUE(probe);
    expectPixel(640, 400, tinted(kRed, 0.5));

    probe->send("fade 0.8 0.3");
    ASSERT_TRUE(probe->waitForOutput("probe: faded to 0.80"));
    expectPixel(640, 400, tinted(kRed, 0.8));

    // Fully transparent: still ordered front, still click-through.
    probe->send("alpha 0");
    expectPixel(640, 400, kWhite);
    expectClickReachesBackground(640, 400);
    expectCleanQuit(*probe);
}

TEST_F(OverlayDisplayTest, PanelsOrderedOutLeaveTheScreenWhileTheProgramIdles)
{
    ASSERT_TRUE(session.startCompositor());
    auto* probe = session.startProbe();
    ASSERT_TRUE(probe);
    expectPixel(640, 400, tinted(kBlue, 0.2));
    probe->send("hide");
    ASSERT_TRUE(probe->waitForOutput("probe: hidden"));
    expectPixel(640, 400, kWhite);
    expectCleanQuit(*probe);
}

TEST_F(OverlayDisplayTest, ClicksPassThroughExactlyWhileThePanelsIgnoreMouseEvents)
{
    ASSERT_TRUE(session.startCompositor());
    auto* probe = session.startProbe();
    ASSERT_TRUE(probe);
    probe->send("ignores 0");
    ASSERT_TRUE(probe->waitForOutput("probe: ignores 0"));
    expectPixel(640, 400, tinted(kBlue, 0.2));
    ASSERT_EQ(session.run({ "xdotool", "mousemove", "640", "400", "click", "1" }), 0);

    probe->send("ignores 1");
    ASSERT_TRUE(probe->waitForOutput("probe: ignores 1"));
    expectPixel(640, 400, tinted(kBlue, 0.2));
    expectClickReachesBackground(640, 400);
    // The server delivers clicks in order: had the first passed, it would be here by now.
    EXPECT_EQ(session.background()->count("click 640 400"), 1u);
    expectCleanQuit(*probe);
}

TEST_F(OverlayDisplayTest, WithoutCompositingManagerTheScreenStaysUncoveredUntilOneRuns)
{
    auto* probe = session.startProbe();
    ASSERT_TRUE(probe);
    ASSERT_TRUE(probe->waitForOutput(kNoCompositorLine));
    // Once the backend has decided, an unblended overlay would already be on screen.
    auto seen = session.pixel(640, 400);
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, kWhite) << describe(*seen);

    ASSERT_TRUE(session.startCompositor());
    expectPixel(640, 400, tinted(kBlue, 0.2));

    // The compositing manager goes away while the tint is up: the tint goes with it, and says so.
    ASSERT_TRUE(session.stopCompositor());
    expectPixel(640, 400, kWhite);
    EXPECT_TRUE(probe->waitForOutput(kNoCompositorLine, kPatience, 2));

    ASSERT_TRUE(session.startCompositor("picom"));
    expectPixel(640, 400, tinted(kBlue, 0.2));
    expectClickReachesBackground(640, 400);
    EXPECT_EQ(probe->count(kNoCompositorLine), 2u);
    expectCleanQuit(*probe);
}

}
