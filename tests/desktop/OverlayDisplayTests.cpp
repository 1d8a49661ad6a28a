#include "DesktopSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace dw::desktop;

namespace {

// The blue and red presets.
constexpr double kBlue[] = { 0.1686, 0.5176, 0.8235 };
constexpr double kRed[] = { 0.9448, 0.2431, 0.2577 };
constexpr const char* kNoCompositorLine = "No compositing manager is running";

Rgb tinted(const double (&tint)[3], double alpha)
{
    return blend(tint[0], tint[1], tint[2], alpha, kWhite);
}

// The sum of a field ("VmRSS", "voluntary_ctxt_switches", ...) over the status files given.
long statusSum(const std::vector<std::filesystem::path>& files, const std::vector<std::string>& keys)
{
    long sum = 0;
    for (auto& file : files) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string key;
            long value = 0;
            if (words >> key >> value && std::find(keys.begin(), keys.end(), key.substr(0, key.size() - 1)) != keys.end())
                sum += value;
        }
    }
    return sum;
}

[[maybe_unused]] long residentKilobytes(const Process& process)
{
    return statusSum({ "/proc/" + std::to_string(process.pid()) + "/status" }, { "VmRSS" });
}

// Voluntary and involuntary context switches of all the process's threads: its wake-ups.
long wakeUps(const Process& process)
{
    std::vector<std::filesystem::path> threads;
    for (auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(process.pid()) + "/task"))
        threads.push_back(task.path() / "status");
    return statusSum(threads, { "voluntary_ctxt_switches", "nonvoluntary_ctxt_switches" });
}

class OverlayDisplayTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(session.startBackground());
    }

    void expectCleanQuit(Process& probe)
    {
        probe.send("quit");
        EXPECT_EQ(probe.waitForExit(), 0) << probe.output();
    }
};

TEST_F(OverlayDisplayTest, TintCoversTheScreenBlendedAndClicksPassThrough)
{
    ASSERT_TRUE(session.startCompositor());
    auto* probe = session.startProbe();
    ASSERT_TRUE(probe);

    for (auto [x, y] : { std::pair { 640, 400 }, { 0, 0 }, { 1279, 799 } })
        expectPixel(x, y, tinted(kBlue, 0.2));
    EXPECT_EQ(probe->count(kNoCompositorLine), 0u);
    expectClickReachesBackground(640, 400);
    expectCleanQuit(*probe);
    expectPixel(640, 400, kWhite);
}

TEST_F(OverlayDisplayTest, OpacityFollowsEveryChange)
{
    ASSERT_TRUE(session.startCompositor());
    auto* probe = session.startProbe({ "--color", "0.9448,0.2431,0.2577", "--alpha", "0.5" });
    ASSERT_TRUE(probe);
    expectPixel(640, 400, tinted(kRed, 0.5));

    probe->send("fade 0.8 0.3");
    ASSERT_TRUE(probe->waitForOutput("probe: faded to 0.80"));
    expectPixel(640, 400, tinted(kRed, 0.8));

    // Fully transparent: still ordered front, still click-through.
    probe->send("alpha 0");
    expectPixel(640, 400, kWhite);
    expectClickReachesBackground(640, 400);
    expectCleanQuit(*probe);
}

TEST_F(OverlayDisplayTest, OnAHighDensityScreenTheTintStillCoversAllOfIt)
{
    // Qt then counts the 1280 x 800 screen as 640 x 400 device-independent pixels.
    ASSERT_EQ(session.run({ "sh", "-c", "echo 'Xft.dpi: 192' | xrdb -merge" }), 0);
    ASSERT_TRUE(session.startCompositor());
    auto* probe = session.startProbe();
    ASSERT_TRUE(probe);
    for (auto [x, y] : { std::pair { 0, 0 }, { 640, 400 }, { 1279, 799 } })
        expectPixel(x, y, tinted(kBlue, 0.2));
    expectCleanQuit(*probe);
}

