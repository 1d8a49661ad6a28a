// The program on a private display with a faked clock (libfaketime, read afresh from a file the
// test replaces) and a time zone from a file the test replaces ($TZ): a step of the clock and a
// change of the zone show on the screen at once.

#include "DesktopSession.h"

#include <core/ColorUtilities.h>

#include <platform/foundation/Calendar.h>
#include <platform/graphics/Color.h>
#include <platform/foundation/UserDefaults.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>

using namespace dw::desktop;

namespace {

constexpr const char* kFakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
constexpr const char* kZones = "/usr/share/zoneinfo/";
constexpr int kX = 640, kY = 400;

Rgb presetOverWhite(std::size_t preset, double alpha)
{
    const auto& c = nv_defaultColors()[preset]->components();
    return blend(c[0], c[1], c[2], alpha, kWhite);
}

const Rgb kDefaultTint = presetOverWhite(4, 0.2);

using Clock = std::chrono::steady_clock;

class ClockDisplayTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        if (IsSkipped())
            return;
        if (!std::filesystem::exists(kFakeTimeLibrary))
            GTEST_SKIP() << "libfaketime is not installed";
        // The test's own dates are Berlin's, however it is run.
        setenv("TZ", "Europe/Berlin", 1);
        ns::Calendar::systemTimeZoneDidChange();
        zone = session.directory() / "localtime";
        timestamp = session.directory() / "faketime";
    }

    // The program's time zone file becomes a link to that zone, or a copy of its file, replaced in
    // one rename as timedatectl replaces /etc/localtime.
    void setZone(const std::string& id, bool asCopy = false)
    {
        auto next = session.directory() / "localtime.new";
        std::filesystem::remove(next);
        if (asCopy)
            std::filesystem::copy_file(kZones + id, next);
        else
            std::filesystem::create_symlink(kZones + id, next);
        std::filesystem::rename(next, zone);
    }
    // The program's clock is set to that instant: libfaketime reads the file at every look at the
    // clock, as an offset from the real time.
    void setClock(ns::Date to)
    {
        double offset = to - ns::Date::now();
        auto next = session.directory() / "faketime.new";
        std::ofstream(next) << (offset < 0 ? "" : "+") << std::llround(offset) << "\n";
        std::filesystem::rename(next, timestamp);
    }

    // The program with the schedule 08:00-17:00 (as set on a winter's day in Berlin), beside a tray.
    Process* startProgram()
    {
        session.storeQuietSettings();
        {
            ns::UserDefaults settings(session.settingsFile());
            auto& calendar = ns::Calendar::current();
            settings.setBool("scheduleEnabled", true);
            settings.setObject("startTime", ns::Value(calendar.dateFrom(2001, 1, 1, 8, 0, 0)));
            settings.setObject("endTime", ns::Value(calendar.dateFrom(2001, 1, 1, 17, 0, 0)));
        }
        if (!session.startCompositor() || !session.startBackground() || !session.startTrayHost())
            return nullptr;
        auto env = session.environment();
        std::erase_if(env, [](const std::string& entry) { return entry.starts_with("TZ="); });
        bool asan = false;
        for (auto& entry : env) {
            if (entry.starts_with("ASAN_OPTIONS=")) {
                entry += ":verify_asan_link_order=0";
                asan = true;
            }
        }
        if (!asan)
            env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
        // NOTE: the real monotonic clock stays, so the program's waits and the test's agree.
        env.push_back("XDG_CONFIG_HOME=" + session.configHome().string());
        env.push_back("TZ=" + zone.string());
        env.push_back("LD_PRELOAD=" + std::string(DW_CLOCK_STEP_SHIM) + ":" + kFakeTimeLibrary);
        env.push_back("FAKETIME_TIMESTAMP_FILE=" + timestamp.string());
        env.push_back("FAKETIME_NO_CACHE=1");
        env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
        program = Process::start({ programPath() }, env, session.directory() / "program.log");
        return program.get();
    }

    // Waits for the screen to show `expected` and answers how long that took.
    std::optional<double> secondsUntilPixel(const Rgb& expected, Clock::time_point since, Milliseconds timeout = kPatience)
    {
        Rgb seen;
        if (!session.waitForPixel(kX, kY, expected, 2, &seen, timeout)) {
            ADD_FAILURE() << "expected " << describe(expected) << ", saw " << describe(seen) << "\n" << program->output();
            return std::nullopt;
        }
        return std::chrono::duration<double>(Clock::now() - since).count();
    }

    static ns::Date today(int hour, int minute, int second)
    {
        auto& calendar = ns::Calendar::current();
        auto c = calendar.components(ns::Date::now());
        return calendar.dateFrom(c.year, c.month, c.day, hour, minute, second);
    }

    std::filesystem::path zone;
    std::filesystem::path timestamp;
    std::unique_ptr<Process> program;
};

