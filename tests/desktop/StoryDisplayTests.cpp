// The whole program as a person uses it, driven only from outside: clicks and keys, the tray, the
// settings file read back by another reader, and screenshots of the key moments in
// build/screenshots.

#include "StoryTest.h"

#include <platform/foundation/Calendar.h>
#include <platform/foundation/UserDefaults.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <fstream>
#include <sstream>
#include <utility>

using namespace dw::desktop;

namespace {

const Rgb kDefaultTint = presetOver(4, 0.2);

// A spot no window of the program covers on the first monitor: only the background and the tint.
constexpr int kFreeX = 100, kFreeY = 760;
// Words whose darkest and lightest greys are this far apart (of 255) still read: black on the
// page's near-white keeps 46 under the strongest tint (0.8), 24 would be left at 0.9.
constexpr int kReadable = 30;

// More of the Preferences page's controls (see kSwatches).
constexpr Offset kEndHour { 510, 258 };
constexpr Offset kStartAtLoginSwitch { 573, 327 };
// The module list's third row.
constexpr Offset kAboutRow { 60, 112 };

class Story : public StoryTest {
protected:
    using StoryTest::StoryTest;

    // What the settings file holds for `key`, once `matches` it within the patience; answers the
    // last value read.
    std::string waitForSetting(const std::string& key, const std::function<bool(const std::string&)>& matches)
    {
        std::string value;
        waitUntil([&] {
            auto file = readSettings();
            value = file.count(key) ? file[key] : "(none)";
            return matches(value);
        });
        return value;
    }
    std::string waitForSetting(const std::string& key, const std::string& expected)
    {
        return waitForSetting(key, [&](const std::string& value) { return value == expected; });
    }

    // Quits from the tray menu; the program ends on its own.
    void quitFromTray(Process& program)
    {
        auto menu = openTrayMenu();
        ASSERT_TRUE(choose(menu, "Quit")) << describe(menu);
        EXPECT_EQ(program.waitForExit(), 0) << program.output();
    }

    // The screen is tinted everywhere with `tint` (over the background), or not at all.
    void expectTinted(const Rgb& tint, const std::vector<Rect>& screens = { { 0, 0, 1280, 800 } })
    {
        std::vector<OverlayWindow> seen;
        EXPECT_TRUE(waitForOverlays(screens, &seen)) << seen.size() << " overlays";
        expectPixel(kFreeX, kFreeY, tint);
    }
    void expectNotTinted()
    {
        EXPECT_TRUE(waitForOverlays({}));
        expectPixel(kFreeX, kFreeY, kWhite);
    }

    // How far apart the darkest and the lightest grey in `region` of the screen are (0 to 255):
    // words on a ground show as both.
    int contrastIn(const Rect& region)
    {
        auto picture = pictureOf(region);
        int darkest = 255, lightest = 0;
        for (std::size_t i = 0; i + 2 < picture.size(); i += 3) {
            auto byte = [&](std::size_t at) { return static_cast<int>(static_cast<unsigned char>(picture[at])); };
            int grey = (299 * byte(i) + 587 * byte(i + 1) + 114 * byte(i + 2)) / 1000;
            darkest = std::min(darkest, grey);
            lightest = std::max(lightest, grey);
        }
        return picture.empty() ? 0 : lightest - darkest;
    }

