/*
 * Drives the program on the test session's X display much as a person would, and checks what that
 * person would see. SetUp builds the desktop step by step, since later parts need earlier ones:
 * buses, the menu watcher, the logind helper, the compositor, the background and the tray. Actions
 * go out through xdotool, while answers come back either from X requests on m_display or as
 * tab-separated lines printed by helper scripts. Nearly all waiting is polling through waitUntil,
 * so a timeout shows up as an empty optional or false. Started clients are kept in m_processes, in
 * order of starting.
 */
#include "StoryTest.h"

#include <core/ColorUtilities.h>

#include <platform/graphics/Color.h>
#include <platform/foundation/UserDefaults.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace dw::desktop {

namespace {

constexpr const char* kFakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// Either half of WM_CLASS may match, exactly and with case. A window that has gone or carries no
// class counts as no match.
bool hasClass(Display* display, ::Window window, const char* name)
{
    XClassHint hint {};
    if (!XGetClassHint(display, window, &hint))
        return false;
    bool matches = (hint.res_class && std::string(hint.res_class) == name) || (hint.res_name && std::string(hint.res_name) == name);
    // XGetClassHint allocates both strings, so they are released here, after the comparison has
    // finished with them.
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return matches;
}

// Copies Xlib's list so that callers need not free it. The stacking order, bottom to top, is kept,
// and overlaysAreOnTop depends on that. A window that has vanished gives an empty list, just like
// one without children.
std::vector<::Window> children(Display* display, ::Window parent)
{
    ::Window root = 0, ignored = 0, *list = nullptr;
    unsigned count = 0;
    std::vector<::Window> result;
    if (XQueryTree(display, parent, &root, &ignored, &list, &count) && list) {
        result.assign(list, list + count);
        XFree(list);
    }
    return result;
}

// The first window of that class below `parent`, depth first.
std::optional<::Window> findClass(Display* display, ::Window parent, const char* name)
{
    for (auto child : children(display, parent)) {
        if (hasClass(display, child, name))
            return child;
        if (auto found = findClass(display, child, name))
            return found;
    }
    return std::nullopt;
}

// The Python that has the screen reader's library (not one that PATH may name first).
constexpr const char* kScreenReaderPython = "/usr/bin/python3";
constexpr const char* kAccessibilityBusLauncher = "/usr/libexec/at-spi-bus-launcher";

std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');)
        fields.push_back(cell);
    // getline gives nothing after a final tab: "a\t" yields only "a". The extra empty field keeps
    // the last column, so an element with no text still has the six fields parseElement asks for.
    if (line.ends_with('\t'))
        fields.emplace_back();
    return fields;
}

// "X,Y,WIDTH,HEIGHT".
Rect parseFrame(const std::string& text)
{
    // "10,20,300,40" becomes x 10, y 20, width 300, height 40. If any of the four numbers can't be
    // read, the result is a default Rect rather than a half-filled one.
    Rect r;
    char comma = 0;
    std::istringstream in(text);
    in >> r.x >> comma >> r.y >> comma >> r.width >> comma >> r.height;
    return in ? r : Rect {};
}

bool hasState(const std::string& states, const std::string& state)
{
    // The commas around both sides make whole words match: "checked" is not found in
    // ",enabled,unchecked,", but it is found in ",enabled,checked,".
    return ("," + states + ",").find("," + state + ",") != std::string::npos;
}

// "ROLE NAME STATES ACTIONS FRAME TEXT", as read-accessibility.py prints an element.
std::optional<Element> parseElement(const std::vector<std::string>& fields)
{
    // The exact count lets callers pass every line they read: headings and end marks have fewer
    // fields and come back empty.
    if (fields.size() != 6)
        return std::nullopt;
    return Element { fields[0], fields[1], hasState(fields[2], "enabled"), hasState(fields[2], "checked"), parseFrame(fields[4]), fields[5] };
}

// Sets the variable and hands back its former value, which environment() needs for appending. An
// absent variable and an empty one both return "". The "=" in the prefix keeps PATH from matching
// a longer name such as PATH_EXTRA.
std::string replaceEntry(std::vector<std::string>& environment, const std::string& name, const std::string& value)
{
    std::string prefix = name + "=";
    auto at = std::find_if(environment.begin(), environment.end(), [&](const std::string& e) { return e.starts_with(prefix); });
    std::string old = at == environment.end() ? "" : at->substr(prefix.size());
    if (at != environment.end())
        environment.erase(at);
    environment.push_back(prefix + value);
    return old;
}

}

