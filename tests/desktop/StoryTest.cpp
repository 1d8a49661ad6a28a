#include "StoryTest.h"

#include <core/ColorUtilities.h>

#include <platform/Color.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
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
    for (const char* tool : { "trayer", "dbus-daemon", "python3" })
        ASSERT_EQ(session.run({ "sh", "-c", std::string("command -v ") + tool }), 0) << tool << " is not installed";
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

std::vector<std::string> StoryTest::environment() const
{
    auto env = session.environment();
    if (!m_sessionBus.empty())
        replaceEntry(env, "DBUS_SESSION_BUS_ADDRESS", m_sessionBus);
    replaceEntry(env, "XDG_CONFIG_HOME", session.configHome().string());
    return env;
}

std::vector<std::string> StoryTest::clockAt(const std::string& time)
{
    std::time_t now = std::time(nullptr);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", std::localtime(&now));
    // NOTE: the real monotonic clock stays, so the program's timers and the test's deadlines agree.
    // Under AddressSanitizer a preloaded library comes before its runtime.
    return { "LD_PRELOAD=" + std::string(kFakeTimeLibrary), "FAKETIME=@" + std::string(day) + " " + time + ":00",
        "FAKETIME_DONT_FAKE_MONOTONIC=1", "ASAN_OPTIONS+=verify_asan_link_order=0" };
}

Process* StoryTest::startProgram(const std::vector<std::string>& extraEnvironment)
{
    std::filesystem::create_directories(session.configHome());
    auto env = environment();
    for (const auto& entry : extraEnvironment) {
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
    auto program = Process::start({ programPath() }, env, session.directory() / ("program-" + std::to_string(m_processes.size()) + ".log"));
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
    for (int attempt = 0; attempt < 20; ++attempt) {
        m_logind->send("sleep");
        if (session.waitForPixel(x, y, asleep, 2, nullptr, 250ms))
            return true;
    }
    return false;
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

std::vector<OverlayWindow> StoryTest::overlays()
{
    std::vector<OverlayWindow> result;
    XGrabServer(m_display);
    for (auto window : children(m_display, DefaultRootWindow(m_display))) {
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(m_display, window, &attributes) || !attributes.override_redirect)
            continue;
        if (!hasClass(m_display, window, "dusk-warden"))
            continue;
        // Menus of the program are unmanaged too; overlays are the ones with an opacity.
        Atom opacity = XInternAtom(m_display, "_NET_WM_WINDOW_OPACITY", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_display, window, opacity, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data);
        if (data)
            XFree(data);
        if (type == None)
            continue;
        result.push_back({ window, { attributes.x, attributes.y, attributes.width, attributes.height }, attributes.map_state == IsViewable });
    }
    XUngrabServer(m_display);
    XFlush(m_display);
    return result;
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
    std::optional<Rect> icon;
    waitUntil([&] {
        auto tray = findClass(m_display, DefaultRootWindow(m_display), "trayer");
        auto window = tray ? findClass(m_display, *tray, "dusk-warden") : std::nullopt;
        if (window)
            icon = frameOf(*window);
        return icon.has_value();
    }, timeout);
    return icon;
}

void StoryTest::click(int x, int y, int button)
{
    session.run({ "xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button) });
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
