/*
 * Keeps the settings in memory and saves them to a property-list file. Construction sweeps
 * leftover temporary files and loads the file; one that cannot be read is renamed aside, and if
 * that is impossible, m_canWrite goes off and write() refuses from then on. Changes reach
 * didChange(), which marks the store unsaved and sees that a one-shot timer is waiting on the main
 * run loop. The timer, synchronize() and the destructor all save through write(), which hands the
 * serialized domain to writeFileAtomically().
 */
#include <platform/foundation/Bundle.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/PropertyList.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/foundation/Immortal.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Timer.h>

#include <algorithm>
#include <cctype>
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
#include <utility>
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
    // Rounds down for times before 1970 too, where the cast alone would round towards zero: -0.5
    // becomes -1, not 0.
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
    // Only these two errors lead to the fallback; any other, EEXIST included, is left in errno for
    // the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: the check and the rename are not one step, but nothing else
    // writes names of this form.
    struct stat info;
    // lstat does not follow links, so even a link that leads nowhere counts as a name already
    // taken.
    if (lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from.c_str(), to.c_str());
}

// What mkostemp puts in place of XXXXXX.
bool isTemporaryFileOf(const std::string& name, const std::string& file)
{
    const std::string prefix = file + ".tmp-";
    // Exactly six characters must follow the prefix: for "a.plist", the name "a.plist.tmp-Ab3dE9"
    // passes and "a.plist.tmp-Ab3" does not.
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix))
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
        [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::string programName()
{
    auto executable = Bundle::executablePath();
    return executable.empty() ? std::string("settings") : executable.filename().string();
}

}

namespace {

// Kept apart from the store so that synchronizeStandardUserDefaults() can ask whether it is open
// without opening it.
bool& standardUserDefaultsIsOpen()
{
    static bool open = false;
    return open;
}

}

UserDefaults& UserDefaults::standardUserDefaults()
{
    // NOTE: never destroyed: a save from a destructor at exit could outlive the folder or the log.
    static Immortal<UserDefaults> defaults(standardPath());
    // The initialiser of a static runs once, so the sleep observer is added once however often the
    // store is asked for. It runs after the store is built, so the flag is not set before there is
    // something to save.
    static const bool observing = [] {
        standardUserDefaultsIsOpen() = true;
        NotificationCenter::workspaceCenter().addObserver(WorkspaceWillSleepNotification, nullptr, [](const Notification&) { synchronizeStandardUserDefaults(); });
        return true;
    }();
    static_cast<void>(observing);
    return defaults.value;
}

void UserDefaults::synchronizeStandardUserDefaults()
{
    if (standardUserDefaultsIsOpen())
        standardUserDefaults().synchronize();
}

std::filesystem::path UserDefaults::standardPath()
{
    auto identifier = Bundle::mainBundle().bundleIdentifier();
    // With neither a bundle identifier nor a known executable, the file is "settings.plist".
    if (identifier.empty())
        identifier = programName();
    return userConfigDirectory() / (identifier + ".plist");
}

UserDefaults::UserDefaults(std::filesystem::path file)
    : m_path(std::move(file))
{
    removeLeftoverTemporaryFiles();
    load();
}

UserDefaults::~UserDefaults()
{
    if (m_saveTimer)
        m_saveTimer->invalidate();
    // The flag is also still set after a failed save, so that save gets one more try here.
    if (m_unsaved)
        write();
}

void UserDefaults::removeLeftoverTemporaryFiles() const
{
    // NOTE: safe only while no other process writes this file; the program holds its instance lock
    // before it opens its settings.
    auto sweep = [](const std::filesystem::path& file) {
        std::error_code ec;
        // A bare file name has an empty parent path, which stands for the working folder.
        auto folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
        const std::string name = file.filename().string();
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            // symlink_status looks at the entry itself, so a link with a matching name is left
            // alone, as is a folder.
            if (isTemporaryFileOf(it->path().filename().string(), name) && it->symlink_status(ec).type() == std::filesystem::file_type::regular)
                ::unlink(it->path().c_str());
        }
    };
    sweep(m_path);
    // writeFileAtomically() puts its temporary file beside the link's target, which may be in
    // another folder than the link.
    if (auto target = followLinks(m_path); target != m_path)
        sweep(target);
}

