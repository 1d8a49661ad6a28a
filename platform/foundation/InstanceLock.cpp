/*
 * Lets one process at a time hold a named lock file, and lets a later start ask the holder to
 * reopen. The guard is an flock on the open file, so the file's mere existence means nothing. The
 * holder binds a datagram socket beside the lock file and drains it with takeReopenRequests; the
 * other side finds the socket by deriving the same path from folder and name. Folders are checked
 * for owner and mode before a socket in them is used.
 */
#include <platform/foundation/InstanceLock.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string_view>

namespace ns {

namespace {

std::string describeError(const std::string& what, const std::filesystem::path& path, int error)
{
    return what + " " + path.string() + ": " + std::strerror(error);
}

constexpr std::string_view kReopenMessage = "reopen";

// Holder and requester both derive the path here, so they must be given the same lock name:
// "app.lock" and plain "app" both give "app.socket".
std::filesystem::path socketPathFor(std::filesystem::path lockPath)
{
    return lockPath.replace_extension(".socket");
}

// A folder only this user can reach: a real folder (not a link), the user's, closed to others.
bool isPrivateFolder(const std::filesystem::path& folder, std::string& error)
{
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        error = describeError("Cannot look at the folder", folder, errno);
        return false;
    }
    // The mask picks the group and other bits: 0700 passes, while 0750 leaves 050 and is refused.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid() || (status.st_mode & 077) != 0) {
        error = "The folder " + folder.string() + " is not a private folder of this user";
        return false;
    }
    return true;
}

// Makes the folder with mode 0700 when missing. Someone else may have made it first: it must be a
// real folder, ours, closed to others.
std::filesystem::path makePrivateFolder(const std::filesystem::path& folder, std::string& error)
{
    // An existing entry is no error yet; the check below decides whether it will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = describeError("Cannot make the folder", folder, errno);
        return {};
    }
    if (!isPrivateFolder(folder, error))
        return {};
    return folder;
}

bool socketAddress(const std::filesystem::path& path, sockaddr_un& address, std::string& error)
{
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // The terminating zero needs a byte too: where sun_path has 108 bytes, the longest path
    // accepted is 107.
    if (text.size() >= sizeof address.sun_path) {
        error = "The socket path " + text + " is too long";
        return false;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

}

// The lock belongs to the open file, so a second acquire is refused even within this process. The
// kernel frees it when the process ends, even by a crash, and a file left behind does not block
// the next start.
InstanceLock::Result InstanceLock::acquire(const std::filesystem::path& folder, const std::string& name)
{
    auto path = folder / name;
    // NOTE: O_NOFOLLOW: a link planted in the lock's place is refused, never written through.
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (descriptor < 0) {
        // Saved first, because the lstat below may overwrite errno.
        int error = errno;
        struct stat status {};
        if (error == EACCES && ::lstat(path.c_str(), &status) == 0 && status.st_uid != ::getuid())
            return Failure { Refusal::NotTheUsers, "The lock file " + path.string() + " belongs to another user (uid " + std::to_string(status.st_uid) + ")" };
        return Failure { Refusal::Unavailable, describeError("Cannot open the lock file", path, error) };
    }
    // NOTE: what was opened is checked, not the path: another user's file, readable or held by
    // its owner, must neither stop this start nor be taken for its guard.
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::getuid()) {
        ::close(descriptor);
        return Failure { Refusal::NotTheUsers, "The lock file " + path.string() + " is not a file of this user's own" };
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the holder.
    // That case has its own refusal and no message.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK)
            return Failure { Refusal::HeldElsewhere, {} };
        return Failure { Refusal::Unavailable, describeError("Cannot lock", path, error) };
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(descriptor, std::move(path)));
}

std::filesystem::path InstanceLock::userFolder(std::string& error, const std::filesystem::path& sharedFolder)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    struct stat status {};
    // The variable is used only when it is an absolute path to a folder this user owns; otherwise
    // a private folder is made in the shared one.
    if (runtime && *runtime == '/' && ::stat(runtime, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid())
        return runtime;

    auto shared = sharedFolder.empty() ? std::filesystem::temp_directory_path(ignored) : sharedFolder;
    // temp_directory_path gives an empty path when it fails.
    if (shared.empty())
        shared = "/tmp";
    uid_t user = ::getuid();
    // The uid in the name keeps users apart in the shared folder: uid 1000 gets a name ending in
    // "-1000". The result is empty, with error filled in, when the folder will not do.
    return makePrivateFolder(shared / ("dusk-warden-" + std::to_string(user)), error);
}

