/*
 * Runs a private X11 desktop for a test: an Xvfb server in a temporary directory, with an optional
 * compositor, window manager, tray, message bus and client programs started around it. Each helper
 * is a child process whose output goes to a log file, and tests learn what it did by polling that
 * log, the screen's pixels or window properties until a deadline. The server must be up before the
 * rest, since its display number goes into the environment handed to later children. Teardown runs
 * the other way, clients first and server last, and keeps the directory when the test failed.
 */
#include "DesktopSession.h"

#include <platform/foundation/UserDefaults.h>
#include <platform/foundation/PropertyList.h>
#include <platform/corvenna/NVCore.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. environment() builds the children's variables from
// it.
extern char** environ;

namespace dw::desktop {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Conditions are looked at again after this pause until their deadline.
constexpr Milliseconds kPollInterval = 10ms;

// The condition is tested before the clock, so it runs at least once even with a timeout of zero,
// and a success found just after the deadline still counts. On failure the wait can overrun by one
// pause plus the time the condition itself takes.
template<class Condition>
bool waitFor(Condition condition, Milliseconds timeout)
{
    auto deadline = SteadyClock::now() + timeout;
    while (true) {
        if (condition())
            return true;
        if (SteadyClock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

// Other clients' windows come and go while the tree is walked: a request about one that has just
// gone fails, which is no reason to end the test.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// Every window below `window` (itself first), depth first.
void collectWindows(Display* display, ::Window window, std::vector<::Window>& into)
{
    // Added before the query, so a window that vanishes at this moment is still listed. Callers
    // must expect dead windows in the result.
    into.push_back(window);
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i)
        collectWindows(display, children[i], into);
    if (children)
        XFree(children);
}

// Gives the window's inner area in root coordinates, or nothing if it is gone or can't be seen.
std::optional<ScreenWindow> placeOf(Display* display, ::Window window)
{
    XWindowAttributes attributes {};
    // IsViewable also demands that all ancestors are mapped. A mapped window inside a hidden frame
    // is therefore left out.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    int x = 0, y = 0;
    ::Window child = 0;
    // The attributes give a position relative to the parent, which is a frame once a window
    // manager has reparented the window. Translating the window's own corner 0,0 gives the place
    // on the screen instead.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return ScreenWindow { window, x, y, attributes.width, attributes.height };
}

// Returns the class part of WM_CLASS, not the instance name. It is empty when the property is
// missing, which trayIcon() and popUpMenu() use to pass over windows that no client has labelled.
std::string classOf(Display* display, ::Window window)
{
    XClassHint hint {};
    if (!XGetClassHint(display, window, &hint))
        return {};
    std::string name = hint.res_class ? hint.res_class : "";
    // Xlib allocates the two strings separately, so each is freed by itself, after the copy above.
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return name;
}

// Reads a property that is a list of atoms; at most 64 are fetched. A missing property, another
// type or a window that has gone gives an empty list.
std::vector<unsigned long> atomsOf(Display* display, ::Window window, const char* property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> atoms;
    // Xlib delivers 32-bit property items as an array of long, which is 8 bytes wide on 64-bit
    // Linux. Reading them as 32-bit integers would yield every atom followed by a zero.
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32)
        atoms.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data)
        XFree(data);
    return atoms;
}

bool hasAtom(Display* display, const std::vector<unsigned long>& atoms, const char* name)
{
    return std::find(atoms.begin(), atoms.end(), XInternAtom(display, name, False)) != atoms.end();
}

// Looks through PATH as a shell would, with a short default when it is unset. Empty entries are
// skipped, so the current folder does not count.
bool hasProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && ::access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

}

// Process

