// The tint on Wayland compositors: native overlays on sway's layer shell, per-pixel-alpha X
// overlays on mutter, and no overlay (with the log line) where neither can be shown safely.
#include "WaylandSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

using namespace dw::desktop;
using Compositor = WaylandSession::Compositor;

namespace {

constexpr double kBlue[] = { 0.1686, 0.5176, 0.8235 };
constexpr Rgb kOpaqueBlue { 43, 132, 210 };
// sway's own background where no window is (measured).
constexpr Rgb kSwayBackground { 63, 63, 63 };
constexpr const char* kNoTintLine = "No tint on this desktop: This desktop cannot show the tint";

Rgb tinted(double alpha, const Rgb& over = kWhite)
{
    return blend(kBlue[0], kBlue[1], kBlue[2], alpha, over);
}

long statusField(pid_t pid, const std::string& key, bool allThreads)
{
    std::vector<std::filesystem::path> files;
    if (allThreads) {
        for (auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
            files.push_back(task.path() / "status");
    } else {
        files.push_back("/proc/" + std::to_string(pid) + "/status");
    }
    long sum = 0;
    for (auto& file : files) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with(key + ":"))
                sum += std::stol(line.substr(key.size() + 1));
        }
    }
    return sum;
}

long wakeUps(const Process& process)
{
    return statusField(process.pid(), "voluntary_ctxt_switches", true) + statusField(process.pid(), "nonvoluntary_ctxt_switches", true);
}

// Commits of surfaces on the program's own Wayland connection, from WAYLAND_DEBUG's trace.
std::size_t commits(const Process& process)
{
    std::istringstream lines(process.output());
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("-> wl_surface@") != std::string::npos && line.find(".commit()") != std::string::npos)
            ++count;
    }
    return count;
}

class WaylandDisplayTest : public ::testing::Test {
protected:
    void start(Compositor compositor, int width = 1280, int height = 800)
    {
        if (!WaylandSession::isInstalled(compositor))
            GTEST_SKIP() << "the compositor's package is not installed (scripts/install-deps installs it)";
        session = std::make_unique<WaylandSession>(compositor, width, height);
        ASSERT_TRUE(session->isRunning()) << session->failure();
    }

    void expectCleanQuit(Process& process)
    {
        process.terminate();
        auto status = process.waitForExit();
        EXPECT_EQ(status, 0) << process.output();
    }

    // Starts the program and waits until the point 300,500 changes from what it showed before:
    // the tint is up. None when it does not start or the point never changes.
    Process* startProgramAndWaitForTint(const std::vector<std::string>& extraEnvironment = {})
    {
        auto background = session->pixel(300, 500);
        if (!background)
            return nullptr;
        auto* program = session->startProgram(true, extraEnvironment);
        if (!program)
            return nullptr;
        bool tinted = waitUntil([&] { auto p = session->pixel(300, 500); return p && !isClose(*p, *background, 2); });
        EXPECT_TRUE(tinted) << program->output();
        return tinted ? program : nullptr;
    }

    std::unique_ptr<WaylandSession> session;
};

TEST_F(WaylandDisplayTest, OnSwayTheLayerSurfaceTintsEveryPixelLetsClicksThroughAndStaysAboveAFullscreenWindow)
{
    ASSERT_NO_FATAL_FAILURE(start(Compositor::Sway));
    if (IsSkipped())
        return;
    auto* window = session->startWhiteWindow(true);
    ASSERT_TRUE(window);
    ASSERT_TRUE(session->waitForPixel(100, 700, kWhite));
    auto* program = session->startProgram();
    ASSERT_TRUE(program);
    Rgb seen;
    EXPECT_TRUE(session->waitForPixel(100, 700, tinted(0.2), 2, &seen)) << describe(seen) << program->output();
    EXPECT_TRUE(session->waitForPixel(1279, 0, tinted(0.2), 2, &seen)) << describe(seen);

    ASSERT_TRUE(session->click(640, 400, 10));
    EXPECT_TRUE(window->waitForOutput("click 10")) << window->output();
    EXPECT_EQ(window->count("click "), 10u);

    // A window raised to full screen afresh stays beneath.
    auto* second = session->startWhiteWindow(true);
    ASSERT_TRUE(second);
    EXPECT_TRUE(session->waitForPixel(100, 700, tinted(0.2), 2, &seen)) << describe(seen);
    EXPECT_EQ(program->output().find("No tint"), std::string::npos) << program->output();
    expectCleanQuit(*program);
}

