// The real program with a tray: its icon in the tray, the status menu it opens, and what the menu's
// items do on the screen; without a tray, the main window in its place; the taskbar hints.

#include "DesktopSession.h"

#include <core/ColorUtilities.h>

#include <platform/graphics/Color.h>
#include <platform/foundation/UserDefaults.h>

#include <gtest/gtest.h>

#include <csignal>

using namespace dw::desktop;

namespace {

constexpr const char* kNoTrayLine = "The tray icon cannot be shown";
// The status menu with the schedule off: "Disable Dusk Warden", "Preferences…", …, "Quit Dusk
// Warden" last ("Enable Now" is hidden with the schedule line). A menu opened from the tray takes
// the keyboard: Down steps from the top, Up from the bottom.
constexpr const char* kChooseDisable = "key Down Return";
constexpr const char* kChoosePreferences = "key Down Down Return";
constexpr const char* kChooseQuit = "key Up Return";
// A free corner of the screen: neither the tray at the top right nor a window.
constexpr int kFreeX = 5, kFreeY = 795;

Rgb defaultTint()
{
    const auto& c = nv_defaultColors()[4]->components();
    return blend(c[0], c[1], c[2], 0.2, kWhite);
}

class TrayDisplayTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(session.startCompositor());
        ASSERT_TRUE(session.startBackground());
    }

    // A program that has run before (no welcome window) and keeps its main window for later.
    void seed(bool showIconInDock = false, bool hideWindowOnStartup = true)
    {
        session.storeQuietSettings();
        ns::UserDefaults file(session.settingsFile());
        file.setBool("hideWindowOnStartup", hideWindowOnStartup);
        file.setBool("showIconInDock", showIconInDock);
    }

    // Starts the program beside the tray and waits for the tint and its icon, settled in its place.
    void startWithTray(const std::string& edge = "top")
    {
        if (!trayStarted) {
            ASSERT_TRUE(session.startTrayHost(edge));
        }
        program = session.startProgram();
        ASSERT_TRUE(program);
        expectPixel(kFreeX, kFreeY, defaultTint());
        ASSERT_NO_FATAL_FAILURE(waitForIcon());
    }

    // The icon, where two looks in a row find it.
    void waitForIcon()
    {
        icon = session.waitForTrayIcon(2);
        ASSERT_TRUE(icon) << program->output() << session.screenshot("no-icon");
        ASSERT_TRUE(settledIcon()) << "the icon shows a picture that holds still";
    }

    // Clicks the tray icon and waits for the status menu.
    void openMenu(int button = 1)
    {
        ASSERT_EQ(session.xdotool("mousemove " + std::to_string(icon->centreX()) + " " + std::to_string(icon->centreY()) + " click "
                      + std::to_string(button)),
            0);
        ASSERT_TRUE(waitUntil([&] { return session.popUpMenu().has_value(); })) << program->output() << session.screenshot("no-menu");
    }

    // The icon's picture once it has held still for a moment (it is drawn afresh after changes).
    std::optional<std::uint64_t> settledIcon(std::optional<std::uint64_t> differentFrom = std::nullopt)
    {
        std::optional<std::uint64_t> last, settled;
        waitUntil([&] {
            auto now = session.digest(*icon);
            bool same = now && now == last && now != differentFrom;
            last = now;
            if (same)
                settled = now;
            return same;
        });
        return settled;
    }

    Process* program = nullptr;
    std::optional<ScreenWindow> icon;
    bool trayStarted = false;
};

TEST_F(TrayDisplayTest, TheMenuFromTheIconDisablesTheTintAtOnceShowsTheDisabledIconAndQuits)
{
    seed();
    ASSERT_NO_FATAL_FAILURE(startWithTray());
    EXPECT_EQ(program->count(kNoTrayLine), 0u) << program->output();
    EXPECT_FALSE(session.windowTitled("Welcome")) << "the main window waits, as the settings say";
    auto enabledIcon = settledIcon();
    ASSERT_TRUE(enabledIcon);
    // The tray and the desktop name the icon by its title.
    auto named = session.windowTitled("Dusk Warden");
    ASSERT_TRUE(named) << "no window titled so";
    EXPECT_EQ(named->window, icon->window);

    ASSERT_NO_FATAL_FAILURE(openMenu());
    ASSERT_EQ(session.xdotool(kChooseDisable), 0);
    auto chosen = std::chrono::steady_clock::now();
    Rgb seen;
    ASSERT_TRUE(session.waitForPixel(kFreeX, kFreeY, kWhite, 2, &seen)) << describe(seen);
    EXPECT_LT(std::chrono::steady_clock::now() - chosen, 500ms) << "the tint fades out in 0.2 s";
    EXPECT_FALSE(session.popUpMenu());
    EXPECT_TRUE(settledIcon(enabledIcon)) << "the disabled picture replaces the enabled one" << session.screenshot("icon");

    // The right button opens the same menu (on its release).
    ASSERT_NO_FATAL_FAILURE(openMenu(3));
    ASSERT_EQ(session.xdotool(kChooseQuit), 0);
    EXPECT_EQ(program->waitForExit(), 0) << program->output();
}

