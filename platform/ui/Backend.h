#pragma once

#include <platform/foundation/Geometry.h>
#include <platform/foundation/SystemBackend.h>
#include <platform/graphics/Color.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ns {

class Alert;
class Cursor;
class Event;
class Menu;
class MenuItem;
class StatusItem;
class View;
class Window;

// What changed of a window, for the backend that shows it.
enum class WindowChange {
    Ordering,           // ordered in, out, or to another place in the front-to-back list
    Frame,
    Opacity,
    BackgroundColor,
    Level,
    IgnoresMouseEvents,
    Title,
    MinSize,
    KeyStatus,          // became or stopped being the key window
    StyleMask,          // became resizable or stopped being so, among others
    FirstResponder,     // the view that keys go to changed
};

// The colour panel as a colour well opens it: the colour it starts from, where each colour the
// user picks goes (at once, while the panel stays open), and the notice that it has closed.
// Escape closes the panel and takes back what was picked in it: the colour it started from goes
// to colorDidChange once more (when another was picked), then the notice.
struct ColorPanelRequest {
    ColorRef color;
    std::function<void(ColorRef)> colorDidChange;
    std::function<void()> didClose;
};

// Which way a menu opens from the point it pops up at.
enum class MenuDirection {
    Down,               // its top left at the point
    Up,                 // its bottom left at the point
};

// Whether the program shows in the taskbar and the window switcher (the process type): a regular
// application does; an accessory one (a user-interface element) does not.
enum class ActivationPolicy {
    Regular,
    Accessory,
};

// The seam between ns and a desktop: the interface's half (windows, menus, the tray, dialogs) over
// the foundation's (SystemBackend: screens, waiting, the opener). The headless backend is the
// default: it waits on the clock, reports the screens a test sets and lets a test play the user.
// The desktop backend lives in platform/qt.
class Backend : public virtual SystemBackend {
public:
    ~Backend() override;

    // The backend in use; the headless one until another is installed.
    static Backend& current();
    // Installs a backend for the rest of the process (the program does this once at start).
    static void install(std::unique_ptr<Backend>);

    // Windows tell the backend what changed; it reads the rest from the window. Headless: nothing.
    virtual void windowDidChange(Window&, WindowChange) { }
    // The display pass: the window has views to draw. The backend makes its graphics context
    // current and lets the window draw what is marked; the headless one draws into the context that
    // is current already (a test's), or only clears the marks.
    virtual void displayWindow(Window&);
    // A press in the title bar (or the background of a window movable by it) drags the window:
    // the desktop moves it until the button goes up. Headless: nothing.
    virtual void beginWindowDrag(Window&, const Event&) { }
    // An alert has been run or begun as a sheet; the user's answer comes through Alert::pressButton.
    virtual void alertDidShow(Alert&) { }
    // Cursor::set made another cursor current: the desktop shows that pointer shape. Headless: nothing.
    virtual void cursorDidChange(const Cursor&) { }
    // Sent from the window's destructor: the backend drops whatever shows that window.
    virtual void windowWillBeDestroyed(std::uint64_t windowNumber) { (void)windowNumber; }

    // A menu pops up at a point of the screen, opening the way asked. The backend tracks it, the run
    // loop in its event-tracking mode, and answers the item the user chose, none when dismissed.
    virtual std::shared_ptr<MenuItem> trackMenu(Menu&, Point screenLocation, MenuDirection);
    // Shows the colour panel for a well; a new request takes the panel over from the one before,
    // which then hears didClose. The base has no panel: it closes at once.
    virtual void showColorPanel(ColorPanelRequest request);
    // Escape for the open colour panel (pressed in it, or in the window of the well it serves).
    virtual void cancelColorPanel() { }