std::unique_ptr<Process> Process::start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
    const std::filesystem::path& log, bool withInput, int descriptor3)
{
    // An existing log of that name is emptied, so two processes of one session need different
    // names if both logs are to last. Close-on-exec keeps this descriptor out of other children;
    // the copies made by dup2 below do not inherit the flag.
    int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (logFd < 0)
        return nullptr;
    // The pipe must be close-on-exec too: a child started later would otherwise hold a copy of the
    // writing end, and closeInput() would no longer bring end of file to this one.
    int input[2] = { -1, -1 };
    if (withInput && ::pipe2(input, O_CLOEXEC) != 0) {
        ::close(logFd);
        return nullptr;
    }

    // The child carries these out in the order they are added. Descriptor 3 is placed last because
    // the log or the pipe may itself have number 3 here, and has to be copied before it is
    // overwritten.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (withInput)
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, logFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, logFd, STDERR_FILENO);
    if (descriptor3 >= 0)
        posix_spawn_file_actions_adddup2(&actions, descriptor3, 3);

    // The arrays only point into the strings of `argv` and `environment`, which outlive the spawn
    // call. `argv` needs at least one entry, as the first is the program to run.
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // A later entry of a name replaces an earlier one (the process would read the first).
    std::vector<char*> env;
    // With "A=1", "B=2", "A=3" the first entry is dropped and B=2 and A=3 are passed on. The '='
    // belongs to the prefix, so "DISPLAY=" is not taken for the start of "DISPLAY_NAME=". Callers
    // rely on this to override a variable by appending it.
    for (auto e = environment.begin(); e != environment.end(); ++e) {
        std::string prefix = e->substr(0, e->find('=') + 1);
        if (std::none_of(e + 1, environment.end(), [&](const std::string& later) { return later.starts_with(prefix); }))
            env.push_back(const_cast<char*>(e->c_str()));
    }
    env.push_back(nullptr);

    // A process group of its own, so that its end takes what it started with it (dbus-run-session
    // leaves its bus daemon running when it is ended by a signal).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group with the child's own pid as its number, which is what lets
    // terminate() signal the group as -m_pid.
    posix_spawnattr_setpgroup(&attributes, 0);

    pid_t pid = 0;
    // The program is searched for in this process's PATH, not in the one passed to the child.
    // Failure comes back as the return value and not through errno.
    int error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(logFd);
    // With the reading end held by the child alone, a write after its death fails at once instead
    // of filling a pipe nobody reads.
    if (withInput)
        ::close(input[0]);
    if (error != 0) {
        if (withInput)
            ::close(input[1]);
        return nullptr;
    }
    return std::unique_ptr<Process>(new Process(pid, withInput ? input[1] : -1, log));
}

// Blocks until the process has been reaped, so once a Process is destroyed its files, sockets and
// X connection are closed.
Process::~Process()
{
    closeInput();
    terminate();
}

// Sends one line and adds the line feed itself. False means there is no input, the reader is gone
// or only a part was written. A dead reader shows up as an error only because the session's
// constructor ignores SIGPIPE.
bool Process::send(const std::string& line)
{
    if (m_input < 0)
        return false;
    std::string data = line + "\n";
    return ::write(m_input, data.data(), data.size()) == static_cast<ssize_t>(data.size());
}

// Gives the child end of file. The -1 makes a second call harmless and keeps a reused descriptor
// number from being closed by mistake.
void Process::closeInput()
{
    if (m_input >= 0)
        ::close(m_input);
    m_input = -1;
}

// Empty on timeout, with the process left running. A death by signal is reported as a shell does
// it, 128 plus the number, so SIGTERM (15) gives 143.
std::optional<int> Process::waitForExit(Milliseconds timeout)
{
    waitFor([&] {
        // A child can be reaped only once, so its status is stored and later calls answer from it.
        if (m_status)
            return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_status.has_value();
    }, timeout);
    return m_status;
}

