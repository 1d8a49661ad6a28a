// A fade of the whole program, beside a tray and with its main window open: it wakes once for each
// 8-bit level of opacity it shows, and never between (no thread of the toolkit, no timer).

#include "StoryTest.h"

#include <platform/foundation/Calendar.h>
#include <platform/foundation/UserDefaults.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <fstream>
#include <string>

using namespace dw::desktop;

namespace {

// Voluntary context switches of each of the process's threads so far, by name: the times it waited
// and was woken. (The involuntary ones are other programs taking the core, not wake-ups.)
std::map<std::string, long> threadWakeUps(pid_t pid)
{
    std::map<std::string, long> all;
    for (auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream status(task.path() / "status");
        std::string name;
        long count = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("Name:"))
                name = line.substr(6) + " " + task.path().filename().string();
            if (line.starts_with("voluntary_ctxt_switches:"))
                count += std::stol(line.substr(line.find(':') + 1));
        }
        all[name] = count;
    }
    return all;
}

long wakeUps(pid_t pid)
{
    long all = 0;
    for (auto& [name, count] : threadWakeUps(pid))
        all += count;
    return all;
}

std::string describeChange(const std::map<std::string, long>& before, const std::map<std::string, long>& after)
{
    std::string text;
    for (auto& [name, count] : after) {
        auto it = before.find(name);
        text += name + ": " + std::to_string(count - (it == before.end() ? 0 : it->second)) + (it == before.end() ? " (new)" : "") + "; ";
    }
    return text;
}

using FadeWakeUpTest = StoryTest;

TEST_F(FadeWakeUpTest, TheScheduleFadeWakesTheWholeProgramOncePerLevelWithTheTrayAndTheMainWindowOpen)
{
    settleFirstLaunch(true);
    {
        ns::UserDefaults settings(session.settingsFile());
        auto& calendar = ns::Calendar::current();
        settings.setBool("scheduleEnabled", true);
        settings.setObject("startTime", ns::Value(calendar.dateFrom(2001, 1, 1, 22, 0, 0)));
        settings.setObject("endTime", ns::Value(calendar.dateFrom(2001, 1, 1, 6, 0, 0)));
    }
    // The schedule ends 6 s after the start (the start's later steps are long over by then): its
    // fade out takes 30 s, from 0.2 to nothing.
    auto* program = startProgram(clockAt("05:59:54"));
    ASSERT_TRUE(program);
    ASSERT_TRUE(waitForWindow("Welcome")) << program->output();
    ASSERT_TRUE(waitForTrayIcon()) << program->output();
    const Rgb tint = presetOver(4, 0.2);
    ASSERT_TRUE(session.waitForPixel(100, 760, tint)) << program->output();
    // From the fade's first step (the screen a level lighter) to its last.
    ASSERT_TRUE(waitUntil([&] {
        auto now = session.pixel(100, 760);
        return now && !isClose(*now, tint, 0);
    }, 15s)) << "the fade did not begin";
    auto threadsBefore = threadWakeUps(program->pid());
    long before = wakeUps(program->pid());
    Rgb seen;
    ASSERT_TRUE(session.waitForPixel(100, 760, kWhite, 0, &seen, 45s)) << describe(seen);
    // The fade's end: its completion takes the overlays down.
    ASSERT_TRUE(waitUntil([&] { return std::ranges::none_of(overlays(), &OverlayWindow::mapped); }, 10s)) << "the overlays stayed up after the fade";
    auto threadsAfter = threadWakeUps(program->pid());
    long woken = wakeUps(program->pid()) - before;
    // 0.2 to 0 in 8-bit opacity passes 51 levels, 50 to 0: at most one wake-up each, the first
    // level's in the turn that began the fade (it may go to sleep after the first step is seen),
    // the last's with the end.
    EXPECT_LE(woken, 51) << "wake-ups of all threads from the first step to the end: " << describeChange(threadsBefore, threadsAfter);
    std::cout << "figures: " << woken << " wake-ups of all threads in the fade\n";
}

}
