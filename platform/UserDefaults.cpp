/*
 * Holds the settings in two layers: m_domain, read from the file and changed by the setters, and
 * m_registered, fallback values that are never written. Construction loads the file; one that
 * exists but cannot be read is renamed out of the way, and if that fails, saving is switched off
 * through m_canWrite. Each change rewrites the whole file through writeFileAtomically, and
 * m_unsaved remembers a failed save so that a later change or synchronize tries again. Call
 * registerDefaults before reading keys that depend on a fallback.
 */
#include <platform/Bundle.h>
#include <platform/Log.h>
#include <platform/PropertyList.h>
#include <platform/UserDefaults.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ns {

namespace {

std::string errorText(int error)
{
    return std::strerror(error);
}

// "20261219-015500" in local time.
std::string fileTimestamp(Date date)
{
    // Rounds down so that a fraction of a second before 1970 does not move forward: -0.5 becomes
    // -1, where a plain cast would give 0.
    std::time_t seconds = static_cast<std::time_t>(std::floor(date.unixTime()));
    std::tm local {};
    localtime_r(&seconds, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

// Like rename, but fails with EEXIST instead of replacing a file already at `to`.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two errors mean that the flag or the call is not supported. Others, EEXIST among them,
    // go back to the caller in errno.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: the check and the rename are not one step, but nothing else
    // writes names of this form.
    struct stat info;
    // lstat does not follow links, so even a dangling link counts as a name in use.
    if (lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from.c_str(), to.c_str());
}

std::string programName()
{
    auto executable = Bundle::executablePath();
    return executable.empty() ? std::string("settings") : executable.filename().string();
}

}

UserDefaults& UserDefaults::standardUserDefaults()
{
    // Built on the first call, which is also when the file is read.
    static UserDefaults defaults(standardPath());
    return defaults;
}

std::filesystem::path UserDefaults::standardPath()
{
    auto identifier = Bundle::mainBundle().bundleIdentifier();
    if (identifier.empty())
        identifier = programName();
    return userConfigDirectory() / (identifier + ".plist");
}

UserDefaults::UserDefaults(std::filesystem::path file)
    : m_path(std::move(file))
{
    load();
}

void UserDefaults::load()
{
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // With no file there is nothing to preserve: the domain stays empty and the first save
        // creates the file.
        if (errno == ENOENT || errno == ENOTDIR)
            return;
        setAside(errorText(errno));
        return;
    }
    std::string bytes;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            // Kept before close can overwrite errno.
            int error = errno;
            ::close(fd);
            setAside(errorText(error));
            return;
        }
        if (count == 0)
            break;
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
    }
    ::close(fd);

    auto parsed = PropertyList::parseDictionary(bytes);
    // An empty file ends up here too, since parseDictionary rejects it.
    if (!parsed.dictionary) {
        setAside(parsed.error);
        return;
    }
    // Skipped entries do not reach m_domain, so the next save writes a file without them.
    for (const auto& entry : parsed.skipped)
        log("Ignoring the setting \"%@\" in %@: it holds %@", entry.key, m_path.string(), entry.reason);
    m_domain = std::move(*parsed.dictionary);
}

// Moves the unreadable file to a dated name so that a later save cannot replace it. When the name
// is taken it tries the endings -2 to -100, which makes 100 names in all; any other error ends the
// loop at once.
void UserDefaults::setAside(const std::string& reason)
{
    const std::string base = m_path.string() + ".damaged-" + fileTimestamp(Date::now());
    std::string target = base;
    std::string failure;
    for (int attempt = 2; failure.empty(); ++attempt) {
        if (renameWithoutReplacing(m_path, target) == 0) {
            log("The settings file %@ could not be read (%@); it is kept as %@ and the defaults are used", m_path.string(), reason, target);
            return;
        }
        if (errno != EEXIST || attempt > 100)
            failure = errorText(errno);
        else
            target = base + "-" + std::to_string(attempt);
    }
    // The unreadable file is still at m_path, and a save would destroy it. From here on changes
    // live in memory.
    m_canWrite = false;
    log("The settings file %@ could not be read (%@) and could not be kept as %@ (%@); the defaults are used and no setting will be saved",
        m_path.string(), reason, target, failure);
}

void UserDefaults::registerDefaults(const Dictionary& defaults)
{
    // A key registered again takes the newer value, while keys missing from this call keep theirs.
    for (const auto& [key, value] : defaults)
        m_registered[key] = value;
}

