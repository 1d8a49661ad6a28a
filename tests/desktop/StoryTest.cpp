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

bool hasClass(Display* display, ::Window window, const char* name)
{
    XClassHint hint {};
    if (!XGetClassHint(display, window, &hint))
        return false;
    bool matches = (hint.res_class && std::string(hint.res_class) == name) || (hint.res_name && std::string(hint.res_name) == name);
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return matches;
}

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
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
}

std::string describe(const std::vector<TextLine>& lines)
{
    std::string all = lines.empty() ? "no lines" : "";
    for (const auto& line : lines)
        all += "\"" + line.text + "\" at " + describe(line.frame) + "; ";
    return all;
}

Rgb presetOver(std::size_t preset, double alpha, const Rgb& background)
{
    const auto& c = nv_defaultColors()[preset]->components();
    return blend(c[0], c[1], c[2], alpha, background);
}

StoryTest::~StoryTest()
{
    while (!m_processes.empty())
        m_processes.pop_back();
    if (m_display)
        XCloseDisplay(m_display);
}

void StoryTest::SetUp()
{
    DisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const char* tool : { "trayer", "dbus-daemon", "python3", "tesseract" })
        ASSERT_EQ(session.run({ "sh", "-c", std::string("command -v ") + tool }), 0) << tool << " is not installed";
    // NOTE: windows come and go while the tree is walked; a request about one that has just gone
    // fails, and must not end the test as Xlib's default handler would.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    m_display = XOpenDisplay(session.displayName().c_str());
    ASSERT_TRUE(m_display);

    ASSERT_TRUE(session.startSystemBus());
    auto socket = session.directory() / "session_bus";
    auto* bus = startClient("session-bus", { "dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket.string() });
    ASSERT_TRUE(bus && waitUntil([&] { return std::filesystem::exists(socket); }));
    m_sessionBus = "unix:path=" + socket.string();

    m_logind = startClient("logind", { helperPath(), "logind" }, true);
    ASSERT_TRUE(m_logind && m_logind->waitForOutput("owned")) << (m_logind ? m_logind->output() : "");

    ASSERT_TRUE(session.startCompositor());
    ASSERT_TRUE(session.startBackground());
    ASSERT_TRUE(startClient("trayer", { "trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
        "--height", "24", "--SetDockType", "true", "--transparent", "false" }));
    ASSERT_TRUE(waitUntil([&] { return findClass(m_display, DefaultRootWindow(m_display), "trayer").has_value(); })) << "no tray";
}

void StoryTest::settleFirstLaunch(bool showMainWindow)
{
    std::filesystem::create_directories(session.configHome());
    ns::UserDefaults file(session.settingsFile());
    file.setBool("NVCWelcomeWindowShown", true);
    file.setBool("hideWindowOnStartup", !showMainWindow);
}

std::vector<std::string> StoryTest::environment(const std::vector<std::string>& changes) const
{
    auto env = session.environment();
    if (!m_sessionBus.empty())
        replaceEntry(env, "DBUS_SESSION_BUS_ADDRESS", m_sessionBus);
    replaceEntry(env, "XDG_CONFIG_HOME", session.configHome().string());
    // NOTE: the OCR's threads spin while they wait; beside other tests one thread reads faster.
    replaceEntry(env, "OMP_THREAD_LIMIT", "1");
    for (const auto& entry : changes) {
        auto equals = entry.find('=');
        std::string name = entry.substr(0, equals), value = entry.substr(equals + 1);
        if (name.ends_with("+")) {
            name.pop_back();
            std::string old = replaceEntry(env, name, value);
            if (!old.empty())
                replaceEntry(env, name, old + ":" + value);
            continue;
        }
        replaceEntry(env, name, value);
    }
    return env;
}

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
    auto program = Process::start({ programPath() }, environment(extraEnvironment), session.directory() / ("program-" + std::to_string(m_processes.size()) + ".log"));
    if (!program)
        return nullptr;
    m_processes.push_back(std::move(program));
    return m_processes.back().get();
}

