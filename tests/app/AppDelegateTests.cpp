/*
 * Drives the program from launch to quit and checks what a person would notice: the icon, the
 * menu, the tint, the main window and the stored settings. The fixture sets the system profile, a
 * screen and a menu handler and seeds the settings; a test may seed again or set the clock before
 * it calls launch(). choose() leaves a title for the menu handler and clicks the status item, so a
 * choice takes the same path as a real click. Fades and delayed calls move on when a test runs the
 * main loop.
 */
#include "../support/TestSupport.h"

#include <app/AppDelegate.h>
#include <app/XSMainWindowController.h>
#include <app/XSStatusItem.h>

#include <core/NVDuskWarden.h>
#include <core/XSUserDefaults.h>

#include <kit/NVLinkTable.h>
#include <kit/NVModuleViewController.h>

#include <platform/ui/Backend.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/System.h>
#include <platform/ui/Window.h>
#include <platform/corvenna/NVCWelcomeNotifications.h>
#include <platform/corvenna/NVCWelcomeWindowController.h>
#include <platform/corvenna/NVCore.h>
#include <platform/graphics/RecordingContext.h>
#include <platform/ui/Application.h>
#include <platform/ui/Button.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>
#include <platform/ui/StatusBar.h>
#include <platform/ui/StatusBarButton.h>

#include <algorithm>

namespace {

// Button runs with the 10.10 profile and expects the icon on a status bar button; View runs with
// 10.9 and expects a view that draws it.
enum class Mode { Button, View };

// The whole launch on the headless backend: the main interface file, the settings, the engine, the
// status item and the main window controller, with the framework stand-in.
class AppLaunchTest : public dw::test::HeadlessTest {
protected:
    explicit AppLaunchTest(Mode mode = Mode::Button)
    {
        ns::System::setProfile(mode == Mode::Button ? ns::System::Profile::v10_10() : ns::System::Profile::v10_9());
        ns::HeadlessBackend::active()->setScreens({ { ns::makeRect(0, 0, 1280, 800), 1, {} } });
        ns::HeadlessBackend::active()->setMenuHandler([this](ns::Menu& menu, ns::Point) -> std::shared_ptr<ns::MenuItem> {
            // The open menu has its own loop mode. Running it here lets the pending display work
            // happen, so the icon read next is the one shown with the menu open.
            ns::RunLoop::main().runFor(0, ns::RunLoopMode::EventTracking);
            iconWhileOpen = icon();
            return choice.empty() ? nullptr : menu.itemWithTitle(choice);
        });
        seed();
    }

    // The settings of a program that has run before (the welcome window was shown once), and `entries`.
    void seed(const std::string& entries = {}) const
    {
        // Without this key the launch waits for the welcome window, and neither the engine nor the
        // main window would start at once.
        storeSettings(std::string("<key>") + NVCore::WelcomeWindowShownKey + "</key><true/>" + entries);
    }

    // Has to come before icon(), choose() and the other helpers that read delegate, which is null
    // until here. ASSERT needs a void function, and a failure returns from this helper, not from
    // the test.
    void launch()
    {
        ASSERT_TRUE(app->launchWithMainInterfaceFile(ns::MainInterfaceFileName));
        delegate = std::dynamic_pointer_cast<AppDelegate>(app->delegate());
        ASSERT_TRUE(delegate);
        ASSERT_TRUE(delegate->statusItem());
    }
    // The icon the status item shows: its button's image, or what its view drew last.
    std::string icon() const
    {
        auto item = delegate->statusItem();
        auto image = item->shouldUseStatusButton() ? item->statusItem()->button()->image() : item->currentImage();
        return image ? image->path().stem().string() : "(none)";
    }
    std::string shown()
    {
        // A run of zero seconds does the work already due, such as the display pass, without
        // moving on to later timers.
        ns::RunLoop::main().runFor(0);
        return icon();
    }
    // A click on the tray icon and the menu item `title` chosen.
    void choose(const std::string& title)
    {
        choice = title;
        delegate->statusItem()->statusItem()->performClick(false);
        // Cleared so that a later click made without choose() picks nothing.
        choice.clear();
    }
    // What the status menu shows.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> result;
        // Hidden items are left out, so a title absent here may still belong to an item in the
        // menu.
        for (auto& item : delegate->statusItemMenu()->items())
            if (!item->isSeparatorItem() && !item->isHidden())
                result.push_back(item->title());
        return result;
    }
    // isWindowLoaded() is asked first because window() would load the window, and the check would
    // change what it checks.
    bool mainWindowShown() const
    {
        auto controller = delegate->mainWindowController();
        return controller->isWindowLoaded() && controller->window()->isVisible();
    }
    double tint() const
    {
        // Reads the first panel, which is enough with the single screen of the fixture. No panel,
        // or one that is not visible, counts as no tint.
        auto& panels = NVDuskWarden::sharedInstance()->windowArray();
        return panels.empty() || !panels[0]->isVisible() ? 0 : panels[0]->alphaValue();
    }

