#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

namespace ns {

// A lock on a file, held for as long as the object lives; the kernel frees it when the process
// dies, however it dies. A second holder, in this process or another, is refused.
class InstanceLock {
public:
    enum class Refusal {
        HeldElsewhere, // another holder has it
        Unavailable,   // the lock file cannot be made safely (`error` says why)
        NotTheUsers,   // the file in the lock's place is another user's, or not a file (`error` says which)
    };
    struct Failure {
        Refusal refusal;
        std::string error;
    };
    using Result = std::variant<std::unique_ptr<InstanceLock>, Failure>;

    // Takes the lock `name` in `folder` without waiting. The lock file is made there if missing;
    // a link in its place is not followed, and a file of another user's is not used (whoever holds it).
    static Result acquire(const std::filesystem::path& folder, const std::string& name);

    // Where the current user's locks live: $XDG_RUNTIME_DIR when it is set to an absolute folder of
    // the user's own, otherwise a folder of the user's own below `sharedFolder` (the system's
    // temporary folder when empty), made with mode 0700 and refused when it is a link, someone
    // else's or open to others. Empty, with `error` set, when there is no safe place.
    static std::filesystem::path userFolder(std::string& error, const std::filesystem::path& sharedFolder = {});
    // Where the locks go when userFolder's place is not usable (another user's folder or lock
    // file is in the way): the user's runtime folder (UID below `runtimeFolders`) when it is
    // private and not `unusable`, else a 0700 folder made under the user's cache folder
    // ($XDG_CACHE_HOME, else ~/.cache). Empty, with `error` set, when neither is safe.
    static std::filesystem::path fallbackFolder(const std::filesystem::path& unusable, std::string& error,
        const std::filesystem::path& runtimeFolders = "/run/user");

    // The channel of a second start: a datagram socket beside the lock file, in a folder that must
    // be the user's own and closed to others. The holder listens on it; a later start that finds
    // the lock held asks the holder to reopen through it, and ends.
    //
    // Opens the holder's end (non-blocking; watch reopenDescriptor for input). False, with `error`
    // set, when the folder is not private or the socket cannot be made.
    bool listenForReopen(std::string& error);
    int reopenDescriptor() const { return m_listener; }
    // Reads every message waiting on the channel; answers how many were reopen requests sent by
    // this user. Anything else (another user's, a longer or other text) is read and dropped.
    int takeReopenRequests();
    // Asks the holder of the lock `name` in `folder` to reopen. False, with `error` set, when no
    // holder listens there.
    static bool requestReopen(const std::filesystem::path& folder, const std::string& name, std::string& error);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    InstanceLock(int descriptor, std::filesystem::path path) : m_descriptor(descriptor), m_path(std::move(path)) { }
    int m_descriptor;
    std::filesystem::path m_path;
    int m_listener = -1;
    std::filesystem::path m_socketPath;
};

}
