/*
 * Tests how the engine shows, fades and removes its tint panels, how it chooses screens, and how
 * it reacts to sleep, wake, new settings and changed screens. `active` switches at once while
 * panels may still be fading, so announcements are checked right after a call and the panels again
 * after the run loop has run. Two tests install a backend that records each window change with its
 * opacity and run-loop turn. The last test mixes actions at random and checks that panels,
 * `active` and the schedule agree once the engine has settled.
 */
#include "EngineFixture.h"

#include <core/ScreenHelpers.h>

#include <platform/foundation/Screen.h>

#include <cmath>
#include <limits>
#include <set>

using namespace dw::test;

namespace {

using Strings = std::vector<std::string>;
// Widened from a float, so it is about 0.200000003, slightly more than the double 0.2.
constexpr double UserFade = static_cast<double>(0.2f);

// What the desktop is told of each window, in order, with the run-loop turn it happened in.
struct Told {
    std::uint64_t window;
    ns::WindowChange change;
    double alpha;
    bool visible;
    // Copied from the log's counter; two changes with the same number happened between the same
    // two display passes.
    std::uint64_t turn;
};
// Shared by the test, the backend and the display-pass hook, because the test hands the backend
// over to install() and still has to read what it recorded.
struct BackendLog {
    std::vector<Told> told;
    std::uint64_t turn = 0;
};

// Stands in for the desktop: it reports a fixed row of screens and writes down what it is told,
// without drawing.
class RecordingBackend final : public ns::Backend {
public:
    // Places the screens side by side, 1280 apart, with ids from 1 and a different third value for
    // each. The hook captures its own reference to the log rather than `this`, so it does not
    // depend on the backend staying alive.
    RecordingBackend(std::shared_ptr<BackendLog> log, int screenCount) : m_log(std::move(log))
    {
        for (int i = 0; i < screenCount; ++i)
            m_screens.push_back(screenRecord(static_cast<std::uint32_t>(i + 1), 1280.0 * i, 0x10 + i, 0x0600));
        ns::RunLoop::main().addDisplayPassHook([log = m_log] { ++log->turn; });
    }
    // Leaves waiting to the current clock, so a manual clock can jump to the deadline at once.
    void waitForEvents(std::optional<ns::Date> deadline) override { ns::Clock::current().waitUntil(deadline); }
    std::vector<ns::ScreenRecord> screens() const override { return m_screens; }
    // Opacity and visibility are copied at the moment of the call, since the window will have
    // moved on by the time the test reads the log.
    void windowDidChange(ns::Window& window, ns::WindowChange change) override
    {
        m_log->told.push_back({ window.windowNumber(), change, window.alphaValue(), window.isVisible(), m_log->turn });
    }

private:
    std::shared_ptr<BackendLog> m_log;
    std::vector<ns::ScreenRecord> m_screens;
};

// A manual clock that moves on by a microsecond at every read, as a real one does between two reads.
class TickingClock final : public ns::Clock {
public:
    explicit TickingClock(ns::Date start) : m_now(start) { }
    // Two reads never give the same time, so code that reads the clock once per panel gets a
    // different time for each. m_now is mutable because the read itself advances it.
    ns::Date now() const override { return m_now = m_now + 1e-6; }
    void waitUntil(std::optional<ns::Date> deadline) override
    {
        // Time does not run backwards for a deadline already passed, and without a deadline the
        // call returns at once with the time unchanged.
        if (deadline && *deadline > m_now)
            m_now = *deadline;
    }
    // waitUntil() never blocks, so there is nothing to wake.
    void wake() override { }
    bool isManual() const override { return true; }

private:
    mutable ns::Date m_now;
};

// start() skips the fade: the panels have their full opacity before the run loop has turned. A
// second call must keep the same panel objects, not just the same number of them.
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

// Unlike start(), setEnabled(true) begins at opacity 0 and needs the run loop to bring the panels
// up. `active` is announced before `enabled`.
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

// `active` turns false in the call itself, while the panels leave the screen when the fade has run
// out.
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

// The second argument has three meanings. Left out, the call acts and announces `enabled`; true
// stores the flag and does nothing else; false acts but leaves out that announcement. The flag is
// already true at the second call, which still starts the engine, so starting depends on whether
// it runs and not on the flag.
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
    // A null screen still yields a window, with an empty frame.
    EXPECT_EQ(engine->windowForScreen(nullptr)->frame(), ns::zeroRect());
}

// -1 selects all screens. Another value selects each screen whose two numbers combine to it, so
// 0x10 with 0x0600 answers to 0x0610 and both monitors of one model are tinted. An id that matches
// none falls back to the main screen rather than to no tint.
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