    // The view draws (and so computes its icon) only into a current context.
    ns::RecordingContext recorder;
    // Declared after recorder, which it refers to: members are destroyed in reverse order, so the
    // recorder outlives the scope that makes it current.
    ns::GraphicsContext::CurrentScope scope { recorder };
    std::shared_ptr<ns::Application> app = ns::Application::sharedApplication();
    std::shared_ptr<AppDelegate> delegate;
    std::string choice;
    std::string iconWhileOpen;
};

class LaunchInBothModes : public AppLaunchTest, public ::testing::WithParamInterface<Mode> {
protected:
    // The mode goes to the base constructor because the profile must be set before the launch
    // makes the status item.
    LaunchInBothModes() : AppLaunchTest(GetParam()) { }
};

INSTANTIATE_TEST_SUITE_P(Modes, LaunchInBothModes, ::testing::Values(Mode::Button, Mode::View), [](const auto& info) { return info.param == Mode::Button ? "Button" : "View"; });

TEST_P(LaunchInBothModes, LaunchWithTintingOnShowsTheNormalIconAndTheMainWindow)
{
    launch();
    EXPECT_EQ(shown(), "icon-statusitem-normal") << "although the engine's flag was off when the item was made";
    EXPECT_TRUE(NVDuskWarden::sharedInstance()->isStarted());
    // 0.2 stored as a float and widened to double is 0.20000000298023224. A plain 0.2 differs by
    // about 3e-9, too much for EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(tint(), 0.20000000298023224) << "at once, no fade";
    EXPECT_TRUE(mainWindowShown()) << "hideWindowOnStartup is off";
    EXPECT_EQ(titles(), (std::vector<std::string> { "Disable Dusk Warden", "Preferences…", "About Dusk Warden…", "Welcome…", "Support", "Rate Dusk Warden", "Quit Dusk Warden" }))
        << "no schedule line and no now-item with the schedule off";
    EXPECT_EQ(delegate->statusItem()->delegate(), delegate);
    EXPECT_EQ(delegate->statusItem()->contextMenu(), delegate->statusItemMenu());
}

TEST_P(LaunchInBothModes, DisablingFromTheMenuStoresFadesRetitlesAndShowsTheDisabledIcon)
{
    launch();
    shown();
    choose("Disable Dusk Warden");
    // The handler reads the icon before it returns the chosen item, so this is still the icon for
    // tinting on. The choice takes effect afterwards.
    EXPECT_EQ(iconWhileOpen, "icon-statusitem-active");
    EXPECT_FALSE(XSUserDefaults::standardUserDefaults()->isEnabled());
    // Looks in the file as well, since the setting must be stored by the time the choice returns,
    // not at quit.
    EXPECT_NE(dw::test::readFile(settingsFile()).find("<key>isEnabled</key>\n\t<false/>"), std::string::npos) << dw::test::readFile(settingsFile());
    EXPECT_EQ(delegate->toggleEnabledMenuItem()->title(), "Enable Dusk Warden");
    EXPECT_EQ(shown(), "icon-statusitem-normal-disabled");
    // Half way through the 0.2 s fade the alpha should be near 0.1; the limits of 0.05 and 0.15
    // leave room for the size of the fade's steps.
    ns::RunLoop::main().runFor(0.1);
    EXPECT_GT(tint(), 0.05);
    EXPECT_LT(tint(), 0.15);
    // 0.1 + 0.11 = 0.21 s, just past the end of the fade.
    ns::RunLoop::main().runFor(0.11);
    EXPECT_EQ(tint(), 0) << "faded out over 0.2 s";

    choose("Enable Dusk Warden");
    EXPECT_EQ(iconWhileOpen, "icon-statusitem-active-disabled");
    EXPECT_EQ(shown(), "icon-statusitem-normal");
    EXPECT_EQ(delegate->toggleEnabledMenuItem()->title(), "Disable Dusk Warden");
    ns::RunLoop::main().runFor(0.21);
    EXPECT_DOUBLE_EQ(tint(), 0.20000000298023224);
}

