/*
 * Gives each status item with a window a tray icon, found by that window's number, and logs why
 * when no tray can show it. Items reported before start() wait in m_waiting; start() turns the
 * surviving ones into icons and draws them at once. Afterwards itemDidChange() makes icons as
 * items appear and display() forwards each drawing of an item's window to its icon. X events pass
 * through nativeEventFilter(), which spots a change of tray manager and, from the main queue, has
 * the icons shown again.
 */
#include <platform/qt/Tray.h>
#include <platform/qt/TrayIcon.h>
#include <platform/qt/X11Display.h>

#include <platform/foundation/Log.h>
#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>
#include <platform/ui/StatusBar.h>

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSystemTrayIcon>

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <string>
#include <utility>

namespace ns::qt {

namespace {

constexpr const char* kNoTray = "The tray icon cannot be shown: %@, and %@; the main window opens at start instead";
constexpr const char* kNoSessionBus = "there is no session bus for a StatusNotifierWatcher";
constexpr const char* kNoWatcher = "no StatusNotifierWatcher is on the session bus";
constexpr const char* kNoHost = "the StatusNotifierWatcher on the session bus has no tray host";
constexpr const char* kNoTrayManager = "no XEmbed tray manager owns %@ on the display";
constexpr const char* kNoX11 = "there is no X display for an XEmbed tray";
constexpr const char* kWatcherService = "org.kde.StatusNotifierWatcher";

// Finds the reason by elimination: no bus, then no watcher. The last answer is inferred, not
// queried, so it holds only when the caller already knows there is no tray, as
// reportIfUnavailable() does.
std::string statusNotifierReason()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return kNoSessionBus;
    if (!bus.interface() || !bus.interface()->isServiceRegistered(kWatcherService))
        return kNoWatcher;
    return kNoHost;
}

}

Tray::Tray(_XDisplay* display, int screen)
    : m_display(display)
    , m_screen(screen)
    , m_eventType(watchSystemTray(display, screen))
    , m_alive(std::make_shared<bool>(true))
{
    // Without a display m_selection stays 0 and m_eventType is empty, so nativeEventFilter()
    // returns before comparing either with an event.
    if (m_display)
        m_selection = XInternAtom(m_display, systemTraySelection(screen).c_str(), False);
}

Tray::~Tray() = default;

bool Tray::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

TrayIcon* Tray::iconOf(const StatusItem& item) const
{
    auto window = item.window();
    if (!window)
        return nullptr;
    auto it = m_icons.find(window->windowNumber());
    return it == m_icons.end() ? nullptr : it->second.get();
}

void Tray::start()
{
    if (m_started)
        return;
    m_started = true;
    // The list is emptied before the loop because display() answers true without drawing for a
    // window still in it.
    auto waiting = std::exchange(m_waiting, {});
    for (auto& [number, weak] : waiting) {
        auto item = weak.lock();
        if (!item)
            continue;
        itemDidChange(*item);
        // What the display passes drew meanwhile went nowhere: the icon shows the window now.
        if (auto window = item->window(); window && iconOf(*item))
            display(*window);
    }
}

void Tray::itemDidChange(StatusItem& item)
{
    auto window = item.window();
    if (!window || iconOf(item))
        return;
    // A repeated change before the start replaces the entry under the same window number, so an
    // item gets one icon however often it changed.
    if (!m_started) {
        m_waiting[window->windowNumber()] = std::static_pointer_cast<StatusItem>(item.shared_from_this());
        return;
    }
    m_icons.emplace(window->windowNumber(), std::make_unique<TrayIcon>(std::static_pointer_cast<StatusItem>(item.shared_from_this())));
    reportIfUnavailable();
}

// The item may be waiting or may have its icon, so both maps are cleared. The window's number is
// the key, so the item must still have its window here.
void Tray::itemWillBeRemoved(StatusItem& item)
{
    if (auto window = item.window()) {
        m_icons.erase(window->windowNumber());
        m_waiting.erase(window->windowNumber());
    }
}

bool Tray::display(Window& window)
{
    // True claims the window for the tray though nothing is drawn yet; start() draws it later.
    if (m_waiting.contains(window.windowNumber()))
        return true;
    auto it = m_icons.find(window.windowNumber());
    if (it == m_icons.end())
        return false;
    it->second->display(window);
    return true;
}

std::optional<QRect> Tray::geometryOf(const StatusItem& item) const
{
    auto* icon = iconOf(item);
    if (!icon)
        return std::nullopt;
    QRect geometry = icon->geometry();
    if (geometry.isEmpty())
        return std::nullopt;
    return geometry;
}

void Tray::reportIfUnavailable()
{
    if (m_reportedUnavailable || isAvailable())
        return;
    m_reportedUnavailable = true;
    std::string xembed = m_display ? format(kNoTrayManager, { systemTraySelection(m_screen) }) : std::string(kNoX11);
    log(kNoTray, statusNotifierReason(), xembed);
}

void Tray::trayMayHaveChanged()
{
    // A notice also comes when the manager goes away. The early return then keeps
    // m_reportedUnavailable as it was, and the icons are left alone.
    if (!hasSystemTray(m_display, m_screen))
        return;
    // Gone for a while and back: should it go again, the log says so again.
    m_reportedUnavailable = false;
    for (auto& [number, icon] : m_icons)
        icon->reshow();
}

bool Tray::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_eventType || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of response_type marks an event sent by another client, so it is masked off
    // before the comparison.
    if ((event->response_type & 0x7F) != *m_eventType)
        return false;
    // Notices for other watched selections, such as the compositing manager's, carry the same
    // event type; the selection's atom tells them apart.
    if (reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event)->selection != m_selection)
        return false;
    // Qt reads the new manager from the same notice: look once it has.
    RunLoop::main().async([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.expired())
            trayMayHaveChanged();
    });
    // False leaves the event to Qt, which needs it to find the new manager.
    return false;
}

}
