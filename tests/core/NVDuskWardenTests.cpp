#include "EngineFixture.h"

#include <core/ScreenHelpers.h>

#include <platform/Screen.h>

using namespace dw::test;

namespace {

using Strings = std::vector<std::string>;
constexpr double UserFade = static_cast<double>(0.2f);

TEST_F(EngineTest, StartShowsAtFullOpacityAtOnceAndASecondStartDoesNothing)
{
    engine->start();
    auto panels = panelsOnScreen();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2);
    EXPECT_TRUE(engine->isActive());
    EXPECT_TRUE(engine->wasLastVisible());
    EXPECT_EQ(announcements->take(), Strings { "active=1" });

    engine->start();
    EXPECT_TRUE(announcements->seen.empty());
    EXPECT_EQ(panelsOnScreen(), panels) << "no new panels";
}

TEST_F(EngineTest, EnablingFromStoppedFadesInOverTheUserActionFade)
{
    engine->setEnabled(true);
    EXPECT_EQ(announcements->take(), (Strings { "active=1", "active=1", "enabled=1" }));
    EXPECT_TRUE(engine->wasLastVisible());
    EXPECT_DOUBLE_EQ(shownAlpha(), 0) << "the fade starts from nothing";
    run(UserFade / 2);
    EXPECT_GT(shownAlpha(), 0);
    EXPECT_LT(shownAlpha(), 0.2);
    run(UserFade);
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2);

    engine->setEnabled(true); // already started: only the announcement
    EXPECT_EQ(announcements->take(), Strings { "enabled=1" });
}

TEST_F(EngineTest, DisablingAStoppedEngineFadesAnEmptyListAndStaysStopped)
{
    engine->setEnabled(false);
    EXPECT_EQ(announcements->take(), (Strings { "active=0", "enabled=0" }));
    EXPECT_FALSE(engine->isStarted());
    EXPECT_FALSE(engine->scheduleTimer());
    run(1);
    EXPECT_TRUE(panelsOnScreen().empty());
}

TEST_F(EngineTest, DisablingFadesOutThenTakesThePanelsDown)
{
    engine->start();
    announcements->take();
    engine->setEnabled(false);
    EXPECT_EQ(announcements->take(), (Strings { "active=0", "enabled=0" }));
    EXPECT_EQ(panelsOnScreen().size(), 2u) << "still fading";
    run(UserFade);
    EXPECT_TRUE(panelsOnScreen().empty());
    EXPECT_FALSE(engine->wasLastVisible());
}

TEST_F(EngineTest, SilentEnablingStoresOnlyTheFlag)
{
    engine->setEnabled(true, true);
    EXPECT_TRUE(engine->isEnabled());
    EXPECT_FALSE(engine->isStarted());
    EXPECT_TRUE(announcements->seen.empty());

    engine->setEnabled(true, false); // starts, without announcing "enabled"
    EXPECT_TRUE(engine->isStarted());
    EXPECT_EQ(announcements->take(), (Strings { "active=1", "active=1" }));
    engine->setEnabled(false, false);
    EXPECT_FALSE(engine->isStarted());
    EXPECT_EQ(announcements->take(), Strings { "active=0" });
}

TEST_F(EngineTest, PanelsAreClickThroughOverlaysAtTheMaximumLevel)
{
    engine->start();
    for (auto& window : panelsOnScreen()) {
        EXPECT_EQ(window->styleMask(), ns::WindowStyleMaskNonactivatingPanel);
        EXPECT_EQ(window->backingType(), ns::BackingStoreType::Buffered);
        EXPECT_FALSE(window->isDeferred());
        EXPECT_EQ(window->collectionBehavior(), 329u);
        EXPECT_FALSE(window->hasShadow());
        EXPECT_TRUE(window->ignoresMouseEvents());
        EXPECT_EQ(window->level(), ns::windowLevelForKey(14));
        EXPECT_TRUE(window->backgroundColor()->isEqual(*nv_defaultColors()[4]));
    }
    EXPECT_EQ(engine->windowArray()[0]->frame(), ns::makeRect(0, 0, 1280, 800)) << "in the order of the screens";
    EXPECT_EQ(engine->windowArray()[1]->frame(), ns::makeRect(1280, 0, 1280, 800));
    EXPECT_EQ(engine->windowForScreen(nullptr)->frame(), ns::zeroRect());
}