TEST_F(AppLaunchTest, TheScheduleLineAndTheNowItemFollowTheEngineAndTheSettings)
{
    // 13:00 lies within the schedule of 8:00 to 17:00, so the tint starts up and the now-item
    // offers to disable it.
    clock->setNow(dw::test::localDate(2026, 3, 2, 13, 0));
    seed("<key>scheduleEnabled</key><true/>");
    launch();
    auto menu = delegate->statusItemMenu();
    auto line = delegate->scheduleMenuItem();
    auto now = delegate->toggleEnableNowMenuItem();
    // The now-item carries the state it would set: false under "Disable Now", true under "Enable
    // Now".
    auto expectLine = [&](const char* title, const char* nowTitle, bool enable) {
        EXPECT_EQ(menu->itemAtIndex(0), line) << "at the top";
        EXPECT_EQ(line->title(), title);
        EXPECT_EQ(now->title(), nowTitle);
        EXPECT_EQ(now->representedObject(), ns::Value(enable));
    };
    // U+202F is a narrow no-break space; with an ordinary space before PM the titles would not
    // match.
    expectLine("Tint will disable at 5:00\u202FPM", "Disable Now", false);
    // The boundary's fade; the line is current when the menu opens next.
    ns::RunLoop::main().runUntil(dw::test::localDate(2026, 3, 2, 17, 0, 31));
    EXPECT_FALSE(NVDuskWarden::sharedInstance()->isActive());
    expectLine("Tint will enable at 8:00\u202FAM", "Enable Now", true);

    auto settings = XSUserDefaults::standardUserDefaults();
    const std::pair<const char*, std::function<void(bool)>> switches[] = {
        { "tinting", [&](bool on) { settings->setIsEnabled(on); } },
        { "schedule", [&](bool on) { settings->setScheduleEnabled(on); } },
    };
    for (const auto& [what, turn] : switches) {
        turn(false);
        // The two items go in different ways: the schedule line is taken out of the menu and has
        // none, while the now-item stays in it and is hidden.
        EXPECT_FALSE(line->menu()) << what << " off";
        EXPECT_EQ(menu->itemAtIndex(0), now) << "the now-item stays in the menu";
        EXPECT_TRUE(now->isHidden()) << "hidden with the line: it would carry a stale value";
        turn(true);
        EXPECT_EQ(menu->itemAtIndex(0), line) << what << " on again";
        EXPECT_FALSE(now->isHidden());
    }
}

// With the schedule off the now-item has no value to act on: it is not in the menu a person sees,
// and choosing it (as a stale menu could) leaves the tint as it is.
TEST_F(AppLaunchTest, WithTheScheduleOffEnableNowIsHiddenAndCannotTakeTheTintDown)
{
    launch();
    auto now = delegate->toggleEnableNowMenuItem();
    EXPECT_TRUE(now->isHidden());
    ASSERT_DOUBLE_EQ(tint(), 0.20000000298023224);
    choose("Enable Now");
    // A second is five times the 0.2 s fade, so a fade started by the choice would have ended and
    // shown in the alpha.
    ns::RunLoop::main().runFor(1);
    EXPECT_DOUBLE_EQ(tint(), 0.20000000298023224);
    EXPECT_FALSE(NVDuskWarden::sharedInstance()->isPaused());
    EXPECT_EQ(delegate->toggleEnabledMenuItem()->title(), "Disable Dusk Warden");

    // Tinting off: hidden too, whatever it said before.
    choose("Disable Dusk Warden");
    EXPECT_TRUE(now->isHidden());
}