void UserDefaults::load()
{
    // Non-blocking, so a FIFO in the file's place cannot hold up the start; what was opened is
    // checked, not the path, which may change in between.
    int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // No file yet is the ordinary first start: the domain stays empty, writing stays allowed
        // and the first save creates the file.
        if (errno == ENOENT || errno == ENOTDIR)
            return;
        setAside(errorText(errno));
        return;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        // Saved before close(), which may change errno.
        int error = errno;
        ::close(fd);
        setAside(errorText(error));
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        // A device, FIFO or folder is not ours to move or replace.
        ::close(fd);
        m_canWrite = false;
        log("The settings file %@ could not be read (it is not a regular file); the defaults are used and no setting will be saved", m_path.string());
        return;
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaximumSettingsFileSize) {
        ::close(fd);
        setAside("it is larger than 4 MB");
        return;
    }
    std::string bytes;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        // Checked again while reading, because the file can grow after fstat. A file of exactly 4
        // MB is accepted, and at most one 64 KB buffer is read beyond the limit.
        if (bytes.size() > kMaximumSettingsFileSize) {
            ::close(fd);
            setAside("it is larger than 4 MB");
            return;
        }
        ssize_t count = ::read(fd, buffer.data(), buffer.size());
        // A signal interrupted the read before it got anything; it is simply repeated.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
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
    if (!parsed.dictionary) {
        setAside(parsed.error);
        return;
    }
    // Assigned directly, not through setObject(), so loading does not mark the store unsaved or
    // start a save.
    m_domain = std::move(*parsed.dictionary);
    for (const auto& key : parsed.keptAsWritten)
        log("The setting \"%@\" holds text with a NUL character, which the settings file cannot hold as text; it is kept in the file as it was", key);
}

// Moves the unreadable file out of the way so that a later save cannot overwrite it. After a
// successful move m_canWrite stays on, and the next save makes a new file at m_path.
void UserDefaults::setAside(const std::string& reason)
{
    const std::string base = m_path.string() + ".damaged-" + fileTimestamp(Date::now());
    std::string target = base;
    std::string failure;
    // The first try uses the plain name; when it is taken, "-2", "-3" and so on follow, up to
    // "-100". That makes 100 names before EEXIST too counts as a failure. Any other error ends the
    // loop at once.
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
    m_canWrite = false;
    log("The settings file %@ could not be read (%@) and could not be kept as %@ (%@); the defaults are used and no setting will be saved",
        m_path.string(), reason, target, failure);
}

void UserDefaults::registerDefaults(const Dictionary& defaults)
{
    // Merges key by key: keys registered earlier and not named here keep their values. Nothing is
    // marked unsaved, since this layer is not written.
    for (const auto& [key, value] : defaults)
        m_registered[key] = value;
}

Value UserDefaults::objectForKey(const std::string& key) const
{
    // Presence decides, not kind: a user's value of an unexpected kind still hides the registered
    // one.
    if (auto it = m_domain.find(key); it != m_domain.end())
        return it->second;
    if (auto it = m_registered.find(key); it != m_registered.end())
        return it->second;
    return {};
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    // The layer was chosen before the kind is looked at, so a user's value that gives no string
    // answers nullopt even when a string is registered. dataForKey() and dateForKey() work the
    // same way.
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
    if (value.isNone()) {
        removeObjectForKey(key);
        return;
    }
    // This only logs. The value is still stored and readers see it, but it will not survive a
    // restart.
    if (auto reason = PropertyList::cannotBeWritten(key, value))
        log("The setting \"%@\" is kept for this session only: %@", key, *reason);
    auto it = m_domain.find(key);
    // An equal value neither starts a save nor extends the quiet time. Only the user's layer is
    // compared, so setting a key to its registered default still stores it.
    if (it != m_domain.end() && it->second == value)
        return;
    m_domain[key] = std::move(value);
    didChange();
}

void UserDefaults::removeObjectForKey(const std::string& key)
{
    if (m_domain.erase(key) == 0)
        return;
    didChange();
}

