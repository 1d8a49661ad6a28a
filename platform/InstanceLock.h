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
    };
    struct Failure {
        Refusal refusal;
        std::string error;
    };
    using Result = std::variant<std::unique_ptr<InstanceLock>, Failure>;

    // Takes the lock `name` in `folder` without waiting. The lock file is made there if missing;
    // a link in its place is not followed.
    static Result acquire(const std::filesystem::path& folder, const std::string& name);

    // Where the current user's locks live: $XDG_RUNTIME_DIR when it is set to an absolute folder,
    // otherwise a folder of the user's own below `sharedFolder` (the system's temporary folder when
    // empty), made with mode 0700 and refused when it is a link, someone else's or open to others.
    // Empty, with `error` set, when there is no safe place.
    static std::filesystem::path userFolder(std::string& error, const std::filesystem::path& sharedFolder = {});

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    InstanceLock(int descriptor, std::filesystem::path path) : m_descriptor(descriptor), m_path(std::move(path)) { }
    int m_descriptor;
    std::filesystem::path m_path;
};

}