// The desktop cannot show the tint (no compositing manager): the menu says so first, not as if
// the tint were up, and stops saying so when it can again.
TEST_F(AppLaunchTest, WhileTheDesktopCannotShowTheTintTheMenusFirstLineSaysWhy)
{
    auto* backend = ns::HeadlessBackend::active();
    // Set before the launch, so the menu must pick up a reason that already exists; the later
    // calls check that it follows changes while running.
    backend->setTintUnavailableReason("The tint needs a compositing manager");
    clock->setNow(dw::test::localDate(2026, 3, 2, 13, 0));
    seed("<key>scheduleEnabled</key><true/>");
    launch();
    auto menu = delegate->statusItemMenu();
    auto reason = delegate->tintUnavailableMenuItem();
    EXPECT_EQ(menu->itemAtIndex(0), reason);
    EXPECT_EQ(reason->title(), "The tint needs a compositing manager");
    EXPECT_FALSE(reason->isEnabled());
    EXPECT_EQ(menu->itemAtIndex(1), delegate->scheduleMenuItem()) << "the schedule line comes under it";

    backend->setTintUnavailableReason(std::nullopt);
    EXPECT_FALSE(reason->menu());
    EXPECT_EQ(menu->itemAtIndex(0), delegate->scheduleMenuItem());

    // Back while the schedule line is out and in again: still first, once.
    backend->setTintUnavailableReason("Another reason");
    XSUserDefaults::standardUserDefaults()->setScheduleEnabled(false);
    // The schedule line goes back in here. It is first when alone, but must now land below the
    // reason and not push it down.
    XSUserDefaults::standardUserDefaults()->setScheduleEnabled(true);
    EXPECT_EQ(menu->itemAtIndex(0), reason);
    EXPECT_EQ(reason->title(), "Another reason");
    EXPECT_EQ(menu->itemAtIndex(1), delegate->scheduleMenuItem());
    EXPECT_EQ(std::count(menu->items().begin(), menu->items().end(), reason), 1);
}

TEST_F(AppLaunchTest, EnableNowDuringAnOverrideAppliesItAndClearsPaused)
{
    // Two hours before the schedule's start at 8:00, so turning the tint on now goes against the
    // schedule.
    clock->setNow(dw::test::localDate(2026, 3, 2, 6, 0));
    seed("<key>scheduleEnabled</key><true/>");
    launch();
    auto engine = NVDuskWarden::sharedInstance();
    engine->pauseUntilNextScheduledDateShouldEnable(false);
    ASSERT_TRUE(engine->isPaused());
    ASSERT_EQ(delegate->toggleEnableNowMenuItem()->title(), "Enable Now");
    choose("Enable Now");
    EXPECT_FALSE(engine->isPaused()) << "cleared right after the override";
    EXPECT_TRUE(engine->isActive());
    // The next change is the end at 17:00, not the start at 8:00, because the tint is already up
    // by then.
    EXPECT_EQ(delegate->scheduleMenuItem()->title(), "Tint will disable at 5:00\u202FPM");
    EXPECT_EQ(delegate->toggleEnableNowMenuItem()->title(), "Disable Now");
}

TEST_F(AppLaunchTest, AboutAndPreferencesOpenTheWindowOnTheirPageBeforeItWasEverShown)
{
    seed("<key>hideWindowOnStartup</key><true/>");
    launch();
    ASSERT_FALSE(delegate->mainWindowController()->isWindowLoaded());
    const std::pair<const char*, const char*> choices[] = { { "About Dusk Warden…", "About" }, { "Preferences…", "Preferences" } };
    // The first round loads the window on the page asked for; the second finds it loaded and has
    // to switch the page.
    for (auto [item, title] : choices) {
        int activations = ns::HeadlessBackend::active()->activationCount();
        choose(item);
        EXPECT_TRUE(mainWindowShown()) << item;
        EXPECT_EQ(delegate->mainWindowController()->window()->title(), title);
        EXPECT_EQ(ns::HeadlessBackend::active()->activationCount(), activations + 1) << "and the program comes to the front";
    }
}

