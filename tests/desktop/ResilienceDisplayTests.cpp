// The whole program under a desktop that misbehaves: monitors that come and go at random, sleep
// and wake in quick succession, a compositing manager that dies and returns, an X server that goes
// away. Each test prints its figures.

#include "StoryTest.h"

#include <platform/foundation/UserDefaults.h>
#include <core/ColorUtilities.h>

#include <platform/graphics/Color.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <thread>
#include <vector>

using namespace dw::desktop;

namespace {

const Rgb kTint = presetOver(4, 0.2);
// How long the program takes to take its overlays down once the compositing manager is gone (the
// X server shows them unblended until then): as a rule, the median of the restarts; and at the
// worst, on a machine whose every core is busy with other work, each one.
constexpr double kReaction = 50;
constexpr double kReactionUnderLoad = 250;

void report(const std::string& line)
{
    std::printf("figures: %s\n", line.c_str());
    std::fflush(stdout);
}

std::string rgbArgument(const Rgb& c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

std::set<unsigned long> idsOf(const std::vector<OverlayWindow>& overlays)
{
    std::set<unsigned long> ids;
    for (const auto& overlay : overlays)
        ids.insert(overlay.id);
    return ids;
}

char processState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    auto end = all.rfind(')');
    return end == std::string::npos || end + 2 >= all.size() ? '?' : all[end + 2];
}

// The seed of a random run: $DW_SEED to repeat one, else a new one (printed either way).
unsigned seedOfRun()
{
    const char* given = std::getenv("DW_SEED");
    unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device {}();
    report("seed " + std::to_string(seed) + " (DW_SEED=" + std::to_string(seed) + " repeats this run)");
    return seed;
}

// Memory may settle after the first steps; from then on it must stay flat. The sanitizers' own
// bookkeeping grows a little with every allocation.
#ifdef DW_SANITIZED
constexpr long kFlatKilobytes = 3072;
#else
constexpr long kFlatKilobytes = 1024;
#endif
// What the program may spend after the X server has gone: Qt's own ending, slower under the
// sanitizers. A busy loop spends a second each second.
#ifdef DW_SANITIZED
constexpr double kEndingMilliseconds = 1000;
#else
constexpr double kEndingMilliseconds = 300;
#endif
// Under AddressSanitizer freed memory would be held back and look like growth.
const std::vector<std::string> kReuseFreedMemory = { "ASAN_OPTIONS+=quarantine_size_mb=0" };
constexpr int kSteps = 100;
constexpr int kSettledStep = 10;

// Three monitor slots side by side on one 3840 x 800 X screen; the first, backed by the server's
// output, stays; the others come and go.
struct Slot {
    const char* name;
    Rect frame;
};
const Slot kSlots[] = {
    { "LEFT", { 0, 0, 1280, 800 } },
    { "MIDDLE", { 1280, 0, 1280, 800 } },
    { "RIGHT", { 2560, 0, 1280, 800 } },
};

std::vector<std::string> addMonitor(const Slot& slot, bool first)
{
    std::string geometry = std::to_string(slot.frame.width) + "/339x" + std::to_string(slot.frame.height) + "/212+"
        + std::to_string(slot.frame.x) + "+" + std::to_string(slot.frame.y);
    return { "xrandr", "--setmonitor", slot.name, geometry, first ? "screen" : "none" };
}

constexpr int kBelowWindows = 700;

class HotPlugTest : public StoryTest {
protected:
    HotPlugTest() : StoryTest(3840, 800) { }
};

TEST_F(HotPlugTest, AHundredRandomStepsLeaveOverlaysExactlyOnTheScreensAndMemoryFlat)
{
    std::mt19937 random(seedOfRun());
    bool present[3] = { true, true, false };
    ASSERT_EQ(session.run(addMonitor(kSlots[0], true)), 0);
    ASSERT_EQ(session.run(addMonitor(kSlots[1], false)), 0);
    settleFirstLaunch(true);
    auto* program = startProgram(kReuseFreedMemory);
    ASSERT_TRUE(program);
    // The Preferences page rebuilds its screen chooser at each change.
    ASSERT_TRUE(waitForWindow("Welcome"));
    auto menu = openTrayMenu();
    ASSERT_TRUE(choose(menu, "Preferences")) << describe(menu);
    ASSERT_TRUE(waitForWindow("Preferences"));

    long settled = 0, last = 0;
    for (int step = 1; step <= kSteps; ++step) {
        // Most steps change one monitor; some change two back to back, before the first is seen.
        int changes = random() % 4 == 0 ? 2 : 1;
        std::string what;
        for (int change = 0; change < changes; ++change) {
            int slot = 1 + static_cast<int>(random() % 2);
            present[slot] = !present[slot];
            what += std::string(present[slot] ? "+" : "-") + kSlots[slot].name + " ";
            ASSERT_EQ(session.run(present[slot] ? addMonitor(kSlots[slot], false) : std::vector<std::string> { "xrandr", "--delmonitor", kSlots[slot].name }), 0);
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);

        std::vector<Rect> expected;
        for (int slot = 0; slot < 3; ++slot) {
            if (present[slot])
                expected.push_back(kSlots[slot].frame);
        }
        std::vector<OverlayWindow> seen;
        ASSERT_TRUE(waitForOverlays(expected, &seen)) << [&] {
            std::string all;
            for (const auto& overlay : seen)
                all += describe(overlay.frame) + (overlay.mapped ? " mapped; " : " unmapped; ");
            return "overlays: " + all;
        }();
        // Below the main window, which opens on the first monitor.
        for (int slot = 0; slot < 3; ++slot)
            expectPixel(kSlots[slot].frame.centerX(), kBelowWindows, present[slot] ? kTint : kWhite);
        const auto& target = expected[random() % expected.size()];
        expectClickReachesBackground(target.centerX() + static_cast<int>(random() % 200) - 100, kBelowWindows);
        if (HasFailure())
            return;
        if (step == kSettledStep)
            settled = residentKilobytes(program->pid());
        last = residentKilobytes(program->pid());
    }
    report("hot-plug: resident memory at step " + std::to_string(kSettledStep) + " " + std::to_string(settled) + " kB, at step "
        + std::to_string(kSteps) + " " + std::to_string(last) + " kB");
    EXPECT_LE(last - settled, kFlatKilobytes);
}

class SleepWakeCyclesTest : public StoryTest {
protected:
    SleepWakeCyclesTest() : StoryTest(2560, 800) { }
};

TEST_F(SleepWakeCyclesTest, AHundredCyclesSomeMillisecondsApartEndWithOneOverlayPerScreen)
{
    std::mt19937 random(seedOfRun());
    ASSERT_EQ(session.run(kLeftMonitor), 0);
    ASSERT_EQ(session.run(kRightMonitor), 0);
    const std::vector<Rect> screens = { { 0, 0, 1280, 800 }, { 1280, 0, 1280, 800 } };
    settleFirstLaunch(false);
    auto* program = startProgram(kReuseFreedMemory);
    ASSERT_TRUE(program);
    std::vector<OverlayWindow> seen;
    ASSERT_TRUE(waitForOverlays(screens, &seen));
    ASSERT_TRUE(sleepUntilHeard(640, 400)) << "the first sleep was never heard";
    logind()->send("wake");
    ASSERT_TRUE(waitForOverlays(screens, &seen));

    const int gaps[] = { 0, 0, 1, 2, 5, 10, 50, 200 };
    long settled = 0, last = 0;
    int watchedAsleep = 0;
    for (int cycle = 1; cycle <= kSteps; ++cycle) {
        int gap = gaps[random() % std::size(gaps)];
        SCOPED_TRACE("cycle " + std::to_string(cycle) + ", " + std::to_string(gap) + " ms apart");
        auto before = idsOf(seen);
        logind()->send("sleep");
        if (gap >= 50) {
            // Long enough to see: asleep, the screens are clear.
            expectPixel(640, 400, kWhite);
            expectPixel(1920, 400, kWhite);
            ++watchedAsleep;
        } else if (gap > 0) {
            // Not a wait for anything: the wake follows the sleep this far apart.
            std::this_thread::sleep_for(Milliseconds(gap));
        }
        logind()->send("wake");
        // Each wake builds new overlays: once none of the old ones is left, this cycle is over.
        ASSERT_TRUE(waitUntil([&] {
            if (!waitForOverlays(screens, &seen, 0ms))
                return false;
            auto now = idsOf(seen);
            return std::none_of(now.begin(), now.end(), [&](unsigned long id) { return before.count(id); });
        })) << seen.size() << " overlays";
        expectPixel(640, 400, kTint);
        expectPixel(1920, 400, kTint);
        expectClickReachesBackground(cycle % 2 ? 640 : 1920, 400);
        if (HasFailure())
            return;
        if (cycle == kSettledStep)
            settled = residentKilobytes(program->pid());
        last = residentKilobytes(program->pid());
    }
    report("sleep and wake: " + std::to_string(watchedAsleep) + " cycles watched asleep; resident memory at cycle "
        + std::to_string(kSettledStep) + " " + std::to_string(settled) + " kB, at cycle " + std::to_string(kSteps) + " "
        + std::to_string(last) + " kB");
    EXPECT_LE(last - settled, kFlatKilobytes);
}

using CompositorRestartTest = StoryTest;

// NOTE: picom, not xcompmgr: xcompmgr, started while the program looks every 10 ms for a
// manager that composites (with a window made and gone at once), now and then stops painting.
constexpr const char* kRestartedManager = "picom";

TEST_F(CompositorRestartTest, TwentyRestartsNeverCoverTheScreenAndTheTintReturnsEachTime)
{
    const Rgb opaque = presetOver(4, 1);
    settleFirstLaunch(false);
    auto* program = startProgram();
    ASSERT_TRUE(program);
    expectPixel(640, 400, kTint);
    // What is measured is how soon a running program hears of the loss, not one still busy with
    // its start's later steps (the font database, seconds under the sanitizers on a busy machine).
    EXPECT_TRUE(waitUntilQuiet(program->pid(), Milliseconds(300)));

    // NOTE: the X server shows an overlay unblended from the moment the manager dies until the
    // program hears of it and takes it down, so a loss may flash for that long; a start must not
    // flash at all.
    double flashTotal = 0, flashLongest = 0;
    std::vector<double> flashes;
    for (int restart = 1; restart <= 20; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        // Each watcher reads the screen without pause until it shows `until`, and says how long
        // it showed the tint as solid colour meanwhile.
        auto watch = [&](const std::string& name, const Rgb& until) {
            auto* watcher = startClient(name + "-" + std::to_string(restart), { helperPath(), "watch-opaque", "640", "400", rgbArgument(opaque), rgbArgument(until) });
            EXPECT_TRUE(watcher && watcher->waitForOutput("watching"));
            return watcher;
        };
        auto opaqueMilliseconds = [](Process* watcher) {
            EXPECT_EQ(watcher->waitForExit(), 0) << "the screen did not come to what was awaited: " << watcher->output();
            double milliseconds = -1;
            auto output = watcher->output();
            std::sscanf(output.c_str() + std::min(output.find("opaque "), output.size()), "opaque %lf ms", &milliseconds);
            return milliseconds;
        };
        auto* acrossLoss = watch("loss", kWhite);
        ASSERT_TRUE(session.stopCompositor());
        // While no compositing manager runs, the overlay is down, not solid colour.
        double atLoss = opaqueMilliseconds(acrossLoss);
        expectPixel(640, 400, kWhite);
        expectClickReachesBackground(640, 400);
        auto* acrossStart = watch("start", kTint);
        ASSERT_TRUE(session.startCompositor(kRestartedManager));
        double atStart = opaqueMilliseconds(acrossStart);
        EXPECT_EQ(atStart, 0.0);
        if (HasFailure()) {
            auto now = overlays();
            ADD_FAILURE() << "after the start: " << now.size() << " overlays, the first " << (!now.empty() && now[0].mapped ? "mapped" : "not mapped")
                          << "; a manager " << (session.hasCompositor() ? "owns" : "does not own") << " the selection";
        }
        EXPECT_GE(atLoss, 0.0);
        EXPECT_LT(atLoss, kReactionUnderLoad);
        flashes.push_back(atLoss);
        flashTotal += atLoss;
        flashLongest = std::max(flashLongest, atLoss);
        if (HasFailure())
            return;
    }
    std::nth_element(flashes.begin(), flashes.begin() + flashes.size() / 2, flashes.end());
    double median = flashes[flashes.size() / 2];
    EXPECT_LT(median, kReaction);
    char line[200];
    std::snprintf(line, sizeof line,
        "compositor restarts: 20; solid colour for %.1f ms in all after the losses (median %.1f ms, longest %.1f ms), 0 ms at the starts",
        flashTotal, median, flashLongest);
    report(line);
}

using ServerLossTest = StoryTest;

TEST_F(ServerLossTest, WhenTheXServerGoesAwayTheProgramEndsPlainlyAndTheSettingsFileIsIntact)
{
    settleFirstLaunch(false);
    {
        ns::UserDefaults file(session.settingsFile());
        file.setDouble("alphaValue", 0.35);
        file.setBool("scheduleEnabled", false);
    }
    auto spare = startSpareServer();
    ASSERT_FALSE(spare.display.empty()) << "no second X server";
    // Qt ends the program with exit() from deep inside: nothing is torn down, so what a leak check
    // would report then says nothing.
    auto env = environment({ "DISPLAY=" + spare.display, "ASAN_OPTIONS+=detect_leaks=0" });
    ASSERT_TRUE(startClient("spare-xcompmgr", { "xcompmgr" }, false, env));
    auto* waiter = startClient("spare-compositor", { helperPath(), "has-compositor", "10" }, false, env);
    ASSERT_TRUE(waiter && waiter->waitForExit() == 0);

    auto* program = startClient("program-on-spare", { programPath() }, false, env);
    ASSERT_TRUE(program);
    // The first start writes the colour back: the file as it stands once the tint is up.
    auto* tinted = startClient("spare-tint", { helperPath(), "wait-pixel", "640", "400", rgbArgument(presetOver(4, 0.35, { 128, 128, 128 })), "3", "0" }, false, env);
    ASSERT_TRUE(tinted && tinted->waitForExit() == 0) << program->output();
    ASSERT_TRUE(waitUntil([&] { return readSettingsFile(session.settingsFile()).contains("tintColor"); }));
    auto before = readSettings();
    ASSERT_EQ(before.count("alphaValue"), 1u);

    double cpuBefore = cpuMilliseconds(program->pid());
    ::kill(spare.server->pid(), SIGKILL);
    spare.server->waitForExit();
    bool ended = waitUntil([&] { return processState(program->pid()) == 'Z'; }, 5s);
    double cpuAfter = cpuMilliseconds(program->pid());
    auto status = program->waitForExit(ended ? kPatience : 0ms);
    report("X server gone: the program ended " + std::string(ended ? "" : "NOT ") + "within 5 s, status "
        + (status ? std::to_string(*status) : "none") + ", CPU after the loss " + std::to_string(cpuAfter - cpuBefore) + " ms");
    ASSERT_TRUE(ended) << program->output();
    ASSERT_TRUE(status);
    EXPECT_LT(*status, 128) << "ended by a signal: " << program->output();
    EXPECT_LT(cpuAfter - cpuBefore, kEndingMilliseconds) << "busy after the loss";
    EXPECT_NE(program->output().find("The connection to the X server is lost"), std::string::npos) << program->output();
    EXPECT_EQ(readSettings(), before);
}

using KillDuringChangesTest = StoryTest;

// Swatch clicks and slider drags made through the Preferences page, the program killed at a random
// moment of them: every file it leaves is readable, holds the colour its option names, and an
// opacity the drags passed.
TEST_F(KillDuringChangesTest, EveryFileLeftIsReadableAndItsColourAgreesWithItsOption)
{
    std::mt19937 random(seedOfRun());
    settleFirstLaunch(false);
    constexpr int kRounds = 10;
    constexpr int kTrackStart = kSliderWidth / 10, kTrackEnd = kSliderWidth * 9 / 10;
    int optionsSeen = 0, opacitiesSeen = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto* program = startProgram();
        ASSERT_TRUE(program);
        auto window = openPreferences();
        ASSERT_TRUE(window);
        // One xdotool command, so the changes go on while the kill comes.
        std::vector<std::string> burst = { "xdotool" };
        auto add = [&](std::initializer_list<std::string> words) { burst.insert(burst.end(), words); };
        const int sliderY = window->y + kSliderStart.y;
        for (int change = 0; change < 12; ++change) {
            if (random() % 2) {
                int swatch = static_cast<int>(random() % 7);
                add({ "mousemove", std::to_string(window->x + kSwatches.x + swatch * kSwatchStep), std::to_string(window->y + kSwatches.y), "click", "1", "sleep", "0.03" });
                continue;
            }
            int x = window->x + kSliderStart.x + kTrackStart + static_cast<int>(random() % (kTrackEnd - kTrackStart));
            add({ "mousemove", std::to_string(x), std::to_string(sliderY), "mousedown", "1" });
            for (int step = 0; step < 15; ++step) {
                x = std::clamp(x + static_cast<int>(random() % 21) - 10, window->x + kSliderStart.x + kTrackStart, window->x + kSliderStart.x + kTrackEnd);
                add({ "mousemove", std::to_string(x), std::to_string(sliderY), "sleep", "0.01" });
            }
            add({ "mouseup", "1" });
        }
        auto* driver = startClient("burst-" + std::to_string(round), burst);
        ASSERT_TRUE(driver);
        // Not a wait for anything: the moment of the kill, somewhere in the burst.
        std::this_thread::sleep_for(Milliseconds(100 + random() % 1500));
        ::kill(program->pid(), SIGKILL);
        program->waitForExit();
        driver->waitForExit();

        auto file = readSettingsFile(session.settingsFile());
        ASSERT_TRUE(file.contains("NVCWelcomeWindowShown")) << "unreadable or lost, " << std::filesystem::file_size(session.settingsFile()) << " bytes";
        std::int64_t option = file.contains("colorOption") ? file["colorOption"].integerValue() : 4;
        ASSERT_GE(option, 0);
        ASSERT_LT(option, 7);
        optionsSeen += file.contains("colorOption");
        if (file.contains("tintColor") || file.contains("colorOption")) {
            auto colour = file["tintColor"].data();
            EXPECT_TRUE(colour && *colour == ns::archiveColor(*nv_defaultColors()[static_cast<std::size_t>(option)])) << "option " << option;
        }
        if (file.contains("alphaValue")) {
            ++opacitiesSeen;
            double alpha = file["alphaValue"].doubleValue();
            // The part of the track the drags cover, the knob's half width aside.
            EXPECT_GE(alpha, 0.05);
            EXPECT_LE(alpha, 0.95);
        }
        if (HasFailure())
            return;
    }
    report("kills during changes: " + std::to_string(kRounds) + " files left, every one readable with colour and option in agreement ("
        + std::to_string(optionsSeen) + " held a chosen option, " + std::to_string(opacitiesSeen) + " a dragged opacity)");
}

// A time typed on the Preferences page waits for the store's quiet time; SIGTERM or SIGINT at once
// after the last key still leaves it in the file, and the program ends with status 0.
TEST_F(KillDuringChangesTest, ASignalRightAfterAChangeEndsTheProgramWithTheChangeSaved)
{
    settleFirstLaunch(false);
    for (int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        auto* program = startProgram({ "LC_TIME=en_GB.UTF-8" });
        ASSERT_TRUE(program);
        auto window = openPreferences();
        ASSERT_TRUE(window);
        auto before = readSettings();
        if (before["scheduleEnabled"] != "True") {
            clickIn(*window, kScheduleSwitch);
            ASSERT_TRUE(waitUntil([&] { return readSettings()["scheduleEnabled"] == "True"; }));
        }
        const std::string typed = signal == SIGTERM ? "2215" : "2330";
        clickIn(*window, kStartHour);
        typeText(typed);
        ::kill(program->pid(), signal);
        EXPECT_EQ(program->waitForExit(), 0) << program->output();
        auto start = readSettings()["startTime"];
        auto at = start.find('T');
        EXPECT_EQ(at == std::string::npos ? start : start.substr(at + 1, 5), typed.substr(0, 2) + ":" + typed.substr(2)) << start;
    }
}

}
