/*
 * Keeps a single holder per lock file through flock on a descriptor that the InstanceLock object
 * owns. userFolder finds or makes a private folder for such files, acquire opens and locks a file
 * in the folder it is given, and the destructor closes the descriptor to give the lock up. The
 * file stays on disk, since the lock and not the file's existence marks a holder.
 */
#include <platform/InstanceLock.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ns {

namespace {

std::string describeError(const std::string& what, const std::filesystem::path& path, int error)
{
    return what + " " + path.string() + ": " + std::strerror(error);
}

}

InstanceLock::Result InstanceLock::acquire(const std::filesystem::path& folder, const std::string& name)
{
    auto path = folder / name;
    // NOTE: O_NOFOLLOW: a link planted in the lock's place is refused, never written through.
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return Failure { Refusal::Unavailable, describeError("Cannot open the lock file", path, errno) };
    // The lock belongs to this particular open of the file, so a second acquire in the same
    // process, which opens it anew, is refused too.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, as close may change errno.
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
    if (runtime && *runtime == '/' && std::filesystem::is_directory(runtime, ignored))
        return runtime;

    auto shared = sharedFolder.empty() ? std::filesystem::temp_directory_path(ignored) : sharedFolder;
    if (shared.empty())
        shared = "/tmp";
    uid_t user = ::getuid();
    auto folder = shared / ("dusk-warden-" + std::to_string(user));
    // An existing folder is no failure yet; the checks below decide whether it will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = describeError("Cannot make the folder", folder, errno);
        return {};
    }
    // Someone else may have made it first: it must be a real folder, ours, closed to others.
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        error = describeError("Cannot look at the folder", folder, errno);
        return {};
    }
    // Any permission bit for group or others is enough to refuse: 0750 & 077 leaves 050.
    if (!S_ISDIR(status.st_mode) || status.st_uid != user || (status.st_mode & 077) != 0) {
        error = "The folder " + folder.string() + " is not a private folder of this user";
        return {};
    }
    return folder;
}

InstanceLock::~InstanceLock()
{
    ::close(m_descriptor);
}

}
