// The program on a desktop with a window manager (openbox), as a person meets it in the first
// minutes: where its window opens on short and high-density screens, clicks on the window that
// must not hide it, its menus and other programs' windows under the tint, and a desktop that
// cannot show the tint at all. Screenshots of the key moments in build/screenshots.

#include "StoryTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

using namespace dw::desktop;

namespace {

const Rgb kDefaultTint = presetOver(4, 0.2);
constexpr int kFreeX = 100, kFreeY = 700;
constexpr const char* kNoCompositorLine = "The tint needs a compositing manager to show";

class DesktopStory : public StoryTest {
protected:
    explicit DesktopStory(int width = 1280, int height = 800) : StoryTest(width, height), m_width(width), m_height(height) { }
    void SetUp() override
    {
        StoryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(session.startWindowManager());
    }

    // The main window once it shows with that title and its size has settled (it fits each page).
    std::optional<ScreenWindow> mainWindow(const std::string& title)
    {
        std::optional<ScreenWindow> frame;
        int same = 0;
        waitUntil([&] {
            auto now = session.windowTitled(title);
            same = now && frame && *now == *frame ? same + 1 : 0;
            frame = now;
            return same >= 5;
        });
        if (!frame) {
            // What a failure leaves to go on: the screen, and whether the program has a window so
            // titled that is not shown.
            std::printf("no window titled \"%s\" on the screen (%zu of the program's so titled, shown or not); %s\n", title.c_str(),
                windowsTitledAnyState(title), shoot("no-window", title).c_str());
        }
        return frame;
    }

    // How many windows of any state have that title.
    std::size_t windowsTitledAnyState(const std::string& title)
    {
        std::istringstream ids(capture({ "xdotool", "search", "--name", "^" + title + "$" }));
        std::size_t count = 0;
        for (std::string id; ids >> id;)
            ++count;
        return count;
    }

    void expectWithinScreen(const ScreenWindow& w, const std::string& what) const
    {
        EXPECT_GE(w.x, 0) << what;
        EXPECT_GE(w.y, 0) << what << ": the title bar and its buttons are cut";
        EXPECT_LE(w.x + w.width, m_width) << what;
        EXPECT_LE(w.y + w.height, m_height) << what;
    }

    // The context switches of all the program's threads so far: its wake-ups.
    static long wakeUps(const Process& program)
    {
        long sum = 0;
        for (auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(program.pid()) + "/task")) {
            std::ifstream in(task.path() / "status");
            for (std::string line; std::getline(in, line);) {
                if (line.find("ctxt_switches:") != std::string::npos)
                    sum += std::stol(line.substr(line.find(':') + 1));
            }
        }
        return sum;
    }

    int m_width, m_height;
};

// A screen of the program's tint over a grey menu shows more blue than red.
bool looksTinted(const Rgb& pixel)
{
    return pixel.blue - pixel.red >= 20;
}

class ShortScreenStory : public DesktopStory {
protected:
    ShortScreenStory() : DesktopStory(1366, 768) { }
};

TEST_F(ShortScreenStory, TheMainWindowOpensWholeOnTheScreenAndStaysSoOnEveryPage)
{
    settleFirstLaunch(true);
    ASSERT_TRUE(startProgram());
    auto welcome = mainWindow("Welcome");
    ASSERT_TRUE(welcome);
    expectWithinScreen(*welcome, "Welcome");
    shoot("main-window", "1366x768");
    ASSERT_TRUE(chooseFromTrayMenu("Preferences"));
    auto preferences = mainWindow("Preferences");
    ASSERT_TRUE(preferences);
    expectWithinScreen(*preferences, "Preferences");
}

class HighDensityStory : public DesktopStory {
protected:
    HighDensityStory() : DesktopStory(2560, 1440) { }
};

