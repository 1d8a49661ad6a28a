#include <platform/qt/SleepWatcher.h>

#include <platform/foundation/Log.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>
#include <platform/foundation/RunLoop.h>

#include <QDBusConnection>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace ns::qt {

namespace {

using namespace std::chrono_literals;

constexpr const char* kNoSystemBus = "No system bus: sleep and wake will not be noticed until it is there";
constexpr const char* kLostSystemBus = "The system bus went away: sleep and wake will not be noticed until it is back";
constexpr const char* kSystemBusBack = "The system bus is back: sleep and wake are noticed again";
constexpr const char* kDefaultSocket = "/run/dbus/system_bus_socket";

// The way back to the bus when the socket's folder cannot be watched.
constexpr auto kRetryInterval = 60s;
// A socket file may appear a moment before its daemon answers.
constexpr auto kRetrySoon = 250ms;

// The socket of the first "unix:path=" address in $DBUS_SYSTEM_BUS_ADDRESS (the system's default
// socket when unset); empty for any other kind of address.
std::filesystem::path systemBusSocket()
{
    const char* variable = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (!variable || !*variable)
        return kDefaultSocket;
    std::string addresses = variable;
    std::string address = addresses.substr(0, addresses.find(';'));
    if (!address.starts_with("unix:"))
        return {};
    std::string keys = address.substr(5);
    for (std::size_t at = 0; at <= keys.size();) {
        std::size_t end = keys.find(',', at);
        std::string pair = keys.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (pair.starts_with("path="))
            return pair.substr(5);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return {};
}

}

SleepWatcher::SleepWatcher()
    : m_socket(systemBusSocket())
    , m_retry(std::make_unique<QTimer>())
    , m_retrySoon(std::make_unique<QTimer>())
{
    m_retry->setInterval(kRetryInterval);
    QObject::connect(m_retry.get(), &QTimer::timeout, this, [this] { connectToBus(); });
    m_retrySoon->setSingleShot(true);
    m_retrySoon->setInterval(kRetrySoon);
    QObject::connect(m_retrySoon.get(), &QTimer::timeout, this, [this] {
        // A socket that does not answer twice gives no further notice when it does.
        if (!connectToBus())
            m_retry->start();
    });

    if (!connectToBus()) {
        log(kNoSystemBus);
        m_saidNoBus = true;
    }
}

SleepWatcher::~SleepWatcher()
{
    stopWatchingFolder();
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool SleepWatcher::connectToBus()
{
    if (m_watching)
        return true;
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    // NOTE: a connection of our own, under a new name each time: Qt's shared system bus
    // connection stays dead once its bus has gone.
    m_connectionName = QStringLiteral("dw-sleep-watcher-%1").arg(++m_connections);
    auto bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, m_connectionName);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_connectionName.clear();
        waitForBus();
        return false;
    }
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
        QStringLiteral("Disconnected"), this, SLOT(busDisconnected()));
    m_watching = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    if (!m_watching) {
        waitForBus();
        return false;
    }
    m_retry->stop();
    m_retrySoon->stop();
    stopWatchingFolder();
    if (m_saidNoBus)
        log(kSystemBusBack);
    m_saidNoBus = false;
    return true;
}

void SleepWatcher::waitForBus()
{
    if (m_inotify < 0 && !m_socket.empty()) {
        m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify >= 0 && ::inotify_add_watch(m_inotify, m_socket.parent_path().c_str(), IN_CREATE | IN_MOVED_TO | IN_ATTRIB) >= 0) {
            m_folderNotifier = std::make_unique<QSocketNotifier>(m_inotify, QSocketNotifier::Read);
            QObject::connect(m_folderNotifier.get(), &QSocketNotifier::activated, this, [this] { socketFolderChanged(); });
        } else {
            stopWatchingFolder();
        }
    }
    // Only what the folder cannot tell is looked for by the clock.
    if (m_inotify < 0 && !m_retry->isActive())
        m_retry->start();
}

void SleepWatcher::stopWatchingFolder()
{
    m_folderNotifier.reset();
    if (m_inotify >= 0)
        ::close(m_inotify);
    m_inotify = -1;
}

void SleepWatcher::socketFolderChanged()
{
    alignas(inotify_event) char buffer[4096];
    bool socketAppeared = false;
    bool folderGone = false;
    for (ssize_t count; (count = ::read(m_inotify, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < count;) {
            auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && m_socket.filename() == event->name)
                socketAppeared = true;
            if (event->mask & IN_IGNORED)
                folderGone = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (folderGone) {
        stopWatchingFolder();
        m_retry->start();
    }
    if (socketAppeared && !connectToBus())
        m_retrySoon->start();
}

void SleepWatcher::busDisconnected()
{
    if (!m_watching)
        return;
    m_watching = false;
    log(kLostSystemBus);
    m_saidNoBus = true;
    // NOTE: the wake that would have followed a sleep may be lost with the bus: without this the
    // tint stays down for good.
    if (m_asleep)
        post(false);
    // Qt may still be inside the connection's dispatch: let go of it from the event loop.
    QTimer::singleShot(0, this, [this] { connectToBus(); });
}

void SleepWatcher::prepareForSleep(bool sleeping)
{
    // logind never says the same twice in a row; a repeat (a sender saying it again because it was
    // not sure it was heard) changes nothing.
    if (sleeping == m_asleep)
        return;
    post(sleeping);
}

void SleepWatcher::post(bool sleeping)
{
    m_asleep = sleeping;
    // NOTE: observers run from the main queue, not inside the D-Bus dispatch, like all other ns work.
    RunLoop::main().async([sleeping] {
        NotificationCenter::workspaceCenter().post(sleeping ? WorkspaceWillSleepNotification : WorkspaceDidWakeNotification);
    });
}

}