// A write while stopped has no visible effect until the next show reads it. While started, the
// panels are torn down and rebuilt within the write, hence active=0 ahead of active=1.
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
    // Holding the old panels keeps their addresses from being reused, so the pointer comparison
    // below can't mistake a new panel for an old one.
    auto before = panelsOnScreen();
    backend->attachScreen(screenRecord(2, 1280, 0x20, 0x0600));
    EXPECT_EQ(announcements->take(), (Strings { "active=0", "active=1", "active=1" }));
    auto after = panelsOnScreen();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NE(after[0], before[0]) << "new panels";
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2);
}

// Sleep drops the panels and the timer but leaves the engine started, which is how wake knows to
// bring both back.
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

// The override sets the paused state, and that keeps wake from showing the panels again even
// though this override asked for the tint. The timer is armed all the same, so the next boundary
// can end the pause.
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

// NaN and the infinities leave the previous value in place, whereas a finite value is stored as
// given and limited by the window: 1.5 stays 1.5 in the engine and shows as 1. Each case is tried
// on panels about to be created and on panels already up.
TEST_F(EngineTest, ANonFiniteOpacityIsNeverTaken)
{
    struct Case {
        double set;
        double kept;
        double shown;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { std::nan(""), 0.2, 0.2 },
        { inf, 0.2, 0.2 },
        { -inf, 0.2, 0.2 },
        { 1.5, 1.5, 1 }, // finite values are the window's to clamp
        { -0.5, -0.5, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        engine->setEnabled(false);
        run(1);
        // Restores a known value, so that a refused one shows up as 0.2 and not as a leftover of
        // the case before.
        engine->setAlphaValue(0.2);
        engine->setAlphaValue(c.set);
        EXPECT_EQ(engine->alphaValue(), c.kept);
        engine->start(); // new panels, shown without a fade
        EXPECT_EQ(shownAlpha(), c.shown);
        engine->setAlphaValue(0.2);
        engine->setAlphaValue(c.set);
        EXPECT_EQ(shownAlpha(), c.shown) << "while started";
    }
}

// Panels that each worked out their own step from the ticking clock could reach a level in
// different turns. The set of turns would then grow beyond 52, the start plus 51 levels, so the
// count proves that the four move together.
TEST_F(EngineTest, AFadeOnFourScreensChangesEveryPanelInTheSameTurns)
{
    auto log = std::make_shared<BackendLog>();
    ns::Backend::install(std::make_unique<RecordingBackend>(log, 4));
    useSchedule(8, 0, 17, 0);
    ns::Clock::setCurrent(std::make_shared<TickingClock>(day(0, 7, 59, 0)));
    engine->start(); // outside: the 08:00 start is armed
    ns::RunLoop::main().runUntil(day(0, 8, 1));

    std::set<std::uint64_t> windows, turns;
    for (auto& t : log->told) {
        windows.insert(t.window);
        turns.insert(t.turn);
    }
    EXPECT_EQ(windows.size(), 4u);
    EXPECT_EQ(turns.size(), 52u) << "the start, the 51 levels up to 0.2 (the first in the turn after the start, with no wait; the last with the end)";
    EXPECT_DOUBLE_EQ(shownAlpha(), 0.2);
}

// Each new panel reaches the screen at the opacity it first shows: 0 for a fade, the tint opacity
// when it appears at once.
TEST_F(EngineTest, NewPanelsAreOrderedInAtTheOpacityTheyFirstShow)
{
    auto log = std::make_shared<BackendLog>();
    ns::Backend::install(std::make_unique<RecordingBackend>(log, 2));
    useSchedule(8, 0, 17, 0);
    setTime(7, 0);
    engine->start();
    // Gives the opacity at which each window first became visible since the last call; the
    // exchange empties the log for the next one. The insert stands last in the condition, so a
    // window is marked as seen by a visible ordering change and not by an earlier change of
    // another kind.
    auto orderedInAt = [&] {
        std::set<std::uint64_t> seen;
        std::vector<double> alphas;
        for (auto& t : std::exchange(log->told, {})) {
            if (t.change == ns::WindowChange::Ordering && t.visible && seen.insert(t.window).second)
                alphas.push_back(t.alpha);
        }
        return alphas;
    };
    using Alphas = std::vector<double>;
    auto& workspace = ns::NotificationCenter::workspaceCenter();

    ns::RunLoop::main().runUntil(day(0, 8, 0, 31));
    EXPECT_EQ(orderedInAt(), (Alphas { 0, 0 })) << "the 30 s boundary fade";
    workspace.post(ns::WorkspaceWillSleepNotification);
    workspace.post(ns::WorkspaceDidWakeNotification);
    EXPECT_EQ(orderedInAt(), (Alphas { 0.2, 0.2 })) << "back at once after wake";
    engine->setEnabled(false);
    // Lets the fade-out finish, so the next show has to create new panels.
    run(1);
    engine->setEnabled(true);
    run(1);
    EXPECT_EQ(orderedInAt(), (Alphas { 0, 0 })) << "the 0.2 s enable fade";
    engine->setEnabled(false);
    run(1);
    engine->start();
    EXPECT_EQ(orderedInAt(), (Alphas { 0.2, 0.2 })) << "start without a fade";
}

TEST_F(EngineTest, ZeroOpacityStillOrdersInvisibleClickThroughPanelsFront)
{
    engine->setAlphaValue(0);
    engine->start();
    EXPECT_EQ(panelsOnScreen().size(), 2u);
    EXPECT_DOUBLE_EQ(shownAlpha(), 0);
    EXPECT_TRUE(panelsOnScreen()[0]->ignoresMouseEvents());
}

// Stopping must cancel the 17:00 timer. Time then passes that boundary to 17:01, and enabling
// works from the new time, which makes tomorrow's 08:00 the next one.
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
    // Halfway through the fade-out. Its ending must not remove the panels that the next call wants
    // up.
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

// Each setupWindows() call replaces the list of panels. The old ones must be taken off the screen,
// or they would stay there and darken it with nothing left to remove them.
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

// Any sequence of actions and notices, also in the middle of fades, ends with the panels agreeing
// with `active`, and a started engine without an override agreeing with the schedule.
TEST_F(EngineTest, RandomSequencesEndConsistent)
{
    useSchedule(8, 0, 17, 0);
    // A fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    // The multiplication wraps, which is well defined for unsigned values, and the shift drops the
    // lowest bits, the least random ones in such a generator. next(n) gives 0 to n - 1.
    std::uint32_t seed = 1;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    auto& workspace = ns::NotificationCenter::workspaceCenter();
    // The override as the status menu offers it: while tinting is on.
    auto override = [&] {
        if (engine->isStarted())
            engine->pauseUntilNextScheduledDateShouldEnable(next(2));
    };
    auto changeSchedule = [&] {
        switch (next(4)) {
        case 0: engine->setScheduleEnabled(next(2)); break;
        case 1: engine->setStartTime(timeOfDay(next(24), 0)); break;
        case 2: engine->setEndTime(timeOfDay(next(24), 0)); break;
        default: override(); break;
        }
    };
    // Between sleep and wake a started engine may have its panels down inside the schedule, so the
    // comparison with the schedule is left out until wake.
    bool asleep = false;
    for (int round = 0; round < 1000; ++round) {
        switch (next(12)) {
        case 0: engine->setEnabled(true); break;
        case 1: engine->setEnabled(false); break;
        case 2: changeSchedule(); break;
        case 3: ns::NotificationCenter::defaultCenter().post(ns::ApplicationDidChangeScreenParametersNotification); break;
        case 4:
            // Sleep counts if the engine was running; an earlier sleep without a wake stays in
            // force.
            asleep = asleep || engine->isStarted();
            workspace.post(ns::WorkspaceWillSleepNotification);
            break;
        case 5:
            asleep = false;
            workspace.post(ns::WorkspaceDidWakeNotification);
            break;
        case 6: engine->setAlphaValue(0.1 * (1 + next(5))); break;
        case 7: engine->start(); break;
        case 8: // during the fade of the next boundary
            // Lands 0.5 to 28.5 seconds after the boundary, inside its 30-second fade and on
            // either side of the re-arming one second in.
            if (auto a = armed())
                ns::RunLoop::main().runUntil(a->fireDate + 0.5 + next(29));
            changeSchedule();
            break;
        case 9: // during the fade of an override
            override();
            // Waits 0 to 0.15 seconds, less than the 0.2-second fade of an override.
            run(0.05 * next(4));
            changeSchedule();
            break;
        default: break;
        }
        // About one round in four jumps by 0 to 29 hours and may cross several boundaries. The
        // others move by at most 0.2 seconds, so the next action often meets a running fade.
        run(next(4) == 0 ? 3600.0 * next(30) : 0.05 * next(5));
        // Settling after each round would finish the fades, so ten rounds are left to overlap
        // before a check.
        if (round % 10 == 9) {
            expectSettledAndConsistent();
            if (engine->isStarted() && !engine->isPaused() && !asleep) {
                EXPECT_EQ(engine->isActive(), engine->currentTimeIsWithinSchedule());
            }
            // The checks above let the test go on; this stops it at the first bad group and names
            // the round.
            if (HasFailure())
                FAIL() << "inconsistent after round " << round;
        }
    }
}

}
