#pragma once

#include "DesktopSession.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dw::desktop {

// Where the Preferences page's controls sit, from the main window's top-left corner (the page
// keeps to the top of the window, whatever sections it shows below).
struct Offset {
    int x, y;
};
inline constexpr Offset kSwatches { 338, 105 }; // the first (red); the others follow every 26 points
inline constexpr int kSwatchStep = 26;
inline constexpr Offset kSliderStart { 332, 145 };
inline constexpr int kSliderWidth = 272;
inline constexpr Offset kScheduleSwitch { 573, 217 };
inline constexpr Offset kStartHour { 340, 258 };
// The window's close button, from its top-left corner on every page.
inline constexpr Offset kCloseButton { 13, 11 };

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int centerX() const { return x + width / 2; }
    int centerY() const { return y + height / 2; }
    bool contains(const Rect& r) const { return r.x >= x && r.y >= y && r.x + r.width <= x + width && r.y + r.height <= y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};
std::string describe(const Rect&);

// An overlay of the program as the X server has it.
struct OverlayWindow {
    unsigned long id = 0;
    Rect frame;
    bool mapped = false;
};

// An element of the program's interface as a screen reader has it (AT-SPI): its role ("push
// button", "label", "menu item"...), its name (a control's title or label, a text's words), its
// states, and where it stands on the screen (in the X server's pixels at every scale).
struct Element {
    std::string role, name;
    bool enabled = false, checked = false;
    Rect frame;
    // Its text content: a time field's time, a pop-up button's chosen item.
    std::string text;
};
std::string describe(const std::vector<Element>&);

// A window of the program as a screen reader has it: its title, its frame and its elements.
struct AccessibleWindow {
    std::string title;
    Rect frame;
    std::vector<Element> elements;
    bool showing = false;
};

// A pop-up menu as a screen reader is told of it when it opens: its frame and its items,
// separators left out.
struct MenuSeen {
    Rect frame;
    std::vector<Element> items;
};

// A window of the program that is on screen and managed (no overlay, no menu).
struct ProgramWindow {
    unsigned long id = 0;
    std::string title;
    Rect frame;
};

// A settings file as another reader sees it: each top-level key with its value in Python's
// spelling (True, 0.5, 'text'), data in hexadecimal and dates in ISO form in the local time zone.
using SettingsFile = std::map<std::string, std::string>;

// A desktop as a person has it, for the real program driven only from outside: a private X
// server with a compositing manager, a white window over the screen that records clicks, a tray,
// a private session bus with an accessibility bus beside it (the program's windows and menus are
// found through what a screen reader sees of them), a private system bus with a stand-in for
// logind, and a settings folder of the program's own (session.configHome()).
class StoryTest : public DisplayTest {
protected:
    explicit StoryTest(int width = 1280, int height = 800) : DisplayTest(width, height) { }
    ~StoryTest() override;
    void SetUp() override;

    // The environment of the program and of every client started here, with `changes`: entries
    // NAME=VALUE, NAME+=VALUE to add to a list such as ASAN_OPTIONS, or a bare NAME to leave it out.
    std::vector<std::string> environment(const std::vector<std::string>& changes = {}) const;
    // What makes the program's clock start at that time of day ("23:00", "05:59:55") today (libfaketime).
    static std::vector<std::string> clockAt(const std::string& time);

    // The program, its settings in session.configHome(), its environment changed as environment()
    // says; answers once its process has started.
    Process* startProgram(const std::vector<std::string>& extraEnvironment = {});
    // Another client with the story's environment; it ends with the test.
    Process* startClient(const std::string& name, const std::vector<std::string>& argv, bool withInput = false,
        const std::vector<std::string>& environment = {});
    Process* logind() const { return m_logind; }
    // Sends "sleep" until the program has heard it (the screen at x, y shows `asleep`): the program
    // joins the system bus a moment after its first frame and drops what comes before.
    bool sleepUntilHeard(int x, int y, const Rgb& asleep = kWhite);

    // Runs a command with the story's environment to its end; answers what it printed.
    std::string capture(const std::vector<std::string>& argv);
    SettingsFile readSettings();
    // Stores settings before the program starts: the welcome window seen already (the first
    // launch's story is the only one that shows it) and whether the main window opens at start.
    void settleFirstLaunch(bool showMainWindow);

