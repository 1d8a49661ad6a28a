#pragma once

#include <platform/ui/Backend.h>
#include <platform/qt/AfterFirstFrame.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QtGlobal>

class QApplication;
class QObject;
class QRect;
class QScreen;
class QTimer;
struct _XDisplay;
struct xcb_connection_t;

namespace ns {
class InstanceLock;
}

namespace ns::qt {

class ClockWatcher;
class CompositorWatcher;
class OverlayStacking;
class OverlayWindow;
class QtAlert;
class QtColorPanel;
class SleepWatcher;
class TimeZoneWatcher;
class TopLevelWindow;
class Tray;
class TrayIcon;
class WaylandTint;
enum class WaylandOverlayMode;

// The desktop: ns on Qt 6. The run loop waits in Qt's event loop; overlay panels become real
// click-through windows (shown only while a compositing manager blends them on X11); screens are
// the real displays with their EDID; logind's sleep and wake become workspace notices.
class QtBackend final : public Backend {
public:
    // Starts Qt on the process's display. None, with a log line, when there is no display to start
    // on. `argv` must outlive the backend (Qt keeps it). With `tintFirst` (a launch), the program's
    // icon, the tray icons and the windows wait until launchDidFinish.
    static std::unique_ptr<QtBackend> create(int argc, char** argv, bool tintFirst = false);
    ~QtBackend() override;

    // The Qt backend in use, or nullptr when another backend is installed.
    static QtBackend* active();

    void waitForEvents(std::optional<Date> deadline) override;
    std::vector<ScreenRecord> screens() const override;
    void windowDidChange(Window&, WindowChange) override;
    void displayWindow(Window&) override;
    void beginWindowDrag(Window&, const Event&) override;
    void cursorDidChange(const Cursor&) override;
    void windowWillBeDestroyed(std::uint64_t windowNumber) override;
    // The desktop's opener, xdg-open (DesktopOpener.cpp).
    void openURL(const std::string& address) override;
    // Status items are tray icons (Tray.cpp).
    void statusItemDidChange(StatusItem&) override;
    void statusItemWillBeRemoved(StatusItem&) override;
    Rect statusItemFrame(const StatusItem&) const override;
    bool isStatusBarAvailable() const override;
    // Accessory: every top-level window stays out of the taskbar and the window switcher.
    void setActivationPolicy(ActivationPolicy) override;
    // Dark when the desktop's palette, as Qt reports it, has a dark window colour.
    bool prefersDarkAppearance() const override;
    ColorRef highlightColor() const override;
    void controlDidChange(View&) override;
    void activateApplication() override;
    // Why this desktop cannot show the tint: no compositing manager, or a Wayland compositor that
    // cannot blend it (WaylandTint); none while it can.
    std::optional<std::string> tintUnavailableReason() const override;

    // The tray icon that shows this item, once it has been made.
    const TrayIcon* trayIconFor(const StatusItem&) const;
    // A native menu, the colour dialog and a real alert dialog (QtMenu, QtColorPanel, QtAlert).
    std::shared_ptr<MenuItem> trackMenu(Menu&, Point screenLocation, MenuDirection) override;
    void showColorPanel(ColorPanelRequest) override;
    void cancelColorPanel() override;
    void alertDidShow(Alert&) override;

    // Whether a compositing manager was running when last looked at (always true off X11).
    bool isCompositing() const { return m_compositing; }

    // The real window that shows the overlay panel with this number, if there is one.
    const OverlayWindow* overlayFor(std::uint64_t windowNumber) const;
    // How the overlays are shown in a Wayland session (WaylandTint), X11 outside one.
    const WaylandTint* wayland() const { return m_wayland.get(); }
    // The real window that shows any other window with this number, once it has been shown.
    const TopLevelWindow* topLevelFor(std::uint64_t windowNumber) const;

    // Starts listening for sleep and wake on the system bus, once the window changes so far have
    // gone out: the first frame does not wait for the bus.
    void watchSleep();
    // The launch is over and its tint goes out now. Then, in the turns that follow, what the tint
    // did not need: the tray icons, the program's icon, the windows shown meanwhile, the sleep
    // watcher, and last the font database. runApplication calls it once the launch has run.
    void launchDidFinish();
    // A step for the turns after the first frame (AfterFirstFrame); at once without a launch.
    void deferAfterFirstFrame(std::function<void()> step) { m_afterFirstFrame.defer(std::move(step)); }

private:
    // How the overlays are shown: WaylandTint's choice in a Wayland session, X11 windows elsewhere.
    WaylandOverlayMode overlayMode() const;
    QtBackend(int argc, char** argv, bool tintFirst);