    // The time of day a date setting holds, "HH:MM", in the local time zone.
    static std::string timeOf(const std::string& isoDate)
    {
        auto t = isoDate.find('T');
        return t == std::string::npos ? isoDate : isoDate.substr(t + 1, 5);
    }
};

TEST_F(Story, FirstLaunchShowsTheWelcomeWindowThenTheMainWindowOnWelcomeWithTheDefaultTint)
{
    ASSERT_TRUE(startProgram());
    auto welcomeId = waitForWindow("Welcome");
    ASSERT_TRUE(welcomeId);
    auto welcome = frameOf(*welcomeId);
    ASSERT_TRUE(welcome);
    auto continueButton = waitForElement(*welcome, "push button", "Continue");
    ASSERT_TRUE(continueButton) << describe(elementsOf(*welcome));
    EXPECT_TRUE(welcome->contains(continueButton->frame)) << describe(continueButton->frame);
    // The tint waits for the welcome window.
    EXPECT_TRUE(overlays().empty());
    shoot("first-launch", "welcome");

    click(continueButton->frame.centerX(), continueButton->frame.centerY());
    std::optional<unsigned long> mainId;
    ASSERT_TRUE(waitUntil([&] {
        auto ids = windowsTitled("Welcome");
        mainId = ids.size() == 1 && ids[0] != *welcomeId ? std::optional(ids[0]) : std::nullopt;
        return mainId.has_value();
    })) << "the main window did not take the welcome window's place";
    expectTinted(kDefaultTint);
    auto page = frameOf(*mainId);
    ASSERT_TRUE(page);
    EXPECT_TRUE(waitForElement(*page, "label", "Welcome to Dusk Warden")) << describe(elementsOf(*page));
    shoot("first-launch", "main-window");
    // The third page, from the module list.
    clickIn(*page, kAboutRow);
    EXPECT_TRUE(mainWindow("About"));
    shoot("first-launch", "about");

    auto file = readSettings();
    EXPECT_EQ(file["NVCWelcomeWindowShown"], "True");
    EXPECT_EQ(file.count("tintColor"), 1u) << "the first start writes the colour";
}

// The clock of the program in the stories that type times: a 24-hour time style.
const std::vector<std::string> kTwentyFourHours = { "LC_TIME=en_GB.UTF-8" };

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Story, PreferencesChosenOnThePageHoldAfterAQuitAndFollowTheScheduleAtEachStart)
{
    settleFirstLaunch(true);
    auto* program = startProgram(kTwentyFourHours);
    ASSERT_TRUE(program);
    ASSERT_TRUE(mainWindow("Welcome"));
    auto window = openPreferences();
    ASSERT_TRUE(window);

    clickIn(*window, kSwatches);
    expectTinted(presetOver(0, 0.2));
    EXPECT_EQ(waitForSetting("colorOption", "0"), "0");

    // The knob from 0.2 (a quarter of the way to the slider's end, 0.8) to the middle of the
    // track, in a few moves as a hand drags.
    int y = window->y + kSliderStart.y, x = window->x + kSliderStart.x;
    session.xdotool("mousemove " + std::to_string(x + kSliderWidth / 4) + " " + std::to_string(y) + " mousedown 1 mousemove "
        + std::to_string(x + kSliderWidth * 3 / 10) + " " + std::to_string(y) + " mousemove " + std::to_string(x + kSliderWidth * 2 / 5) + " "
        + std::to_string(y) + " mousemove " + std::to_string(x + kSliderWidth / 2) + " " + std::to_string(y) + " mouseup 1");
    double alpha = 0;
    waitForSetting("alphaValue", [&](const std::string& value) {
        alpha = std::atof(value.c_str());
        return std::abs(alpha - 0.4) < 0.02;
    });
    EXPECT_NEAR(alpha, 0.4, 0.02);

    clickIn(*window, kScheduleSwitch);
    EXPECT_EQ(waitForSetting("scheduleEnabled", "True"), "True");
    clickIn(*window, kStartHour);
    typeText("2200");
    clickIn(*window, kEndHour);
    typeText("0600");
    EXPECT_EQ(timeOf(waitForSetting("startTime", [](const std::string& v) { return timeOf(v) == "22:00"; })), "22:00");
    EXPECT_EQ(timeOf(waitForSetting("endTime", [](const std::string& v) { return timeOf(v) == "06:00"; })), "06:00");
    shoot("preferences", "chosen");
    ASSERT_NO_FATAL_FAILURE(quitFromTray(*program));

    const Rgb red = presetOver(0, alpha);
    struct Start {
        const char* time;
        bool tinted;
    };
    for (auto [time, tinted] : { Start { "23:00", true }, Start { "03:00", true }, Start { "07:00", false } }) {
        SCOPED_TRACE(std::string("started at ") + time);
        auto* again = startProgram(kTwentyFourHours + clockAt(time));
        ASSERT_TRUE(again);
        // The main window opens once the launch is over, the engine started.
        ASSERT_TRUE(mainWindow("Welcome")) << again->output();
        if (tinted)
            expectTinted(red);
        else
            expectNotTinted();
        std::string moment = std::string("started-at-") + time;
        std::erase(moment, ':');
        shoot("preferences", moment);
        ASSERT_NO_FATAL_FAILURE(quitFromTray(*again));
    }
}