std::string describe(const Rect& r)
{
    // X geometry order, size before position: a 300 by 40 frame at 10,20 reads "300x40+10+20".
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
}

std::string describe(const std::vector<Element>& elements)
{
    std::string all = elements.empty() ? "no elements" : "";
    for (const auto& e : elements)
        all += e.role + " \"" + e.name + "\"" + (e.enabled ? "" : " (disabled)") + (e.checked ? " (checked)" : "") + " at " + describe(e.frame) + "; ";
    return all;
}

Rgb presetOver(std::size_t preset, double alpha, const Rgb& background)
{
    // The preset is used directly as an index, so it must be below the number of default colours.
    const auto& c = nv_defaultColors()[preset]->components();
    return blend(c[0], c[1], c[2], alpha, background);
}

StoryTest::~StoryTest()
{
    // Popping from the back destroys the newest process first, so the program goes before the
    // tray, and the session bus, which the others rely on, goes last. Destroying the vector in one
    // go would not promise that order.
    while (!m_processes.empty())
        m_processes.pop_back();
    if (m_display)
        XCloseDisplay(m_display);
}

void StoryTest::SetUp()
{
    // A fatal failure inside the base SetUp only returns from that function, so both outcomes are
    // checked here before anything else is started.
    DisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    // "command -v" accepts bare names and absolute paths alike, so one loop covers both kinds.
    for (const char* tool : { "trayer", "dbus-daemon", "dbus-send", "python3", kScreenReaderPython, kAccessibilityBusLauncher })
        ASSERT_EQ(session.run({ "sh", "-c", std::string("command -v ") + tool }), 0) << tool << " is not installed";
    // NOTE: windows come and go while the tree is walked; a request about one that has just gone
    // fails, and must not end the test as Xlib's default handler would.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    m_display = XOpenDisplay(session.displayName().c_str());
    ASSERT_TRUE(m_display);

    ASSERT_TRUE(session.startSystemBus());
    auto socket = session.directory() / "session_bus";
    // With --nofork the daemon stays the very process held in m_processes, instead of a detached
    // child that would outlive the test.
    auto* bus = startClient("session-bus", { "dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket.string() });
    ASSERT_TRUE(bus && waitUntil([&] { return std::filesystem::exists(socket); }));
    // Set only once the socket exists. From here on environment() points each new client at this
    // bus; the daemon itself was started without it.
    m_sessionBus = "unix:path=" + socket.string();
    // The accessibility bus, owned before anything asks for it (a question first would start a
    // second one through the session bus), and the watcher of the program's pop-up menus.
    ASSERT_TRUE(startClient("accessibility-bus", { kAccessibilityBusLauncher, "--launch-immediately" }));
    // NameHasOwner only asks and does not start a service, so polling it can't bring up a second
    // accessibility bus.
    ASSERT_TRUE(waitUntil([&] {
        return capture({ "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                   "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus" })
                   .find("boolean true")
            != std::string::npos;
    })) << "no accessibility bus";
    // Waiting for "watching" ensures that the watcher is listening before the program can open its
    // first menu. Its output keeps growing through the test, and menusOpened and waitForMenu read
    // it.
    m_menus = startClient("menus", { kScreenReaderPython, DW_READ_ACCESSIBILITY, "dusk-warden", "--menus" });
    ASSERT_TRUE(m_menus && m_menus->waitForOutput("watching")) << (m_menus ? m_menus->output() : "");

    m_logind = startClient("logind", { helperPath(), "logind" }, true);
    ASSERT_TRUE(m_logind && m_logind->waitForOutput("owned")) << (m_logind ? m_logind->output() : "");

    ASSERT_TRUE(session.startCompositor());
    // NOTE: the desktop's own window: a window manager started later would otherwise take it and
    // might focus it after the program's main window has come up, which then hides.
    ASSERT_TRUE(session.startBackground("desktop"));
    ASSERT_TRUE(startClient("trayer", { "trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
        "--height", "24", "--SetDockType", "true", "--transparent", "false" }));
    // The tray has to be there before a test starts the program, whose icon is looked for in it.
    ASSERT_TRUE(waitUntil([&] { return findClass(m_display, DefaultRootWindow(m_display), "trayer").has_value(); })) << "no tray";
}

void StoryTest::settleFirstLaunch(bool showMainWindow)
{
    // Meant to run before startProgram, so that the program finds these settings when it comes up.
    // The window flag is stored the other way round: showMainWindow true writes
    // hideWindowOnStartup as false.
    std::filesystem::create_directories(session.configHome());
    ns::UserDefaults file(session.settingsFile());
    file.setBool("NVCWelcomeWindowShown", true);
    file.setBool("hideWindowOnStartup", !showMainWindow);
}

// Starts from the session's variables, lays the test's own over them, then applies the changes in
// order, so a caller's change wins. "NAME=value" replaces, "NAME+=value" appends after a colon,
// and a bare "NAME" removes.
std::vector<std::string> StoryTest::environment(const std::vector<std::string>& changes) const
{
    auto env = session.environment();
    if (!m_sessionBus.empty())
        replaceEntry(env, "DBUS_SESSION_BUS_ADDRESS", m_sessionBus);
    replaceEntry(env, "XDG_CONFIG_HOME", session.configHome().string());
    // The program's windows and menus are read as a screen reader reads them.
    replaceEntry(env, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    for (const auto& entry : changes) {
        // Only the first "=" divides name from value, so "ASAN_OPTIONS+=verify_asan_link_order=0"
        // splits into "ASAN_OPTIONS+" and "verify_asan_link_order=0".
        auto equals = entry.find('=');
        if (equals == std::string::npos) {
            // A bare name: the variable is left out.
            std::erase_if(env, [&](const std::string& e) { return e.starts_with(entry + "="); });
            continue;
        }
        std::string name = entry.substr(0, equals), value = entry.substr(equals + 1);
        if (name.ends_with("+")) {
            name.pop_back();
            // The first call stores the new value alone and returns the old one. If there was an
            // old value, the second call stores both: "a=1" and "b=2" become "a=1:b=2". Without
            // one, no stray colon is left in front.
            std::string old = replaceEntry(env, name, value);
            if (!old.empty())
                replaceEntry(env, name, old + ":" + value);
            continue;
        }
        replaceEntry(env, name, value);
    }
    return env;
}

// Returns changes for environment(), to be passed to startProgram. The time is "HH:MM" or
// "HH:MM:SS" on today's local date: "21:30" has one colon and gets ":00" added, while "21:30:15"
// is left as it is. The "@" makes the faked clock run on from that moment instead of standing
// still.
std::vector<std::string> StoryTest::clockAt(const std::string& time)
{
    std::time_t now = std::time(nullptr);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", std::localtime(&now));
    // NOTE: the real monotonic clock stays, so the program's timers and the test's deadlines agree.
    // Under AddressSanitizer a preloaded library comes before its runtime.
    std::string seconds = std::count(time.begin(), time.end(), ':') == 1 ? ":00" : "";
    return { "LD_PRELOAD=" + std::string(kFakeTimeLibrary), "FAKETIME=@" + std::string(day) + " " + time + seconds,
        "FAKETIME_DONT_FAKE_MONOTONIC=1", "ASAN_OPTIONS+=verify_asan_link_order=0" };
}

Process* StoryTest::startProgram(const std::vector<std::string>& extraEnvironment)
{
    std::filesystem::create_directories(session.configHome());
    // The number of processes so far goes into the log's name, so a program started again in the
    // same test gets a log of its own.
    auto program = Process::start({ programPath() }, environment(extraEnvironment), session.directory() / ("program-" + std::to_string(m_processes.size()) + ".log"));
    if (!program)
        return nullptr;
    m_processes.push_back(std::move(program));
    // The pointer is borrowed: m_processes owns the process until the fixture is destroyed. Null
    // means that it could not be started.
    return m_processes.back().get();
}

Process* StoryTest::startClient(const std::string& name, const std::vector<std::string>& argv, bool withInput,
    const std::vector<std::string>& env)
{
    // An empty env stands for the default environment, not for one without variables. The log is
    // named after the client, so two clients with the same name would share a path.
    auto client = Process::start(argv, env.empty() ? environment() : env, session.directory() / (name + ".log"), withInput);
    if (!client)
        return nullptr;
    m_processes.push_back(std::move(client));
    return m_processes.back().get();
}

bool StoryTest::sleepUntilHeard(int x, int y, const Rgb& asleep)
{
    // Needs the helper that SetUp started; m_logind is dereferenced without a check.
    return session.sleepUntilHeard(*m_logind, x, y, asleep);
}

std::string StoryTest::capture(const std::vector<std::string>& argv)
{
    // Each call gets a numbered log, so one capture can't read another's output. Output is read
    // only after the process has exited, and the exit status is not passed on: a tool that could
    // not start looks the same as one that printed nothing.
    auto process = Process::start(argv, environment(), session.directory() / ("capture-" + std::to_string(m_captures++) + ".log"));
    if (!process)
        return {};
    process->waitForExit();
    return process->output();
}

SettingsFile StoryTest::readSettings()
{
    SettingsFile result;
    std::istringstream lines(capture({ "python3", DW_READ_SETTINGS, session.settingsFile().string() }));
    for (std::string line; std::getline(lines, line);) {
        // Only the first tab separates key from value, so a value may contain tabs. A key printed
        // twice keeps its last value.
        auto tab = line.find('\t');
        if (tab != std::string::npos)
            result[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return result;
}

std::vector<unsigned long> StoryTest::windowsTitled(const std::string& title)
{
    std::vector<unsigned long> result;
    // xdotool treats the name as a regular expression. The anchors stop "Preferences" from
    // matching a longer title, and special characters in the title keep their pattern meaning.
    std::istringstream ids(capture({ "xdotool", "search", "--onlyvisible", "--name", "^" + title + "$" }));
    for (unsigned long id; ids >> id;)
        result.push_back(id);
    return result;
}

std::optional<unsigned long> StoryTest::waitForWindow(const std::string& title, Milliseconds timeout)
{
    std::optional<unsigned long> found;
    waitUntil([&] {
        auto windows = windowsTitled(title);
        if (!windows.empty())
            found = windows.front();
        return found.has_value();
    }, timeout);
    return found;
}

std::optional<unsigned long> StoryTest::waitForAlert(Milliseconds timeout)
{
    std::optional<unsigned long> found;
    waitUntil([&] {
        for (auto id : windowsTitled("Dusk Warden")) {
            auto frame = frameOf(id);
            // The size test leaves out smaller windows that carry the same title. If several are
            // large enough, the last one listed is returned.
            if (frame && frame->width > 64 && frame->height > 64)
                found = id;
        }
        return found.has_value();
    }, timeout);
    return found;
}

std::optional<Rect> StoryTest::frameOf(unsigned long window)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return std::nullopt;
    int x = 0, y = 0;
    ::Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame. Translating the window's own corner to the root gives the place on the screen, which
    // is what clicks and comparisons need.
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return Rect { x, y, attributes.width, attributes.height };
}

namespace {

struct UnmanagedWindow {
    ::Window id = 0;
    Rect frame;
    bool mapped = false;
    // Tells the two kinds apart: overlays() takes windows that have the property, popUpMenus()
    // those that don't.
    bool hasOpacity = false;
};

// The program's unmanaged top-level windows: its overlays (which carry an opacity) and its menus.
std::vector<UnmanagedWindow> unmanagedWindows(Display* display)
{
    std::vector<UnmanagedWindow> result;
    Atom opacity = XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False);
    // Grabbing the server holds off other clients, so the list, attributes and properties all
    // describe the same moment. Each path through the loop must reach the ungrab below.
    XGrabServer(display);
    for (auto window : children(display, DefaultRootWindow(display))) {
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(display, window, &attributes) || !attributes.override_redirect)
            continue;
        if (!hasClass(display, window, "dusk-warden"))
            continue;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, window, opacity, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data);
        if (data)
            XFree(data);
        // Only the presence of the property matters: type stays None when the window lacks it. The
        // attributes' position is already a screen position here, because these windows are direct
        // children of the root.
        result.push_back({ window, { attributes.x, attributes.y, attributes.width, attributes.height }, attributes.map_state == IsViewable, type != None });
    }
    XUngrabServer(display);
    // The ungrab would otherwise wait in Xlib's buffer, leaving the other clients frozen until the
    // next request.
    XFlush(display);
    return result;
}

}

std::vector<ProgramWindow> StoryTest::programWindows()
{
    std::vector<ProgramWindow> result;
    // Looks at direct children of the root only, so the ids can be compared with the root's
    // stacking list in overlaysAreOnTop.
    for (auto window : children(m_display, DefaultRootWindow(m_display))) {
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.override_redirect || attributes.map_state != IsViewable)
            continue;
        if (!hasClass(m_display, window, "dusk-warden"))
            continue;
        char* name = nullptr;
        std::string title;
        if (XFetchName(m_display, window, &name) && name) {
            title = name;
            XFree(name);
        }
        result.push_back({ window, title, { attributes.x, attributes.y, attributes.width, attributes.height } });
    }
    return result;
}

std::string StoryTest::pictureOf(const Rect& region)
{
    std::string crop = std::to_string(region.width) + "x" + std::to_string(region.height) + "+" + std::to_string(region.x) + "+" + std::to_string(region.y);
    // Raw RGB with 8 bits per channel and no header: a 10 by 10 region on the screen gives 300
    // bytes, so two pictures can be compared as plain strings.
    return capture({ "import", "-window", "root", "-crop", crop, "-depth", "8", "rgb:-" });
}

std::vector<OverlayWindow> StoryTest::overlays()
{
    std::vector<OverlayWindow> result;
    // Unmapped overlays are reported too, with mapped false; waitForOverlays relies on seeing
    // them.
    for (const auto& window : unmanagedWindows(m_display)) {
        if (window.hasOpacity)
            result.push_back({ window.id, window.frame, window.mapped });
    }
    return result;
}

std::vector<Rect> StoryTest::popUpMenus()
{
    std::vector<Rect> result;
    for (const auto& window : unmanagedWindows(m_display)) {
        if (!window.hasOpacity && window.mapped && window.frame.width > 1)
            result.push_back(window.frame);
    }
    return result;
}

std::optional<Rect> StoryTest::waitForPopUpMenu(Milliseconds timeout)
{
    std::optional<Rect> menu;
    waitUntil([&] {
        auto menus = popUpMenus();
        if (!menus.empty())
            menu = menus.front();
        return menu.has_value();
    }, timeout);
    return menu;
}

std::size_t StoryTest::menusOpened() const
{
    // Counts the menus the watcher has described completely. Read it before opening a menu and
    // pass the number to waitForMenu.
    return m_menus ? m_menus->count("\nend\n") : 0;
}

std::optional<MenuSeen> StoryTest::waitForMenu(std::size_t opened, Milliseconds timeout)
{
    std::optional<MenuSeen> menu;
    waitUntil([&] {
        // With opened at 2, nothing is accepted until a third menu has been told of, so an earlier
        // menu can't be taken for the new one.
        if (menusOpened() <= opened)
            return false;
        // The last menu told of: "menu FRAME", its items, "end".
        auto output = m_menus->output();
        auto start = output.rfind("\nmenu\t");
        if (start == std::string::npos)
            return false;
        std::istringstream lines(output.substr(start + 1));
        MenuSeen seen;
        // The last menu in the output may be newer than the one counted and still only partly
        // written, so its own "end" line must be seen as well.
        bool whole = false;
        for (std::string line; !whole && std::getline(lines, line);) {
            whole = line == "end";
            auto fields = split(line);
            if (fields.size() == 2 && fields[0] == "menu")
                seen.frame = parseFrame(fields[1]);
            else if (auto item = parseElement(fields))
                seen.items.push_back(*item);
        }
        // What a person sees: the menu's own window is on the screen where the menu says it is.
        auto onScreen = popUpMenus();
        if (!whole || std::find(onScreen.begin(), onScreen.end(), seen.frame) == onScreen.end())
            return false;
        menu = seen;
        return true;
    }, timeout);
    return menu;
}

std::vector<Element> StoryTest::openTrayMenu()
{
    // An icon just embedded may not take the first click yet: a person clicks again.
    std::optional<MenuSeen> menu;
    // Up to three tries. The count is taken before each click, and the watcher's description is
    // awaited only once a menu window has really appeared.
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
        auto icon = waitForTrayIcon();
        if (!icon)
            return {};
        auto opened = menusOpened();
        click(icon->centerX(), icon->centerY());
        if (waitForPopUpMenu(8s))
            menu = waitForMenu(opened);
    }
    return menu ? menu->items : std::vector<Element> {};
}

bool StoryTest::choose(const std::vector<Element>& items, const std::string& text)
{
    // Matches the beginning of the name and takes the first hit, so the text must be long enough
    // to single out the item. True means that the click was sent, not that the program acted on
    // it.
    auto item = std::find_if(items.begin(), items.end(), [&](const Element& e) { return e.name.starts_with(text); });
    if (item == items.end())
        return false;
    click(item->frame.centerX(), item->frame.centerY());
    return true;
}

std::optional<Rect> StoryTest::mainWindow(const std::string& title)
{
    auto id = waitForWindow(title);
    if (!id)
        return std::nullopt;
    std::optional<Rect> frame;
    // Counts looks that equal the one before. Reaching 5 takes six identical looks in a row, and a
    // move, resize or failed look starts again from 0. If the window never settles, the frame from
    // the last look is returned.
    int same = 0;
    waitUntil([&] {
        auto now = frameOf(*id);
        same = now && frame && *now == *frame ? same + 1 : 0;
        frame = now;
        return same >= 5;
    });
    return frame;
}

std::optional<Rect> StoryTest::openPreferences()
{
    auto menu = openTrayMenu();
    if (!choose(menu, "Preferences")) {
        ADD_FAILURE() << "no Preferences in the tray menu: " << describe(menu);
        return std::nullopt;
    }
    return mainWindow("Preferences");
}

bool StoryTest::chooseFromTrayMenu(const std::string& text)
{
    return choose(openTrayMenu(), text);
}

std::vector<AccessibleWindow> StoryTest::accessibleWindows()
{
    std::vector<AccessibleWindow> windows;
    std::istringstream lines(capture({ kScreenReaderPython, DW_READ_ACCESSIBILITY, "dusk-warden" }));
    for (std::string line; std::getline(lines, line);) {
        auto fields = split(line);
        // A window line has four fields and an element line six, so they can't be confused.
        // Elements belong to the window line before them, and any that come before the first
        // window are dropped.
        if (fields.size() == 4 && fields[0] == "window")
            windows.push_back({ fields[1], parseFrame(fields[2]), {}, hasState(fields[3], "showing") });
        else if (auto element = parseElement(fields); element && !windows.empty())
            windows.back().elements.push_back(*element);
    }
    return windows;
}

std::optional<AccessibleWindow> StoryTest::accessibleWindowTitled(const std::string& title)
{
    for (auto& seen : accessibleWindows()) {
        if (seen.title == title)
            return seen;
    }
    return std::nullopt;
}

std::vector<Element> StoryTest::elementsOf(const Rect& window)
{
    for (auto& seen : accessibleWindows()) {
        // The frame is the only link between the X window and its accessible twin, so it must
        // match exactly: a window moved since it was measured gives an empty list.
        if (seen.frame == window)
            return seen.elements;
    }
    return {};
}

std::optional<Element> StoryTest::waitForElement(const Rect& window, const std::string& role, const std::string& text,
    const std::function<bool(const Element&)>& as, Milliseconds timeout)
{
    std::optional<Element> found;
    waitUntil([&] {
        for (auto& element : elementsOf(window)) {
            // The role must be equal, while the name need only contain the text. The loop doesn't
            // stop at a hit, so the last match wins.
            if (element.role == role && element.name.find(text) != std::string::npos && (!as || as(element)))
                found = element;
        }
        return found.has_value();
    }, timeout);
    return found;
}

bool StoryTest::overlaysAreOnTop()
{
    // The root's children come bottom to top.
    std::set<unsigned long> managed, overlaid;
    for (const auto& window : programWindows())
        managed.insert(window.id);
    for (const auto& overlay : overlays()) {
        if (overlay.mapped)
            overlaid.insert(overlay.id);
    }
    // Going upwards, a managed window found after an overlay lies above it and fails the check:
    // main window then overlay passes, overlay then main window fails. Without a mapped overlay
    // the answer is false.
    bool overlaySeen = false;
    for (auto window : children(m_display, DefaultRootWindow(m_display))) {
        if (overlaid.count(window))
            overlaySeen = true;
        else if (overlaySeen && managed.count(window))
            return false;
    }
    return overlaySeen;
}

bool StoryTest::waitForOverlays(std::vector<Rect> frames, std::vector<OverlayWindow>* seen, Milliseconds timeout)
{
    // Sorting both lists the same way makes the comparison independent of stacking order, while
    // two overlays with equal frames still count as two.
    auto order = [](const Rect& a, const Rect& b) { return std::tie(a.x, a.y, a.width, a.height) < std::tie(b.x, b.y, b.width, b.height); };
    std::sort(frames.begin(), frames.end(), order);
    return waitUntil([&] {
        auto now = overlays();
        if (seen)
            *seen = now;
        std::vector<Rect> mapped;
        for (const auto& overlay : now) {
            // One overlay still unmapped makes the look fail, even if the rest match. With no
            // frames given, this waits until the program has no overlays left.
            if (!overlay.mapped)
                return false;
            mapped.push_back(overlay.frame);
        }
        std::sort(mapped.begin(), mapped.end(), order);
        return mapped == frames;
    }, timeout);
}

std::optional<Rect> StoryTest::waitForTrayIcon(Milliseconds timeout)
{
    // Four looks in a row at the same place.
    auto icon = session.waitForTrayIcon(4, timeout);
    if (!icon)
        return std::nullopt;
    return Rect { icon->x, icon->y, icon->width, icon->height };
}

void StoryTest::click(int x, int y, int button)
{
    session.xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click " + std::to_string(button));
}

void StoryTest::typeText(const std::string& text)
{
    // The text goes as a single argument, so its spaces and quotes arrive unchanged.
    session.run({ "xdotool", "type", "--delay", "20", text });
}

void StoryTest::pressKeys(const std::string& keys)
{
    session.xdotool("key --delay 30 " + keys);
}

std::filesystem::path StoryTest::shoot(const std::string& story, const std::string& moment)
{
    std::filesystem::path folder = DW_SCREENSHOTS;
    std::filesystem::create_directories(folder);
    auto path = folder / (story + "-" + moment + ".png");
    // A second shot for the same story and moment replaces the first. The path is returned whether
    // or not the picture could be taken.
    session.run({ "import", "-window", "root", path.string() });
    return path;
}

StoryTest::SpareServer StoryTest::startSpareServer(int width, int height)
{
    SpareServer spare;
    int displayPipe[2];
    // Close-on-exec keeps the pipe's ends from leaking into other processes the test starts.
    if (::pipe2(displayPipe, O_CLOEXEC) != 0)
        return spare;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Xvfb picks a free display itself and writes its number to descriptor 3. The server is handed
    // to the caller and not added to m_processes, so its life follows the returned SpareServer.
    spare.server = Process::start({ "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-noreset", "-nolisten", "tcp" }, environment(),
        session.directory() / "spare-xvfb.log", false, displayPipe[1]);
    ::close(displayPipe[1]);
    std::string number;
    waitUntil([&] {
        pollfd descriptor { displayPipe[0], POLLIN, 0 };
        char buffer[32];
        // A bare read could block for good if the server never answers. Polling for 100 ms at a
        // time gives waitUntil the chance to notice its deadline.
        ssize_t count = ::poll(&descriptor, 1, 100) > 0 ? ::read(displayPipe[0], buffer, sizeof buffer) : 0;
        if (count > 0)
            number.append(buffer, static_cast<std::size_t>(count));
        return count < 0 || number.find('\n') != std::string::npos;
    });
    ::close(displayPipe[0]);
    // The newline proves that the number is whole: "12\n" gives ":12", whereas a lone "1" might be
    // cut short. Without it, display keeps its initial value.
    if (number.find('\n') != std::string::npos)
        spare.display = ":" + number.substr(0, number.find('\n'));
    return spare;
}

long StoryTest::residentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // For "VmRSS:   5120 kB", skipping six characters leaves "   5120 kB", which atol reads as
        // 5120. The result is -1 when the process is gone or has no such line.
        if (line.starts_with("VmRSS:"))
            return std::atol(line.c_str() + 6);
    }
    return -1;
}


}