TEST_F(WaylandDisplayTest, OnSwayAnOutputAddedWhileRunningIsTintedAndScreensAreNamedByMakeAndModel)
{
    ASSERT_NO_FATAL_FAILURE(start(Compositor::Sway));
    if (IsSkipped())
        return;
    // Without a tray the main window opens at start, over the first output: tinted too.
    auto* program = startProgramAndWaitForTint();
    ASSERT_TRUE(program);
    Rgb seen;

    // sway lays a new output to the right of the first.
    ASSERT_TRUE(session->swaymsg({ "create_output" }));
    EXPECT_TRUE(session->waitForPixel(1280 + 100, 100, tinted(0.2, kSwayBackground), 2, &seen)) << describe(seen) << program->output();
    expectCleanQuit(*program);

    auto* probe = session->startProbe({});
    ASSERT_TRUE(probe);
    probe->send("screens");
    ASSERT_TRUE(probe->waitForOutput("probe: screen 1 "));
    EXPECT_EQ(probe->count("name headless headless"), 2u) << probe->output();
    expectCleanQuit(*probe);
}

TEST_F(WaylandDisplayTest, OnSwayAFadeCommitsOncePerLevelAndMemoryStaysFlatWithFourLargeOutputs)
{
    ASSERT_NO_FATAL_FAILURE(start(Compositor::Sway));
    if (IsSkipped())
        return;
    auto* probe = session->startProbe({ "--alpha", "0.2" }, { "WAYLAND_DEBUG=client" });
    ASSERT_TRUE(probe);
    Rgb seen;
    // The fade's count begins once the tint is on screen (the surface's first commits are done).
    ASSERT_TRUE(session->waitForPixel(300, 500, tinted(0.2, kSwayBackground), 2, &seen)) << describe(seen);
    std::size_t before = commits(*probe);
    // Over four seconds, a level every 39 ms: a fade keeps its time and skips the levels it is late
    // for, and a machine busy on every core kept 44 of 102 at a level every 10 ms, not most.
    probe->send("fade 0.6 4");
    ASSERT_TRUE(probe->waitForOutput("probe: faded to 0.60"));
    std::size_t during = commits(*probe) - before;
    // 0.2 to 0.6 of 255 is levels 51 to 153: 102 steps, each one commit of the one surface.
    std::printf("figures: a fade over 102 levels made %zu commits\n", during);
    EXPECT_LE(during, 102u);
    EXPECT_GE(during, 90u) << "levels skipped";
    long small = statusField(probe->pid(), "VmRSS", false);
    expectCleanQuit(*probe);

    ASSERT_TRUE(session->swaymsg({ "output", "HEADLESS-1", "mode", "3840x2160" }));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(session->swaymsg({ "create_output" }));
    for (const char* name : { "HEADLESS-2", "HEADLESS-3", "HEADLESS-4" })
        ASSERT_TRUE(session->swaymsg({ "output", name, "mode", "3840x2160" }));
    auto background = session->pixel(3 * 3840 + 100, 100);
    ASSERT_TRUE(background);
    auto* big = session->startProbe({ "--alpha", "0.2" });
    ASSERT_TRUE(big);
    ASSERT_TRUE(big->waitForOutput("probe: ready with 4 panels")) << big->output();
    ASSERT_TRUE(session->waitForPixel(3 * 3840 + 100, 100, tinted(0.2, *background), 2, &seen)) << describe(seen);
    // A moment after its tint the program builds its font database, which the first probe had
    // done during its fade: the two are compared once the second has too.
    long large = 0;
    bool flat = waitUntil([&] {
        large = statusField(big->pid(), "VmRSS", false);
        return std::abs(large - small) < 1024;
    });
    std::printf("figures: resident memory %ld kB on one 1280 x 800 output, %ld kB on four 3840 x 2160\n", small, large);
#ifndef DW_SANITIZED
    // (The sanitizers' quarantine of freed memory makes resident memory say nothing of the overlays.)
    EXPECT_TRUE(flat) << small << " kB against " << large << " kB";
#else
    (void)flat;
#endif
    expectCleanQuit(*big);
}

TEST_F(WaylandDisplayTest, OnSwayANewColourIsShownAtOnceAndPanelsOrderedOutLeaveTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(start(Compositor::Sway));
    if (IsSkipped())
        return;
    auto* probe = session->startProbe({ "--alpha", "0.5" });
    ASSERT_TRUE(probe);
    Rgb seen;
    // Away from the pointer, which a new seat shows near the top left.
    ASSERT_TRUE(session->waitForPixel(300, 500, blend(kBlue[0], kBlue[1], kBlue[2], 0.5, kSwayBackground), 2, &seen))
        << describe(seen) << " " << session->screenshot("tint");
    // Each colour is a pool of its own; the ones before go once the compositor gives their buffers back.
    for (int i = 0; i < 20; ++i)
        probe->send(i % 2 ? "color 0,0,1" : "color 1,0,0");
    probe->send("color 0,1,0");
    ASSERT_TRUE(probe->waitForOutput("probe: color 0,1,0"));
    EXPECT_TRUE(session->waitForPixel(300, 500, blend(0, 1, 0, 0.5, kSwayBackground), 2, &seen)) << describe(seen);
    probe->send("hide");
    EXPECT_TRUE(session->waitForPixel(300, 500, kSwayBackground, 2, &seen)) << describe(seen);
    probe->send("alpha 0.3");
    ASSERT_TRUE(probe->waitForOutput("probe: alpha 0.30"));
    EXPECT_TRUE(isClose(session->pixel(300, 500).value_or(Rgb {}), kSwayBackground, 2));
    probe->send("quit");
    EXPECT_EQ(probe->waitForExit(), 0) << probe->output();
}