TEST_F(HighDensityStory, AtScaleTwoTheMainWindowOpensWholeOnTheScreen)
{
    settleFirstLaunch(true);
    ASSERT_TRUE(startProgram({ "QT_SCALE_FACTOR=2" }));
    auto welcome = mainWindow("Welcome");
    ASSERT_TRUE(welcome);
    expectWithinScreen(*welcome, "Welcome at scale 2");
    EXPECT_GT(welcome->width, 1000) << "two device pixels a point";
    // A screen reader has the window, and what is in it, where the screen shows them.
    const Rect shown { welcome->x, welcome->y, welcome->width, welcome->height };
    std::optional<AccessibleWindow> told;
    EXPECT_TRUE(waitUntil([&] {
        told = accessibleWindowTitled("Welcome");
        return told && told->frame == shown && !told->elements.empty();
    })) << describe(shown) << " told " << (told ? describe(told->frame) : "nothing");
    for (auto& element : told ? told->elements : std::vector<Element> {})
        EXPECT_TRUE(shown.contains(element.frame)) << element.name << " at " << describe(element.frame);
    shoot("main-window", "2560x1440-scale-2");
}

// Presses and releases without moving on the title bar, the empty part of the module list and the
// page's background start the window manager's move, which takes the focus for a moment: the
// window stays. A click on another program's window hides it.
TEST_F(DesktopStory, ClicksOnTheMainWindowLeaveItShownAndAClickOnAnotherProgramHidesIt)
{
    settleFirstLaunch(true);
    // Another program's window over the screen, focused before the program starts.
    ASSERT_TRUE(startClient("other", { helperPath(), "background" }));
    ASSERT_TRUE(session.waitForActiveWindow("Background")) << session.activeWindowTitle();
    ASSERT_TRUE(startProgram());
    auto window = mainWindow("Welcome");
    ASSERT_TRUE(window);
    ASSERT_TRUE(session.waitForActiveWindow("Welcome")) << session.activeWindowTitle();
    // Where, from the window's top-left corner and its size.
    const struct {
        const char* what;
        std::function<int(const ScreenWindow&)> x, y;
    } spots[] = {
        { "the title bar", [](auto& w) { return w.width / 2; }, [](auto&) { return 10; } },
        { "the title bar, again", [](auto& w) { return w.width / 2; }, [](auto&) { return 10; } },
        { "the title bar, a third time", [](auto& w) { return w.width / 2; }, [](auto&) { return 10; } },
        { "the title bar, a fourth time", [](auto& w) { return w.width / 2; }, [](auto&) { return 10; } },
        { "the empty module list", [](auto&) { return 90; }, [](auto& w) { return w.height - 40; } },
        { "the page's background", [](auto& w) { return w.width - 40; }, [](auto& w) { return w.height - 40; } },
    };
    for (const auto& spot : spots) {
        click(window->x + spot.x(*window), window->y + spot.y(*window));
        ASSERT_TRUE(session.waitForActiveWindow("Welcome")) << spot.what << ": " << session.activeWindowTitle();
        ASSERT_EQ(session.xdotool("sleep 0.3"), 0);
        auto now = session.windowTitled("Welcome");
        EXPECT_TRUE(now) << "a click on " << spot.what << " hid the window";
        if (!now)
            return;
        // NOTE: the window manager's move starts where Qt last saw the pointer; a press that comes
        // without motion (xdotool's) may move the window by the distance from the last press.
        window = now;
    }
    // The tray icon and its menu are the program's too.
    ASSERT_FALSE(openTrayMenu().empty());
    pressKeys("Escape");
    ASSERT_TRUE(waitUntil([&] { return popUpMenus().empty(); }));
    ASSERT_EQ(session.xdotool("sleep 0.3"), 0);
    EXPECT_TRUE(session.windowTitled("Welcome")) << "the tray menu hid the window";

    auto shownToAScreenReader = [&]() -> std::optional<bool> {
        auto told = accessibleWindowTitled("Welcome");
        return told ? std::optional(told->showing) : std::nullopt;
    };
    EXPECT_EQ(shownToAScreenReader(), true);

    click(window->x + window->width + 100, kFreeY);
    EXPECT_TRUE(waitUntil([&] { return !session.windowTitled("Welcome"); })) << "still shown after a click on another program";
    // Ordered out, not closed: a screen reader still finds it, as not showing.
    EXPECT_TRUE(waitUntil([&] { return shownToAScreenReader() == false; }));
}