Process* StoryTest::startClient(const std::string& name, const std::vector<std::string>& argv, bool withInput,
    const std::vector<std::string>& env)
{
    auto client = Process::start(argv, env.empty() ? environment() : env, session.directory() / (name + ".log"), withInput);
    if (!client)
        return nullptr;
    m_processes.push_back(std::move(client));
    return m_processes.back().get();
}

bool StoryTest::sleepUntilHeard(int x, int y, const Rgb& asleep)
{
    return session.sleepUntilHeard(*m_logind, x, y, asleep);
}

std::string StoryTest::capture(const std::vector<std::string>& argv)
{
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
        auto tab = line.find('\t');
        if (tab != std::string::npos)
            result[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return result;
}

std::vector<unsigned long> StoryTest::windowsTitled(const std::string& title)
{
    std::vector<unsigned long> result;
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
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return Rect { x, y, attributes.width, attributes.height };
}

namespace {

struct UnmanagedWindow {
    ::Window id = 0;
    Rect frame;
    bool mapped = false;
    bool hasOpacity = false;
};

// The program's unmanaged top-level windows: its overlays (which carry an opacity) and its menus.
std::vector<UnmanagedWindow> unmanagedWindows(Display* display)
{
    std::vector<UnmanagedWindow> result;
    Atom opacity = XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False);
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
        result.push_back({ window, { attributes.x, attributes.y, attributes.width, attributes.height }, attributes.map_state == IsViewable, type != None });
    }
    XUngrabServer(display);
    XFlush(display);
    return result;
}

}

std::vector<ProgramWindow> StoryTest::programWindows()
{
    std::vector<ProgramWindow> result;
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
    return capture({ "import", "-window", "root", "-crop", crop, "rgb:-" });
}

std::vector<OverlayWindow> StoryTest::overlays()
{
    std::vector<OverlayWindow> result;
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

std::vector<TextLine> StoryTest::openTrayMenu()
{
    // An icon just embedded may not take the first click yet: a person clicks again.
    std::optional<Rect> menu;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
        auto icon = waitForTrayIcon();
        if (!icon)
            return {};
        click(icon->centerX(), icon->centerY());
        menu = waitForPopUpMenu(8s);
    }
    if (!menu)
        return {};
    // Read once it has painted: a menu's lines do not change while it is open.
    std::vector<TextLine> lines, again;
    waitUntil([&] {
        again = readText(*menu, true);
        bool same = !again.empty() && again.size() == lines.size();
        lines = again;
        return same;
    });
    return lines;
}

bool StoryTest::choose(const std::vector<TextLine>& lines, const std::string& text)
{
    auto line = std::find_if(lines.begin(), lines.end(), [&](const TextLine& l) { return l.text.starts_with(text); });
    if (line == lines.end())
        return false;
    click(line->frame.centerX(), line->frame.centerY());
    return true;
}