// The opacity slider dragged to its end and beyond, under the red and the dark preset: the tint
// stops at 0.8, the screen is not painted solid and the Preferences window stays readable.
TEST_F(Story, TheOpacitySliderAtItsEndLeavesTheScreenReadable)
{
    settleFirstLaunch(false);
    auto* program = startProgram();
    ASSERT_TRUE(program);
    auto window = openPreferences();
    ASSERT_TRUE(window);
    int y = window->y + kSliderStart.y, x = window->x + kSliderStart.x;
    session.xdotool("mousemove " + std::to_string(x + kSliderWidth / 4) + " " + std::to_string(y) + " mousedown 1 mousemove "
        + std::to_string(x + kSliderWidth * 3 / 4) + " " + std::to_string(y) + " mousemove " + std::to_string(x + kSliderWidth + 60) + " "
        + std::to_string(y) + " mouseup 1");
    EXPECT_EQ(waitForSetting("alphaValue", "0.8"), "0.8");
    for (std::size_t preset : { 0, 6 }) {
        SCOPED_TRACE(preset);
        clickIn(*window, { kSwatches.x + static_cast<int>(preset) * kSwatchStep, kSwatches.y });
        expectTinted(presetOver(preset, 0.8));
        EXPECT_NE(session.pixel(kFreeX, kFreeY), presetOver(preset, 1)) << "not solid";
        for (const char* text : { "Tint the screens", "Opacity", "Start at login" }) {
            auto label = waitForElement(*window, "label", text);
            ASSERT_TRUE(label) << text << ": " << describe(elementsOf(*window));
            int contrast = 0;
            EXPECT_TRUE(waitUntil([&] { return (contrast = contrastIn(label->frame)) >= kReadable; }))
                << text << ": the words differ from their ground by " << contrast << " levels of grey";
            std::printf("figures: \"%s\" under the tint at 0.8 of preset %zu: %d levels of grey apart\n", text, preset, contrast);
        }
        shoot("opacity", preset == 0 ? "at-the-end-red" : "at-the-end-dark");
    }
    EXPECT_EQ(readSettings()["alphaValue"], "0.8");
    ASSERT_NO_FATAL_FAILURE(quitFromTray(*program));
}

// The activation that brings the window forward must not lift it above the tint.
TEST_F(Story, TheMainWindowOpenedFromTheTrayMenuStaysUnderTheTint)
{
    settleFirstLaunch(false);
    ASSERT_TRUE(startProgram());
    expectTinted(kDefaultTint);
    ASSERT_TRUE(openPreferences());
    EXPECT_TRUE(waitUntil([&] { return overlaysAreOnTop(); }));
}

class TwoMonitorStory : public Story {
protected:
    TwoMonitorStory() : Story(2560, 800) { }
    void SetUp() override
    {
        Story::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(session.run(kLeftMonitor), 0);
        ASSERT_EQ(session.run(kRightMonitor), 0);
    }
    const Rect left { 0, 0, 1280, 800 };
    const Rect right { 1280, 0, 1280, 800 };
};

// Away from where windows open, on the second monitor.
constexpr int kRightFreeX = 2460;