TEST_F(ClockDisplayTest, StepsOfTheWallClockBothWaysActAtOnceAndTheBoundaryAtItsTime)
{
    setZone("Europe/Berlin");
    setClock(today(16, 58, 20));
    ASSERT_TRUE(startProgram());
    expectPixel(kX, kY, kDefaultTint);

    // To 04:58:20 the next morning: the tint goes at once (it stayed up for two minutes before).
    auto stepped = Clock::now();
    setClock(ns::Calendar::current().dateByAddingDays(today(4, 58, 20), 1));
    auto forward = secondsUntilPixel(kWhite, stepped, 5s);
    // Back to 16:59:50 the day before: the tint is up at once, and the 17:00 boundary fades it out
    // 10 s later by the new clock, not 100 s later by the old one.
    stepped = Clock::now();
    setClock(today(16, 59, 50));
    auto back = secondsUntilPixel(kDefaultTint, stepped, 5s);
    bool fadeBegan = waitUntil([&] {
        auto value = session.pixel(kX, kY);
        return value && *value != kDefaultTint;
    }, 30s);
    double boundary = std::chrono::duration<double>(Clock::now() - stepped).count();
    EXPECT_TRUE(fadeBegan) << program->output();
    ASSERT_TRUE(forward && back);
    EXPECT_GT(boundary, 8.0) << "not before 17:00";
    EXPECT_LT(boundary, 14.0) << "at 17:00 by the new clock";
    std::printf("figures: clock stepped forward: tint gone after %.3f s; stepped back: tint up after %.3f s; "
                "17:00 boundary began %.3f s after a step to 16:59:50\n", *forward, *back, boundary);
}

TEST_F(ClockDisplayTest, AChangeOfTheTimeZoneIsFollowedAtOnceBothWays)
{
    // 15:30 UTC on a summer's day: 17:30 in Berlin, after 08:00-17:00; 00:30 in Tokyo, where the
    // same stored times read 16:00-01:00.
    setZone("Europe/Berlin");
    setClock(ns::Date::fromUnixTime(1782919800));
    ASSERT_TRUE(startProgram());
    // The program is up once its tray icon is.
    ASSERT_TRUE(session.waitForTrayIcon(3)) << program->output();
    Rgb seen;
    ASSERT_TRUE(session.waitForPixel(kX, kY, kWhite, 2, &seen)) << describe(seen);

    auto changed = Clock::now();
    setZone("Asia/Tokyo");
    auto toTokyo = secondsUntilPixel(kDefaultTint, changed, 5s);
    // Back to Berlin, its file copied in place of the link this time.
    changed = Clock::now();
    setZone("Europe/Berlin", true);
    auto toBerlin = secondsUntilPixel(kWhite, changed, 5s);
    ASSERT_TRUE(toTokyo && toBerlin);
    std::printf("figures: zone changed to Tokyo: tint up after %.3f s; back to Berlin: tint gone after %.3f s\n", *toTokyo, *toBerlin);
}

}