TEST_F(AppLaunchTest, TheTaskbarSwitchActivatesOnlyWhenTheIconGoesAway)
{
    seed("<key>showIconInDock</key><true/>");
    launch();
    auto* backend = ns::HeadlessBackend::active();
    EXPECT_EQ(backend->activationPolicies(), std::vector { ns::ActivationPolicy::Regular });
    // Lets activations still due from the launch happen first, so that the count taken next moves
    // only through the switch.
    ns::RunLoop::main().runFor(1);
    int activations = backend->activationCount();
    XSUserDefaults::standardUserDefaults()->setShowIconInDock(false);
    EXPECT_EQ(backend->activationPolicies().back(), ns::ActivationPolicy::Accessory);
    // 0.099 s and then 0.002 s more bracket the delay of 0.1 s: nothing at 0.099, the activation
    // by 0.101.
    ns::RunLoop::main().runFor(0.099);
    EXPECT_EQ(backend->activationCount(), activations) << "not before 0.1 s";
    ns::RunLoop::main().runFor(0.002);
    EXPECT_EQ(backend->activationCount(), activations + 1);
    XSUserDefaults::standardUserDefaults()->setShowIconInDock(true);
    ns::RunLoop::main().runFor(1);
    EXPECT_EQ(backend->activationPolicies().back(), ns::ActivationPolicy::Regular);
    EXPECT_EQ(backend->activationCount(), activations + 1) << "showing the icon does not activate";
}

TEST_F(AppLaunchTest, RepeatedAnnouncementsLeaveTheSameTitlesAndTaskbarState)
{
    clock->setNow(dw::test::localDate(2026, 3, 2, 13, 0));
    seed("<key>scheduleEnabled</key><true/>");
    launch();
    auto settings = XSUserDefaults::standardUserDefaults();
    auto before = titles();
    auto policies = ns::HeadlessBackend::active()->activationPolicies().size();
    // Announces changes without making one, some of them twice, so the observers run again on the
    // same values and must come to the same result.
    for (const char* key : { "isEnabled", "scheduleEnabled", "showIconInDock", "isEnabled", "scheduleEnabled", "showIconInDock" }) {
        settings->willChangeValueForKey(key);
        settings->didChangeValueForKey(key);
    }
    for (const char* key : { "startTime", "endTime", "active", "active" }) {
        NVDuskWarden::sharedInstance()->willChangeValueForKey(key);
        NVDuskWarden::sharedInstance()->didChangeValueForKey(key);
    }
    EXPECT_EQ(titles(), before);
    auto& after = ns::HeadlessBackend::active()->activationPolicies();
    // showIconInDock is announced twice and each time the policy is set again, which gives the two
    // extra entries. The other keys must add none.
    EXPECT_EQ(after.size(), policies + 2);
    EXPECT_EQ(after.back(), ns::ActivationPolicy::Accessory);
}

TEST_F(AppLaunchTest, HiddenAtStartTheWindowShowsFromTheSecondActivationAndOnReopen)
{
    seed("<key>hideWindowOnStartup</key><true/>");
    launch();
    EXPECT_FALSE(mainWindowShown());
    EXPECT_TRUE(delegate->hasLaunched()) << "the launch's own activation";
    // Leaving and coming back makes the second activation. The first was part of the launch and
    // left the window hidden.
    app->setActive(false);
    app->setActive(true);
    EXPECT_TRUE(mainWindowShown());
    delegate->mainWindowController()->window()->orderOut();
    app->reopen();
    EXPECT_TRUE(mainWindowShown());
}