TEST_F(WaylandDisplayTest, OnSwayTheIdleProgramDoesNotWakeFor30Seconds)
{
    ASSERT_NO_FATAL_FAILURE(start(Compositor::Sway));
    if (IsSkipped())
        return;
    auto* program = startProgramAndWaitForTint();
    ASSERT_TRUE(program);
    // Let the start settle (the bus look-ups, the first frame's answers).
    std::this_thread::sleep_for(std::chrono::seconds(2));
    long before = wakeUps(*program);
    std::this_thread::sleep_for(std::chrono::seconds(30));
    long woken = wakeUps(*program) - before;
    std::printf("figures: %ld wake-ups of all threads in 30 s idle\n", woken);
    EXPECT_EQ(woken, 0);
    expectCleanQuit(*program);
}

TEST_F(WaylandDisplayTest, OnSwayTheTintTakenDownForSleepComesBackAtWake)
{
    ASSERT_NO_FATAL_FAILURE(start(Compositor::Sway));
    if (IsSkipped())
        return;
    // A private system bus with a stand-in for logind (beside an X server this test does not use).
    DesktopSession bus;
    ASSERT_TRUE(bus.isRunning() && bus.startSystemBus());
    auto* logind = bus.startClient("logind", { helperPath(), "logind" }, true);
    ASSERT_TRUE(logind && logind->waitForOutput("owned")) << (logind ? logind->output() : "");
    for (auto& entry : bus.environment()) {
        if (entry.starts_with("DBUS_SYSTEM_BUS_ADDRESS="))
            session->useSystemBus(entry.substr(entry.find('=') + 1));
    }
    // A second output that no window covers (the main window opens over the first).
    ASSERT_TRUE(session->swaymsg({ "create_output" }));
    ASSERT_TRUE(session->waitForPixel(1280 + 100, 100, kSwayBackground));
    auto* program = session->startProgram();
    ASSERT_TRUE(program);
    Rgb seen;
    ASSERT_TRUE(session->waitForPixel(1280 + 100, 100, tinted(0.2, kSwayBackground), 2, &seen)) << describe(seen) << program->output();
    // The program joins the bus after its first frame: logind says it until the tint goes.
    bool down = false;
    for (int attempt = 0; attempt < 10 && !down; ++attempt) {
        logind->send("sleep");
        down = waitUntil([&] { auto p = session->pixel(1280 + 100, 100); return p && isClose(*p, kSwayBackground, 2); }, std::chrono::seconds(1));
    }
    EXPECT_TRUE(down) << "the tint stayed up for sleep: " << program->output();
    logind->send("wake");
    EXPECT_TRUE(session->waitForPixel(1280 + 100, 100, tinted(0.2, kSwayBackground), 2, &seen)) << describe(seen) << program->output();
    expectCleanQuit(*program);
}

TEST_F(WaylandDisplayTest, WhenSwayGoesAwayTheProgramEndsPlainly)
{
    ASSERT_NO_FATAL_FAILURE(start(Compositor::Sway));
    if (IsSkipped())
        return;
    // Qt (or our connection) ends the program from deep inside: what a leak check says then means nothing.
    auto* program = startProgramAndWaitForTint({ "ASAN_OPTIONS=detect_leaks=0" });
    ASSERT_TRUE(program);
    session->stopCompositor();
    auto status = program->waitForExit();
    ASSERT_TRUE(status) << program->output();
    EXPECT_LT(*status, 128) << "ended by a signal: " << program->output();
    auto log = program->output();
    EXPECT_TRUE(log.find("The connection to the Wayland compositor is lost") != std::string::npos
        || log.find("The connection to the X server is lost") != std::string::npos) << log;
}