void Process::terminate()
{
    // A status means the process has been reaped, and its number may belong to a stranger by now,
    // so no signal may be sent.
    if (m_status)
        return;
    // The process, and its group (unless it has left it).
    auto signal = [this](int number) {
        ::kill(m_pid, number);
        ::kill(-m_pid, number);
    };
    signal(SIGTERM);
    // Ended, but not reaped: until it is, no other process can take its group's number.
    auto ended = [&] {
        // With WNOHANG the call also succeeds when nothing has ended yet. The zeroed si_pid tells
        // the two cases apart.
        siginfo_t info {};
        return ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid;
    };
    // A sanitized program checks for leaks on its way out, slowly on a busy machine.
    waitFor(ended, 10s);
    // With what it started and left behind.
    signal(SIGKILL);
    // This wait can't hang for long after SIGKILL. A process that had already ended on SIGTERM
    // keeps the status it ended with, since killing a zombie changes nothing.
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads the whole log afresh each time, standard output and error mixed as they were written. It
// works while the process runs and after its end, and gives an empty string if the file can't be
// opened.
std::string Process::output() const
{
    std::ifstream in(m_log, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Counts matches that do not overlap: "aa" occurs twice in "aaaa". `text` must not be empty,
// because the search moves on by its length.
std::size_t Process::count(const std::string& text) const
{
    std::string all = output();
    std::size_t found = 0;
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        ++found;
    return found;
}

// Text logged before the call counts as well. To wait for a new occurrence, take count() first and
// ask for one more, as expectClickReachesBackground() does.
bool Process::waitForOutput(const std::string& text, Milliseconds timeout, std::size_t times) const
{
    return waitFor([&] { return count(text) >= times; }, timeout);
}

// Colours

std::string describe(const Rgb& c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

// The tolerance holds for each channel separately and includes its limit: with 2, a red of 100
// matches 102 but not 103.
bool isClose(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance && std::abs(a.blue - b.blue) <= tolerance;
}

// Gives the colour expected where a translucent tint lies over a known background. Tint and alpha
// run from 0 to 1, `over` from 0 to 255. A tint of 1 at alpha 0.25 over 100 gives 63.75 + 75 =
// 138.75, rounded to 139.
Rgb blend(double red, double green, double blue, double alpha, const Rgb& over)
{
    auto mix = [&](double tint, int below) { return static_cast<int>(std::lround(alpha * tint * 255 + (1 - alpha) * below)); };
    return { mix(red, over.red), mix(green, over.green), mix(blue, over.blue) };
}

// DesktopSession

DesktopSession::DesktopSession(int width, int height)
{
    // A client that died must not take the test with it when we write to its input.
    std::signal(SIGPIPE, SIG_IGN);

    // mkdtemp writes the name it picked into this string. If it fails, m_directory stays empty and
    // the destructor knows there is nothing to delete.
    std::string pattern = (std::filesystem::temp_directory_path() / "dw-desktop-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return;
    m_directory = pattern;
    // The runtime directory must be accessible to its owner alone, as the XDG rules ask, whatever
    // the umask is.
    std::filesystem::create_directory(m_directory / "runtime");
    ::chmod((m_directory / "runtime").c_str(), 0700);

    // Carries the display number from the server. Our copy of the writing end is closed after the
    // start, so that a server that dies early yields end of file here and not a wait for the full
    // deadline.
    int displayPipe[2];
    if (::pipe2(displayPipe, O_CLOEXEC) != 0)
        return;
    // For example "1280x800x24". pixel() and digest() count on the depth of 24, with eight bits
    // for each channel.
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Without -noreset the server would start afresh whenever its last client leaves.
    // environment() holds no DISPLAY yet, as m_displayName is still empty.
    m_server = Process::start({ "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-noreset", "-nolisten", "tcp" }, environment(),
        m_directory / "xvfb.log", false, displayPipe[1]);
    ::close(displayPipe[1]);

    // Xvfb writes the display number it chose once it accepts clients.
    std::string number;
    auto deadline = SteadyClock::now() + kPatience;
    // The number may arrive in pieces, so reading goes on until its line feed. Each poll lasts at
    // most 100 ms, which lets the deadline be checked even if nothing comes.
    while (m_server && SteadyClock::now() < deadline && number.find('\n') == std::string::npos) {
        pollfd descriptor { displayPipe[0], POLLIN, 0 };
        if (::poll(&descriptor, 1, 100) > 0) {
            char buffer[32];
            ssize_t count = ::read(displayPipe[0], buffer, sizeof buffer);
            if (count <= 0)
                break;
            number.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(displayPipe[0]);
    if (number.find('\n') == std::string::npos)
        return;
    // "7" and a line feed become ":7".
    m_displayName = ":" + number.substr(0, number.find('\n'));
    // Xlib's own handler would end the whole test program at the first failed request. The handler
    // is shared by all connections of the process.
    XSetErrorHandler(ignoreXError);
    m_display = XOpenDisplay(m_displayName.c_str());
}

DesktopSession::~DesktopSession()
{
    // Asked first, because the screenshot and the window list need a desktop that is still
    // complete.
    bool keep = ::testing::Test::HasFailure();
    if (keep && m_display) {
        // What the screen showed and which windows stood where when the test failed.
        screenshot("at-failure");
        if (auto tree = Process::start({ "sh", "-c", "echo focus: $(xdotool getwindowfocus getwindowname); xwininfo -root -tree" }, environment(),
                m_directory / "windows-at-failure.txt"))
            tree->waitForExit();
    }
    // Clients end newest first, while the bus, tray, window manager and compositor they use are
    // still there. Each pop waits for that process to be gone.
    while (!m_clients.empty())
        m_clients.pop_back();
    m_systemBusDaemon.reset();
    m_background.reset();
    m_trayHost.reset();
    m_windowManager.reset();
    m_compositor.reset();
    // Our connection must be closed before the server ends: Xlib exits the process when it finds
    // its connection broken.
    if (m_display)
        XCloseDisplay(m_display);
    m_server.reset();
    if (m_directory.empty())
        return;
    if (keep) {
        std::fprintf(stderr, "Logs and screenshots of this session are kept in %s\n", m_directory.c_str());
        return;
    }
    // The form with an error code does not throw, which matters in a destructor. A leftover file
    // is no reason to fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(m_directory, ignored);
}

// Starts from the test's own variables and swaps those that lead to the user's desktop for ones
// that lead into this session. A child gets the values of the moment it starts, so the system bus
// has to be started before the clients that should find it.
std::vector<std::string> DesktopSession::environment() const
{
    static const char* const replaced[] = { "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "XDG_RUNTIME_DIR=",
        "DBUS_SYSTEM_BUS_ADDRESS=", "DBUS_SESSION_BUS_ADDRESS=" };
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (std::none_of(std::begin(replaced), std::end(replaced), [&](const char* prefix) { return entry.starts_with(prefix); }))
            result.push_back(entry);
    }
    if (!m_displayName.empty())
        result.push_back("DISPLAY=" + m_displayName);
    result.push_back("XDG_RUNTIME_DIR=" + (m_directory / "runtime").string());
    // Until startSystemBus() has succeeded, clients get the path of a socket that nobody creates,
    // so they can't fall back to the machine's bus. The session bus is treated this way
    // throughout.
    result.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + (m_systemBus.empty() ? "unix:path=" + (m_directory / "no-system-bus").string() : m_systemBus));
    result.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (m_directory / "no-session-bus").string());
    return result;
}

// Starts a bus of our own whose policy lets any user own any name and talk to anyone, so that a
// test can offer services the machine's bus would reserve for root.
bool DesktopSession::startSystemBus()
{
    auto socket = m_directory / "system_bus";
    auto config = m_directory / "bus.conf";
    // The stream is a temporary that closes at the end of this statement. The file is therefore
    // complete before the daemon reads it.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>system</type><listen>unix:path="
                          << socket.string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
    // The counter gives each start its own log, so restarting the bus in a test does not wipe the
    // earlier one.
    m_systemBusDaemon = Process::start({ "dbus-daemon", "--nofork", "--config-file=" + config.string() }, environment(),
        m_directory / ("dbus-daemon-" + std::to_string(m_systemBusStarts++) + ".log"));
    if (!m_systemBusDaemon)
        return false;
    // The socket file is the sign that the daemon listens. This holds on a restart only because
    // stopSystemBus() deletes the old file.
    if (!waitFor([&] { return std::filesystem::exists(socket); }, kPatience))
        return false;
    m_systemBus = "unix:path=" + socket.string();
    return true;
}

// m_systemBus keeps its address, so clients started meanwhile see a bus that is down. A later
// startSystemBus() listens at the same path, where running clients can connect again.
bool DesktopSession::stopSystemBus()
{
    if (!m_systemBusDaemon)
        return false;
    m_systemBusDaemon.reset();
    std::error_code ignored;
    std::filesystem::remove(m_directory / "system_bus", ignored);
    return true;
}

// A compositing manager announces itself by owning this selection, whose suffix is the screen
// number.
bool DesktopSession::hasCompositor() const
{
    if (!m_display)
        return false;
    Atom selection = XInternAtom(m_display, "_NET_WM_CM_S0", False);
    return XGetSelectionOwner(m_display, selection) != None;
}

// CPU time of all the process's threads so far, user and system together, or -1 if there is no
// such process. At 100 ticks a second, 30 user and 20 system ticks give 500. The value moves in
// steps of one tick.
double cpuMilliseconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name stands in parentheses and may hold spaces and parentheses itself, so only the last
    // one ends it reliably.
    auto end = all.rfind(')');
    if (end == std::string::npos)
        return -1;
    // After the name: state, then fields 4 to 13, then utime and stime in clock ticks.
    std::istringstream fields(all.substr(end + 2));
    std::string field;
    // Eleven words are passed over, the state and the ten fields 4 to 13, which leaves the stream
    // at field 14, utime.
    for (int i = 0; i < 11; ++i)
        fields >> field;
    long user = 0, system = 0;
    fields >> user >> system;
    return 1000.0 * double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

// Takes a process as settled when its CPU time has not moved for `quiet`, which should be well
// above one clock tick. A process that has ended stands still as well and so counts as quiet.
// False only means that it was still busy at the timeout.
bool waitUntilQuiet(pid_t pid, Milliseconds quiet, Milliseconds timeout)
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
    }, timeout);
}

// End a running compositor with stopCompositor() first. The new process is started before the
// assignment ends the old one, which would still own the selection.
bool DesktopSession::startCompositor(const std::string& which)
{
    std::vector<std::string> argv = { which };
    // The empty configuration keeps the user's own picom settings out of the test, and naming the
    // backend avoids a default that may differ between machines.
    if (which == "picom")
        argv = { "picom", "--backend", "xrender", "--config", "/dev/null" };
    m_compositor = Process::start(argv, environment(), m_directory / (which + ".log"));
    if (!m_compositor || !waitFor([&] { return hasCompositor(); }, kPatience))
        return false;
    // NOTE: a manager owns its selection before it has looked at the windows there are and asked
    // to hear of new ones; a window mapped in between it never paints (seen with xcompmgr on a
    // busy machine).
    waitUntilQuiet(m_compositor->pid(), std::chrono::milliseconds(100), std::chrono::seconds(3));
    return true;
}

// The server gives up the selection when it notices the closed connection, which may be slightly
// after the process has ended, hence the wait.
bool DesktopSession::stopCompositor()
{
    m_compositor.reset();
    return waitFor([&] { return !hasCompositor(); }, kPatience);
}

// A window manager that follows the EWMH sets this property on the root window, naming a window of
// its own. A missing property or one of another type gives a count of 0.
bool DesktopSession::hasWindowManager() const
{
    if (!m_display)
        return false;
    Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data);
    if (data)
        XFree(data);
    return status == Success && count == 1;
}

