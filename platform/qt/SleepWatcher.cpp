#include <platform/qt/SleepWatcher.h>

#include <platform/Log.h>
#include <platform/NotificationCenter.h>
#include <platform/Notifications.h>
#include <platform/RunLoop.h>

#include <QDBusConnection>

namespace ns::qt {

namespace {

constexpr const char* kNoSystemBus = "No system bus: sleep and wake will not be noticed";

}

SleepWatcher::SleepWatcher()
{
    auto bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        log(kNoSystemBus);
        return;
    }
    m_watching = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void SleepWatcher::prepareForSleep(bool sleeping)
{
    // NOTE: observers run from the main queue, not inside the D-Bus dispatch, like all other ns work.
    RunLoop::main().async([sleeping] {
        NotificationCenter::workspaceCenter().post(sleeping ? WorkspaceWillSleepNotification : WorkspaceDidWakeNotification);
    });
}

}