    // The program's visible windows with that exact title.
    std::vector<unsigned long> windowsTitled(const std::string& title);
    std::optional<unsigned long> waitForWindow(const std::string& title, Milliseconds timeout = kPatience);
    // The program's alert (the close notice): titled with the program's name, as the tray icon's
    // window is in an XEmbed tray, but larger than an icon.
    std::optional<unsigned long> waitForAlert(Milliseconds timeout = kPatience);
    std::optional<Rect> frameOf(unsigned long window);
    std::vector<ProgramWindow> programWindows();
    // The raw RGB bytes the screen shows in `region`.
    std::string pictureOf(const Rect& region);
    // The program's overlays: top-level, unmanaged windows of its class.
    std::vector<OverlayWindow> overlays();
    // Whether every mapped overlay lies above every window of the program on screen.
    bool overlaysAreOnTop();
    // Whether within the timeout the mapped overlays cover exactly `frames` and no other overlay
    // window exists; `seen` gets what was there last.
    bool waitForOverlays(std::vector<Rect> frames, std::vector<OverlayWindow>* seen = nullptr, Milliseconds timeout = kPatience);
    // The program's icon in the tray, once it is there.
    std::optional<Rect> waitForTrayIcon(Milliseconds timeout = kPatience);
    // The program's open pop-up menus (unmanaged windows of its class that are no overlays).
    std::vector<Rect> popUpMenus();
    std::optional<Rect> waitForPopUpMenu(Milliseconds timeout = kPatience);
    // Clicks the tray icon and answers the items of the menu that opens (none when no menu opened).
    std::vector<Element> openTrayMenu();
    // How many pop-up menus of the program have opened so far.
    std::size_t menusOpened() const;
    // The menu that opens after `opened` menus (menusOpened() before the click that opens it), once
    // it is on the screen where it says it is.
    std::optional<MenuSeen> waitForMenu(std::size_t opened, Milliseconds timeout = kPatience);
    // In the open menu's `items`, clicks the one that begins with `text`; false when none does.
    bool choose(const std::vector<Element>& items, const std::string& text);
    // Opens the tray menu and chooses the item that begins with `text`.
    bool chooseFromTrayMenu(const std::string& text);
    // The main window, once the program shows it with that title and it has its size (it grows
    // and shrinks to fit each page).
    std::optional<Rect> mainWindow(const std::string& title);
    // Opens the main window on Preferences from the tray menu, as a person would.
    std::optional<Rect> openPreferences();
    // Clicks at a control of a window.
    void clickIn(const Rect& window, Offset at) { click(window.x + at.x, window.y + at.y); }

    // What a screen reader sees of the program's windows (hidden ones included: match the frame).
    std::vector<AccessibleWindow> accessibleWindows();
    // The one so titled; none when a screen reader has no such window.
    std::optional<AccessibleWindow> accessibleWindowTitled(const std::string& title);
    // The elements of the program's window that has that frame on the screen.
    std::vector<Element> elementsOf(const Rect& window);
    // Waits until the window at `window` has an element of that role whose name holds `text` (and
    // that is `as` says, when given).
    std::optional<Element> waitForElement(const Rect& window, const std::string& role, const std::string& text,
        const std::function<bool(const Element&)>& as = {}, Milliseconds timeout = kPatience);

    void click(int x, int y, int button = 1);
    void typeText(const std::string& text);
    void pressKeys(const std::string& keys);

    // Saves what the screen shows as build/screenshots/STORY-MOMENT.png and answers the path.
    std::filesystem::path shoot(const std::string& story, const std::string& moment);

    // A further X server for tests that take it away; its clients take `display` for $DISPLAY.
    struct SpareServer {
        std::unique_ptr<Process> server;
        std::string display;
    };
    SpareServer startSpareServer(int width = 1280, int height = 800);

    static long residentKilobytes(pid_t pid);

private:
    std::string m_sessionBus;
    Process* m_logind = nullptr;
    Process* m_menus = nullptr;
    std::vector<std::unique_ptr<Process>> m_processes;
    _XDisplay* m_display = nullptr;
    int m_captures = 0;
};

// A preset tint colour at that opacity over the background (the white window).
Rgb presetOver(std::size_t preset, double alpha, const Rgb& background = kWhite);

}