// Follows the root's _NET_ACTIVE_WINDOW to that window's WM_NAME. Empty if nothing is active, the
// window has just gone or it has no name.
std::string DesktopSession::activeWindowTitle() const
{
    if (!m_display)
        return {};
    Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window window = 0;
    // As in atomsOf(), a 32-bit item arrives as a long and must be read as one.
    if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), active, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success
        && data && count == 1)
        window = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    char* name = nullptr;
    std::string title;
    if (window && XFetchName(m_display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// An empty title is met as soon as no window is active.
bool DesktopSession::waitForActiveWindow(const std::string& title) const
{
    return waitFor([&] { return activeWindowTitle() == title; }, kPatience);
}

bool DesktopSession::startWindowManager()
{
    m_windowManager = Process::start({ "openbox", "--sm-disable" }, environment(), m_directory / "openbox.log");
    // NOTE: a window mapped while openbox is still starting is managed but not focused; and once
    // it has said it is there, it goes on to take the windows already mapped and may give one of
    // them the focus, which hides the program's main window if it came up meanwhile.
    if (!m_windowManager || !waitFor([&] { return hasWindowManager(); }, kPatience))
        return false;
    waitUntilQuiet(m_windowManager->pid(), std::chrono::milliseconds(100), std::chrono::seconds(3));
    return true;
}

bool DesktopSession::startTrayHost(const std::string& edge)
{
    m_trayHost = Process::start({ "trayer", "--edge", edge, "--align", "right", "--widthtype", "pixel", "--width", "200", "--height", "24" },
        environment(), m_directory / "trayer.log");
    // The tray is ready once it owns this selection: icons find the tray by asking for its owner.
    return m_trayHost && waitFor([&] {
        return m_display && XGetSelectionOwner(m_display, XInternAtom(m_display, "_NET_SYSTEM_TRAY_S0", False)) != None;
    }, kPatience);
}

// Finds the first visible docked icon. Nothing is returned while the tray is empty or an icon is
// still being docked.
std::optional<ScreenWindow> DesktopSession::trayIcon() const
{
    if (!m_display)
        return std::nullopt;
    std::vector<::Window> windows;
    collectWindows(m_display, DefaultRootWindow(m_display), windows);
    // The tray's panel holds the icons it docked, each a client's window of another class.
    for (auto panel : windows) {
        if (classOf(m_display, panel) != "trayer")
            continue;
        std::vector<::Window> inside;
        collectWindows(m_display, panel, inside);
        // The panel comes first in its own list and is skipped by its class, as are the tray's
        // other windows.
        for (auto window : inside) {
            auto name = classOf(m_display, window);
            if (name.empty() || name == "trayer")
                continue;
            if (auto place = placeOf(m_display, window); place && place->width > 1)
                return place;
        }
    }
    return std::nullopt;
}

// A new icon may be moved or resized while it docks, so its place must be the same at `looks`
// looks in a row, about 10 ms apart. With `looks` 3, the places A, A, B, B, B count 1, 2, 1, 2, 3
// and return B. A look that finds no icon sets the count to 0.
std::optional<ScreenWindow> DesktopSession::waitForTrayIcon(int looks, Milliseconds timeout) const
{
    std::optional<ScreenWindow> last;
    int same = 0;
    bool settled = waitUntil([&] {
        auto now = trayIcon();
        same = now && last && *now == *last ? same + 1 : (now ? 1 : 0);
        last = now;
        return same >= looks;
    }, timeout);
    return settled ? last : std::nullopt;
}

// Only direct children of the root are examined: a window manager leaves override-redirect windows
// alone and never puts them in a frame.
std::optional<ScreenWindow> DesktopSession::popUpMenu() const
{
    if (!m_display)
        return std::nullopt;
    int width = DisplayWidth(m_display, DefaultScreen(m_display));
    int height = DisplayHeight(m_display, DefaultScreen(m_display));
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<ScreenWindow> menu;
    // A client's override-redirect window that is not a whole screen (as overlays and the
    // background are): Qt's menus are such windows, whatever type they say they are.
    for (unsigned i = 0; i < count && !menu; ++i) {
        XWindowAttributes attributes {};
        // Both sides must fill the screen for a window to be ruled out. On 1280x800, one of
        // 1280x24 still qualifies.
        if (!XGetWindowAttributes(m_display, children[i], &attributes) || !attributes.override_redirect
            || classOf(m_display, children[i]).empty() || (attributes.width >= width && attributes.height >= height))
            continue;
        if (auto place = placeOf(m_display, children[i]); place && place->width > 1 && place->height > 1)
            menu = place;
    }
    if (children)
        XFree(children);
    return menu;
}

// Returns the place of the window that carries the name, without the frame around it. WM_NAME must
// match exactly.
std::optional<ScreenWindow> DesktopSession::windowTitled(const std::string& title) const
{
    if (!m_display)
        return std::nullopt;
    std::vector<::Window> windows;
    collectWindows(m_display, DefaultRootWindow(m_display), windows);
    for (auto window : windows) {
        char* name = nullptr;
        bool matches = XFetchName(m_display, window, &name) && name && title == name;
        if (name)
            XFree(name);
        // A hidden window with the same title does not end the search, as a visible one may
        // follow.
        if (matches) {
            if (auto place = placeOf(m_display, window))
                return place;
        }
    }
    return std::nullopt;
}

// True only if both states are set; a window kept out of just the taskbar or just the pager does
// not pass.
bool DesktopSession::skipsTaskbar(unsigned long window) const
{
    if (!m_display)
        return false;
    auto states = atomsOf(m_display, window, "_NET_WM_STATE");
    return hasAtom(m_display, states, "_NET_WM_STATE_SKIP_TASKBAR") && hasAtom(m_display, states, "_NET_WM_STATE_SKIP_PAGER");
}

// Reduces an area of the screen to one number, so that two moments can be compared for any change.
// The shape is not part of it, so compare only areas of the same size.
std::optional<std::uint64_t> DesktopSession::digest(const ScreenWindow& area) const
{
    if (!m_display || area.width <= 0 || area.height <= 0)
        return std::nullopt;
    // An area that reaches beyond the screen makes the request fail, which ends as an empty
    // result.
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    // Each pixel is mixed in by xor and then multiplied, so the order counts: two pixels that swap
    // places change the result. The mask drops bits above the 24 of the colour, which say nothing
    // about the picture.
    std::uint64_t result = 1469598103934665603ull;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x)
            result = (result ^ (XGetPixel(image, x, y) & 0xFFFFFFu)) * 1099511628211ull;
    }
    XDestroyImage(image);
    return result;
}

