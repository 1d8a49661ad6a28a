#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include <gtest/gtest.h>

#include <platform/foundation/Value.h>

struct _XDisplay;

namespace dw::desktop {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// How long a condition may take before a desktop test gives up on it: a met condition ends the
// wait at once, so this only bounds a failing one, with room for a machine whose every core is busy
// (the sanitizers beside eight builds have taken a tint more than 10 s to appear).
inline constexpr Milliseconds kPatience = 30s;

// A child process with its standard output and error in one log file, and optionally a pipe to
// its standard input. Destroying it ends the process (SIGTERM, then SIGKILL) unless it has exited.
class Process {
public:
    // `descriptor3`, when given, becomes the process's descriptor 3 (Xvfb -displayfd 3).
    static std::unique_ptr<Process> start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
        const std::filesystem::path& log, bool withInput = false, int descriptor3 = -1);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return m_pid; }
    bool send(const std::string& line);
    void closeInput();

    // The exit status (or 128 + the signal), once the process has ended within the timeout.
    std::optional<int> waitForExit(Milliseconds timeout = kPatience);
    void terminate();

    std::string output() const;
    std::size_t count(const std::string& text) const;
    // Whether the log holds `text` at least `times` times within the timeout.
    bool waitForOutput(const std::string& text, Milliseconds timeout = kPatience, std::size_t times = 1) const;

private:
    Process(pid_t pid, int input, std::filesystem::path log) : m_pid(pid), m_input(input), m_log(std::move(log)) { }
    pid_t m_pid;
    int m_input;
    std::filesystem::path m_log;
    std::optional<int> m_status;
};

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kWhite { 255, 255, 255 };
std::string describe(const Rgb&);
bool isClose(const Rgb&, const Rgb&, int tolerance);
// A tint colour (components 0...1) blended at `alpha` over a background, as the compositor does.
Rgb blend(double red, double green, double blue, double alpha, const Rgb& over);

// A window and where it is on the screen, in the X server's pixels.
struct ScreenWindow {
    unsigned long window = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
    friend bool operator==(const ScreenWindow&, const ScreenWindow&) = default;
};

// The pointer's image as the X server shows it.
struct CursorImage {
    int width = 0, height = 0, xHot = 0, yHot = 0;
    std::uint64_t digest = 0; // of the pixels
    friend bool operator==(const CursorImage&, const CursorImage&) = default;
};

// A private X server for one test (its own display number, so tests can run in parallel), with the
// clients a desktop test needs. Everything it started ends with it.
class DesktopSession {
public:
    // Starts Xvfb with one screen of the given size. Check `isRunning()`.
    explicit DesktopSession(int width = 1280, int height = 800);
    ~DesktopSession();

    bool isRunning() const { return m_display != nullptr; }
    const std::string& displayName() const { return m_displayName; }
    const std::filesystem::path& directory() const { return m_directory; }

    // The environment for the session's clients: $DISPLAY, a private runtime folder, and a system
    // bus address that leads nowhere until startSystemBus.
    std::vector<std::string> environment() const;

    // A private bus in place of the system bus, for the clients started from now on: anyone may
    // own any name on it and send anything. Waits until it accepts connections.
    bool startSystemBus();
    // Ends that bus; startSystemBus brings it back at the same address.
    bool stopSystemBus();

    // A compositing manager: "xcompmgr" or "picom"; waits until it owns its selection.
    bool startCompositor(const std::string& which = "xcompmgr");
    bool stopCompositor();
    bool hasCompositor() const;

    // openbox as the window manager; waits until it has announced itself on the root window.
    bool startWindowManager();
    bool hasWindowManager() const;
    // The title of the window the window manager has made active, empty when none is.
    std::string activeWindowTitle() const;
    bool waitForActiveWindow(const std::string& title) const;

    // trayer as the tray host: an XEmbed tray at the right of the screen's top edge (or "bottom"
    // edge). Waits until it owns the tray selection.
    bool startTrayHost(const std::string& edge = "top");
    // The icon a client has docked in the tray (the first one), once it is shown there.
    std::optional<ScreenWindow> trayIcon() const;
    // The tray lays its icons out as they come: the icon once `looks` looks in a row find it in
    // the same place; none when it has not settled within `timeout`.
    std::optional<ScreenWindow> waitForTrayIcon(int looks, Milliseconds timeout = kPatience) const;
    // The pop-up menu on the screen, if one is open.
    std::optional<ScreenWindow> popUpMenu() const;
    // The mapped window whose title (WM_NAME) is `title`, if there is one.
    std::optional<ScreenWindow> windowTitled(const std::string& title) const;
    // Whether the window's state keeps it out of the taskbar and the window switcher.
    bool skipsTaskbar(unsigned long window) const;
    // A digest of the pixels shown in that part of the screen (to see a picture change).
    std::optional<std::uint64_t> digest(const ScreenWindow& area) const;

    // The white window that covers the X screen and records clicks; waits until it is mapped.
    // `kind` is the helper's: "", "fullscreen" or "desktop" (the desktop's own window, which a
    // window manager never focuses).
    Process* startBackground(const std::string& kind = "");
    Process* background() const { return m_background.get(); }

    // The probe program with its options; waits until it has laid its panels.
    Process* startProbe(const std::vector<std::string>& options = {}, const std::vector<std::string>& extraEnvironment = {});

    // The window probe (one real window from an interface file); waits until it reads commands.
    Process* startWindowProbe();