TEST_F(EngineTest, ScreenUIDChoosesTheScreens)
{
    struct Case {
        const char* name;
        std::int64_t uid;
        std::vector<double> tintedOrigins;
    };
    // Screens 1 and 3 are one model; screen 2 another.
    ns::HeadlessBackend::active()->setScreens({ screenRecord(1, 0, 0x10, 0x0600), screenRecord(2, 1280, 0x20, 0x0600), screenRecord(3, 2560, 0x10, 0x0600) });
    auto settings = XSUserDefaults::standardUserDefaults();
    for (auto& c : std::vector<Case> {
             { "all screens", -1, { 0, 1280, 2560 } },
             { "one model on two monitors", 0x0610, { 0, 2560 } },
             { "the other model", 0x0620, { 1280 } },
             { "unknown id: the main screen", 0x7777, { 0 } },
         }) {
        settings->setScreenUID(c.uid);
        std::vector<double> origins;
        for (auto& screen : engine->screens())
            origins.push_back(screen->frame().origin.x);
        EXPECT_EQ(origins, c.tintedOrigins) << c.name;
    }
}

TEST_F(EngineTest, WritingScreenUIDRebuildsAtOnceOnlyWhileStarted)
{
    auto settings = XSUserDefaults::standardUserDefaults();
    settings->setScreenUID(0x0620);
    EXPECT_TRUE(panelsOnScreen().empty()) << "stopped: nothing happens";
    engine->start();
    ASSERT_EQ(panelsOnScreen().size(), 1u);
    EXPECT_EQ(panelsOnScreen()[0]->frame().origin.x, 1280) << "the next show read the new value";
    announcements->take();

    settings->setScreenUID(-1);
    EXPECT_EQ(panelsOnScreen().size(), 2u) << "at once, no fade";
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2);
    EXPECT_EQ(announcements->take(), (Strings { "active=0", "active=1", "active=1" }));
}

TEST_F(EngineTest, ScreenChangesRebuildWhileStartedAndAreIgnoredWhileStopped)
{
    auto backend = ns::HeadlessBackend::active();
    backend->detachScreen(2);
    EXPECT_TRUE(announcements->seen.empty());

    engine->start();
    announcements->take();
    auto before = panelsOnScreen();
    backend->attachScreen(screenRecord(2, 1280, 0x20, 0x0600));
    EXPECT_EQ(announcements->take(), (Strings { "active=0", "active=1", "active=1" }));
    auto after = panelsOnScreen();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NE(after[0], before[0]) << "new panels";
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2);
}

TEST_F(EngineTest, SleepTakesThePanelsDownAndWakePutsThemBack)
{
    useSchedule(8, 0, 17, 0);
    engine->start();
    announcements->take();
    ASSERT_TRUE(armed());

    ns::NotificationCenter::workspaceCenter().post(ns::WorkspaceWillSleepNotification);
    EXPECT_TRUE(panelsOnScreen().empty());
    EXPECT_FALSE(armed());
    EXPECT_FALSE(engine->isActive());
    EXPECT_TRUE(engine->isStarted());

    ns::NotificationCenter::workspaceCenter().post(ns::WorkspaceDidWakeNotification);
    EXPECT_EQ(panelsOnScreen().size(), 2u);
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2) << "at once";
    EXPECT_TRUE(armed());
    EXPECT_EQ(announcements->take(), (Strings { "active=0", "active=1", "active=1" }));
}

TEST_F(EngineTest, AnOverrideSurvivesSleepWakeAndScreenChangesWithThePanelsDown)
{
    useSchedule(8, 0, 17, 0);
    engine->start();
    engine->pauseUntilNextScheduledDateShouldEnable(true); // within already: stays up
    run(1);
    announcements->take();

    ns::NotificationCenter::workspaceCenter().post(ns::WorkspaceWillSleepNotification);
    ns::NotificationCenter::workspaceCenter().post(ns::WorkspaceDidWakeNotification);
    EXPECT_TRUE(panelsOnScreen().empty());
    EXPECT_TRUE(engine->isPaused());
    ASSERT_TRUE(armed());
    EXPECT_EQ(armed()->fireDate, timeOfDay(17, 0)) << "armed as the ordinary schedule says";

    ns::NotificationCenter::defaultCenter().post(ns::ApplicationDidChangeScreenParametersNotification);
    EXPECT_TRUE(panelsOnScreen().empty());
    EXPECT_EQ(announcements->take(), (Strings { "active=0", "active=0" })) << "sleep, then the screen change; wake changes nothing";
}