std::filesystem::path InstanceLock::fallbackFolder(const std::filesystem::path& unusable, std::string& error, const std::filesystem::path& runtimeFolders)
{
    auto runtime = runtimeFolders / std::to_string(::getuid());
    std::string ignored;
    // The folder that has just proved unusable is not offered again. A failed check is no error
    // here, since the cache folder is still to be tried.
    if (runtime != unusable && isPrivateFolder(runtime, ignored))
        return runtime;

    std::filesystem::path cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        cache = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        cache = std::filesystem::path(home) / ".cache";
    if (cache.empty()) {
        error = "There is no cache folder (neither XDG_CACHE_HOME nor HOME is set)";
        return {};
    }
    std::error_code ec;
    // A failure here needs no report of its own: mkdir in makePrivateFolder then fails as well and
    // fills in error.
    std::filesystem::create_directories(cache, ec);
    return makePrivateFolder(cache / "dusk-warden", error);
}

bool InstanceLock::listenForReopen(std::string& error)
{
    // A repeated call keeps the socket already bound.
    if (m_listener >= 0)
        return true;
    auto path = socketPathFor(m_path);
    sockaddr_un address;
    if (!isPrivateFolder(path.parent_path(), error) || !socketAddress(path, address, error))
        return false;
    // Whoever held the lock before left it: nobody listens there now.
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) {
        // Only a socket is removed; a file or link of that name is left alone and stops the
        // listening.
        if (!S_ISSOCK(status.st_mode)) {
            error = "Something other than a socket is in the way at " + path.string();
            return false;
        }
        ::unlink(path.c_str());
    }
    int listener = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        error = describeError("Cannot make a socket for", path, errno);
        return false;
    }
    // Set before bind, so that no message can arrive without its sender's credentials.
    int on = 1;
    // NOTE: the kernel then tells who sent each message; senders cannot lie about it.
    if (::setsockopt(listener, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0
        || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = describeError("Cannot listen at", path, errno);
        ::close(listener);
        return false;
    }
    // Stored only after everything succeeded, so a failed call can be repeated and the destructor
    // removes only a socket bound here.
    m_listener = listener;
    m_socketPath = path;
    return true;
}

// Empties the queue without blocking and returns how many valid requests were in it; other
// messages are dropped uncounted.
int InstanceLock::takeReopenRequests()
{
    if (m_listener < 0)
        return 0;
    int requests = 0;
    while (true) {
        // One byte more than the message, so a longer one shows: "reopen" fills 6 of the 7 bytes,
        // "reopen!" has length 7 and is refused, and anything longer sets MSG_TRUNC.
        char buffer[kReopenMessage.size() + 1];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec part { buffer, sizeof buffer };
        // Built anew for each message, because recvmsg overwrites the lengths and flags in it.
        msghdr message {};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t length = ::recvmsg(m_listener, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (length < 0) {
            if (errno == EINTR)
                continue;
            // Usually the queue is empty; any other error also ends the loop, and the requests
            // counted so far are kept.
            return requests;
        }
        // Stays false when no credentials came with the message, so such a message does not count.
        bool fromThisUser = false;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS && header->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
                ucred credentials;
                // Copied out, since control data need not be aligned for a ucred.
                std::memcpy(&credentials, CMSG_DATA(header), sizeof credentials);
                fromThisUser = credentials.uid == ::getuid();
            }
        }
        bool isRequest = !(message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) && static_cast<std::size_t>(length) == kReopenMessage.size()
            && std::string_view(buffer, kReopenMessage.size()) == kReopenMessage;
        if (fromThisUser && isRequest)
            ++requests;
    }
}

// True means that the message was queued at the socket, not that the holder has acted on it; no
// answer is awaited.
bool InstanceLock::requestReopen(const std::filesystem::path& folder, const std::string& name, std::string& error)
{
    auto path = socketPathFor(folder / name);
    sockaddr_un address;
    if (!isPrivateFolder(folder, error) || !socketAddress(path, address, error))
        return false;
    int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sender < 0) {
        error = describeError("Cannot make a socket for", path, errno);
        return false;
    }
    // MSG_DONTWAIT makes a full queue at the holder a failure instead of a wait.
    ssize_t sent = ::sendto(sender, kReopenMessage.data(), kReopenMessage.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
        reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Saved before close, which may change errno.
    int sendError = errno;
    ::close(sender);
    if (sent != static_cast<ssize_t>(kReopenMessage.size())) {
        error = describeError("Nothing listens at", path, sendError);
        return false;
    }
    return true;
}

// Closing the descriptor frees the lock, but the lock file stays: if it were removed, one process
// could hold the old file and another a new one of the same name.
InstanceLock::~InstanceLock()
{
    if (m_listener >= 0) {
        // NOTE: before the lock goes: the next holder finds no socket of ours in its way.
        ::unlink(m_socketPath.c_str());
        ::close(m_listener);
    }
    ::close(m_descriptor);
}

}