TEST_F(WaylandDisplayTest, OnSwaysXWaylandWithTheX11PathForcedNoOpaquePixelEverShows)
{
    ASSERT_NO_FATAL_FAILURE(start(Compositor::Sway));
    if (IsSkipped())
        return;
    auto* window = session->startWhiteWindow(true);
    ASSERT_TRUE(window);
    auto* program = session->startProgram(false);
    ASSERT_TRUE(program);
    ASSERT_TRUE(program->waitForOutput(kNoTintLine)) << program->output();
    EXPECT_NE(program->output().find("its compositor (wlroots wm) cannot be reached (WAYLAND_DISPLAY is not set)"), std::string::npos) << program->output();
    // Looked at over the program's start and after it: never the tint's solid colour.
    for (int i = 0; i < 10; ++i) {
        auto seen = session->pixel(100, 700);
        ASSERT_TRUE(seen);
        EXPECT_FALSE(isClose(*seen, kOpaqueBlue, 8)) << describe(*seen);
        EXPECT_TRUE(isClose(*seen, kWhite, 2)) << describe(*seen);
    }
    ASSERT_TRUE(session->click(640, 400, 10));
    EXPECT_TRUE(window->waitForOutput("click 10")) << window->output();
    EXPECT_EQ(program->count(kNoTintLine), 1u);
    expectCleanQuit(*program);
}

TEST_F(WaylandDisplayTest, OnWestonNoOverlayShowsAndTheLogSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(start(Compositor::Weston));
    if (IsSkipped())
        return;
    auto* window = session->startWhiteWindow();
    ASSERT_TRUE(window);
    // weston lays a new window out at the top left, under its panel.
    ASSERT_TRUE(session->waitForPixel(300, 300, kWhite));
    auto* program = session->startProgram();
    ASSERT_TRUE(program);
    ASSERT_TRUE(program->waitForOutput(kNoTintLine)) << program->output();
    EXPECT_NE(program->output().find("its compositor (Weston WM) offers no layer shell"), std::string::npos) << program->output();
    // Without a tray the main window opens somewhere over the white one: an overlay would change
    // every point, so some stay white, and none shows the tint's solid colour.
    for (int look = 0; look < 5; ++look) {
        int white = 0;
        for (auto [x, y] : std::initializer_list<std::pair<int, int>> { { 150, 150 }, { 700, 150 }, { 150, 550 }, { 700, 550 }, { 400, 300 } }) {
            auto seen = session->pixel(x, y);
            ASSERT_TRUE(seen);
            EXPECT_FALSE(isClose(*seen, kOpaqueBlue, 8)) << describe(*seen);
            white += isClose(*seen, kWhite, 2);
        }
        EXPECT_GT(white, 0) << session->screenshot("weston");
    }
    expectCleanQuit(*program);
}

TEST_F(WaylandDisplayTest, OnMutterThePerPixelAlphaOverlayBlendsLetsClicksThroughAndStaysAboveAFullscreenWindow)
{
    ASSERT_NO_FATAL_FAILURE(start(Compositor::Mutter, 800, 600));
    if (IsSkipped())
        return;
    auto* window = session->startWhiteWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(session->waitForPixel(400, 300, kWhite));
    auto* program = session->startProgram();
    ASSERT_TRUE(program);
    // Without a tray the main window opens at start, in the middle of the screen: out of the way.
    ASSERT_TRUE(session->unmapProgramWindow("(Welcome|Preferences|About)")) << program->output();
    Rgb seen;
    EXPECT_TRUE(session->waitForPixel(400, 300, tinted(0.2), 2, &seen)) << describe(seen) << program->output();
    ASSERT_TRUE(session->click(400, 300, 10));
    EXPECT_TRUE(window->waitForOutput("click 10")) << window->output();
    // A window made full screen afterwards stays beneath.
    auto* fullscreen = session->startWhiteWindow(true);
    ASSERT_TRUE(fullscreen);
    EXPECT_TRUE(session->waitForPixel(400, 300, tinted(0.2), 2, &seen)) << describe(seen);
    EXPECT_TRUE(session->waitForPixel(20, 580, tinted(0.2), 2, &seen)) << describe(seen);
    EXPECT_EQ(program->output().find("No tint"), std::string::npos) << program->output();
    expectCleanQuit(*program);
}

}

namespace {

TEST(WaylandOnX11Test, AStrayWaylandDisplayOnARealXServerKeepsTheX11Overlays)
{
    if (!desktopToolsAvailable())
        GTEST_SKIP() << "the desktop tools are not installed";
    DesktopSession session;
    ASSERT_TRUE(session.isRunning());
    ASSERT_TRUE(session.startCompositor());
    ASSERT_TRUE(session.startBackground());
    auto* probe = session.startProbe({}, { "WAYLAND_DISPLAY=/nonexistent/wayland-0", "XDG_SESSION_TYPE=wayland" });
    ASSERT_TRUE(probe);
    Rgb seen;
    EXPECT_TRUE(session.waitForPixel(640, 400, tinted(0.2), 2, &seen)) << describe(seen) << probe->output();
    EXPECT_EQ(probe->output().find("No tint"), std::string::npos) << probe->output();
    probe->send("quit");
    EXPECT_EQ(probe->waitForExit(), 0) << probe->output();
}

}