TEST_F(EngineTest, ColourAndOpacityApplyAtOnceWhileStartedAndAreStoredWhileStopped)
{
    engine->setAlphaValue(0.5);
    engine->setTintColor(nv_defaultColors()[0]);
    EXPECT_TRUE(panelsOnScreen().empty());
    engine->setEnabled(true);
    run(1);
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.5);
    EXPECT_TRUE(panelsOnScreen()[0]->backgroundColor()->isEqual(*nv_defaultColors()[0]));

    engine->setAlphaValue(0.3);
    engine->setTintColor(nv_defaultColors()[2]);
    for (auto& panel : panelsOnScreen()) {
        EXPECT_DOUBLE_EQ(panel->alphaValue(), 0.3);
        EXPECT_TRUE(panel->backgroundColor()->isEqual(*nv_defaultColors()[2]));
    }
}

TEST_F(EngineTest, ZeroOpacityStillOrdersInvisibleClickThroughPanelsFront)
{
    engine->setAlphaValue(0);
    engine->start();
    EXPECT_EQ(panelsOnScreen().size(), 2u);
    EXPECT_DOUBLE_EQ(shownAlpha(), 0);
    EXPECT_TRUE(panelsOnScreen()[0]->ignoresMouseEvents());
}

TEST_F(EngineTest, PauseDropsTheTimerAndEnablingArmsItAgain)
{
    useSchedule(8, 0, 17, 0);
    engine->setEnabled(true);
    ASSERT_TRUE(armed());
    engine->setEnabled(false);
    EXPECT_FALSE(armed());
    clock->setNow(day(0, 17, 0));
    run(60);
    EXPECT_FALSE(armed());
    EXPECT_EQ(ns::RunLoop::main().pendingTimerCount(), 0u) << "no boundary fires while stopped";
    engine->setEnabled(true);
    ASSERT_TRUE(armed());
    EXPECT_EQ(armed()->fireDate, day(1, 8, 0));
}

// Fades that overlap end with the panels agreeing with `active`.
TEST_F(EngineTest, EnablingDuringTheFadeOutEndsWithThePanelsUp)
{
    engine->start();
    engine->setEnabled(false);
    run(0.1);
    engine->setEnabled(true);
    EXPECT_TRUE(engine->isActive());
    expectSettledAndConsistent();
    EXPECT_EQ(panelsOnScreen().size(), 2u);
}

TEST_F(EngineTest, DisablingDuringTheFadeInEndsWithNoPanel)
{
    engine->setEnabled(true);
    run(0.1);
    engine->setEnabled(false);
    expectSettledAndConsistent();
    EXPECT_TRUE(panelsOnScreen().empty());
}

TEST_F(EngineTest, ReplacedPanelsLeaveTheScreen)
{
    engine->start();
    engine->setupWindows();
    engine->setupWindows();
    auto onScreen = panelsOnScreen();
    ASSERT_EQ(onScreen.size(), 2u) << "only the panels the engine holds";
    for (auto& panel : engine->windowArray())
        EXPECT_NE(std::find(onScreen.begin(), onScreen.end(), std::static_pointer_cast<ns::Window>(panel)), onScreen.end());
}

// Any sequence of actions and notices ends with the panels agreeing with `active`.
TEST_F(EngineTest, RandomSequencesEndConsistent)
{
    useSchedule(8, 0, 17, 0);
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    auto& workspace = ns::NotificationCenter::workspaceCenter();
    for (int round = 0; round < 300; ++round) {
        switch (next(11)) {
        case 0: engine->setEnabled(true); break;
        case 1: engine->setEnabled(false); break;
        case 2: engine->pauseUntilNextScheduledDateShouldEnable(next(2)); break;
        case 3: engine->setScheduleEnabled(next(2)); break;
        case 4: ns::NotificationCenter::defaultCenter().post(ns::ApplicationDidChangeScreenParametersNotification); break;
        case 5: workspace.post(ns::WorkspaceWillSleepNotification); break;
        case 6: workspace.post(ns::WorkspaceDidWakeNotification); break;
        case 7: engine->setAlphaValue(0.1 * (1 + next(5))); break;
        case 8: engine->setStartTime(timeOfDay(next(24), 0)); break;
        case 9: engine->start(); break;
        default: break;
        }
        run(next(4) == 0 ? 3600.0 * next(30) : 0.05 * next(5));
        if (round % 25 == 24) {
            expectSettledAndConsistent();
            if (HasFailure())
                FAIL() << "inconsistent after round " << round;
        }
    }
}

}
