// A real window on a private display: what the views drew is on screen, real input reaches them,
// the drawn title bar and buttons do what they say, with and without a window manager.

#include "DesktopSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

using namespace dw::desktop;

namespace {

// What the probe's interface file lays out on a 1280 × 800 screen: a window whose frame is
// (100, 200, 400, 322) bottom up, so its top left is at (100, 278) on screen; the view of the
// probe's colour covers x 120…319, y 480…579; the standard buttons sit in the top 22 pixels.
constexpr Rgb kViewColor { 51, 102, 204 };
constexpr Rgb kWindowBackground { 237, 237, 237 };
constexpr int kViewX = 220, kViewY = 530;
constexpr int kCloseX = 114, kMinimizeX = 134, kZoomX = 154, kButtonY = 289;

struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = false, key = false, miniaturized = false;
    friend bool operator==(const Frame&, const Frame&) = default;
};

std::string describe(const Frame& f)
{
    std::ostringstream out;
    out << f.x << " " << f.y << " " << f.width << " " << f.height << " visible " << f.visible << " key " << f.key << " miniaturized " << f.miniaturized;
    return out.str();
}

double unixNanoseconds()
{
    return std::chrono::duration<double, std::nano>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class WindowDisplayTest : public DisplayTest {
protected:
    // The probe's window on screen, over the white background, with a window manager or none.
    void openWindow(bool withWindowManager = false)
    {
        ASSERT_TRUE(session.startCompositor());
        ASSERT_TRUE(session.startBackground());
        if (withWindowManager) {
            ASSERT_TRUE(session.startWindowManager());
        }
        probe = session.startWindowProbe();
        ASSERT_TRUE(probe);
        ASSERT_TRUE(probe->send("open"));
        ASSERT_TRUE(probe->waitForOutput("probe: opened")) << probe->output();
        expectPixel(kViewX, kViewY, kViewColor);
        // Input before the window manager has taken the window on would go astray.
        if (withWindowManager) {
            ASSERT_TRUE(session.waitForActiveWindow("Probe")) << session.activeWindowTitle();
        }
    }

    // The window's frame and state as the program sees them now.
    Frame frame()
    {
        std::size_t before = probe->count("probe: frame ");
        probe->send("frame");
        if (!probe->waitForOutput("probe: frame ", kPatience, before + 1))
            return {};
        std::string all = probe->output();
        std::istringstream line(all.substr(all.rfind("probe: frame ") + 13));
        Frame f;
        std::string word;
        line >> f.x >> f.y >> f.width >> f.height >> word >> f.visible >> word >> f.key >> word >> f.miniaturized;
        return f;
    }

    // Waits, querying the program, until its window's frame is `expected` in position and size.
    bool waitForFrame(int x, int y, int width, int height, Frame* seen)
    {
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        do {
            *seen = frame();
            if (seen->x == x && seen->y == y && seen->width == width && seen->height == height)
                return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    int xdotool(const std::string& arguments)
    {
        std::vector<std::string> argv = { "xdotool" };
        std::istringstream words(arguments);
        for (std::string word; words >> word;)
            argv.push_back(word);
        return session.run(argv);
    }

    // Presses at (x, y), moves the pointer by (dx, dy) and lets go. The first step is repeated
    // until the window follows at all; a window manager that has only just started may not take
    // the first press it is handed, so the press is tried again after a while.
    void drag(int x, int y, int dx, int dy, Frame expected)
    {
        Frame start = frame(), seen = start;
        for (int attempt = 0; attempt < 3 && seen == start; ++attempt) {
            ASSERT_EQ(xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1"), 0);
            auto deadline = std::chrono::steady_clock::now() + 2s;
            for (int i = 0; (seen = frame()) == start && std::chrono::steady_clock::now() < deadline; ++i)
                xdotool("mousemove " + std::to_string(x + dx / 2 + i % 2) + " " + std::to_string(y + dy / 2));
            if (seen == start) {
                ASSERT_EQ(xdotool("mouseup 1"), 0);
            }
        }
        ASSERT_NE(seen, start) << "the window did not follow the pointer";
        ASSERT_EQ(xdotool("mousemove " + std::to_string(x + dx) + " " + std::to_string(y + dy)), 0);
        EXPECT_TRUE(waitForFrame(expected.x, expected.y, expected.width, expected.height, &seen)) << describe(seen);
        ASSERT_EQ(xdotool("mouseup 1"), 0);
        EXPECT_TRUE(waitForFrame(expected.x, expected.y, expected.width, expected.height, &seen)) << describe(seen);
    }

    Process* probe = nullptr;
};

const Frame kOpened { 100, 200, 400, 322, true, true, false };

TEST_F(WindowDisplayTest, TheWindowShowsWhatItsViewsDrew)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    // The view's corners, the window around it and the drawn close button.
    expectPixel(120, 480, kViewColor);
    expectPixel(319, 579, kViewColor);
    expectPixel(119, 530, kWindowBackground);
    expectPixel(320, 530, kWindowBackground);
    expectPixel(101, 598, kWindowBackground);
    expectPixel(kCloseX, kButtonY, { 255, 94, 87 });
    EXPECT_EQ(frame(), kOpened);
}

TEST_F(WindowDisplayTest, RealInputReachesTheViewUnderItInItsOwnCoordinates)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    // NOTE: points are the centres of the pixels clicked; without a window manager keys go to the
    // window under the pointer, which the clicks leave over the view.
    const std::pair<std::string, std::string> cases[] = {
        { "mousemove 150 500 click 1", "mouseDown at 30.5 79.5 clicks 1 flags 0" },
        { "mousemove 150 500 click 1", "mouseUp at 30.5 79.5" },
        { "mousemove 120 579 click 1", "mouseDown at 0.5 0.5 clicks 1" },
        { "mousemove 319 480 click 1", "mouseDown at 199.5 99.5 clicks 1" },
        { "mousemove 200 520 click --repeat 2 --delay 50 1", "mouseDown at 80.5 59.5 clicks 2" },
        { "mousemove 150 500 click 3", "rightMouseDown at 30.5 79.5 clicks 1 flags 0" },
        { "mousemove 150 500 click 3", "rightMouseUp at 30.5 79.5" },
        { "mousemove 250 500 keydown shift click 1 keyup shift", "mouseDown at 130.5 79.5 clicks 1 flags 131072" },
        { "mousemove 150 560 keydown ctrl click 1 keyup ctrl", "mouseDown at 30.5 19.5 clicks 1 flags 262144" },
        { "mousemove 150 500 click 4", "scrollWheel 0.0 30.0 flags 0" },
        { "mousemove 150 500 click 5", "scrollWheel 0.0 -30.0 flags 0" },
        { "key a", "keyDown 'a' flags 0 code 0" },
        { "key shift+b", "keyDown 'B' flags 131072" },
    };
    for (const auto& [input, seen] : cases) {
        SCOPED_TRACE(input);
        std::string line = "probe: " + seen;
        std::size_t before = probe->count(line);
        ASSERT_EQ(xdotool(input), 0);
        EXPECT_TRUE(probe->waitForOutput(line, kPatience, before + 1)) << probe->output();
    }
    // Outside the view nothing reaches it.
    std::size_t presses = probe->count("probe: mouseDown");
    ASSERT_EQ(xdotool("mousemove 400 400 click 1"), 0);
    EXPECT_EQ(frame().visible, true);
    EXPECT_EQ(probe->count("probe: mouseDown"), presses);
}

TEST_F(WindowDisplayTest, EachKeyReachesTheViewWithThePlatformsKeyCode)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_EQ(xdotool("mousemove 150 500"), 0);
    // What xdotool types, and the end of the line the view logs: characters, flags, key code.
    const std::pair<std::string, std::string> cases[] = {
        { "a", "'a' flags 0 code 0" },
        { "shift+a", "'A' flags 131072 code 0" },
        { "w", "'w' flags 0 code 13" },
        { "5", "'5' flags 0 code 23" },
        { "apostrophe", "''' flags 0 code 39" },
        { "Tab", "flags 0 code 48" },
        { "shift+Tab", "flags 131072 code 48" },
        { "Return", "flags 0 code 36" },
        { "KP_Enter", "flags 0 code 76" },
        { "Escape", "flags 0 code 53" },
        { "space", "' ' flags 0 code 49" },
        { "BackSpace", "flags 0 code 51" },
        { "Delete", "flags 0 code 117" },
        { "Left", "'' flags 0 code 123" },
        { "Right", "'' flags 0 code 124" },
        { "Down", "'' flags 0 code 125" },
        { "Up", "'' flags 0 code 126" },
        { "Home", "flags 0 code 115" },
        { "End", "flags 0 code 119" },
        { "Prior", "flags 0 code 116" },
        { "Next", "flags 0 code 121" },
        { "F1", "flags 0 code 122" },
        { "F12", "flags 0 code 111" },
        { "ctrl+w", "flags 262144 code 13" },
        { "alt+x", "flags 524288 code 7" },
    };
    for (const auto& [key, seen] : cases) {
        SCOPED_TRACE(key);
        std::size_t before = probe->count(seen);
        ASSERT_EQ(xdotool("key " + key), 0);
        EXPECT_TRUE(probe->waitForOutput(seen, kPatience, before + 1)) << probe->output();
    }
}

TEST_F(WindowDisplayTest, TheCloseButtonClosesTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_EQ(xdotool("mousemove " + std::to_string(kCloseX) + " " + std::to_string(kButtonY) + " click 1"), 0);
    EXPECT_TRUE(probe->waitForOutput("probe: should close")) << probe->output();
    expectPixel(kViewX, kViewY, kWhite);
    Frame closed = kOpened;
    closed.visible = closed.key = false;
    EXPECT_EQ(frame(), closed);
}

TEST_F(WindowDisplayTest, ABurstOfRedrawRequestsInOneTurnPaintsOnce)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    ASSERT_TRUE(probe->send("burst 100"));
    EXPECT_TRUE(probe->waitForOutput("probe: burst ")) << probe->output();
    EXPECT_EQ(probe->count("probe: burst drew 1 painted 1"), 1u) << probe->output();
    expectPixel(kViewX, kViewY, kViewColor);
}