// With the tray at the bottom of the screen the menu opens above the icon, leaving it and the
// panel in view; at the top it opens below.
TEST_F(TrayDisplayTest, TheMenuOpensAboveATrayAtTheBottomOfTheScreen)
{
    seed();
    ASSERT_NO_FATAL_FAILURE(startWithTray("bottom"));
    ASSERT_GT(icon->y, 400) << "the tray is at the bottom";
    ASSERT_NO_FATAL_FAILURE(openMenu());
    auto menu = session.popUpMenu();
    ASSERT_TRUE(menu);
    EXPECT_LE(menu->y + menu->height, icon->y) << "menu " << menu->y << "+" << menu->height << ", icon at " << icon->y
                                               << session.screenshot("menu-above-tray");
    EXPECT_GT(menu->y, 0);
    ASSERT_EQ(session.xdotool("key Escape"), 0);
}

TEST_F(TrayDisplayTest, PreferencesOpensTheMainWindowOnThatPageAndSigtermEndsTheProgramWithStatusZero)
{
    seed();
    ASSERT_NO_FATAL_FAILURE(startWithTray());
    ASSERT_NO_FATAL_FAILURE(openMenu());
    ASSERT_EQ(session.xdotool(kChoosePreferences), 0);
    EXPECT_TRUE(waitUntil([&] { return session.windowTitled("Preferences").has_value(); })) << program->output() << session.screenshot("preferences");

    ::kill(program->pid(), SIGTERM);
    EXPECT_EQ(program->waitForExit(), 0) << program->output();
}

TEST_F(TrayDisplayTest, WithoutATrayTheLogSaysSoOnceTheMainWindowShowsAndTheIconComesWithALaterTray)
{
    seed();
    program = session.startProgram(false);
    ASSERT_TRUE(program);
    EXPECT_TRUE(waitUntil([&] { return session.windowTitled("Welcome").has_value(); })) << program->output() << session.screenshot("no-window");
    expectPixel(kFreeX, kFreeY, defaultTint());
    EXPECT_EQ(program->count(kNoTrayLine), 1u) << program->output();
    EXPECT_NE(program->output().find("no XEmbed tray manager owns _NET_SYSTEM_TRAY_S0"), std::string::npos) << program->output();

    ASSERT_TRUE(session.startTrayHost());
    ASSERT_NO_FATAL_FAILURE(waitForIcon());
    ASSERT_NO_FATAL_FAILURE(openMenu());
    ASSERT_EQ(session.xdotool(kChooseQuit), 0);
    EXPECT_EQ(program->waitForExit(), 0) << program->output();
    EXPECT_EQ(program->count(kNoTrayLine), 1u) << program->output();
}

// Whether the main window shows in the taskbar follows "showIconInDock", under a window manager.
class TaskbarDisplayTest : public TrayDisplayTest, public ::testing::WithParamInterface<bool> { };

TEST_P(TaskbarDisplayTest, TheMainWindowSkipsTheTaskbarExactlyWhileTheDockIconIsOff)
{
    bool showIconInDock = GetParam();
    // NOTE: the tray first: a window manager that starts after it takes its panel as the dock it
    // says it is, while one already running has, on a busy machine, framed the panel as an
    // ordinary window over the whole screen, its icon never docked.
    trayStarted = session.startTrayHost();
    ASSERT_TRUE(trayStarted);
    ASSERT_TRUE(session.startWindowManager());
    seed(showIconInDock, false);
    ASSERT_NO_FATAL_FAILURE(startWithTray());
    std::optional<ScreenWindow> window;
    ASSERT_TRUE(waitUntil([&] { return (window = session.windowTitled("Welcome")).has_value(); })) << program->output();
    EXPECT_TRUE(waitUntil([&] { return session.skipsTaskbar(window->window) == !showIconInDock; }))
        << (showIconInDock ? "in the taskbar" : "out of the taskbar and the switcher");
    // The launch's activation (0.1 s after the switch to an accessory) leaves the window active.
    EXPECT_TRUE(session.waitForActiveWindow("Welcome")) << session.activeWindowTitle();
}

INSTANTIATE_TEST_SUITE_P(DockIcon, TaskbarDisplayTest, ::testing::Bool(),
    [](const auto& info) { return info.param ? std::string("On") : std::string("Off"); });

}
