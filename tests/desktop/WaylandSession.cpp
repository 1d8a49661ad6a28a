/*
 * Runs a throwaway compositor for a test, starts clients in it, clicks on its screen and reads
 * pixels back. The constructor makes a temporary folder, brings up either a headless sway or a
 * weston or mutter nested in Xvfb, and leaves the outcome in m_running. The socket and display
 * names found during that start feed environment(), from which the client processes get their
 * settings, so no client can start before them. Input and screenshots go through sway's own
 * protocols in the one case and through the Xvfb display in the other. Clients belong to the
 * session and end with it.
 */
#include "WaylandSession.h"

#include <platform/foundation/UserDefaults.h>
#include <platform/corvenna/NVCore.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dw::desktop {

namespace {

// Tries each PATH folder in turn for an executable of this name, skipping empty entries. With PATH
// unset it looks in /usr/bin and /bin.
bool onPath(const std::string& program)
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && ::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// A file that is missing or still empty gives an empty string, which startSway takes as "not
// written yet" while it polls.
std::string readFirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The first listening socket of a compositor in a runtime folder ("wayland-1", not its lock).
std::optional<std::filesystem::path> socketIn(const std::filesystem::path& folder, const std::string& prefix)
{
    // With the error code, a folder that cannot be opened gives an empty loop and so no socket,
    // where the plain iterator would throw.
    std::error_code error;
    for (auto& entry : std::filesystem::directory_iterator(folder, error)) {
        auto name = entry.path().filename().string();
        if (name.starts_with(prefix) && !name.ends_with(".lock") && entry.is_socket())
            return entry.path();
    }
    return std::nullopt;
}

// Without a user the owner stays as it is and just the mode is set. A failed chown is reported but
// does not stop the start.
void giveTo(const std::filesystem::path& path, const passwd* user, mode_t mode)
{
    if (user && ::chown(path.c_str(), user->pw_uid, user->pw_gid) != 0)
        std::perror("chown");
    ::chmod(path.c_str(), mode);
}

}

std::string waylandClientPath()
{
    return DW_WAYLAND_CLIENT;
}

// Besides the compositor each case asks for what its start relies on: runuser to leave root for
// sway, Xvfb as the host screen of the nested ones, a session bus launcher for mutter.
bool WaylandSession::isInstalled(Compositor compositor)
{
    switch (compositor) {
    case Compositor::Sway:
        return onPath("sway") && onPath("swaymsg") && onPath("grim") && onPath("Xwayland") && onPath("runuser");
    case Compositor::Weston:
        return onPath("weston") && onPath("Xwayland") && onPath("Xvfb");
    case Compositor::Mutter:
        return onPath("mutter") && onPath("Xwayland") && onPath("Xvfb") && onPath("dbus-run-session");
    }
    return false;
}

WaylandSession::WaylandSession(Compositor compositor, int width, int height)
    : m_compositor(compositor)
    , m_width(width)
    , m_height(height)
{
    // mkdtemp replaces the six X's in place, so the pattern holds the real folder name after the
    // call.
    std::string pattern = (std::filesystem::temp_directory_path() / "dw-wayland-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        m_failure = "no temporary folder";
        return;
    }
    // Set only once the folder exists: the destructor takes an empty path to mean there is nothing
    // to remove. mkdtemp creates the folder with mode 0700, and sway, running as nobody, has to
    // pass through it to its config and runtime folders, hence 0755.
    m_directory = pattern;
    ::chmod(m_directory.c_str(), 0755);
    // The compositor and its clients get separate runtime folders, because startSway hands the
    // first one to nobody. Clients still find the socket, as WAYLAND_DISPLAY carries its full
    // path.
    m_runtime = m_directory / "runtime";
    m_clientRuntime = m_directory / "client-runtime";
    std::filesystem::create_directories(m_runtime);
    std::filesystem::create_directories(m_clientRuntime);
    ::chmod(m_clientRuntime.c_str(), 0700);
    ::chmod(m_runtime.c_str(), 0700);
    std::filesystem::create_directories(configHome());
    m_running = compositor == Compositor::Sway ? startSway(width, height) : startNested(compositor, width, height);
}