class WindowManagerTest : public WindowDisplayTest, public ::testing::WithParamInterface<bool> { };

// Without a window manager, the window moves itself.
TEST_F(WindowDisplayTest, DraggingTheTitleBarMovesTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    Frame moved = kOpened;
    moved.x += 100;
    moved.y -= 60;
    ASSERT_NO_FATAL_FAILURE(drag(300, 290, 100, 60, moved));
    expectPixel(kViewX + 100, kViewY + 60, kViewColor);
    expectPixel(150, 300, kWhite);
    EXPECT_EQ(frame(), moved);
}

TEST_P(WindowManagerTest, DraggingAnEdgeResizesTheWindowDownToItsMinimumSize)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(GetParam()));
    Frame wider = kOpened;
    wider.width = 500;
    ASSERT_NO_FATAL_FAILURE(drag(498, 430, 100, 0, wider));
    expectPixel(595, 430, kWindowBackground);
    // The content follows: the view keeps its place at the bottom left.
    expectPixel(kViewX, kViewY, kViewColor);

    Frame narrowest = wider;
    narrowest.width = 200;
    ASSERT_NO_FATAL_FAILURE(drag(598, 430, -400, 0, narrowest));
    expectPixel(350, 430, kWhite);
}

TEST_P(WindowManagerTest, ZoomFillsTheScreenAndGoesBackAndMinimiseTakesTheWindowAway)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(GetParam()));
    Frame seen;
    auto click = [&](int x, int y) { return xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"); };
    ASSERT_EQ(click(kZoomX, kButtonY), 0);
    EXPECT_TRUE(waitForFrame(0, 0, 1280, 800, &seen)) << describe(seen);
    expectPixel(1270, 790, kWindowBackground);
    // The zoomed window's zoom button sits near the screen's top left now.
    ASSERT_EQ(click(kZoomX - 100, kButtonY - 278), 0);
    EXPECT_TRUE(waitForFrame(100, 200, 400, 322, &seen)) << describe(seen);
    expectPixel(1270, 790, kWhite);

    ASSERT_EQ(click(kMinimizeX, kButtonY), 0);
    expectPixel(kViewX, kViewY, kWhite);
    Frame minimized = kOpened;
    minimized.visible = minimized.key = false;
    minimized.miniaturized = true;
    EXPECT_EQ(frame(), minimized);
}

