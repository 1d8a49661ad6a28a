#include <platform/qt/TimeZoneWatcher.h>

#include <platform/foundation/Calendar.h>
#include <platform/foundation/Log.h>
#include <platform/foundation/RunLoop.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <sys/inotify.h>
#include <unistd.h>

namespace ns::qt {

namespace {

constexpr const char* kCannotWatch = "Cannot watch the system's time zone (%@): a change of the zone is followed only at the next start";

constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF
    | IN_MOVE_SELF | IN_ONLYDIR;
// A link that leads to a link, and so on: more than this is a loop.
constexpr int kMostLinks = 16;

// The file the zone comes from: the one $TZ names, by its path or as an id in the zone database;
// else /etc/localtime.
std::filesystem::path zoneFile()
{
    const char* variable = std::getenv("TZ");
    if (!variable || !*variable)
        return "/etc/localtime";
    std::string name = variable[0] == ':' ? variable + 1 : variable;
    if (name.starts_with("/"))
        return name;
    const char* folder = std::getenv("TZDIR");
    return std::filesystem::path(folder && *folder ? folder : "/usr/share/zoneinfo") / name;
}

}

TimeZoneWatcher::TimeZoneWatcher()
{
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0) {
        log(kCannotWatch, std::strerror(errno));
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_inotify, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { eventsArrived(); });
    watch();
}

TimeZoneWatcher::~TimeZoneWatcher()
{
    m_notifier.reset();
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void TimeZoneWatcher::watch()
{
    for (auto& [descriptor, folder] : m_folders)
        ::inotify_rm_watch(m_inotify, descriptor);
    m_folders.clear();
    // The zone file and each file its links lead to, up to the last one.
    std::error_code error;
    auto path = std::filesystem::absolute(zoneFile(), error).lexically_normal();
    for (int step = 0; step <= kMostLinks; ++step) {
        auto folder = path.parent_path();
        int descriptor = ::inotify_add_watch(m_inotify, folder.c_str(), kFolderEvents);
        if (descriptor >= 0) {
            auto& watched = m_folders[descriptor];
            watched.first = folder;
            watched.second[path.filename().string()] = true;
        }
        if (!std::filesystem::is_symlink(path, error))
            break;
        auto target = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = (target.is_absolute() ? target : folder / target).lexically_normal();
    }
    if (m_folders.empty())
        log(kCannotWatch, "none of its folders can be watched");
}

void TimeZoneWatcher::eventsArrived()
{
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (ssize_t count; (count = ::read(m_inotify, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < count;) {
            auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // Events were lost: one of them may have been the change.
            if (event->mask & IN_Q_OVERFLOW)
                changed = true;
            auto folder = m_folders.find(event->wd);
            if (folder == m_folders.end())
                continue;
            // The folder itself went or moved: what it held may be elsewhere now.
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
                changed = true;
            else if (event->len > 0 && folder->second.second.contains(event->name))
                changed = true;
        }
    }
    if (!changed)
        return;
    // NOTE: the link may lead elsewhere now; the new chain is watched before the zone is read, so
    // a change that follows at once is not missed.
    watch();
    if (*m_noticePending)
        return;
    *m_noticePending = true;
    RunLoop::main().async([pending = m_noticePending] {
        *pending = false;
        Calendar::systemTimeZoneDidChange();
    });
}

}
