/*
 * Exercises a lock taken by name in a folder, the socket beside it through which a later start
 * reaches the holder, and the choice of a private folder. A lock has to be acquired before it can
 * listen, and destroying it frees the lock and removes the socket. Several tests change the
 * environment or a folder's owner and mode between calls, so the order of those steps is part of
 * what they check. Cases with another user's files need root and are skipped elsewhere.
 */
#include "../support/TestSupport.h"

#include <platform/foundation/InstanceLock.h>

#include <csignal>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <pwd.h>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ns::InstanceLock;

constexpr const char* kName = "com.example.tint-:0.lock";

bool isHeld(const InstanceLock::Result& result)
{
    return std::holds_alternative<std::unique_ptr<InstanceLock>>(result);
}

// The result must hold a failure: std::get throws when it holds a lock, so a lock granted by
// mistake still fails the test.
InstanceLock::Refusal refusalOf(const InstanceLock::Result& result)
{
    return std::get<InstanceLock::Failure>(result).refusal;
}

// A child process that takes the lock, says so on a pipe, and then waits until it is killed.
pid_t startHolder(const std::filesystem::path& folder)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        // The result stays a local of the child, so the lock lives exactly as long as the process.
        auto result = InstanceLock::acquire(folder, kName);
        char answer = isHeld(result) ? 'y' : 'n';
        if (::write(ready[1], &answer, 1) != 1)
            ::_exit(2);
        // The child must not return from here, or it would go on running the tests as a second
        // copy of the parent.
        while (true)
            ::pause();
    }
    ::close(ready[1]);
    // The parent has closed its own write end, so a child that dies before answering makes read
    // return 0 and gives -1 instead of a wait without end.
    char answer = 0;
    bool held = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
    return held ? pid : -1;
}

TEST(InstanceLockTest, AHolderInAnotherProcessRefusesTheLockUntilItDies)
{
    dw::test::TempDir dir;
    pid_t holder = startHolder(dir.path());
    ASSERT_GT(holder, 0);

    auto second = InstanceLock::acquire(dir.path(), kName);
    ASSERT_FALSE(isHeld(second));
    EXPECT_EQ(refusalOf(second), InstanceLock::Refusal::HeldElsewhere);
    EXPECT_TRUE(isHeld(InstanceLock::acquire(dir.path(), "another-display.lock"))) << "a lock of another name is free";

    // Killed without any chance to clean up: the kernel frees the lock.
    ::kill(holder, SIGKILL);
    int status = 0;
    // The kill only sends the signal. Waiting for the child makes sure that it is gone, and its
    // lock with it, before the next acquire.
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(isHeld(InstanceLock::acquire(dir.path(), kName)));
}

TEST(InstanceLockTest, ASecondLockInTheSameProcessIsRefusedAndFreedWithTheFirst)
{
    dw::test::TempDir dir;
    auto first = InstanceLock::acquire(dir.path(), kName);
    ASSERT_TRUE(isHeld(first));
    // A lock owned by the process as a whole, as fcntl record locks are, would let this second
    // call through.
    EXPECT_EQ(refusalOf(InstanceLock::acquire(dir.path(), kName)), InstanceLock::Refusal::HeldElsewhere);
    // Assigning a failure to the variant destroys the lock it held, which is what frees it.
    first = InstanceLock::Failure {};
    EXPECT_TRUE(isHeld(InstanceLock::acquire(dir.path(), kName)));
}

TEST(InstanceLockTest, ALinkInTheLocksPlaceIsNotFollowed)
{
    dw::test::TempDir dir;
    // The link points at an existing file with known content, so a lock that opened or emptied the
    // target would show in the last check.
    auto target = dir.path() / "victim";
    dw::test::writeFile(target, "keep");
    std::filesystem::create_symlink(target, dir.path() / kName);

    auto result = InstanceLock::acquire(dir.path(), kName);
    ASSERT_FALSE(isHeld(result));
    EXPECT_EQ(refusalOf(result), InstanceLock::Refusal::Unavailable);
    EXPECT_FALSE(std::get<InstanceLock::Failure>(result).error.empty());
    EXPECT_EQ(dw::test::readFile(target), "keep");
}

