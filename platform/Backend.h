#pragma once

#include <platform/Date.h>
#include <platform/Geometry.h>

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
};

// What the display's own description says of it (from EDID on a real desktop): the ids are absent
// when the display gave none; product names are kept per localisation, preferred first.
struct DisplayInfo {
    std::optional<std::int64_t> productID;
    std::optional<std::int64_t> vendorID;
    std::vector<std::pair<std::string, std::string>> productNames;
};

// One attached screen as the desktop reports it.
struct ScreenRecord {
    Rect frame;
    std::optional<std::uint32_t> displayNumber;
    DisplayInfo info;
};

// The one seam between ns and a desktop. The headless backend is the default: it waits on the
// clock and reports the screens a test sets. The desktop backend lives in platform/qt.
class Backend {
public:
    virtual ~Backend();

    static Backend& current();
    // Installs a backend for the rest of the process (the program does this once at start).
    static void install(std::unique_ptr<Backend>);

    // Waits for the deadline (forever when none) or for desktop input, handling that input.
    virtual void waitForEvents(std::optional<Date> deadline) = 0;

    // The attached screens in the platform's order; the first is the main screen.
    virtual std::vector<ScreenRecord> screens() const = 0;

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
};

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend();
    void waitForEvents(std::optional<Date> deadline) override;
    std::vector<ScreenRecord> screens() const override { return m_screens; }

    // Replaces the attached screens (tests). Posting the change notice is the caller's choice.
    void setScreens(std::vector<ScreenRecord> screens) { m_screens = std::move(screens); }
    // A screen plugged in, last in the list, or unplugged, as a desktop reports it: both post
    // ApplicationDidChangeScreenParametersNotification on the default centre, with no object.
    void attachScreen(ScreenRecord);
    // Detaches the screens with that display number; answers false (and posts nothing) when none has it.
    bool detachScreen(std::uint32_t displayNumber);

    // What "the user" does when an alert shows (tests): answer it now, or later from the run loop.
    void setAlertHandler(std::function<void(Alert&)> handler) { m_alertHandler = std::move(handler); }
    void alertDidShow(Alert& alert) override
    {
        if (m_alertHandler)
            m_alertHandler(alert);
    }

    // The headless backend in use, or nullptr when another backend is installed.
    static HeadlessBackend* active();

private:
    std::vector<ScreenRecord> m_screens;
    std::function<void(Alert&)> m_alertHandler;
};

}