TEST_F(TwoMonitorStory, TheScreenChooserTintsTheSecondMonitorOnlyAndFollowsItsUnplugAndReturn)
{
    // The first monitor's display names itself; the second has no EDID. (Two displays of one
    // model, or two without EDID, share an identifier and are tinted together.)
    ASSERT_EQ(session.run({ helperPath(), "edid", "screen", edidHex(0x10AC, 0x1234, "Warden 24") }), 0);
    settleFirstLaunch(true);
    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(mainWindow("Welcome"));
    expectTinted(kDefaultTint, { left, right });
    shoot("two-monitors", "tinted");
    auto window = openPreferences();
    ASSERT_TRUE(window);
    shoot("two-monitors", "preferences");

    auto chooser = waitForElement(*window, "combo box", "Tint on");
    ASSERT_TRUE(chooser) << describe(elementsOf(*window));
    EXPECT_TRUE(chooser->enabled);
    EXPECT_EQ(chooser->text, "All Screens") << "a screen reader reads the chosen title as the chooser's text";
    auto opened = menusOpened();
    click(chooser->frame.centerX(), chooser->frame.centerY());
    auto menu = waitForMenu(opened);
    ASSERT_TRUE(menu);
    std::vector<std::string> names;
    for (auto& item : menu->items)
        names.push_back(item.name);
    EXPECT_EQ(names, (std::vector<std::string> { "All Screens", "Warden 24", "Screen 2" })) << describe(menu->items);
    ASSERT_EQ(menu->items.size(), 3u);
    EXPECT_TRUE(menu->items[0].checked) << "the choice made shows its mark: " << describe(menu->items);
    shoot("two-monitors", "chooser");
    click(menu->items[2].frame.centerX(), menu->items[2].frame.centerY());
    auto chosen = waitForSetting("screenUID", "0");
    ASSERT_EQ(chosen, "0");
    EXPECT_TRUE(waitForOverlays({ right }));
    expectPixel(kRightFreeX, kFreeY, kDefaultTint);
    expectPixel(kFreeX, kFreeY, kWhite);
    EXPECT_TRUE(waitForElement(*window, "combo box", "Tint on", [](const Element& e) { return e.text == "Screen 2"; }))
        << describe(elementsOf(*window));
    shoot("two-monitors", "second-chosen");

    // The chosen monitor gone, the main screen takes its tint; none stays where it was. With one
    // screen left the chooser is disabled (it shows "All Screens"), and the setting stays.
    ASSERT_EQ(session.run({ "xrandr", "--delmonitor", "RIGHT" }), 0);
    EXPECT_TRUE(waitForOverlays({ left }));
    EXPECT_TRUE(waitForElement(*window, "combo box", "Tint on", [](const Element& e) { return !e.enabled && e.text == "All Screens"; }))
        << describe(elementsOf(*window));
    EXPECT_EQ(readSettings()["screenUID"], chosen);
    shoot("two-monitors", "second-unplugged");

    ASSERT_EQ(session.run(kRightMonitor), 0);
    EXPECT_TRUE(waitForOverlays({ right }));
    expectPixel(kRightFreeX, kFreeY, kDefaultTint);
    expectPixel(kFreeX, kFreeY, kWhite);
    shoot("two-monitors", "second-back");
}

// The schedule stored as a person left it: 22:00 to 06:00.
void storeSchedule(const std::filesystem::path& file)
{
    ns::UserDefaults settings(file);
    auto& calendar = ns::Calendar::current();
    settings.setBool("scheduleEnabled", true);
    settings.setObject("startTime", ns::Value(calendar.dateFrom(2001, 1, 1, 22, 0, 0)));
    settings.setObject("endTime", ns::Value(calendar.dateFrom(2001, 1, 1, 6, 0, 0)));
}