std::optional<Rect> StoryTest::mainWindow(const std::string& title)
{
    auto id = waitForWindow(title);
    if (!id)
        return std::nullopt;
    std::optional<Rect> frame;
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

std::vector<TextLine> StoryTest::readText(const Rect& region, bool faint)
{
    // Enlarged, stretched from its darkest to its lightest grey (a menu under a strong tint is
    // dim), and for faint text (a menu's disabled items) with the light greys pulled apart: the
    // OCR reads small interface text reliably only so.
    constexpr int kScale = 4;
    auto shot = session.directory() / ("text-" + std::to_string(m_captures) + ".png");
    std::string crop = std::to_string(region.width) + "x" + std::to_string(region.height) + "+" + std::to_string(region.x) + "+" + std::to_string(region.y);
    session.run({ "import", "-window", "root", "-crop", crop, "+repage", shot.string() });
    session.run({ "convert", shot.string(), "-resize", std::to_string(kScale * 100) + "%", "-colorspace", "Gray", "-auto-level", "-level", faint ? "70%,95%" : "0%,100%", shot.string() });
    // Sparse text: lines stay apart where a window sets words side by side in columns.
    std::istringstream rows(capture({ "tesseract", shot.string(), "-", "--psm", "11", "tsv" }));
    std::error_code ignored;
    std::filesystem::remove(shot, ignored);
    // TSV: level page block paragraph line word left top width height confidence text.
    std::map<std::tuple<int, int, int>, TextLine> byLine;
    for (std::string row; std::getline(rows, row);) {
        std::vector<std::string> fields;
        std::istringstream cells(row);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        if (fields.size() < 12 || fields[0] != "5" || fields[11].find_first_not_of(' ') == std::string::npos)
            continue;
        auto key = std::make_tuple(std::stoi(fields[2]), std::stoi(fields[3]), std::stoi(fields[4]));
        Rect word { region.x + std::stoi(fields[6]) / kScale, region.y + std::stoi(fields[7]) / kScale, std::stoi(fields[8]) / kScale, std::stoi(fields[9]) / kScale };
        auto& line = byLine[key];
        if (line.text.empty()) {
            line.frame = word;
        } else {
            int right = std::max(line.frame.x + line.frame.width, word.x + word.width);
            int bottom = std::max(line.frame.y + line.frame.height, word.y + word.height);
            line.frame.x = std::min(line.frame.x, word.x);
            line.frame.y = std::min(line.frame.y, word.y);
            line.frame.width = right - line.frame.x;
            line.frame.height = bottom - line.frame.y;
            line.text += " ";
        }
        line.text += fields[11];
    }
    std::vector<TextLine> lines;
    for (auto& [key, line] : byLine)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end(), [](const TextLine& a, const TextLine& b) { return a.frame.y < b.frame.y; });
    return lines;
}

std::optional<TextLine> StoryTest::waitForText(const Rect& region, const std::string& text, bool faint, Milliseconds timeout)
{
    std::optional<TextLine> found;
    waitUntil([&] {
        for (auto& line : readText(region, faint)) {
            if (line.text.find(text) != std::string::npos)
                found = line;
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
    auto order = [](const Rect& a, const Rect& b) { return std::tie(a.x, a.y, a.width, a.height) < std::tie(b.x, b.y, b.width, b.height); };
    std::sort(frames.begin(), frames.end(), order);
    return waitUntil([&] {
        auto now = overlays();
        if (seen)
            *seen = now;
        std::vector<Rect> mapped;
        for (const auto& overlay : now) {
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
    session.run({ "import", "-window", "root", path.string() });
    return path;
}

StoryTest::SpareServer StoryTest::startSpareServer(int width, int height)
{
    SpareServer spare;
    int displayPipe[2];
    if (::pipe2(displayPipe, O_CLOEXEC) != 0)
        return spare;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    spare.server = Process::start({ "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-noreset", "-nolisten", "tcp" }, environment(),
        session.directory() / "spare-xvfb.log", false, displayPipe[1]);
    ::close(displayPipe[1]);
    std::string number;
    waitUntil([&] {
        pollfd descriptor { displayPipe[0], POLLIN, 0 };
        char buffer[32];
        ssize_t count = ::poll(&descriptor, 1, 100) > 0 ? ::read(displayPipe[0], buffer, sizeof buffer) : 0;
        if (count > 0)
            number.append(buffer, static_cast<std::size_t>(count));
        return count < 0 || number.find('\n') != std::string::npos;
    });
    ::close(displayPipe[0]);
    if (number.find('\n') != std::string::npos)
        spare.display = ":" + number.substr(0, number.find('\n'));
    return spare;
}

long StoryTest::residentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

bool StoryTest::waitUntilIdle(pid_t pid, Milliseconds quiet)
{
    double spent = cpuMilliseconds(pid);
    auto changed = std::chrono::steady_clock::now();
    return waitUntil([&] {
        double now = cpuMilliseconds(pid);
        if (now != spent) {
            spent = now;
            changed = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - changed >= quiet;
    });
}

double StoryTest::cpuMilliseconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    auto end = all.rfind(')');
    if (end == std::string::npos)
        return -1;
    // After the name: state, then fields 4 to 13, then utime and stime in clock ticks.
    std::istringstream fields(all.substr(end + 2));
    std::string field;
    for (int i = 0; i < 11; ++i)
        fields >> field;
    long user = 0, system = 0;
    fields >> user >> system;
    return 1000.0 * double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

}