TEST_F(AppLaunchTest, TheFrameworksNoticesHideTheWindowFinishTheLaunchAndSetStartAtLogin)
{
    seed("<key>hideWindowOnStartup</key><true/>");
    launch();
    auto& center = ns::NotificationCenter::defaultCenter();
    center.post(NVCWelcomeNotifications.didOpen);
    EXPECT_TRUE(delegate->mainWindowController()->isWindowLoaded()) << "asked for, so loaded";
    EXPECT_FALSE(mainWindowShown());
    // A copy, not a reference, so it keeps the panels from before the notice. Equal pointers
    // afterwards mean that no new panels were made.
    auto panels = NVDuskWarden::sharedInstance()->windowArray();
    center.post(NVCWelcomeNotifications.didClose);
    EXPECT_TRUE(mainWindowShown()) << "forced, whatever hideWindowOnStartup says";
    EXPECT_EQ(NVDuskWarden::sharedInstance()->windowArray(), panels) << "a started engine is not restarted";

    center.post(NVCWelcomeNotifications.didToggleRunAtLogin, nullptr, { { "enabled", true } });
    EXPECT_TRUE(XSUserDefaults::standardUserDefaults()->startAtLogin());
    // The notice has to reach the disk as well as the setting: the autostart entry lies below the
    // configuration directory.
    EXPECT_TRUE(std::filesystem::exists(configDir.path() / "autostart"));
}

TEST_F(AppLaunchTest, SupportAndRateOpenTheirPagesAndQuitEndsTheRunFromTheMenu)
{
    launch();
    choose("Support");
    choose("Rate Dusk Warden");
    EXPECT_EQ(ns::HeadlessBackend::active()->openedURLs(), (std::vector<std::string> {
        std::string(NVLinkTable::links().supportURL), NVCore::storePageAddress(std::string(NVLinkTable::links().appStoreID)) }))
        << "the store identifier the launch handed the framework";
    // A timer a day away would keep the loop running; Quit must end it.
    ns::RunLoop::main().after(86'400'000'000'000, [] { });
    // Queued ahead of run(), so that Quit is chosen from inside the running loop.
    ns::RunLoop::main().async([this] { choose("Quit Dusk Warden"); });
    ns::RunLoop::main().run();
    EXPECT_TRUE(app->isTerminating());
    // Had run() waited for the timer, the date would be a day later.
    EXPECT_LT(ns::Date::now() - dw::test::localDate(2026, 3, 2, 13, 0), 1.0);
}

TEST_F(AppLaunchTest, TheFirstLaunchWaitsForTheWelcomeWindowThenForcesTheMainWindow)
{
    // Calls storeSettings() and not seed(), which would add the key that marks the welcome window
    // as shown.
    storeSettings("<key>hideWindowOnStartup</key><true/>");
    launch();
    auto core = NVCore::sharedInstance();
    auto engine = NVDuskWarden::sharedInstance();
    ASSERT_TRUE(core->isWelcomeWindowOpen());
    EXPECT_FALSE(mainWindowShown());
    EXPECT_FALSE(engine->isStarted()) << "until the welcome window closes";
    EXPECT_EQ(tint(), 0);
    // Emptied so that a refused menu can be told from an opened one, where the handler would write
    // an icon name here.
    iconWhileOpen.clear();
    delegate->statusItem()->statusItem()->performClick(false);
    EXPECT_EQ(iconWhileOpen, "") << "the menu is refused";
    EXPECT_EQ(shown(), "icon-statusitem-normal") << "and the item is not left marked";

    core->welcomeWindowController()->continueButton()->performClick();
    EXPECT_TRUE(engine->isStarted());
    EXPECT_DOUBLE_EQ(tint(), 0.20000000298023224);
    EXPECT_TRUE(mainWindowShown()) << "even with hideWindowOnStartup";

    // Opened again from the menu: the main window steps aside, and comes back when it closes.
    auto panels = engine->windowArray();
    choose("Welcome…");
    ASSERT_TRUE(core->isWelcomeWindowOpen());
    EXPECT_FALSE(mainWindowShown());
    core->welcomeWindowController()->runAtLoginButton()->performClick();
    EXPECT_TRUE(XSUserDefaults::standardUserDefaults()->startAtLogin());
    // The window's own close must have the same effect as the continue button had above: the main
    // window comes back.
    core->welcomeWindowController()->window()->performClose();
    EXPECT_TRUE(mainWindowShown());
    EXPECT_EQ(engine->windowArray(), panels) << "a started engine is not restarted";
}

}