// Returns once the probe has reported that it is ready. If it doesn't, the local pointer ends it
// on return. The session owns the result, and the pointer stays good while m_clients grows, since
// only the owning pointers are moved.
Process* DesktopSession::startWindowProbe()
{
    auto probe = Process::start({ windowProbePath() }, environment(), m_directory / ("window-probe-" + std::to_string(m_clients.size()) + ".log"), true);
    if (!probe || !probe->waitForOutput("probe: ready"))
        return nullptr;
    m_clients.push_back(std::move(probe));
    return m_clients.back().get();
}

Process* DesktopSession::startControlsProbe(const std::vector<std::string>& extraEnvironment)
{
    return startSettingsProbe(controlsProbePath(), "controls-probe", extraEnvironment);
}

Process* DesktopSession::startMainWindowProbe()
{
    return startSettingsProbe(mainWindowProbePath(), "mainwindow-probe", {});
}

// The extra entries go in last, so they win over everything before them, even the configuration
// folder set here.
Process* DesktopSession::startSettingsProbe(const std::string& path, const std::string& logName, const std::vector<std::string>& extraEnvironment)
{
    auto env = environment();
    env.push_back("XDG_CONFIG_HOME=" + configHome().string());
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    auto probe = Process::start({ path }, env, m_directory / (logName + "-" + std::to_string(m_clients.size()) + ".log"), true);
    if (!probe || !probe->waitForOutput("probe: ready"))
        return nullptr;
    m_clients.push_back(std::move(probe));
    return m_clients.back().get();
}