TEST_F(DesktopStory, MenusAndOtherProgramsWindowsStayUnderTheTintWithoutARaiseLoop)
{
    settleFirstLaunch(false);
    auto* program = startProgram();
    ASSERT_TRUE(program);
    expectPixel(kFreeX, kFreeY, kDefaultTint);

    // The tray menu, opened after the tint, is tinted too (and still takes the click).
    auto menu = openTrayMenu();
    ASSERT_FALSE(menu.empty());
    auto frame = waitForPopUpMenu();
    ASSERT_TRUE(frame);
    Rgb seen;
    EXPECT_TRUE(waitUntil([&] {
        auto p = session.pixel(frame->x + 4, frame->centerY());
        seen = p.value_or(Rgb {});
        return p && looksTinted(*p);
    })) << "menu " << describe(seen);
    shoot("tray-menu", "tinted");
    pressKeys("Escape");
    ASSERT_TRUE(waitUntil([&] { return popUpMenus().empty(); }));

    // Another program's window mapped after the tint (a green one over the screen, managed by
    // openbox) and raised by the window manager: under the tint.
    const Rgb green { 0, 128, 0 };
    auto* other = startClient("green", { helperPath(), "background", "0,128,0" });
    ASSERT_TRUE(other && other->waitForOutput("mapped"));
    expectPixel(kFreeX, kFreeY, presetOver(4, 0.2, green));
    // A click raises it (through the tint, which lets clicks pass).
    click(kFreeX, kFreeY);
    ASSERT_TRUE(other->waitForOutput("click "));
    ASSERT_EQ(session.xdotool("sleep 0.3"), 0);
    expectPixel(kFreeX, kFreeY, presetOver(4, 0.2, green));

    // One made full screen, which a window manager stacks above its panels: under the tint too,
    // the tray's corner included.
    const Rgb blue { 0, 0, 160 };
    auto* fullScreen = startClient("full-screen", { helperPath(), "background", "0,0,160", "fullscreen" });
    ASSERT_TRUE(fullScreen && fullScreen->waitForOutput("mapped"));
    expectPixel(kFreeX, kFreeY, presetOver(4, 0.2, blue));
    expectPixel(1275, 3, presetOver(4, 0.2, blue));
    fullScreen->terminate();

    // A program that raises itself whenever it is covered: the tint stays over it, and the two do
    // not raise each other without end.
    auto* raiser = startClient("raiser", { helperPath(), "raise-loop", "255,0,0", "400", "300", "200", "200" });
    ASSERT_TRUE(raiser && raiser->waitForOutput("mapped"));
    ASSERT_TRUE(raiser->waitForOutput("raised 1")) << "the tint never covered it";
    ASSERT_EQ(session.xdotool("sleep 3"), 0);
    std::size_t raises = raiser->count("raised ");
    std::printf("figures: a self-raising window raised itself %zu times in about 3 s beside the tint\n", raises);
    EXPECT_LE(raises, 3u * 5 + 2) << "a raise loop";
    raiser->terminate();
    ASSERT_EQ(session.xdotool("sleep 1.5"), 0);
    expectPixel(500, 400, presetOver(4, 0.2, green));

    // Nothing changes on the desktop: the program sleeps.
    long before = wakeUps(*program);
    ASSERT_EQ(session.xdotool("sleep 3"), 0);
    long woken = wakeUps(*program) - before;
    std::printf("figures: wake-ups in 3 s of an idle desktop with the tint up: %ld\n", woken);
    EXPECT_EQ(woken, 0);
}

// Without a compositing manager the overlay cannot be blended, so none is shown: the menu says
// so first, until a compositing manager runs.
TEST_F(DesktopStory, WithoutACompositingManagerTheMenusFirstLineSaysTheTintCannotShow)
{
    ASSERT_TRUE(session.stopCompositor());
    settleFirstLaunch(false);
    ASSERT_TRUE(startProgram());
    expectPixel(kFreeX, kFreeY, kWhite);
    auto menu = openTrayMenu();
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu[0].name, kNoCompositorLine) << describe(menu);
    shoot("tray-menu", "no-compositing-manager");
    pressKeys("Escape");
    ASSERT_TRUE(waitUntil([&] { return popUpMenus().empty(); }));

    ASSERT_TRUE(session.startCompositor());
    expectPixel(kFreeX, kFreeY, kDefaultTint);
    menu = openTrayMenu();
    ASSERT_FALSE(menu.empty());
    EXPECT_NE(menu[0].name, kNoCompositorLine) << describe(menu);
    pressKeys("Escape");
}

}