// Moves the lock out of the result, so the caller is its sole owner and can end it with reset; a
// refusal gives null.
std::unique_ptr<InstanceLock> takeLock(const std::filesystem::path& folder)
{
    auto result = InstanceLock::acquire(folder, kName);
    return isHeld(result) ? std::move(std::get<std::unique_ptr<InstanceLock>>(result)) : nullptr;
}

// Only the last extension changes: the name ending in ":0.lock" becomes one ending in ":0.socket".
// This has to match the path the lock itself listens on.
std::filesystem::path socketPath(const std::filesystem::path& folder)
{
    return (folder / kName).replace_extension(".socket");
}

// A datagram to the holder's channel, as anyone who can reach the folder could send it.
bool sendRaw(const std::filesystem::path& folder, const std::string& text)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The address starts zeroed, so copying at most one byte less than the buffer leaves the path
    // terminated.
    std::strncpy(address.sun_path, socketPath(folder).c_str(), sizeof address.sun_path - 1);
    int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // An empty text counts as sent too: sendto returns 0, which equals its size, and the empty
    // datagram still arrives.
    bool sent = ::sendto(sender, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address)
        == static_cast<ssize_t>(text.size());
    ::close(sender);
    return sent;
}

TEST(InstanceReopenTest, EachRequestOfALaterStartReachesTheHolderAndOtherMessagesDoNot)
{
    dw::test::TempDir dir;
    auto lock = takeLock(dir.path());
    ASSERT_TRUE(lock);
    std::string error;
    ASSERT_TRUE(lock->listenForReopen(error)) << error;
    EXPECT_EQ(lock->takeReopenRequests(), 0) << "nothing waits yet, and reading does not block";

    EXPECT_TRUE(InstanceLock::requestReopen(dir.path(), kName, error)) << error;
    EXPECT_TRUE(InstanceLock::requestReopen(dir.path(), kName, error)) << error;
    // Taking also empties the queue, so the next count below starts from zero.
    EXPECT_EQ(lock->takeReopenRequests(), 2);

    // One character too many, one too few, another word and an empty datagram.
    for (const char* other : { "reopen!", "reope", "hello", "" })
        ASSERT_TRUE(sendRaw(dir.path(), other)) << other;
    EXPECT_EQ(lock->takeReopenRequests(), 0) << "only the exact request counts";
    // A datagram read into a shorter buffer loses its remainder, so the request queued behind this
    // one must still be found, and counted once.
    EXPECT_TRUE(sendRaw(dir.path(), std::string(4096, 'x')));
    EXPECT_TRUE(InstanceLock::requestReopen(dir.path(), kName, error));
    EXPECT_EQ(lock->takeReopenRequests(), 1) << "a long message is dropped whole, not read as the next one";
}

TEST(InstanceReopenTest, WithoutAListeningHolderARequestFailsAndSaysWhy)
{
    dw::test::TempDir dir;
    std::string error;
    EXPECT_FALSE(InstanceLock::requestReopen(dir.path(), kName, error));
    EXPECT_FALSE(error.empty());

    auto lock = takeLock(dir.path());
    // The holder listens and then goes, so the request below meets a folder where a channel
    // existed but no longer does.
    ASSERT_TRUE(lock && lock->listenForReopen(error)) << error;
    lock.reset();
    EXPECT_FALSE(std::filesystem::exists(socketPath(dir.path()))) << "the holder takes its socket with it";
    error.clear();
    EXPECT_FALSE(InstanceLock::requestReopen(dir.path(), kName, error));
    EXPECT_FALSE(error.empty());
}

TEST(InstanceReopenTest, ALeftoverSocketIsReplacedButAnythingElseInItsPlaceIsKept)
{
    dw::test::TempDir dir;
    {
        // A holder killed before it could clean up leaves its socket behind.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath(dir.path()).c_str(), sizeof address.sun_path - 1);
        int stale = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        // Binding creates the socket's file and closing does not remove it, so the path stays
        // behind with nobody listening.
        ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(stale);
    }
    std::string error;
    auto lock = takeLock(dir.path());
    ASSERT_TRUE(lock && lock->listenForReopen(error)) << error;
    EXPECT_TRUE(InstanceLock::requestReopen(dir.path(), kName, error)) << error;
    EXPECT_EQ(lock->takeReopenRequests(), 1);
    lock.reset();

    // An ordinary file now takes the socket's place. The lock can still be taken; it is listening
    // that must fail, and without touching the file.
    dw::test::writeFile(socketPath(dir.path()), "keep");
    lock = takeLock(dir.path());
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->listenForReopen(error));
    EXPECT_EQ(dw::test::readFile(socketPath(dir.path())), "keep");
}