TEST_F(Story, TheTrayMenuSaysWhenTheScheduleActsOverridesItAndSwitchesTheTintOffAndOn)
{
    settleFirstLaunch(false);
    storeSchedule(session.settingsFile());
    // NOTE: the locale named, as ctest passes on only the first variable of the tests' environment.
    auto* program = startProgram(clockAt("20:00") + std::vector<std::string> { "LC_ALL=en_US.UTF-8" });
    ASSERT_TRUE(program);
    ASSERT_TRUE(waitForTrayIcon());
    auto menu = openTrayMenu();
    ASSERT_FALSE(menu.empty());
    // The locale's short time style (en_US): "10:00 PM", with a narrow no-break space before the period.
    EXPECT_EQ(menu[0].name, "Tint will enable at 10:00\u202FPM") << describe(menu);
    shoot("tray-menu", "outside-the-schedule");
    ASSERT_TRUE(choose(menu, "Enable Now")) << describe(menu);
    expectTinted(kDefaultTint);

    menu = openTrayMenu();
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu[0].name, "Tint will disable at 6:00\u202FAM") << describe(menu);
    shoot("tray-menu", "enabled-now");
    pressKeys("Escape");
    ASSERT_TRUE(waitUntil([&] { return popUpMenus().empty(); }));
    ASSERT_NO_FATAL_FAILURE(quitFromTray(*program));

    // Within the schedule the tint is up at start; off and on again it goes and returns.
    program = startProgram(clockAt("23:00") + std::vector<std::string> { "LC_ALL=en_US.UTF-8" });
    ASSERT_TRUE(program);
    auto icon = waitForTrayIcon();
    ASSERT_TRUE(icon);
    expectTinted(kDefaultTint);
    // The icon as it shows once two looks in a row agree: it is drawn afresh after changes.
    std::string enabledIcon, look;
    EXPECT_TRUE(waitUntil([&] {
        look = pictureOf(*icon);
        bool same = !look.empty() && look == enabledIcon;
        enabledIcon = look;
        return same;
    }));
    menu = openTrayMenu();
    auto clicked = std::chrono::steady_clock::now();
    ASSERT_TRUE(choose(menu, "Disable Dusk Warden")) << describe(menu);
    ASSERT_TRUE(session.waitForPixel(kFreeX, kFreeY, kWhite, 2, nullptr, 2s));
    auto faded = std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - clicked);
    EXPECT_LE(faded.count(), 500) << "the tint took " << faded.count() << " ms to go";
    std::printf("figures: \"Disable Dusk Warden\" to the tint gone: %lld ms\n", static_cast<long long>(faded.count()));
    EXPECT_TRUE(waitForOverlays({}));
    EXPECT_TRUE(waitUntil([&] { return pictureOf(*icon) != enabledIcon; })) << "the icon did not change";
    EXPECT_EQ(waitForSetting("isEnabled", "False"), "False");
    shoot("tray-menu", "disabled");

    menu = openTrayMenu();
    // Tinting off: no schedule line, so no now-item with a stale value either.
    for (auto& line : menu)
        EXPECT_FALSE(line.name.ends_with(" Now") || line.name.starts_with("Tint will")) << describe(menu);
    shoot("tray-menu", "disabled-open");
    ASSERT_TRUE(choose(menu, "Enable Dusk Warden")) << describe(menu);
    expectTinted(kDefaultTint);
    EXPECT_TRUE(waitUntil([&] { return pictureOf(*icon) == enabledIcon; })) << "the icon did not come back";
    EXPECT_EQ(waitForSetting("isEnabled", "True"), "True");
}

TEST_F(TwoMonitorStory, SleepTakesTheTintDownAndWakeBringsItBackOnePerScreenWithClicksPassingThrough)
{
    settleFirstLaunch(false);
    ASSERT_TRUE(startProgram());
    expectTinted(kDefaultTint, { left, right });

    ASSERT_TRUE(sleepUntilHeard(kFreeX, kFreeY)) << "the sleep was never heard";
    expectPixel(kRightFreeX, kFreeY, kWhite);
    EXPECT_TRUE(waitForOverlays({}));
    shoot("sleep-and-wake", "asleep");

    logind()->send("wake");
    expectTinted(kDefaultTint, { left, right });
    expectPixel(kRightFreeX, kFreeY, kDefaultTint);
    expectClickReachesBackground(kFreeX, kFreeY);
    expectClickReachesBackground(kRightFreeX, kFreeY);
    shoot("sleep-and-wake", "awake");
}

