#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;

namespace ns::qt {

// Notices that the system's time zone changed and renews the calendar in the new zone
// (Calendar::systemTimeZoneDidChange, from the main queue). The zone is the file $TZ names (a path,
// or an id in the zone database), else /etc/localtime: the watcher follows that file as a link
// (replaced, as timedatectl replaces it, or removed) and the file it leads to (rewritten by an
// update of the zone database), through inotify on the folders that hold them.
class TimeZoneWatcher final {
public:
    TimeZoneWatcher();
    ~TimeZoneWatcher();
    TimeZoneWatcher(const TimeZoneWatcher&) = delete;
    TimeZoneWatcher& operator=(const TimeZoneWatcher&) = delete;

    bool isWatching() const { return m_inotify >= 0; }

private:
    // Watches the folders of the zone file and of what it leads to now.
    void watch();
    void eventsArrived();

    int m_inotify = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // Each watched folder by its watch, with the names in it that count.
    std::map<int, std::pair<std::filesystem::path, std::map<std::string, bool>>> m_folders;
    // Changes noticed before the main queue renews the calendar make one renewal.
    std::shared_ptr<bool> m_noticePending = std::make_shared<bool>(false);
};

}