    // The controls probe (the kit's controls in one real window, settings in configHome()); waits
    // until it reads commands.
    Process* startControlsProbe(const std::vector<std::string>& extraEnvironment = {});

    // The main window probe (the main window with the real settings, in configHome(), and the
    // real engine); waits until it reads commands.
    Process* startMainWindowProbe();

    // The program itself, with its settings file in the session's folder (see settingsFile); waits
    // until its process has started. With `withTray`, a tray host runs first (startTrayHost) as on
    // most desktops: without one the program shows its main window at start, whatever the settings.
    Process* startProgram(bool withTray = true);
    std::filesystem::path configHome() const { return m_directory / "config"; }
    std::filesystem::path settingsFile() const { return configHome() / "com.norvale.duskwarden.plist"; }
    // Adds to the settings file (`file`, or the one at settingsFile) what keeps the program's windows
    // out of the way of a test that looks at the tint: the main window hidden at start, and the
    // welcome window taken as seen on an earlier start.
    void storeQuietSettings(const std::filesystem::path& file = {}) const;

    // Runs a command against this display to its end; answers its exit status.
    int run(const std::vector<std::string>& argv);
    // Runs xdotool with these words (separated by spaces) as its arguments; answers its exit status.
    int xdotool(const std::string& arguments);
    // Another long-running client of this display (or of its bus).
    Process* startClient(const std::string& name, const std::vector<std::string>& argv, bool withInput = false);

    // The colour of a pixel of the screen as shown (what the compositor has blended).
    std::optional<Rgb> pixel(int x, int y) const;
    // Waits until the pixel is within `tolerance` of `expected`; `seen` gets the last value read.
    bool waitForPixel(int x, int y, const Rgb& expected, int tolerance = 2, Rgb* seen = nullptr, Milliseconds timeout = kPatience) const;
    // Says "sleep" through logind's stand-in until the pixel turns `asleep`. The program joins the
    // system bus only after its first frame and learns who owns logind's name a moment after, and
    // drops a signal from a sender it does not know yet; a second PrepareForSleep(true) changes
    // nothing. The pixel must first show something else: one that is `asleep` before the tint is
    // painted would take an unheard sleep for a heard one.
    bool sleepUntilHeard(Process& logind, int x, int y, const Rgb& asleep) const;
    // What the pointer looks like now (XFixes).
    std::optional<CursorImage> cursorImage() const;
    // Saves `import -window root` into the session folder and answers its path (for failures).
    std::filesystem::path screenshot(const std::string& name);

private:
    // A probe that reads commands, with its settings in configHome().
    Process* startSettingsProbe(const std::string& path, const std::string& logName, const std::vector<std::string>& extraEnvironment);

    std::filesystem::path m_directory;
    std::string m_displayName;
    std::string m_systemBus;
    std::unique_ptr<Process> m_server;
    std::unique_ptr<Process> m_systemBusDaemon;
    int m_systemBusStarts = 0;
    std::unique_ptr<Process> m_compositor;
    std::unique_ptr<Process> m_windowManager;
    std::unique_ptr<Process> m_background;
    std::unique_ptr<Process> m_trayHost;
    std::vector<std::unique_ptr<Process>> m_clients;
    _XDisplay* m_display = nullptr;
    int m_runs = 0;
};

// The entries of a settings file, read without opening a store on it (which would tidy away the
// temporary file of the program writing it); empty when there is none or it cannot be read.
ns::Dictionary readSettingsFile(const std::filesystem::path&);

// Whether `condition` holds within the timeout, looking again every few milliseconds.
bool waitUntil(const std::function<bool()>& condition, Milliseconds timeout = kPatience);
// User and system CPU time of the process so far (also of one that has ended but not been
// waited for); -1 when there is no such process.
double cpuMilliseconds(pid_t pid);
// Whether the process has used no CPU for `quiet` within the timeout: done with its start.
bool waitUntilQuiet(pid_t pid, Milliseconds quiet, Milliseconds timeout = kPatience);

// Whether the tools the desktop tests need are installed (Xvfb, xcompmgr, xrandr, xdotool, import).
bool desktopToolsAvailable();

// 128 bytes of EDID for a display of that vendor, product and name, in hexadecimal (what the
// helper's "edid" command takes).
std::string edidHex(std::uint16_t vendor, std::uint16_t product, const std::string& name);

// A test on a private X server of its own: skipped when the tools are missing.
class DisplayTest : public ::testing::Test {
protected:
    explicit DisplayTest(int width = 1280, int height = 800) : session(width, height) { }
    void SetUp() override;

    // The screen shows `expected` (within 2/255 per channel) there within the test's patience.
    void expectPixel(int x, int y, const Rgb& expected);
    // A click there reaches the background window (started with session.startBackground()).
    void expectClickReachesBackground(int x, int y);

    // Splits a 2560x800 screen into two monitors side by side: LEFT (the primary) is backed by the
    // server's one output, "screen", RIGHT by none. Then starts xcompmgr and the background.
    void startTwoMonitors();

    DesktopSession session;
};

inline const std::vector<std::string> kLeftMonitor = { "xrandr", "--setmonitor", "LEFT", "1280/339x800/212+0+0", "screen" };
inline const std::vector<std::string> kRightMonitor = { "xrandr", "--setmonitor", "RIGHT", "1280/339x800/212+1280+0", "none" };

// Where the built program, probe and helper are.
std::string programPath();
std::string probePath();
std::string helperPath();
std::string windowProbePath();
std::string controlsProbePath();
std::string mainWindowProbePath();

}