TEST_F(Story, StartAtLoginWritesAnAutostartEntryForThisProgramAndRemovesIt)
{
    settleFirstLaunch(false);
    ASSERT_TRUE(startProgram());
    expectTinted(kDefaultTint);
    // From the click on "Preferences…" to the main window's first frame on screen (where the
    // window opens, the screen showed only the tint before).
    auto menu = openTrayMenu();
    auto item = std::find_if(menu.begin(), menu.end(), [](const Element& e) { return e.name.starts_with("Preferences"); });
    ASSERT_NE(item, menu.end()) << describe(menu);
    constexpr int kInWindowX = 300, kInWindowY = 300;
    auto before = session.pixel(kInWindowX, kInWindowY);
    auto clicked = std::chrono::steady_clock::now();
    click(item->frame.centerX(), item->frame.centerY());
    EXPECT_TRUE(waitUntil([&] { return session.pixel(kInWindowX, kInWindowY) != before; }));
    auto firstFrame = std::chrono::duration_cast<Milliseconds>(std::chrono::steady_clock::now() - clicked);
    std::printf("figures: \"Preferences\" chosen to the main window's first frame: %lld ms\n", static_cast<long long>(firstFrame.count()));
    auto window = mainWindow("Preferences");
    ASSERT_TRUE(window);
    auto folder = session.configHome() / "autostart";
    // The Exec line of the folder's desktop entries (none when there is no entry).
    auto execLines = [&] {
        std::vector<std::string> found;
        std::error_code ignored;
        for (auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
            if (entry.path().extension() != ".desktop")
                continue;
            std::ifstream file(entry.path());
            for (std::string line; std::getline(file, line);) {
                if (line.starts_with("Exec="))
                    found.push_back(line.substr(5));
            }
        }
        return found;
    };

    clickIn(*window, kStartAtLoginSwitch);
    std::vector<std::string> exec;
    ASSERT_TRUE(waitUntil([&] { return (exec = execLines()).size() == 1; })) << exec.size() << " entries";
    // The path may stand in quotes, as the Desktop Entry specification allows.
    EXPECT_TRUE(exec[0].starts_with(programPath()) || exec[0].starts_with("\"" + programPath() + "\"")) << exec[0];
    EXPECT_EQ(waitForSetting("startAtLogin", "True"), "True");
    shoot("start-at-login", "on");

    clickIn(*window, kStartAtLoginSwitch);
    EXPECT_TRUE(waitUntil([&] { return execLines().empty(); }));
    EXPECT_EQ(waitForSetting("startAtLogin", "False"), "False");
}

TEST_F(Story, ClosingTheMainWindowShowsTheNoticeUntilItsBoxIsTickedAndARestartKeepsEveryChoice)
{
    settleFirstLaunch(true);
    auto* program = startProgram();
    ASSERT_TRUE(program);
    ASSERT_TRUE(mainWindow("Welcome"));
    auto window = openPreferences();
    ASSERT_TRUE(window);
    clickIn(*window, { kSwatches.x + 3 * kSwatchStep, kSwatches.y });
    const Rgb green = presetOver(3, 0.2);
    expectTinted(green);
    EXPECT_EQ(waitForSetting("colorOption", "3"), "3");

    auto before = programWindows();
    clickIn(*window, kCloseButton);
    std::optional<ProgramWindow> notice;
    ASSERT_TRUE(waitUntil([&] {
        for (auto& w : programWindows()) {
            if (w.title != "Preferences" && w.title != "Welcome")
                notice = w;
        }
        return notice.has_value();
    })) << "no notice";
    EXPECT_EQ(notice->title, "Dusk Warden") << "the program names the notice; the message is in it";
    EXPECT_TRUE(waitForElement(notice->frame, "label", "Dusk Warden will continue to run in the background")) << describe(elementsOf(notice->frame));
    shoot("close-notice", "shown");
    auto box = waitForElement(notice->frame, "check box", "Do not show this message again");
    ASSERT_TRUE(box) << describe(elementsOf(notice->frame));
    EXPECT_TRUE(notice->frame.contains(box->frame)) << describe(box->frame);
    // On its mark, at the left.
    click(box->frame.x + 8, box->frame.centerY());
    // Its one button, "Okay", is the default one.
    pressKeys("Return");
    EXPECT_EQ(waitForSetting("SuppressQuitAlert", "True"), "True");
    EXPECT_TRUE(waitUntil([&] { return programWindows().empty(); })) << "the window stayed";

    // Shown again and closed again: no notice, the window simply goes; a notice would come first.
    window = openPreferences();
    ASSERT_TRUE(window);
    clickIn(*window, kCloseButton);
    EXPECT_TRUE(waitUntil([&] { return programWindows().empty(); })) << programWindows().size() << " windows";
    auto settings = readSettings();
    ASSERT_NO_FATAL_FAILURE(quitFromTray(*program));

    program = startProgram();
    ASSERT_TRUE(program);
    window = mainWindow("Welcome");
    ASSERT_TRUE(window);
    expectTinted(green);
    EXPECT_EQ(readSettings(), settings);
    clickIn(*window, kCloseButton);
    EXPECT_TRUE(waitUntil([&] { return programWindows().empty(); })) << programWindows().size() << " windows";
    shoot("close-notice", "after-restart");
}

}

