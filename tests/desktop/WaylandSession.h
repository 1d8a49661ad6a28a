#pragma once

#include "DesktopSession.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dw::desktop {

// A private Wayland compositor for one test, with its XWayland display. Everything it started
// ends with it.
//   sway: headless, as the unprivileged user nobody (sway refuses root) with a runtime folder of
//         its own; pixels through grim, clicks through a virtual pointer (dw-wayland-client).
//   weston: its x11 backend in a private Xvfb; pixels and clicks through that Xvfb.
//   mutter: nested in a private Xvfb (--nested --wayland); pixels and clicks through that Xvfb.
class WaylandSession {
public:
    enum class Compositor { Sway, Weston, Mutter };

    // Whether the compositor's package is installed (the only reason to skip a test).
    static bool isInstalled(Compositor);

    explicit WaylandSession(Compositor, int width = 1280, int height = 800);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Whether the compositor and its XWayland display are up; why not, when not.
    bool isRunning() const { return m_running; }
    const std::string& failure() const { return m_failure; }
    const std::filesystem::path& directory() const { return m_directory; }

    // The environment for clients: the compositor's socket, its XWayland display, a runtime folder
    // of their own, no system bus. `native` false leaves WAYLAND_DISPLAY out (the X11 path forced).
    std::vector<std::string> environment(bool native = true) const;

    // A long-running client; `withInput` gives it a pipe on standard input.
    Process* start(const std::string& name, const std::vector<std::string>& argv, const std::vector<std::string>& environment, bool withInput = false);
    // The native white window that counts clicks (dw-wayland-client window), once it is mapped.
    Process* startWhiteWindow(bool fullscreen = false);
    // The program, its settings in configHome() (quiet: no window at start), with `extraEnvironment`.
    Process* startProgram(bool native = true, const std::vector<std::string>& extraEnvironment = {});
    // The desktop probe (panels over every screen, commands on its input), once it is ready.
    Process* startProbe(const std::vector<std::string>& options, const std::vector<std::string>& extraEnvironment = {});
    std::filesystem::path configHome() const { return m_directory / "config"; }

    // Clicks `count` times at x,y of the layout (sway: the virtual pointer; else xdotool on Xvfb).
    bool click(int x, int y, int count);
    // Waits for one of the program's windows titled `title` on the XWayland display and takes it
    // off the screen, so that it stands in the way of no click or pixel.
    bool unmapProgramWindow(const std::string& title);
    // A pixel of the screen as shown.
    std::optional<Rgb> pixel(int x, int y) const;
    bool waitForPixel(int x, int y, const Rgb& expected, int tolerance = 2, Rgb* seen = nullptr) const;
    // Saves the whole screen as NAME.png in the session's folder (kept when the test fails).
    std::filesystem::path screenshot(const std::string& name) const;
    // The system bus for the clients started from now on ("unix:path=..."), in place of none.
    void useSystemBus(std::string address) { m_systemBus = std::move(address); }
    // Ends the compositor (and with it its XWayland).
    void stopCompositor() { m_pointer.reset(); m_server.reset(); }
    // sway only: a command through its IPC socket (swaymsg).
    bool swaymsg(const std::vector<std::string>& words);

private:
    bool startSway(int width, int height);
    bool startNested(Compositor, int width, int height);
    int runToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment, const std::filesystem::path& output = {}) const;

    Compositor m_compositor;
    std::filesystem::path m_directory;
    std::filesystem::path m_runtime;       // the compositor's
    std::filesystem::path m_clientRuntime; // the clients'
    std::string m_waylandSocket;           // absolute path
    std::string m_xwaylandDisplay;
    std::string m_xauthority;
    std::string m_hostDisplay;             // the Xvfb that weston or mutter runs in
    std::string m_systemBus;
    int m_width = 0, m_height = 0;
    bool m_running = false;
    std::string m_failure;
    std::unique_ptr<Process> m_xvfb;
    std::unique_ptr<Process> m_server;
    std::unique_ptr<Process> m_pointer;
    std::vector<std::unique_ptr<Process>> m_clients;
};

std::string waylandClientPath();

}
