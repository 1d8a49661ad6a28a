/*
 * Runs a probe program on a 2560x800 display split into two 1280x800 monitors and checks how it
 * handles them. Commands go to the probe as text, and its replies are matched in its accumulated
 * output, while pixels read from the screen confirm the tint. Each test waits for a reply before
 * it counts lines, and ends by asking the probe to quit with status 0.
 */
#include "DesktopSession.h"

#include <gtest/gtest.h>

#include <string>

using namespace dw::desktop;

namespace {

const Rgb kTint = blend(0.1686, 0.5176, 0.8235, 0.2, kWhite);

class ScreenDisplayTest : public DisplayTest {
protected:
    ScreenDisplayTest() : DisplayTest(2560, 800) { }
    void SetUp() override
    {
        DisplayTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // monitors would still be set up.
        if (IsSkipped())
            return;
        startTwoMonitors();
    }
};

TEST_F(ScreenDisplayTest, EveryScreenIsTintedAndTheTintFollowsHotPlug)
{
    auto* probe = session.startProbe();
    ASSERT_TRUE(probe);
    ASSERT_TRUE(probe->waitForOutput("probe: ready with 2 panels")) << probe->output();
    // x 640 and 1920 are the middles of the left and right monitors.
    expectPixel(640, 400, kTint);
    expectPixel(1920, 400, kTint);

    probe->send("screens");
    ASSERT_TRUE(probe->waitForOutput("probe: screen 1 "));
    EXPECT_TRUE(probe->count("probe: screen 0 frame 0 0 1280 800 number 1 ")) << probe->output();
    EXPECT_TRUE(probe->count("probe: screen 1 frame 1280 0 1280 800 number 2 ")) << probe->output();

    ASSERT_EQ(session.run({ "xrandr", "--delmonitor", "RIGHT" }), 0);
    ASSERT_TRUE(probe->waitForOutput("probe: screens changed, 1 now")) << probe->output();
    // Deleting the monitor leaves the 2560-wide screen in place, so this spot can still be read
    // and shows the bare background.
    expectPixel(1920, 400, kWhite);
    expectPixel(640, 400, kTint);

    ASSERT_EQ(session.run(kRightMonitor), 0);
    ASSERT_TRUE(probe->waitForOutput("probe: screens changed, 2 now")) << probe->output();
    expectPixel(1920, 400, kTint);
    // The rebuilt panels let clicks through like the first ones.
    expectClickReachesBackground(1920, 400);
    expectClickReachesBackground(640, 400);

    // A monitor that comes back keeps its display number.
    probe->send("screens");
    // The first listing is still in the output, hence the wait for a second match.
    ASSERT_TRUE(probe->waitForOutput("probe: screen 1 ", kPatience, 2));
    EXPECT_EQ(probe->count("probe: screen 1 frame 1280 0 1280 800 number 2 "), 2u) << probe->output();

    probe->send("quit");
    EXPECT_EQ(probe->waitForExit(), 0) << probe->output();
}

TEST_F(ScreenDisplayTest, ScreensCarryTheInformationOfTheirDisplaysEdid)
{
    ASSERT_EQ(session.run({ helperPath(), "edid", "screen", edidHex(0x10AC, 0x1234, "Warden 24") }), 0);
    auto* probe = session.startProbe();
    ASSERT_TRUE(probe);
    probe->send("screens");
    ASSERT_TRUE(probe->waitForOutput("probe: screen 1 ")) << probe->output();
    // The ids print in decimal: 0x1234 is product 4660 and 0x10AC is vendor 4268.
    EXPECT_TRUE(probe->count("probe: screen 0 frame 0 0 1280 800 number 1 product 4660 vendor 4268 name Warden 24\n")) << probe->output();
    // RIGHT has no output behind it, so no EDID: a record without ids.
    EXPECT_TRUE(probe->count("probe: screen 1 frame 1280 0 1280 800 number 2 no ids no name\n")) << probe->output();
    probe->send("quit");
    EXPECT_EQ(probe->waitForExit(), 0) << probe->output();
}

}