namespace {

// A person who uses only the keyboard, beside a window manager (openbox gives the new windows the
// focus): the welcome window, every control of the Preferences page, and the main window closed
// with Escape.
class KeyboardStory : public Story {
protected:
    void SetUp() override
    {
        Story::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(session.startWindowManager());
    }
};

TEST_F(KeyboardStory, TheWelcomeWindowAndEveryPreferencesControlDoneWithTheKeyboardAlone)
{
    // A twelve-hour locale.
    auto* program = startProgram({ "LC_ALL=en_US.UTF-8" });
    ASSERT_TRUE(program);
    auto welcomeId = waitForWindow("Welcome");
    ASSERT_TRUE(welcomeId);
    ASSERT_TRUE(session.waitForActiveWindow("Welcome")) << session.activeWindowTitle();
    // Tab to the box, Space ticks it, Return is Continue.
    pressKeys("Tab space");
    EXPECT_EQ(waitForSetting("startAtLogin", "True"), "True") << program->output();
    shoot("keyboard", "welcome");
    pressKeys("Return");
    ASSERT_TRUE(waitUntil([&] {
        auto ids = windowsTitled("Welcome");
        return ids.size() == 1 && ids[0] != *welcomeId;
    })) << program->output();
    expectTinted(kDefaultTint);
    ASSERT_TRUE(session.waitForActiveWindow("Welcome")) << session.activeWindowTitle();

    // The module list, then Preferences below Welcome.
    pressKeys("Tab Down");
    auto window = mainWindow("Preferences");
    ASSERT_TRUE(window) << program->output();
    // "Tint the screens" off and on again.
    pressKeys("Tab space");
    EXPECT_EQ(waitForSetting("isEnabled", "False"), "False");
    expectNotTinted();
    // NOTE: the page holds the switch disabled for a moment after each change, as a click finds
    // it: Space again until it takes.
    EXPECT_TRUE(waitUntil([&] {
        pressKeys("space");
        return waitUntil([&] { return readSettings()["isEnabled"] == "True"; }, std::chrono::milliseconds(300));
    })) << program->output();
    // The first swatch (red).
    pressKeys("Tab space");
    EXPECT_EQ(waitForSetting("colorOption", "0"), "0");
    expectTinted(presetOver(0, 0.2));
    shoot("keyboard", "swatch-focused");
    // Past the other six swatches to the colour well: Space opens the colour dialog, Escape closes
    // it and the colour stays.
    pressKeys("Tab Tab Tab Tab Tab Tab Tab space");
    EXPECT_TRUE(waitForWindow("Colors")) << program->output();
    pressKeys("Escape");
    EXPECT_TRUE(waitUntil([&] { return windowsTitled("Colors").empty(); })) << program->output();
    EXPECT_EQ(readSettings()["colorOption"], "0");
    // The opacity: two steps of a twentieth of the slider's range (0 to 0.8) up.
    pressKeys("Tab Right Right");
    EXPECT_NEAR(std::atof(waitForSetting("alphaValue", [](const std::string& v) { return std::abs(std::atof(v.c_str()) - 0.28) < 1e-6; }).c_str()), 0.28, 1e-6);
    expectTinted(presetOver(0, 0.28));
    // The schedule on, from 9:30 PM: the start picker's hour, minute and day period typed.
    pressKeys("Tab space");
    EXPECT_EQ(waitForSetting("scheduleEnabled", "True"), "True");
    pressKeys("Tab");
    typeText("930p");
    EXPECT_EQ(timeOf(waitForSetting("startTime", [](const std::string& v) { return timeOf(v) == "21:30"; })), "21:30");
    // Typing left the minute selected: through the day period and the end picker's three fields
    // to the start-up switches.
    pressKeys("Tab Tab Tab Tab Tab space");
    EXPECT_EQ(waitForSetting("startAtLogin", "False"), "False");
    pressKeys("Tab space");
    EXPECT_EQ(waitForSetting("showIconInDock", "True"), "True");
    pressKeys("Tab space");
    EXPECT_EQ(waitForSetting("hideWindowOnStartup", "True"), "True");
    shoot("keyboard", "preferences");

    // Escape closes the window as its close button does: the notice first, which Escape answers.
    pressKeys("Escape");
    ASSERT_TRUE(waitForAlert()) << program->output();
    shoot("keyboard", "notice");
    pressKeys("Escape");
    EXPECT_TRUE(waitUntil([&] { return windowsTitled("Preferences").empty(); })) << program->output();
    EXPECT_EQ(readSettings().count("SuppressQuitAlert"), 0u);
    quitFromTray(*program);
}

}

