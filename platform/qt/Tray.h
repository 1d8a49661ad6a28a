#pragma once

#include <QAbstractNativeEventFilter>
#include <QRect>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

struct _XDisplay;

namespace ns {
class StatusItem;
class Window;
}

namespace ns::qt {

class TrayIcon;

// The desktop's tray and the icons of the status items in it. Without a tray (no
// StatusNotifierWatcher with a host on the session bus and no XEmbed tray manager) the icons
// cannot be seen: the log says so once, with why. A tray manager that comes later is seen from
// the XFixes notices on its selection among the X events Qt reads; Qt then embeds the icons.
class Tray final : public QAbstractNativeEventFilter {
public:
    // `display` is Qt's X connection (none off X11).
    Tray(_XDisplay* display, int screen);
    ~Tray() override;

    // Whether the desktop has a tray to show icons in.
    bool isAvailable() const;

    // Makes the icons of the items made so far; until then an item waits for its icon (the start
    // shows the tint first).
    void start();
    // An item was made, changed its length, or had its window drawn.
    void itemDidChange(StatusItem&);
    void itemWillBeRemoved(StatusItem&);
    // Whether this window is a status item's: such a window is shown as its tray icon, drawn here.
    bool display(Window&);
    // Where the item's icon is, in Qt's coordinates, when the desktop tells.
    std::optional<QRect> geometryOf(const StatusItem&) const;

    // The item's icon, once it has one.
    TrayIcon* iconOf(const StatusItem&) const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Without a tray, says so in the log, once (again after a tray has come and gone).
    void reportIfUnavailable();

private:
    void trayMayHaveChanged();

    _XDisplay* m_display;
    int m_screen;
    std::optional<int> m_eventType;
    unsigned long m_selection = 0;
    // Work queued for later skips a tray that has gone.
    std::shared_ptr<bool> m_alive;
    bool m_reportedUnavailable = false;
    // By the number of the item's window.
    std::map<std::uint64_t, std::unique_ptr<TrayIcon>> m_icons;
    bool m_started = false;
    std::map<std::uint64_t, std::weak_ptr<StatusItem>> m_waiting;
};

}