// Every real change passes through here. With kSaveDelay at 0.3, a change at 0.0 arms the timer
// for 0.3, and one at 0.2 only moves m_lastChange. The timer fires at 0.3, finds the save due at
// 0.5 and is armed again, so a burst of changes costs few timers and one write.
void UserDefaults::didChange()
{
    Date now = Date::now();
    m_unsaved = true;
    m_lastChange = now;
    // A timer already waiting fires and moves on to the new quiet time; one that would wait longer
    // than that (the wall clock was set back) is armed again.
    if (!m_saveTimer || !m_saveTimer->isValid() || m_saveTimer->fireDate() > now + kSaveDelay)
        armSaveTimer(now + kSaveDelay);
}

void UserDefaults::armSaveTimer(Date due)
{
    // At most one save timer is live. This also runs inside the old timer's own callback, which is
    // sound because fire() holds the timer and a copy of the callback until it returns.
    if (m_saveTimer)
        m_saveTimer->invalidate();
    // NOTE: the store outlives its timer: the destructor invalidates it.
    m_saveTimer = Timer::make(due, 0, false, [this](Timer&) { saveTimerFired(); });
    // In every mode: a change made with a menu or a dialog open is saved all the same.
    RunLoop::main().addTimer(m_saveTimer, RunLoopCommonModes);
}

void UserDefaults::saveTimerFired()
{
    // Nothing is left to do if the changes were saved in the meantime.
    if (!m_unsaved)
        return;
    Date due = m_lastChange + kSaveDelay;
    if (due > Date::now()) {
        armSaveTimer(due);
        return;
    }
    write();
}

// Answers false whenever m_canWrite is off, even with no change waiting, because the file then
// does not hold what the store holds.
bool UserDefaults::synchronize()
{
    if (m_unsaved)
        write();
    return m_canWrite && !m_unsaved;
}

void UserDefaults::reportSaveFailure(const std::string& what)
{
    // The whole text is compared, system error included, so a repeated failure stays silent while
    // a new reason is logged.
    if (what == m_saveFailure)
        return;
    m_saveFailure = what;
    log("Could not save the settings to %@: %@; changes are kept in memory until a save works again", m_path.string(), what);
}

bool UserDefaults::write()
{
    // Set before any early return, so every failure leaves the changes marked for a later try;
    // only a completed write clears it.
    m_unsaved = true;
    // A failed save is tried again after the next change.
    if (m_saveTimer)
        m_saveTimer->invalidate();
    // Silent, because the reason was logged when writing was switched off.
    if (!m_canWrite)
        return false;
    struct stat info;
    // stat follows links, so the checks apply to the file that would be replaced. When nothing is
    // there yet they are skipped and the write creates it.
    if (::stat(m_path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            reportSaveFailure("it is not a regular file");
            return false;
        }
        // The owner's choice, respected even by a process that could write anyway: the rename
        // would replace the file all the same.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || (::access(m_path.c_str(), W_OK) != 0 && errno == EACCES)) {
            reportSaveFailure("the file is read-only");
            return false;
        }
    }
    if (auto error = writeFileAtomically(m_path, PropertyList::serialize(m_domain))) {
        reportSaveFailure(*error);
        return false;
    }
    m_unsaved = false;
    // A non-empty text means an earlier save failed and was logged, so the recovery is logged as
    // well, once.
    if (!m_saveFailure.empty()) {
        m_saveFailure.clear();
        log("The settings are saved to %@ again", m_path.string());
    }
    return true;
}

void UserDefaults::reportWrongKind(const std::string& key, const Value& stored, const std::string& expected, const std::string& consequence)
{
    // insert() reports whether the key was new. Later calls for the same key are silent for the
    // life of the store, even if another wrong value has been stored since.
    if (!m_reportedKeys.insert(key).second)
        return;
    std::string held;
    if (stored.isObject())
        held = stored.description();
    else if (stored.isString())
        held = "the string \"" + *stored.string() + "\"";
    else
        held = std::string("the ") + stored.kindName() + " " + stored.description();
    log("Warning: the setting \"%@\" holds %@ where %@ belongs; %@", key, held, expected, consequence);
}

