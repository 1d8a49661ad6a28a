/*
 * Checks the name of the one-instance lock and the guard's behaviour when another user owns the
 * place where the lock would go. Names are compared directly with what instanceLockName returns.
 * The guard is then driven through environment variables, so each planting sets or clears them
 * before takeSingleInstanceLock is called. It is called twice in one process: the first call must
 * get the lock, and the second must be refused while the first result is still held.
 */
#include "../support/TestSupport.h"

#include <app/SingleInstance.h>

#include <platform/foundation/Bundle.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(SingleInstanceTest, TheLockIsNamedAfterTheIdentifierAndTheDisplay)
{
    struct Case {
        const char* identifier;
        const char* display;
        const char* name;
    };
    // A screen number after the colon is dropped, so ":0" and ":0.1" share one lock, while dots
    // before the colon stay, as in the host name. Slashes become underscores, which keeps the name
    // a single path component. An empty display gives "none" and an empty identifier gives
    // "dusk-warden".
    const Case cases[] = {
        { "com.norvale.duskwarden", ":0", "com.norvale.duskwarden-:0.lock" },
        { "com.norvale.duskwarden", ":0.1", "com.norvale.duskwarden-:0.lock" },
        { "com.norvale.duskwarden", "host.example.org:10.0", "com.norvale.duskwarden-host.example.org:10.lock" },
        { "com.norvale.duskwarden", "/tmp/launch/org.x:0", "com.norvale.duskwarden-_tmp_launch_org.x:0.lock" },
        { "com.norvale.duskwarden", "wayland-0", "com.norvale.duskwarden-wayland-0.lock" },
        { "com.norvale.duskwarden", "", "com.norvale.duskwarden-none.lock" },
        { "", ":1", "dusk-warden-:1.lock" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(instanceLockName(c.identifier, c.display), c.name) << c.display;
}

// Root's lock file in the runtime folder, or a folder planted in the shared temporary folder by
// another user: neither is used, and the guard holds in the fallback (made as root does in CI).
TEST(SingleInstanceTest, AnotherUsersFileOrFolderIsPassedOverAndTheGuardHoldsInTheFallback)
{
    passwd* nobody = ::getpwnam("nobody");
    // Giving a file to another user with chown takes root, and the new owner must be an account
    // that exists.
    if (::getuid() != 0 || !nobody)
        GTEST_SKIP() << "making another user's file takes root";
    ::setenv("DISPLAY", ":77", 1);
    // Built from the same identifier and display as the running process, so the planted file
    // stands exactly where the guard would look for its own.
    const auto name = instanceLockName(ns::Bundle::mainBundle().bundleIdentifier(), ":77");
    const std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>> plantings = {
        { "a lock file of another user's in the runtime folder", [&](const std::filesystem::path& root) {
             auto runtime = root / "runtime";
             std::filesystem::create_directory(runtime);
             ::chmod(runtime.c_str(), 0700);
             dw::test::writeFile(runtime / name, "");
             ASSERT_EQ(::chown((runtime / name).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
             ::chmod((runtime / name).c_str(), 0644);
             ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
         } },
        { "a folder of another user's in the temporary folder", [&](const std::filesystem::path& root) {
             ::unsetenv("XDG_RUNTIME_DIR");
             ::setenv("TMPDIR", root.c_str(), 1);
             // The per-user folder name ends in the numeric user id, so the folder is planted
             // under the name this process would use.
             auto planted = root / ("dusk-warden-" + std::to_string(::getuid()));
             std::filesystem::create_directory(planted);
             ASSERT_EQ(::chown(planted.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
             ::chmod(planted.c_str(), 0777);
         } },
    };
    for (const auto& [what, plant] : plantings) {
        SCOPED_TRACE(what);
        // Fresh folders for each planting keep a lock left by one from affecting the next.
        dw::test::TempDir root, cache;
        ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
        plant(root.path());

        testing::internal::CaptureStderr();
        auto first = takeSingleInstanceLock();
        std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(first.lock) << log;
        EXPECT_FALSE(first.alreadyRunning);
        // Exactly one line is logged, the one telling where the lock went instead.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("keeps its one-instance lock in"), std::string::npos) << log;

        testing::internal::CaptureStderr();
        // The result in first is still in scope and holds the lock, so this call has to find it
        // taken and return no lock of its own.
        auto second = takeSingleInstanceLock();
        log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(second.alreadyRunning);
        EXPECT_FALSE(second.lock);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("is already running"), std::string::npos) << log;
    }
    ::unsetenv("TMPDIR");
    ::unsetenv("XDG_CACHE_HOME");
}

}