TEST_F(OverlayDisplayTest, TheProgramsMemoryDoesNotGrowWithTheScreen)
{
    ASSERT_TRUE(session.startCompositor());
    auto* small = session.startProbe();
    ASSERT_TRUE(small);
    expectPixel(640, 400, tinted(kBlue, 0.2));

    DesktopSession large(3840, 2160);
    ASSERT_TRUE(large.isRunning());
    ASSERT_TRUE(large.startCompositor());
    ASSERT_TRUE(large.startBackground());
    auto* big = large.startProbe();
    ASSERT_TRUE(big);
    Rgb seen;
    ASSERT_TRUE(large.waitForPixel(1920, 1080, tinted(kBlue, 0.2), 2, &seen)) << describe(seen);

    // Pixels kept in the program would take 4 bytes for each of the 7.3 million more: 28 MB. (A
    // moment after its tint each builds its font database: the two are compared once both have.)
#ifndef DW_SANITIZED
    // (The sanitizers' quarantine of freed memory makes resident memory say nothing of the overlays.)
    EXPECT_TRUE(waitUntil([&] { return std::abs(residentKilobytes(*big) - residentKilobytes(*small)) < 2048; }))
        << residentKilobytes(*small) << " kB at 1280 x 800, " << residentKilobytes(*big) << " kB at 3840 x 2160";
#endif
    expectCleanQuit(*small);
    expectCleanQuit(*big);
}

TEST_F(OverlayDisplayTest, AFadeWakesTheProgramAboutOnceForEveryLevelItShows)
{
    ASSERT_TRUE(session.startCompositor());
    auto* probe = session.startProbe({ "--alpha", "0" });
    ASSERT_TRUE(probe);
    expectPixel(640, 400, kWhite);

    long before = wakeUps(*probe);
    probe->send("fade 0.2 1");
    ASSERT_TRUE(probe->waitForOutput("probe: faded to 0.20"));
    long woken = wakeUps(*probe) - before;
    expectPixel(640, 400, tinted(kBlue, 0.2));
    // 0 to 0.2 in 8-bit opacity is 51 levels. Each costs one wake-up of the main thread; the X
    // server's echo of the property change, were it asked for, would wake two more threads.
    EXPECT_LT(woken, 2 * 51) << "wake-ups of all threads during the fade";
    expectCleanQuit(*probe);
}

TEST_F(OverlayDisplayTest, PanelsOrderedOutLeaveTheScreenWhileTheProgramIdles)
{
    ASSERT_TRUE(session.startCompositor());
    auto* probe = session.startProbe();
    ASSERT_TRUE(probe);
    expectPixel(640, 400, tinted(kBlue, 0.2));
    probe->send("hide");
    ASSERT_TRUE(probe->waitForOutput("probe: hidden"));
    expectPixel(640, 400, kWhite);
    expectCleanQuit(*probe);
}

TEST_F(OverlayDisplayTest, ClicksPassThroughExactlyWhileThePanelsIgnoreMouseEvents)
{
    ASSERT_TRUE(session.startCompositor());
    auto* probe = session.startProbe();
    ASSERT_TRUE(probe);
    probe->send("ignores 0");
    ASSERT_TRUE(probe->waitForOutput("probe: ignores 0"));
    expectPixel(640, 400, tinted(kBlue, 0.2));
    ASSERT_EQ(session.run({ "xdotool", "mousemove", "640", "400", "click", "1" }), 0);

    probe->send("ignores 1");
    ASSERT_TRUE(probe->waitForOutput("probe: ignores 1"));
    expectPixel(640, 400, tinted(kBlue, 0.2));
    expectClickReachesBackground(640, 400);
    // The server delivers clicks in order: had the first passed, it would be here by now.
    EXPECT_EQ(session.background()->count("click 640 400"), 1u);
    expectCleanQuit(*probe);
}

TEST_F(OverlayDisplayTest, WithoutCompositingManagerTheScreenStaysUncoveredUntilOneRuns)
{
    auto* probe = session.startProbe();
    ASSERT_TRUE(probe);
    ASSERT_TRUE(probe->waitForOutput(kNoCompositorLine));
    // Once the backend has decided, an unblended overlay would already be on screen.
    auto seen = session.pixel(640, 400);
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, kWhite) << describe(*seen);

    ASSERT_TRUE(session.startCompositor());
    expectPixel(640, 400, tinted(kBlue, 0.2));

    // The compositing manager goes away while the tint is up: the tint goes with it, and says so.
    ASSERT_TRUE(session.stopCompositor());
    expectPixel(640, 400, kWhite);
    EXPECT_TRUE(probe->waitForOutput(kNoCompositorLine, kPatience, 2));

    ASSERT_TRUE(session.startCompositor("picom"));
    expectPixel(640, 400, tinted(kBlue, 0.2));
    expectClickReachesBackground(640, 400);
    EXPECT_EQ(probe->count(kNoCompositorLine), 2u);
    expectCleanQuit(*probe);
}

}