WaylandSession::~WaylandSession()
{
    // A failed test keeps its folder, with the logs and any screenshots, for someone to read.
    bool keep = ::testing::Test::HasFailure();
    // The order matters: clients go before the compositor they are connected to, and a nested
    // compositor before the Xvfb it draws on.
    m_clients.clear();
    m_pointer.reset();
    m_server.reset();
    m_xvfb.reset();
    if (m_directory.empty())
        return;
    if (keep) {
        std::fprintf(stderr, "Logs of this session are kept in %s\n", m_directory.c_str());
        return;
    }
    // The error code keeps a failed removal from throwing, which in a destructor would end the
    // whole test run.
    std::error_code error;
    std::filesystem::remove_all(m_directory, error);
}

// Returns true only when the Wayland socket, XWayland and the virtual pointer are all ready, so a
// test can start clients and click straight away.
bool WaylandSession::startSway(int width, int height)
{
    // NOTE: sway refuses to run as root: it runs as nobody, in folders nobody owns; root's clients
    // reach its socket anyway, and xhost lets them into its XWayland.
    const passwd* nobody = ::getpwnam("nobody");
    giveTo(m_runtime, nobody, 0700);
    // Serves as sway's HOME and as the place where its exec line writes the display name, so
    // nobody must own it.
    auto out = m_directory / "sway-out";
    std::filesystem::create_directories(out);
    giveTo(out, nobody, 0755);
    auto config = m_directory / "sway.conf";
    {
        std::ofstream file(config);
        // The exec line writes the display file only after xhost has succeeded. A name in that
        // file therefore means both that XWayland answers and that root's clients are let in. The
        // escaped quotes leave $DISPLAY for sway's shell to expand.
        file << "xwayland enable\n"
             << "output HEADLESS-1 mode " << width << "x" << height << " position 0 0\n"
             << "default_border none\n"
             << "focus_follows_mouse no\n"
             << "exec sh -c 'xhost +si:localuser:root && echo \"$DISPLAY\" > " << (out / "display").string() << "'\n";
    }
    ::chmod(config.c_str(), 0644);
    // env -i drops the test's own environment, so a desktop the tests happen to run on cannot leak
    // into sway. The headless backend and the pixman renderer need neither a screen nor a GPU.
    m_server = Process::start({ "runuser", "-u", "nobody", "--", "env", "-i", "PATH=/usr/bin:/bin", "HOME=" + out.string(),
                                  "XDG_RUNTIME_DIR=" + m_runtime.string(), "WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                                  "WLR_LIBINPUT_NO_DEVICES=1", "sway", "-c", config.string() },
        {}, m_directory / "sway.log");
    if (!m_server) {
        m_failure = "sway did not start";
        return false;
    }
    std::optional<std::filesystem::path> socket;
    // Both signs are needed: the socket can exist well before the exec line has run. The lambda
    // leaves the socket it found in the outer variable.
    bool up = waitUntil([&] {
        socket = socketIn(m_runtime, "wayland-");
        return socket && !readFirstLine(out / "display").empty();
    });
    if (!up) {
        m_failure = "sway or its XWayland did not come up: " + m_server->output();
        return false;
    }
    // environment() reads these two, so they must be set before the pointer client below is
    // started with it.
    m_waylandSocket = socket->string();
    m_xwaylandDisplay = readFirstLine(out / "display");
    // The virtual pointer first: a window binds its pointer only once the seat has one.
    m_pointer = Process::start({ waylandClientPath(), "pointer" }, environment(), m_directory / "pointer.log", true);
    if (!m_pointer || !m_pointer->waitForOutput("ready")) {
        m_failure = "no virtual pointer";
        return false;
    }
    return true;
}

bool WaylandSession::startNested(Compositor compositor, int width, int height)
{
    // Carries the display number back from Xvfb. Close-on-exec keeps stray copies of the ends out
    // of other children, and our write end is closed right after the start, so that the read below
    // sees the end of the pipe if Xvfb dies instead of waiting out the deadline.
    int numberPipe[2];
    if (::pipe2(numberPipe, O_CLOEXEC) != 0)
        return false;
    m_xvfb = Process::start({ "Xvfb", "-displayfd", "3", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp" },
        {}, m_directory / "xvfb.log", false, numberPipe[1]);
    ::close(numberPipe[1]);
    // Xvfb writes the number of the display it chose once it accepts clients.
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The number may arrive in pieces, so reading goes on until the newline. Polling 100 ms at a
    // time lets the deadline be checked even when nothing comes.
    while (m_xvfb && std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
        pollfd descriptor { numberPipe[0], POLLIN, 0 };
        if (::poll(&descriptor, 1, 100) > 0) {
            char buffer[32];
            ssize_t count = ::read(numberPipe[0], buffer, sizeof buffer);
            if (count <= 0)
                break;
            number.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(numberPipe[0]);
    if (number.find('\n') == std::string::npos) {
        m_failure = "Xvfb did not start";
        return false;
    }
    // For example "99" and a newline become ":99".
    m_hostDisplay = ":" + number.substr(0, number.find('\n'));
    std::vector<std::string> env = { "PATH=/usr/bin:/bin", "HOME=" + m_directory.string(), "DISPLAY=" + m_hostDisplay,
        "XDG_RUNTIME_DIR=" + m_runtime.string() };
    if (compositor == Compositor::Weston) {
        m_server = Process::start({ "weston", "--backend=x11-backend.so", "--socket=wayland-dw", "--xwayland", "--width=" + std::to_string(width),
                                      "--height=" + std::to_string(height), "--idle-time=0" },
            env, m_directory / "weston.log");
        // weston's own log tells when XWayland is listening, and the same line names the display.
        bool up = m_server && waitUntil([&] { return m_server->output().find("xserver listening on display") != std::string::npos; });
        if (!up) {
            m_failure = "weston did not come up: " + (m_server ? m_server->output() : std::string());
            return false;
        }
        auto log = m_server->output();
        // Takes what follows the phrase up to the end of the line: "xserver listening on display
        // :1" gives ":1".
        auto at = log.find("xserver listening on display ") + std::string("xserver listening on display ").size();
        m_xwaylandDisplay = log.substr(at, log.find('\n', at) - at);
        m_waylandSocket = (m_runtime / "wayland-dw").string();
    } else {
        m_server = Process::start({ "dbus-run-session", "--", "mutter", "--nested", "--wayland", "--wayland-display=wayland-dw" },
            env, m_directory / "mutter.log");
        std::optional<std::filesystem::path> auth;
        // Waits for both the authority file, without which X clients would be refused, and the
        // Wayland socket.
        bool up = m_server && waitUntil([&] {
            std::error_code error;
            for (auto& entry : std::filesystem::directory_iterator(m_runtime, error)) {
                if (entry.path().filename().string().starts_with(".mutter-Xwaylandauth"))
                    auth = entry.path();
            }
            return auth && socketIn(m_runtime, "wayland-dw");
        });
        if (!up) {
            m_failure = "mutter did not come up: " + (m_server ? m_server->output() : std::string());
            return false;
        }
        m_xauthority = auth->string();
        m_waylandSocket = (m_runtime / "wayland-dw").string();
        // Its XWayland's display: the one whose authority file mutter wrote, announced on its command line.
        bool found = waitUntil([&] {
            // Arguments in cmdline are separated by NUL bytes, and the display is the first after
            // the program: "/usr/bin/Xwayland", 17 characters, then NUL, then ":1" gives a start
            // of 18 and the name ":1". Matching the authority path leaves out the XWayland of any
            // other session. A process that has just gone reads as an empty line and is passed
            // over.
            for (auto& entry : std::filesystem::directory_iterator("/proc")) {
                std::ifstream in(entry.path() / "cmdline");
                std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (line.starts_with("/usr/bin/Xwayland") && line.find(m_xauthority) != std::string::npos) {
                    auto start = line.find('\0') + 1;
                    m_xwaylandDisplay = line.substr(start, line.find('\0', start) - start);
                    return true;
                }
            }
            return false;
        });
        if (!found) {
            m_failure = "mutter's XWayland did not start";
            return false;
        }
    }
    return true;
}

bool WaylandSession::unmapProgramWindow(const std::string& title)
{
    // The title is a regular expression anchored at both ends, so alternatives need brackets:
    // without them "A|B" would be anchored at the start for A alone and at the end for B alone.
    // The first --sync waits for a matching window to appear.
    return runToEnd({ "xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$", "windowunmap", "--sync" }, environment(false)) == 0;
}

// native decides whether a client is told of the Wayland socket; without it just the XWayland
// display is left. The bus addresses name sockets inside the session folder that nothing here
// creates, which keeps clients off the machine's real buses unless a system bus was set for the
// session.
std::vector<std::string> WaylandSession::environment(bool native) const
{
    std::vector<std::string> env = { "PATH=/usr/bin:/bin", "HOME=" + m_directory.string(), "XDG_RUNTIME_DIR=" + m_clientRuntime.string(),
        "DISPLAY=" + m_xwaylandDisplay,
        "DBUS_SYSTEM_BUS_ADDRESS=" + (m_systemBus.empty() ? "unix:path=" + (m_directory / "no-system-bus").string() : m_systemBus),
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (m_directory / "no-session-bus").string(), "LC_ALL=C.UTF-8",
        "DW_LAYOUT=" + std::to_string(m_width) + "x" + std::to_string(m_height) };
    if (native)
        env.push_back("WAYLAND_DISPLAY=" + m_waylandSocket);
    if (!m_xauthority.empty())
        env.push_back("XAUTHORITY=" + m_xauthority);
    // Sanitizer options and the time zone are the only values passed on from the test's own
    // environment.
    for (const char* inherited : { "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TZ" }) {
        if (const char* value = std::getenv(inherited))
            env.push_back(std::string(inherited) + "=" + value);
    }
    return env;
}

// The number of clients so far makes each log name its own, as in "probe-2.log". The session owns
// the process; the pointer returned stays good as the list grows and ends with the session.
Process* WaylandSession::start(const std::string& name, const std::vector<std::string>& argv, const std::vector<std::string>& env, bool withInput)
{
    auto process = Process::start(argv, env, m_directory / (name + "-" + std::to_string(m_clients.size()) + ".log"), withInput);
    if (!process)
        return nullptr;
    m_clients.push_back(std::move(process));
    return m_clients.back().get();
}

Process* WaylandSession::startWhiteWindow(bool fullscreen)
{
    std::vector<std::string> argv = { waylandClientPath(), "window" };
    if (fullscreen)
        argv.push_back("fullscreen");
    auto* window = start("white-window", argv, environment());
    // A window that never reports itself mapped gives null, but its process stays in the list
    // until the session ends.
    if (!window || !window->waitForOutput("mapped"))
        return nullptr;
    return window;
}

// Does not wait for the program to show anything: a caller has to wait for a pixel or a log line.
Process* WaylandSession::startProgram(bool native, const std::vector<std::string>& extraEnvironment)
{
    {
        // The settings object lives only in this block, so it is gone before the program starts
        // with XDG_CONFIG_HOME naming the same folder.
        ns::UserDefaults settings(configHome() / "com.norvale.duskwarden.plist");
        settings.setBool("hideWindowOnStartup", true);
        settings.setBool(NVCore::WelcomeWindowShownKey, true);
    }
    auto env = environment(native);
    env.push_back("XDG_CONFIG_HOME=" + configHome().string());
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    return start("program", { programPath() }, env);
}

Process* WaylandSession::startProbe(const std::vector<std::string>& options, const std::vector<std::string>& extraEnvironment)
{
    std::vector<std::string> argv = { probePath() };
    argv.insert(argv.end(), options.begin(), options.end());
    auto env = environment();
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    // Standard input is kept open, since tests steer the probe by sending it lines. Null means it
    // did not start or never said it was ready.
    auto* probe = start("probe", argv, env, true);
    if (!probe || !probe->waitForOutput("probe: ready"))
        return nullptr;
    return probe;
}

// Gives the exit status, or -1 both when the process cannot start and when no status comes, so
// callers need only compare with 0.
int WaylandSession::runToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::filesystem::path& output) const
{
    auto log = output.empty() ? m_directory / "run.log" : output;
    auto process = Process::start(argv, env, log);
    if (!process)
        return -1;
    return process->waitForExit().value_or(-1);
}

bool WaylandSession::click(int x, int y, int count)
{
    if (m_compositor == Compositor::Sway) {
        // The earlier answers are counted before sending. After one click there is already a
        // "done" in the output, so the second waits for two; otherwise the old answer would end
        // the wait at once.
        std::size_t done = m_pointer->count("done");
        return m_pointer->send("click " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(count))
            && m_pointer->waitForOutput("done", kPatience, done + 1);
    }
    // The nested compositor is a window on Xvfb, so the click is made on the host display and
    // reaches the compositor as real input. A count of 3 appends "click 1" three times to a single
    // xdotool run.
    std::vector<std::string> env = { "PATH=/usr/bin:/bin", "DISPLAY=" + m_hostDisplay };
    std::vector<std::string> argv = { "xdotool", "mousemove", std::to_string(x), std::to_string(y) };
    for (int i = 0; i < count; ++i)
        argv.insert(argv.end(), { "click", "1" });
    return runToEnd(argv, env) == 0;
}

std::optional<Rgb> WaylandSession::pixel(int x, int y) const
{
    auto file = m_directory / "pixel.ppm";
    // The old picture goes first, so that a failed capture cannot pass off the previous pixel as a
    // new one.
    std::filesystem::remove(file);
    int status = -1;
    if (m_compositor == Compositor::Sway) {
        std::vector<std::string> env = { "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + m_clientRuntime.string(), "WAYLAND_DISPLAY=" + m_waylandSocket };
        status = runToEnd({ "grim", "-g", std::to_string(x) + "," + std::to_string(y) + " 1x1", "-t", "ppm", file.string() }, env);
    } else {
        std::vector<std::string> env = { "PATH=/usr/bin:/bin", "DISPLAY=" + m_hostDisplay };
        status = runToEnd({ "import", "-window", "root", "-crop", "1x1+" + std::to_string(x) + "+" + std::to_string(y), "-depth", "8", file.string() }, env);
    }
    if (status != 0)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 3)
        return std::nullopt;
    // A binary PPM of one pixel ends in its three colour bytes, so counting from the end gives
    // red, green and blue without reading the header. The cast keeps values above 127 from turning
    // negative.
    auto byte = [&](std::size_t fromEnd) { return static_cast<unsigned char>(data[data.size() - fromEnd]); };
    return Rgb { byte(3), byte(2), byte(1) };
}

bool WaylandSession::waitForPixel(int x, int y, const Rgb& expected, int tolerance, Rgb* seen) const
{
    // seen holds the last pixel read even when the wait fails, so a test can report what was there
    // instead. It is left alone if no capture succeeded.
    return waitUntil([&] {
        auto value = pixel(x, y);
        if (value && seen)
            *seen = *value;
        return value && isClose(*value, expected, tolerance);
    });
}

// Returns the path whether or not the capture worked, so that it can be put straight into a
// failure message.
std::filesystem::path WaylandSession::screenshot(const std::string& name) const
{
    auto file = m_directory / (name + ".png");
    if (m_compositor == Compositor::Sway)
        runToEnd({ "grim", file.string() }, { "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + m_clientRuntime.string(), "WAYLAND_DISPLAY=" + m_waylandSocket });
    else
        runToEnd({ "import", "-window", "root", file.string() }, { "PATH=/usr/bin:/bin", "DISPLAY=" + m_hostDisplay });
    return file;
}

bool WaylandSession::swaymsg(const std::vector<std::string>& words)
{
    // The IPC socket is looked up and passed with -s because the command gets no environment but
    // PATH. Under weston or mutter there is no such socket and the answer is false.
    auto socket = socketIn(m_runtime, "sway-ipc.");
    if (!socket)
        return false;
    std::vector<std::string> argv = { "swaymsg", "-s", socket->string() };
    argv.insert(argv.end(), words.begin(), words.end());
    return runToEnd(argv, { "PATH=/usr/bin:/bin" }) == 0;
}

}