// Without a kind the helper gets only its mode as an argument. Waiting for "mapped" ensures that
// the window exists before a test clicks on it or looks at its colour.
Process* DesktopSession::startBackground(const std::string& kind)
{
    std::vector<std::string> argv = { helperPath(), "background" };
    if (!kind.empty())
        argv.insert(argv.end(), { "255,255,255", kind });
    m_background = Process::start(argv, environment(), m_directory / "background.log");
    if (!m_background || !m_background->waitForOutput("mapped"))
        return nullptr;
    return m_background.get();
}

Process* DesktopSession::startProbe(const std::vector<std::string>& options, const std::vector<std::string>& extraEnvironment)
{
    std::vector<std::string> argv = { probePath() };
    argv.insert(argv.end(), options.begin(), options.end());
    auto env = environment();
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    auto probe = Process::start(argv, env, m_directory / ("probe-" + std::to_string(m_clients.size()) + ".log"), true);
    if (!probe)
        return nullptr;
    m_clients.push_back(std::move(probe));
    // The result of this wait is ignored on purpose for the caller: a probe that ends early or
    // never gets ready is still returned, and its output and exit status can be examined.
    m_clients.back()->waitForOutput("probe: ready");
    return m_clients.back().get();
}

// Returns as soon as the process has started, without waiting for a window or an icon; follow it
// with waitForTrayIcon() or waitForActiveWindow(). A tray host that is already there is used
// again.
Process* DesktopSession::startProgram(bool withTray)
{
    if (withTray && !m_trayHost && !startTrayHost())
        return nullptr;
    std::filesystem::create_directories(configHome());
    auto env = environment();
    env.push_back("XDG_CONFIG_HOME=" + configHome().string());
    auto program = Process::start({ programPath() }, env, m_directory / ("program-" + std::to_string(m_clients.size()) + ".log"));
    if (!program)
        return nullptr;
    m_clients.push_back(std::move(program));
    return m_clients.back().get();
}