INSTANTIATE_TEST_SUITE_P(Desktop, WindowManagerTest, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? "UnderOpenbox" : "WithoutAWindowManager"; });

TEST_F(WindowDisplayTest, KeyStatusFollowsTheRealFocus)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(true));
    Frame seen;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!(seen = frame()).key && std::chrono::steady_clock::now() < deadline) { }
    ASSERT_TRUE(seen.key) << describe(seen);

    // The background is another window: openbox gives it the focus (and raises it over ours).
    ASSERT_EQ(xdotool("mousemove 900 400 click 1"), 0);
    EXPECT_TRUE(probe->waitForOutput("probe: resigned key")) << probe->output();
    EXPECT_FALSE(frame().key);

    ASSERT_EQ(xdotool("search --name ^Probe$ windowactivate"), 0);
    deadline = std::chrono::steady_clock::now() + kPatience;
    while (!(seen = frame()).key && std::chrono::steady_clock::now() < deadline) { }
    EXPECT_TRUE(seen.key) << describe(seen);
}

// A press and release on the title bar (no move) is the window manager's move that never moved:
// its grab takes the focus for a moment, and the window stays key.
TEST_F(WindowDisplayTest, AClickOnTheTitleBarUnderOpenboxLeavesTheWindowKey)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(true));
    ASSERT_TRUE(waitUntil([&] { return frame().key; }));
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(xdotool("mousemove 300 289 click 1"), 0);
        // Whatever the grab does to the focus has happened once the window manager is active on it again.
        ASSERT_TRUE(session.waitForActiveWindow("Probe")) << session.activeWindowTitle();
        ASSERT_EQ(xdotool("sleep 0.3"), 0);
        Frame seen = frame();
        EXPECT_TRUE(seen.key && seen.visible) << "click " << i + 1 << ": " << describe(seen);
    }
    EXPECT_EQ(probe->count("probe: resigned key"), 0u) << probe->output();
}