// A value in the domain hides the registered one, whatever its type. The typed getters check the
// type after this choice, so an integer in the file under a key registered as a string makes
// stringForKey return none, not the registered string.
Value UserDefaults::objectForKey(const std::string& key) const
{
    if (auto it = m_domain.find(key); it != m_domain.end())
        return it->second;
    if (auto it = m_registered.find(key); it != m_registered.end())
        return it->second;
    return {};
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (auto text = value.string())
        return *text;
    return std::nullopt;
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (auto data = value.data())
        return *data;
    return std::nullopt;
}

std::optional<Date> UserDefaults::dateForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (auto date = value.date())
        return *date;
    return std::nullopt;
}

void UserDefaults::setObject(const std::string& key, Value value)
{
    // Storing no value means removal, which lets a registered default show through again.
    if (value.isNone()) {
        removeObjectForKey(key);
        return;
    }
    // The value still enters m_domain and can be read back, but serialize leaves it out of the
    // file.
    if (auto reason = PropertyList::cannotBeWritten(key, value))
        log("The setting \"%@\" is kept for this session only: %@", key, *reason);
    auto it = m_domain.find(key);
    // An equal value needs no save unless an earlier one failed; then even an unchanged setting is
    // a chance to retry.
    if (it != m_domain.end() && it->second == value && !m_unsaved)
        return;
    m_domain[key] = std::move(value);
    write();
}

void UserDefaults::removeObjectForKey(const std::string& key)
{
    if (m_domain.erase(key) == 0 && !m_unsaved)
        return;
    write();
}

bool UserDefaults::synchronize()
{
    if (m_unsaved)
        write();
    // False as well when saving is switched off, even if nothing has changed.
    return m_canWrite && !m_unsaved;
}

bool UserDefaults::write()
{
    // Set before the attempt, so that both failure returns leave the change marked as pending.
    m_unsaved = true;
    if (!m_canWrite)
        return false;
    if (auto error = writeFileAtomically(m_path, PropertyList::serialize(m_domain))) {
        log("Could not save the settings to %@: %@", m_path.string(), *error);
        return false;
    }
    m_unsaved = false;
    return true;
}

// Tries XDG_CONFIG_HOME, then HOME, then the user database, and takes a path from them only if it
// is absolute. The current folder is the last resort.
std::filesystem::path userConfigDirectory()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".config";
    std::vector<char> buffer(16 * 1024);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir && found->pw_dir[0] == '/')
        return std::filesystem::path(found->pw_dir) / ".config";
    std::error_code ignored;
    return std::filesystem::current_path(ignored) / ".config";
}

// Writes a temporary file beside the target, flushes it and renames it over the target, so a
// reader finds either the old contents or the new, never a mixture. Returns none on success and
// otherwise a description of the failed step.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& file, std::string_view contents)
{
    std::error_code ec;
    auto folder = file.parent_path();
    // create_directories also returns false for a folder that already exists, so the error code
    // has to be checked too.
    if (!folder.empty() && !std::filesystem::create_directories(folder, ec) && ec)
        return "could not create the folder " + folder.string() + ": " + ec.message();

    // Being in the same folder keeps the rename within one file system. mkostemp fills in the X
    // characters and creates the file readable and writable by its owner alone.
    std::string temporary = file.string() + ".tmp-XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return "could not create a temporary file in " + folder.string() + ": " + errorText(errno);
    // The error comes in as an argument, read before close and unlink can change errno.
    auto fail = [&](const char* step, int error) -> std::optional<std::string> {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return std::string(step) + ": " + errorText(error);
    };

    const char* next = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t count = ::write(fd, next, left);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return fail("could not write the temporary file", errno);
        next += count;
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
        left -= static_cast<std::size_t>(count);
    }
    // NOTE: the data must be on disk before the rename makes it the file; otherwise a crash just
    // after the rename can leave an empty or partial file under the real name.
    if (::fsync(fd) != 0)
        return fail("could not flush the temporary file", errno);
    int closed = ::close(fd);
    // Tells fail that the descriptor is gone; closing the number again could hit a file opened
    // since by another thread.
    fd = -1;
    if (closed != 0)
        return fail("could not close the temporary file", errno);
    if (std::rename(temporary.c_str(), file.c_str()) != 0)
        return fail("could not replace the file", errno);

    // Flushing the folder makes the rename itself outlast a power cut. The new file is in place
    // already, so this step cannot fail the write.
    int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return std::nullopt;
}

}