void DesktopSession::storeQuietSettings(const std::filesystem::path& file) const
{
    std::filesystem::create_directories(configHome());
    ns::UserDefaults settings(file.empty() ? settingsFile() : file);
    settings.setBool("hideWindowOnStartup", true);
    settings.setBool(NVCore::WelcomeWindowShownKey, true);
}

// The log is named after `name` alone, so a second client of the same name empties the first one's
// log. Nothing is waited for.
Process* DesktopSession::startClient(const std::string& name, const std::vector<std::string>& argv, bool withInput)
{
    auto client = Process::start(argv, environment(), m_directory / (name + ".log"), withInput);
    if (!client)
        return nullptr;
    m_clients.push_back(std::move(client));
    return m_clients.back().get();
}

// Splits at white space and knows no quotes: "key ctrl+a" becomes two arguments. An argument that
// contains a space has to go through run().
int DesktopSession::xdotool(const std::string& arguments)
{
    std::vector<std::string> argv = { "xdotool" };
    std::istringstream words(arguments);
    for (std::string word; words >> word;)
        argv.push_back(word);
    return run(argv);
}

// Gives the exit status, or -1 if the command could not be started or did not end in time. In the
// latter case it is terminated on return.
int DesktopSession::run(const std::vector<std::string>& argv)
{
    auto process = Process::start(argv, environment(), m_directory / ("run-" + std::to_string(m_runs++) + ".log"));
    if (!process)
        return -1;
    return process->waitForExit().value_or(-1);
}

// Reads what the root window shows at that point, whichever window painted it. Nothing is returned
// for a point off the screen.
std::optional<Rgb> DesktopSession::pixel(int x, int y) const
{
    if (!m_display)
        return std::nullopt;
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    unsigned long value = XGetPixel(image, 0, 0);
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x3366CC gives 51, 102, 204.
    Rgb result { static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF) };
    XDestroyImage(image);
    return result;
}

std::optional<CursorImage> DesktopSession::cursorImage() const
{
    if (!m_display)
        return std::nullopt;
    XFixesCursorImage* image = XFixesGetCursorImage(m_display);
    if (!image)
        return std::nullopt;
    CursorImage result { image->width, image->height, image->xhot, image->yhot, 1469598103934665603ull };
    // Each pixel is a 32-bit value with alpha held in a long, so the mask keeps the low 32 bits.
    // Alpha counts here, unlike in digest(), as it is part of the cursor's shape.
    for (std::size_t i = 0, count = std::size_t(image->width) * image->height; i < count; ++i)
        result.digest = (result.digest ^ (image->pixels[i] & 0xFFFFFFFFu)) * 1099511628211ull;
    XFree(image);
    return result;
}

// `seen` receives the last colour read, on failure too, so that a test can report it. It is left
// untouched if no pixel could be read.
bool DesktopSession::waitForPixel(int x, int y, const Rgb& expected, int tolerance, Rgb* seen, Milliseconds timeout) const
{
    return waitFor([&] {
        auto value = pixel(x, y);
        if (value && seen)
            *seen = *value;
        return value && isClose(*value, expected, tolerance);
    }, timeout);
}

bool DesktopSession::sleepUntilHeard(Process& logind, int x, int y, const Rgb& asleep) const
{
    // The screen must first show something other than the sleeping colour, or the check below
    // would succeed without any message having arrived.
    if (!waitFor([&] {
            auto value = pixel(x, y);
            return value && !isClose(*value, asleep, 2);
        }, kPatience))
        return false;
    // A message sent before the program listens is lost, so it is repeated up to 20 times, 250 ms
    // apart, five seconds in all. The receiver may thus hear it more than once.
    for (int attempt = 0; attempt < 20; ++attempt) {
        logind.send("sleep");
        if (waitForPixel(x, y, asleep, 2, nullptr, std::chrono::milliseconds(250)))
            return true;
    }
    return false;
}

// The path is returned whether or not the picture could be taken. A second one of the same name
// replaces the first.
std::filesystem::path DesktopSession::screenshot(const std::string& name)
{
    auto path = m_directory / (name + ".png");
    run({ "import", "-window", "root", path.string() });
    return path;
}

// DisplayTest

