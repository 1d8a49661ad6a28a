// A second start of the program on the same display and for the same user.

#include "DesktopSession.h"

#include <core/ColorUtilities.h>

#include <platform/graphics/Color.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dw::desktop;

namespace {

constexpr const char* kAlreadyRunningLine = "Dusk Warden is already running";

using SingleInstanceDisplayTest = DisplayTest;

TEST_F(SingleInstanceDisplayTest, ASecondStartSaysSoOnceAndLeavesTheSingleTint)
{
    const auto& c = nv_defaultColors()[4]->components();
    const Rgb single = blend(c[0], c[1], c[2], 0.2, kWhite);
    ASSERT_TRUE(session.startCompositor());
    ASSERT_TRUE(session.startBackground());
    session.storeQuietSettings();
    auto* first = session.startProgram();
    ASSERT_TRUE(first);
    expectPixel(640, 400, single);

    auto* second = session.startProgram();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->waitForExit(), 0) << second->output();
    EXPECT_EQ(second->count(kAlreadyRunningLine), 1u) << second->output();
    EXPECT_EQ(second->count("\n"), 1u) << "one line and nothing else: " << second->output();
    EXPECT_FALSE(first->waitForExit(0ms)) << "the first instance runs on";
    // NOTE: the second start brings the first one's main window up in the middle of the screen:
    // the tint is looked at beside it.
    auto seen = session.pixel(100, 400);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(isClose(*seen, single, 2)) << "the tint at twice the strength: " << describe(*seen);

    // Once the first has gone, the next start is the one instance.
    first->terminate();
    expectPixel(640, 400, kWhite);
    auto* third = session.startProgram();
    ASSERT_TRUE(third);
    expectPixel(640, 400, single);
    EXPECT_FALSE(third->waitForExit(0ms)) << third->output();
}

// The running instance had its main window closed and its icon is out of sight: a second start
// brings the window back and ends.
TEST_F(SingleInstanceDisplayTest, ASecondStartReopensTheRunningInstanceWhichShowsItsMainWindow)
{
    session.storeQuietSettings();
    ASSERT_TRUE(session.startCompositor());
    auto* first = session.startProgram();
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitUntil([&] { return session.trayIcon().has_value(); })) << first->output();
    EXPECT_FALSE(session.windowTitled("Welcome")) << "no main window at launch";

    auto* second = session.startProgram();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->waitForExit(), 0) << second->output();
    EXPECT_EQ(second->count("\n"), 1u) << second->output();
    EXPECT_TRUE(waitUntil([&] { return session.windowTitled("Welcome").has_value(); })) << first->output() << session.screenshot("reopen");
    EXPECT_FALSE(first->waitForExit(0ms)) << first->output();
}

// Another user's lock file in the runtime folder, open to all or not, held by its owner or not
// (made as root does in CI, for "nobody"): the program keeps its lock elsewhere and the guard holds.
TEST_F(SingleInstanceDisplayTest, AnotherUsersLockFileIsPassedOverAndASecondStartStillEndsWithItsLine)
{
    passwd* nobody = ::getpwnam("nobody");
    if (::getuid() != 0 || !nobody)
        GTEST_SKIP() << "making another user's file takes root";
    const auto& c = nv_defaultColors()[4]->components();
    const Rgb single = blend(c[0], c[1], c[2], 0.2, kWhite);
    ASSERT_TRUE(session.startCompositor());
    ASSERT_TRUE(session.startBackground());
    session.storeQuietSettings();
    ::setenv("XDG_CACHE_HOME", (session.directory() / "cache").c_str(), 1);
    auto display = session.displayName();
    display.erase(std::find(display.begin() + static_cast<std::ptrdiff_t>(display.rfind(':')), display.end(), '.'), display.end());
    const auto planted = session.directory() / "runtime" / ("com.norvale.duskwarden-" + display + ".lock");
    std::filesystem::create_directories(planted.parent_path());
    std::ofstream(planted).flush();
    ASSERT_EQ(::chown(planted.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ::chmod(planted.c_str(), 0666);
    // Its owner holds it.
    int holder = ::open(planted.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    auto* first = session.startProgram();
    ASSERT_TRUE(first);
    expectPixel(640, 400, single);
    EXPECT_EQ(first->count("keeps its one-instance lock in"), 1u) << first->output();
    auto* second = session.startProgram();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->waitForExit(), 0) << second->output();
    EXPECT_EQ(second->count(kAlreadyRunningLine), 1u) << second->output();
    EXPECT_EQ(second->count("\n"), 1u) << "one line and nothing else: " << second->output();
    auto seen = session.pixel(100, 400);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(isClose(*seen, single, 2)) << "a second overlay: " << describe(*seen);
    EXPECT_FALSE(first->waitForExit(0ms)) << first->output();
    ::close(holder);
    ::unsetenv("XDG_CACHE_HOME");
}

}