    // Status items: the desktop shows each as a tray icon. An item's button or custom view lives in
    // a window of its own (StatusItem::window) that is never ordered in: the backend does not show
    // that window, it shows what the window's views drew, as the icon. Sent when an item is made,
    // when its length changes and after a display pass has drawn its window.
    virtual void statusItemDidChange(StatusItem&) { }
    virtual void statusItemWillBeRemoved(StatusItem&) { }
    // Where the item is on screen, in screen coordinates; its menu pops up at the bottom left.
    // Headless (and when the desktop cannot tell): the item's size at the top right of the main screen.
    virtual Rect statusItemFrame(const StatusItem&) const;
    // Whether the desktop has a tray that shows the status items at all. Without one the program
    // must not hide behind its icon: the main window shows at launch. Headless: always.
    virtual bool isStatusBarAvailable() const { return true; }
    // The height of the tray: the height of every status item.
    virtual double statusBarThickness() const { return 22; }
    // A user changed a control's value or state (it is about to send its action): assistive
    // technology hears of it. Headless: nothing.
    virtual void controlDidChange(View&) { }
    // The desktop's highlight colour (the focus ring's); none: the controls' own accent.
    virtual ColorRef highlightColor() const { return nullptr; }
    // Whether the desktop's colour scheme is dark (the current appearance follows it).
    virtual bool prefersDarkAppearance() const { return false; }
    // The process type changed. Headless: nothing.
    virtual void setActivationPolicy(ActivationPolicy) { }
    // Brings the program to the front: its frontmost window is raised and gets the focus.
    virtual void activateApplication() { }
    // Why the desktop cannot show the tint now (no compositing manager to blend it), in words for
    // the user; none while it can. A change posts TintAvailabilityDidChangeNotification on the
    // default centre.
    virtual std::optional<std::string> tintUnavailableReason() const { return std::nullopt; }
};

// Its screens, waiting and opened addresses are the foundation's headless ones.
class HeadlessBackend final : public Backend, public HeadlessSystemBackend {
public:
    using Backend::current;

    // What "the user" does when an alert shows (tests): answer it now, or later from the run loop.
    void setAlertHandler(std::function<void(Alert&)> handler) { m_alertHandler = std::move(handler); }
    void alertDidShow(Alert& alert) override
    {
        if (m_alertHandler)
            m_alertHandler(alert);
    }

    // What "the user" chooses when a menu pops up (tests); without a handler, nothing. The handler
    // may run the run loop in its event-tracking mode meanwhile.
    using MenuHandler = std::function<std::shared_ptr<MenuItem>(Menu&, Point screenLocation)>;
    void setMenuHandler(MenuHandler handler) { m_menuHandler = std::move(handler); }
    std::shared_ptr<MenuItem> trackMenu(Menu& menu, Point screenLocation, MenuDirection) override;
    // The way the last menu opened.
    MenuDirection lastMenuDirection() const { return m_lastMenuDirection; }
    // Where the desktop shows the status items (tests); none for the base's place at the top right.
    void setStatusItemFrame(std::optional<Rect> frame) { m_statusItemFrame = frame; }
    Rect statusItemFrame(const StatusItem&) const override;

    // The colour panel's user (tests): the open request, a pick, and closing the panel.
    void showColorPanel(ColorPanelRequest request) override;
    bool isColorPanelOpen() const { return m_colorPanel.has_value(); }
    const std::optional<ColorPanelRequest>& colorPanel() const { return m_colorPanel; }
    void pickColor(const ColorRef& color);
    void closeColorPanel();
    void cancelColorPanel() override;

    // The desktop's colour scheme (tests).
    void setPrefersDarkAppearance(bool dark) { m_dark = dark; }
    bool prefersDarkAppearance() const override { return m_dark; }
    void setActivationPolicy(ActivationPolicy policy) override { m_activationPolicies.push_back(policy); }
    // Every process type set, in order.
    const std::vector<ActivationPolicy>& activationPolicies() const { return m_activationPolicies; }
    // Counts the activation; the application becomes active at once, as no desktop reports focus.
    void activateApplication() override;
    int activationCount() const { return m_activations; }
    // What the desktop says stops the tint (tests); posts the change notice when it changes.
    void setTintUnavailableReason(std::optional<std::string> reason);
    std::optional<std::string> tintUnavailableReason() const override { return m_tintUnavailableReason; }

    // The headless backend in use, or nullptr when another backend is installed.
    static HeadlessBackend* active();

private:
    std::function<void(Alert&)> m_alertHandler;
    MenuHandler m_menuHandler;
    MenuDirection m_lastMenuDirection = MenuDirection::Down;
    std::optional<Rect> m_statusItemFrame;
    std::optional<ColorPanelRequest> m_colorPanel;
    bool m_colorPicked = false;
    bool m_dark = false;
    std::vector<ActivationPolicy> m_activationPolicies;
    int m_activations = 0;
    std::optional<std::string> m_tintUnavailableReason;
};

}