    QRect mainScreenGeometry() const;
    std::uint32_t displayNumberFor(const std::string& screenName) const;
    void watchScreen(QScreen*);
    void scheduleScreenNotice();
    void compositingMayHaveChanged();
    void setCompositing(bool);
    void showOrHide(OverlayWindow&);
    void restack();
    // ns's windows front to back.
    static std::vector<std::uint64_t> stackedOrder();
    static void handleQtMessage(QtMsgType, const QMessageLogContext&, const QString&);
    void flush();
    // Follows steps of the wall clock and changes of the system's time zone (ClockWatcher,
    // TimeZoneWatcher).
    void watchClock();
    // Tells the application whether it is active: whether one of its top-level windows has the
    // focus. `focusEvent`: the desktop moved the focus (else a window was ordered or made key).
    void focusMoved(bool focusEvent);
    void updateActivity(bool focusEvent);
    void dropTopLevel(std::uint64_t windowNumber);
    // A window ordered in before the first frame went out gets its real window after it.
    void showAfterFirstFrame(Window&);
    // The program's icon, once: a launch's waits for its first frame, unless a window that shows
    // it comes first.
    void installIcon();

    // NOTE: declared first, destroyed last: everything below needs the application alive.
    int m_argc;
    std::unique_ptr<QApplication> m_application;
    std::unique_ptr<QObject> m_connections;
    std::unique_ptr<QTimer> m_deadline;
    std::unique_ptr<CompositorWatcher> m_compositorWatcher;
    std::unique_ptr<SleepWatcher> m_sleepWatcher;
    std::unique_ptr<ClockWatcher> m_clockWatcher;
    std::unique_ptr<TimeZoneWatcher> m_timeZoneWatcher;
    std::unique_ptr<Tray> m_tray;
    // Wayland sessions: native overlays, per-pixel-alpha X overlays, or none (WaylandTint).
    std::unique_ptr<WaylandTint> m_wayland;
    std::map<std::uint64_t, std::unique_ptr<OverlayWindow>> m_overlays;
    // Keeps the overlays above every other window (none off X11).
    std::unique_ptr<OverlayStacking> m_overlayStacking;
    std::map<std::uint64_t, std::unique_ptr<TopLevelWindow>> m_topLevels;
    // The order of ns's windows that restack() last gave the X server.
    std::vector<std::uint64_t> m_stackedOrder;
    // By the number of the alert's own window, which the dialog shows in its place.
    std::map<std::uint64_t, std::unique_ptr<QtAlert>> m_alerts;
    std::unique_ptr<QtColorPanel> m_colorPanel;
    AfterFirstFrame m_afterFirstFrame;
    std::set<std::uint64_t> m_windowsAfterFirstFrame;

    _XDisplay* m_display = nullptr; // Qt's own connection; none off X11
    xcb_connection_t* m_connection = nullptr; // the same connection, as Qt's requests go out
    int m_x11Screen = 0;
    bool m_compositing = true;
    bool m_reportedNoCompositor = false;
    bool m_reportedServerLoss = false;
    QtMessageHandler m_previousMessageHandler = nullptr;
    bool m_screenNoticePending = false;
    bool m_accessory = false;
    bool m_iconInstalled = false;
    mutable std::map<std::string, std::uint32_t> m_displayNumbers;
    // The EDID record of each monitor, read for all at once after a screen change: screens() is
    // asked often.
    mutable std::map<std::string, DisplayInfo> m_displayInfo;
    mutable bool m_displayInfoIsCurrent = false;
};

// The program's start on the desktop: installs the Qt backend, runs `didFinishLaunching` from the
// main queue, then the main run loop until RunLoop::main().stop() (Application::terminate, or
// SIGTERM or SIGINT, which terminate it); Qt is torn down before it returns. With status items
// but no tray to show them, the launch ends with a reopen, so that the main window shows. A
// request on `instance`'s reopen channel (a second start) reopens the application. Answers the
// process's exit status: the application's (0 unless a failure set another), or 1 when there is
// no display.
int runApplication(int argc, char** argv, std::function<void()> didFinishLaunching, InstanceLock* instance = nullptr);

}
