// The zone watcher on real files: $TZ names a link that leads through another link into the zone
// database; replacing either link is a change of the zone.

#include "../support/TestSupport.h"

#include <platform/qt/TimeZoneWatcher.h>

#include <platform/foundation/Calendar.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>
#include <platform/foundation/RunLoop.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>

namespace {

// Points `link` at `target`, replacing it in one rename as timedatectl does.
void relink(const std::filesystem::path& link, const std::filesystem::path& target)
{
    auto next = link.parent_path() / (link.filename().string() + ".new");
    std::filesystem::remove(next);
    std::filesystem::create_symlink(target, next);
    std::filesystem::rename(next, link);
}

TEST(TimeZoneWatcher, ReplacingTheLinkOrTheLinkItLeadsToRenewsTheCalendar)
{
    dw::test::TempDir folder;
    auto localtime = folder.path() / "localtime";
    auto zone = folder.path() / "zone";
    relink(zone, "/usr/share/zoneinfo/Europe/Berlin");
    relink(localtime, "zone");
    setenv("TZ", localtime.c_str(), 1);
    ns::Calendar::systemTimeZoneDidChange();
    ASSERT_EQ(ns::Calendar::current().timeZoneID(), "Europe/Berlin");

    int argc = 1;
    char name[] = "zone-watcher-test";
    char* argv[] = { name, nullptr };
    QCoreApplication application(argc, argv);
    ns::qt::TimeZoneWatcher watcher;
    ASSERT_TRUE(watcher.isWatching());
    int notices = 0;
    ns::NotificationCenter::defaultCenter().addObserver(ns::SystemTimeZoneDidChangeNotification, nullptr,
        [&](const ns::Notification&) { ++notices; });
    auto waitForNotice = [&](int count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (notices < count && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
            ns::RunLoop::main().runDueItems(ns::RunLoopMode::Default);
        }
        return notices >= count;
    };

    struct Case {
        std::filesystem::path link;
        std::string target;
        std::string zone;
    };
    const Case cases[] = {
        { zone, "/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo" }, // the second link of the chain
        { localtime, "/usr/share/zoneinfo/America/New_York", "America/New_York" }, // the first, now straight to the zone
        { localtime, "zone", "Asia/Tokyo" }, // and back through the second
        { zone, "/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin" }, // which is watched again
    };
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        relink(c.link, c.target);
        ASSERT_TRUE(waitForNotice(++expected));
        EXPECT_EQ(ns::Calendar::current().timeZoneID(), c.zone);
    }
}

}
