// The whole program as a person uses it, driven only from outside: clicks and keys, the tray, the
// settings file read back by another reader, and screenshots of the key moments in
// build/screenshots.

#include "StoryTest.h"

#include <platform/UserDefaults.h>

#include <gtest/gtest.h>

using namespace dw::desktop;

namespace {

const Rgb kDefaultTint = presetOver(4, 0.2);

// Two monitors side by side on one 2560 x 800 X screen.
class TwoMonitorStory : public StoryTest {
protected:
    TwoMonitorStory() : StoryTest(2560, 800) { }
    void SetUp() override
    {
        StoryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(session.run(kLeftMonitor), 0);
        ASSERT_EQ(session.run(kRightMonitor), 0);
    }
    const std::vector<Rect> screens = { { 0, 0, 1280, 800 }, { 1280, 0, 1280, 800 } };
};

// Points away from where windows open.
constexpr int kLeftX = 100, kRightX = 2460, kLowY = 760;

TEST_F(TwoMonitorStory, SleepTakesTheTintDownAndWakeBringsItBackOnePerScreenWithClicksPassingThrough)
{
    settleFirstLaunch(false);
    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(waitForOverlays(screens));
    expectPixel(kLeftX, kLowY, kDefaultTint);
    expectPixel(kRightX, kLowY, kDefaultTint);
    shoot("sleep-and-wake", "tinted");

    ASSERT_TRUE(sleepUntilHeard(kLeftX, kLowY)) << "the sleep was never heard";
    expectPixel(kRightX, kLowY, kWhite);
    EXPECT_TRUE(waitForOverlays({}));
    shoot("sleep-and-wake", "asleep");

    logind()->send("wake");
    EXPECT_TRUE(waitForOverlays(screens));
    expectPixel(kLeftX, kLowY, kDefaultTint);
    expectPixel(kRightX, kLowY, kDefaultTint);
    expectClickReachesBackground(kLeftX, kLowY);
    expectClickReachesBackground(kRightX, kLowY);
    shoot("sleep-and-wake", "awake");
}

}
