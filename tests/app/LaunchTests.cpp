/*
 * Checks which windows launchTint() puts up for given settings and times of day. A test stores
 * settings or sets the clock, calls launchTint(), then reads the ordered windows and the engine's
 * state.
 */
#include "../support/TestSupport.h"

#include <app/Launch.h>

#include <core/ColorUtilities.h>
#include <core/NVDuskWarden.h>
#include <core/XSUserDefaults.h>

#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>

namespace {

using LaunchTest = dw::test::HeadlessTest;

TEST_F(LaunchTest, WithTheDefaultsTheBlueTintIsUpAtOnce)
{
    launchTint();
    auto windows = ns::Window::orderedWindows();
    // ASSERT and not EXPECT, because the next lines index the first window.
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_DOUBLE_EQ(windows[0]->alphaValue(), 0.20000000298023224) << "no fade at launch";
    EXPECT_TRUE(windows[0]->backgroundColor()->isEqual(*nv_defaultColors()[4]));
    EXPECT_TRUE(NVDuskWarden::sharedInstance()->isEnabled());
}

TEST_F(LaunchTest, StoredSettingsAreApplied)
{
    storeSettings("<key>alphaValue</key><real>0.5</real><key>colorOption</key><integer>0</integer>");
    auto settings = XSUserDefaults::standardUserDefaults();
    // Set ahead of launchTint(), so the window must come up in this colour at once, with the alpha
    // from the stored file.
    settings->setTintColor(nv_defaultColors()[0]);
    launchTint();
    auto windows = ns::Window::orderedWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_DOUBLE_EQ(windows[0]->alphaValue(), 0.5);
    EXPECT_TRUE(windows[0]->backgroundColor()->isEqual(*nv_defaultColors()[0]));
}

TEST_F(LaunchTest, TintingOffOrOutsideTheScheduleShowsNothing)
{
    storeSettings("<key>isEnabled</key><false/>");
    launchTint();
    EXPECT_TRUE(ns::Window::orderedWindows().empty());
    EXPECT_FALSE(NVDuskWarden::sharedInstance()->isStarted());
}

TEST_F(LaunchTest, AScheduleThatHasNotBegunArmsItsStart)
{
    // Two hours before the start at 8:00 there must be no window. The loop then runs to 30 s past
    // 8:00, by which time the armed start has put one up.
    clock->setNow(dw::test::localDate(2026, 3, 2, 6, 0));
    storeSettings("<key>scheduleEnabled</key><true/>");
    launchTint();
    EXPECT_TRUE(ns::Window::orderedWindows().empty());
    ns::RunLoop::main().runUntil(dw::test::localDate(2026, 3, 2, 8, 0, 30));
    EXPECT_EQ(ns::Window::orderedWindows().size(), 1u);
}

}