// Having no value at all is not an error and reads as false without a log line.
bool UserDefaults::checkedBoolForKey(const std::string& key)
{
    auto value = objectForKey(key);
    if (!value.isNone() && !value.isNumber()) {
        reportWrongKind(key, value, "a boolean");
        // Looked up in the registered layer directly, as objectForKey() would return the same
        // wrong value again. An unregistered key reads as false.
        auto registered = m_registered.find(key);
        return registered != m_registered.end() && registered->second.boolValue();
    }
    return value.boolValue();
}

std::filesystem::path userConfigDirectory()
{
    // An empty or relative value is passed over, as it would make the folder depend on the working
    // directory; HOME below is held to the same test.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".config";
    // getpwuid_r stores the strings of the entry in this buffer, so the path must be built before
    // it goes out of scope. A user without an entry gives success with found still null, hence
    // both tests.
    std::vector<char> buffer(16 * 1024);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir && found->pw_dir[0] == '/')
        return std::filesystem::path(found->pw_dir) / ".config";
    // Last resort: the working folder. If even that cannot be read, the result is the relative
    // path ".config".
    std::error_code ignored;
    return std::filesystem::current_path(ignored) / ".config";
}

std::filesystem::path followLinks(const std::filesystem::path& path)
{
    auto current = path;
    // The kernel's own limit on links in one lookup.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        // A path that does not exist is not a link, so a link to a missing file resolves to that
        // file's path, which a write can then create.
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, ec)))
            return current;
        auto target = std::filesystem::read_symlink(current, ec);
        if (ec)
            return current;
        // A relative target counts from the folder of the link: "/a/b/link" pointing to "../c"
        // leads to "/a/c".
        current = target.is_absolute() ? target : (current.parent_path() / target).lexically_normal();
    }
    // Reached after 40 hops, as with links that form a circle; the path arrived at is returned
    // unresolved.
    return current;
}

std::optional<std::string> writeFileAtomically(const std::filesystem::path& link, std::string_view contents)
{
    // rename() would replace a link itself, so everything below works on the file it leads to.
    const auto file = followLinks(link);
    std::error_code ec;
    auto folder = file.parent_path();
    // create_directories also answers false when the folder already exists; only false together
    // with an error is a failure.
    if (!folder.empty() && !std::filesystem::create_directories(folder, ec) && ec)
        return "could not create the folder " + folder.string() + ": " + ec.message();

    // Beside the file, because rename() cannot cross file systems. mkostemp writes the real name
    // into this string, and the later steps use it.
    std::string temporary = file.string() + ".tmp-XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return "could not create a temporary file in " + folder.string() + ": " + errorText(errno);
    struct stat existing;
    // A file that did not exist keeps the mode mkostemp gives, readable and writable by the owner
    // only.
    const bool keepMode = ::stat(file.c_str(), &existing) == 0;
    // Takes the error as an argument so that its value is read before close() and unlink() can
    // change errno. The file itself is untouched at every step that ends here.
    auto fail = [&](const char* step, int error) -> std::optional<std::string> {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return std::string(step) + ": " + errorText(error);
    };

    const char* next = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        // One call may take only part of the data: if 4096 of 10000 bytes are written, the next
        // call starts at byte 4096 with 5904 left.
        ssize_t count = ::write(fd, next, left);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return fail("could not write the temporary file", errno);
        next += count;
        left -= static_cast<std::size_t>(count);
    }
    if (keepMode && ::fchmod(fd, existing.st_mode & 07777) != 0)
        return fail("could not set the permissions of the temporary file", errno);
    // NOTE: the data must be on disk before the rename makes it the file; otherwise a crash just
    // after the rename can leave an empty or partial file under the real name.
    if (::fsync(fd) != 0)
        return fail("could not flush the temporary file", errno);
    int closed = ::close(fd);
    // The descriptor is given up even when close() reports an error; -1 keeps fail() from closing
    // a number that may already be in use elsewhere.
    fd = -1;
    if (closed != 0)
        return fail("could not close the temporary file", errno);
    if (std::rename(temporary.c_str(), file.c_str()) != 0)
        return fail("could not replace the file", errno);

    // Flushing the folder makes the rename itself outlast a power cut. The new file is in place
    // already, so this step cannot fail the write.
    int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is passed over, and the result of its flush is not looked at.
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return std::nullopt;
}

}