void DisplayTest::SetUp()
{
    // Skipping in SetUp also keeps the test body from running, so a machine without the tools
    // reports a skip and not a failure.
    if (!desktopToolsAvailable())
        GTEST_SKIP() << "Xvfb, xcompmgr, xrandr, xdotool or ImageMagick is not installed";
    ASSERT_TRUE(session.isRunning());
}

void DisplayTest::expectPixel(int x, int y, const Rgb& expected)
{
    // Written by the wait before the message is put together, so a failure shows the last colour
    // that was on the screen.
    Rgb seen;
    EXPECT_TRUE(session.waitForPixel(x, y, expected, 2, &seen))
        << "at " << x << "," << y << " expected " << describe(expected) << ", saw " << describe(seen);
}

void DisplayTest::expectClickReachesBackground(int x, int y)
{
    ASSERT_TRUE(session.background());
    std::string click = "click " + std::to_string(x) + " " + std::to_string(y);
    // An earlier click at the same point is in the log already, so one more than now is needed.
    std::size_t before = session.background()->count(click);
    ASSERT_EQ(session.run({ "xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1" }), 0);
    EXPECT_TRUE(session.background()->waitForOutput(click, kPatience, before + 1)) << "the overlay took the " << click;
}

// The monitors are laid out first, so that the compositor and the background start with the final
// arrangement. A failed ASSERT leaves only this function; the calling test goes on unless it
// checks for a fatal failure.
void DisplayTest::startTwoMonitors()
{
    ASSERT_EQ(session.run(kLeftMonitor), 0);
    ASSERT_EQ(session.run(kRightMonitor), 0);
    ASSERT_TRUE(session.startCompositor());
    ASSERT_TRUE(session.startBackground());
}

// A missing file and one that can't be parsed both give an empty dictionary.
ns::Dictionary readSettingsFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = ns::PropertyList::parseDictionary(bytes);
    return parsed.dictionary ? *parsed.dictionary : ns::Dictionary {};
}

// Offers waitFor() to code outside, which can't reach the template in the unnamed namespace.
bool waitUntil(const std::function<bool()>& condition, Milliseconds timeout)
{
    return waitFor(condition, timeout);
}

// Covers only the tools listed. picom, openbox, trayer and dbus-daemon are not looked for; without
// them the methods that start them return false.
bool desktopToolsAvailable()
{
    static const char* const tools[] = { "Xvfb", "xcompmgr", "xrandr", "xdotool", "import" };
    return std::all_of(std::begin(tools), std::end(tools), [](const char* name) { return hasProgram(name); });
}

// Builds the 128 bytes by which a monitor describes itself and returns them as 256 hex digits.
// Whatever is not set here stays zero.
std::string edidHex(std::uint16_t vendor, std::uint16_t product, const std::string& name)
{
    std::array<std::uint8_t, 128> edid {};
    const std::uint8_t header[] = { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 };
    std::copy(std::begin(header), std::end(header), edid.begin());
    // The vendor is stored high byte first and the product low byte first: 0x1234 and 0x5678
    // become 12 34 78 56.
    edid[8] = vendor >> 8;
    edid[9] = vendor & 0xFF;
    edid[10] = product & 0xFF;
    edid[11] = product >> 8;
    // The second descriptor holds the name: tag 0xFC, text ended by a line feed, padded with spaces.
    std::size_t d = 72;
    // Descriptors are 18 bytes long and begin at byte 54, so the second one starts at 72.
    edid[d + 3] = 0xFC;
    // There is room for 13 characters: "Left" becomes four letters, the line feed and eight
    // spaces. A name of 13 or more fills the field without a line feed, and the rest is cut.
    for (std::size_t i = 0; i < 13; ++i)
        edid[d + 5 + i] = i < name.size() ? name[i] : (i == name.size() ? 0x0A : 0x20);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 127; ++i)
        sum += edid[i];
    // All 128 bytes must add up to a multiple of 256. A sum of 496 leaves 240, so the last byte is
    // 16 and the total 512. If the sum is a multiple already, 256 is cut to 0 by the cast.
    edid[127] = static_cast<std::uint8_t>(256 - sum % 256);
    std::string hex;
    char byte[3];
    for (auto b : edid) {
        std::snprintf(byte, sizeof byte, "%02x", b);
        hex += byte;
    }
    return hex;
}

// This path and the five below are fixed by macros when the tests are compiled.
std::string programPath()
{
    return DW_DESKTOP_PROGRAM;
}

std::string probePath()
{
    return DW_DESKTOP_PROBE;
}

std::string helperPath()
{
    return DW_DESKTOP_HELPER;
}

std::string windowProbePath()
{
    return DW_WINDOW_PROBE;
}

std::string controlsProbePath()
{
    return DW_CONTROLS_PROBE;
}

std::string mainWindowProbePath()
{
    return DW_MAINWINDOW_PROBE;
}

}