TEST(InstanceReopenTest, AFolderOthersCanEnterGetsNoChannel)
{
    dw::test::TempDir dir;
    // The lock is taken before the folder's mode changes, so the refusal to listen can come from
    // the new mode alone.
    auto lock = takeLock(dir.path());
    ASSERT_TRUE(lock);
    ::chmod(dir.path().c_str(), 0755);
    std::string error;
    EXPECT_FALSE(lock->listenForReopen(error));
    EXPECT_NE(error.find("not a private folder"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(socketPath(dir.path())));
    error.clear();
    EXPECT_FALSE(InstanceLock::requestReopen(dir.path(), kName, error)) << "nor does a later start send there";
    EXPECT_FALSE(error.empty());
    ::chmod(dir.path().c_str(), 0700);
}

// Starts each test without a runtime folder in the environment, whatever the machine has set, and
// puts a saved value back afterwards. Tests that need one set it themselves.
class InstanceLockFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a string, since the pointer from getenv need not stay valid once the
        // variable is unset.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
            m_saved = runtime;
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override
    {
        if (m_saved)
            ::setenv("XDG_RUNTIME_DIR", m_saved->c_str(), 1);
    }
    // The folder expected inside the shared one, with the user's number in its name so that users
    // do not collide: user 1000 gets a name ending in "-1000".
    std::filesystem::path ownFolder() const { return shared.path() / ("dusk-warden-" + std::to_string(::getuid())); }

    // Stands in for the system's shared temporary folder, so the tests leave the real one alone.
    dw::test::TempDir shared;

private:
    std::optional<std::string> m_saved;
};

TEST_F(InstanceLockFolderTest, TheRuntimeFolderIsUsedWhenSet)
{
    dw::test::TempDir runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    std::string error;
    // The runtime folder comes back as it is, with no subfolder added.
    EXPECT_EQ(InstanceLock::userFolder(error, shared.path()), runtime.path());
    ::setenv("XDG_RUNTIME_DIR", "relative/folder", 1);
    EXPECT_EQ(InstanceLock::userFolder(error, shared.path()), ownFolder()) << "a relative runtime folder is ignored";
}

TEST_F(InstanceLockFolderTest, WithoutARuntimeFolderAPrivateFolderIsMadeInTheSharedOne)
{
    std::string error;
    auto folder = InstanceLock::userFolder(error, shared.path());
    ASSERT_EQ(folder, ownFolder()) << error;
    struct stat status {};
    // lstat looks at the entry itself, so a link to a private folder would not pass for one.
    ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(InstanceLock::userFolder(error, shared.path()), folder) << "found again on the next start";
}

TEST_F(InstanceLockFolderTest, APlantedLinkOrAnOpenFolderInTheSharedFolderIsRefused)
{
    // The target is the user's own and private, so being a link is the one thing that can get it
    // refused.
    auto elsewhere = shared.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    ::chmod(elsewhere.c_str(), 0700);
    std::filesystem::create_directory_symlink(elsewhere, ownFolder());
    std::string error;
    EXPECT_TRUE(InstanceLock::userFolder(error, shared.path()).empty());
    EXPECT_FALSE(error.empty());

    // Removes the link and not the folder it points to, making room for a real folder of the same
    // name.
    std::filesystem::remove(ownFolder());
    // The mode is set by a separate chmod because the umask would take bits away from it at
    // creation.
    std::filesystem::create_directory(ownFolder());
    ::chmod(ownFolder().c_str(), 0777);
    error.clear();
    EXPECT_TRUE(InstanceLock::userFolder(error, shared.path()).empty()) << "a folder others may write to";
    EXPECT_FALSE(error.empty());
}

// Another user's files, as root makes them in CI: given to "nobody".
std::optional<uid_t> otherUser()
{
    passwd* nobody = ::getpwnam("nobody");
    // Giving a file to another user takes root, so any other user gets no value and the tests that
    // need one skip.
    if (::getuid() != 0 || !nobody || nobody->pw_uid == ::getuid())
        return std::nullopt;
    return nobody->pw_uid;
}