namespace {

// A screen reader's view of the Preferences page over AT-SPI (a private accessibility bus beside
// the story's session bus), and "Tint the screens" toggled through its action.
TEST_F(Story, AScreenReaderSeesEveryControlOfThePreferencesPageAndTogglesTheTint)
{
    settleFirstLaunch(true);
    auto* program = startProgram();
    ASSERT_TRUE(program);
    ASSERT_TRUE(mainWindow("Welcome"));
    ASSERT_TRUE(openPreferences());
    expectTinted(kDefaultTint);
    std::string tree;
    // The bridge registers the program a moment after its start.
    ASSERT_TRUE(waitUntil([&] {
        tree = capture({ "/usr/bin/python3", DW_READ_ACCESSIBILITY, "dusk-warden" });
        return tree.find("Preferences") != std::string::npos && tree.find("slider") != std::string::npos;
    })) << tree << program->output();
    std::cout << tree;
    RecordProperty("tree", tree);
    for (const char* line : { "window\tPreferences", "list\t", "label\tTint the screens", "push button\tTint the screens\tchecked,enabled,focusable\tToggle",
             "radio button\tColour", "push button\tCustom\tenabled,focusable\tPress", "slider\tOpacity\tenabled,focusable\tIncrease,Decrease", "push button\tFollow a daily schedule",
             "spin button\tTint from", "spin button\tuntil", "push button\tStart at login", "push button\tShow the taskbar icon",
             "push button\tHide this window at start" })
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
    // The time fields read as the times they show (the defaults, in the story's 24-hour locale).
    auto told = accessibleWindowTitled("Preferences");
    ASSERT_TRUE(told);
    for (auto [name, time] : { std::pair { "Tint from", "08:00" }, std::pair { "until", "17:00" } }) {
        auto field = std::find_if(told->elements.begin(), told->elements.end(), [&](const Element& e) { return e.role == "spin button" && e.name == name; });
        ASSERT_NE(field, told->elements.end()) << name << "\n" << tree;
        EXPECT_EQ(field->text, time) << name;
    }
    EXPECT_EQ(capture({ "/usr/bin/python3", DW_READ_ACCESSIBILITY, "dusk-warden", "--do", "Tint the screens", "Toggle" }), "done\n");
    EXPECT_EQ(waitForSetting("isEnabled", "False"), "False");
    expectNotTinted();
}

}