// Not a goal check: loose bounds that catch a window that is slow or heavy beyond doubt; the
// measured values are printed.
TEST_F(WindowDisplayTest, TheFirstFrameIsOnScreenSoonAndTheProgramStaysSmall)
{
    ASSERT_TRUE(session.startCompositor());
    ASSERT_TRUE(session.startBackground());
    probe = session.startWindowProbe();
    ASSERT_TRUE(probe);
    char start[32];
    std::snprintf(start, sizeof start, "%.0f", unixNanoseconds());
    auto* watcher = session.startClient("wait-pixel",
        { helperPath(), "wait-pixel", std::to_string(kViewX), std::to_string(kViewY), "51,102,204", "2", start });
    ASSERT_TRUE(watcher);
    ASSERT_TRUE(probe->send("open"));
    ASSERT_TRUE(watcher->waitForOutput("pixel after")) << watcher->output();
    double milliseconds = std::stod(watcher->output().substr(watcher->output().find("pixel after") + 12));

    std::ifstream status("/proc/" + std::to_string(probe->pid()) + "/status");
    long residentKilobytes = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            residentKilobytes = std::stol(line.substr(6));
    }
    std::printf("first frame on screen after %.1f ms; resident memory %.1f MB\n", milliseconds, residentKilobytes / 1024.0);
    RecordProperty("firstFrameMilliseconds", std::to_string(milliseconds));
    RecordProperty("residentKilobytes", std::to_string(residentKilobytes));
    EXPECT_LT(milliseconds, 1000);
    EXPECT_GT(residentKilobytes, 0);
    EXPECT_LT(residentKilobytes, 100 * 1024);
}

}