void giveAway(const std::filesystem::path& path, uid_t user, mode_t mode)
{
    // A group of -1 leaves the group unchanged, and lchown acts on a link itself rather than on
    // its target.
    ASSERT_EQ(::lchown(path.c_str(), user, static_cast<gid_t>(-1)), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

TEST(InstanceLockTest, AnotherUsersLockFileIsNotUsedWhatEverItsModeAndWhoeverHoldsIt)
{
    auto other = otherUser();
    if (!other)
        GTEST_SKIP() << "making another user's file takes root";
    // Root can open the file under all three modes, so the refusal has to come from the owner and
    // not from a failed open.
    for (mode_t mode : { 0600, 0644, 0666 }) {
        for (bool held : { false, true }) {
            // The trace shows the mode in decimal: 0600 appears as 384, 0644 as 420 and 0666 as
            // 438.
            SCOPED_TRACE(std::to_string(mode) + (held ? ", held by its owner" : ""));
            dw::test::TempDir dir;
            auto path = dir.path() / kName;
            dw::test::writeFile(path, "");
            giveAway(path, *other, mode);
            int holder = held ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
            if (held) {
                // An flock belongs to the open file description, so this descriptor counts as a
                // separate holder even within one process. The answer must still be NotTheUsers
                // and not HeldElsewhere.
                ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
            }
            auto result = InstanceLock::acquire(dir.path(), kName);
            ASSERT_FALSE(isHeld(result));
            EXPECT_EQ(refusalOf(result), InstanceLock::Refusal::NotTheUsers);
            EXPECT_NE(std::get<InstanceLock::Failure>(result).error.find(path.string()), std::string::npos);
            if (holder >= 0)
                ::close(holder);
        }
    }
}

TEST_F(InstanceLockFolderTest, AnotherUsersFolderIsNotUsedAndTheFallbackIsPrivate)
{
    auto other = otherUser();
    if (!other)
        GTEST_SKIP() << "making another user's folder takes root";
    // Planted in the runtime folder's place, or as the user's folder in the shared one.
    dw::test::TempDir runtime;
    giveAway(runtime.path(), *other, 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    std::string error;
    EXPECT_EQ(InstanceLock::userFolder(error, shared.path()), ownFolder()) << "another user's runtime folder is passed over";
    // The call above made this folder; it is replaced by one of the same name that belongs to the
    // other user.
    std::filesystem::remove(ownFolder());
    std::filesystem::create_directory(ownFolder());
    giveAway(ownFolder(), *other, 0700);
    error.clear();
    EXPECT_TRUE(InstanceLock::userFolder(error, shared.path()).empty());
    EXPECT_FALSE(error.empty());

    // The fallback: the user's own runtime folder, unless that is the one not usable, else a
    // private folder made in the cache folder; someone else's folder there is refused too.
    dw::test::TempDir runtimes, cache;
    ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    // The last argument of fallbackFolder is the parent of the per-user runtime folders, so root's
    // own is the entry "0" in it.
    auto ownRuntime = runtimes.path() / std::to_string(::getuid());
    std::filesystem::create_directory(ownRuntime);
    ::chmod(ownRuntime.c_str(), 0700);
    // An empty first argument rules out no folder, so the runtime folder is chosen.
    EXPECT_EQ(InstanceLock::fallbackFolder({}, error, runtimes.path()), ownRuntime);
    // Naming the runtime folder as the unusable one moves the choice on to the cache folder.
    auto made = InstanceLock::fallbackFolder(ownRuntime, error, runtimes.path());
    ASSERT_EQ(made, cache.path() / "dusk-warden") << error;
    struct stat status {};
    ASSERT_EQ(::lstat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // With the runtime folder ruled out and the cache one given away, no candidate is left and the
    // result is empty.
    giveAway(made, *other, 0700);
    error.clear();
    EXPECT_TRUE(InstanceLock::fallbackFolder(ownRuntime, error, runtimes.path()).empty());
    EXPECT_FALSE(error.empty());
    ::unsetenv("XDG_CACHE_HOME");
}

}
