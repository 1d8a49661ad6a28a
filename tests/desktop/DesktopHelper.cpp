// Small X and D-Bus clients for the desktop tests:
//   background [R,G,B] [fullscreen|desktop]
//                        a window titled "Background" over the whole X screen (white unless given) that prints
//                        "mapped" once shown and "click X Y" for every button press; with
//                        "fullscreen" it asks the window manager for the full-screen state; with
//                        "desktop" it is the desktop's own window, which a window manager keeps
//                        below the others and never gives the focus
//   edid OUTPUT HEX      sets the EDID property of an XRandR output
//   has-compositor [S]   waits up to S seconds (default 10) until a compositing manager runs
//   wait-pixel X Y R,G,B TOLERANCE START_NS
//                        waits up to 10 s until the screen shows that colour at X,Y and prints
//                        "pixel after N ms", counted from START_NS (Unix time in nanoseconds)
//   watch-opaque X Y OPAQUE BLENDED
//                        prints "watching", then reads the pixel at X,Y without pause until it
//                        shows BLENDED (R,G,B, within 2) or 30 s have passed, and prints
//                        "opaque N ms" (how long it showed OPAQUE) and "blended" or "not blended"
//   raise-loop R,G,B X Y W H
//                        an unmanaged window of that colour and place that raises itself
//                        whenever another window stands above it, printing "mapped" once shown
//                        and "raised N" at each raise
//   click-map X Y        clicks button 1 at X,Y (XTest) and waits up to 10 s for an unmanaged
//                        window (a pop-up menu) to be mapped; prints "mapped after N ms W H X Y",
//                        counted from the press, with the window's size and place
//   logind               owns org.freedesktop.login1 on the system bus and, for each line of
//                        input, sends PrepareForSleep: "sleep" (true), "wake" (false), or
//                        "impostor-sleep" (true, from a second connection that owns no name)

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/XTest.h>

#include <X11/Xutil.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

unsigned long pixelOf(const char* rgb)
{
    unsigned r = 255, g = 255, b = 255;
    if (rgb)
        std::sscanf(rgb, "%u,%u,%u", &r, &g, &b);
    return ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

int background(const char* rgb, const std::string& kind)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    int screen = DefaultScreen(display);
    ::Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, DisplayWidth(display, screen),
        DisplayHeight(display, screen), 0, 0, pixelOf(rgb));
    XStoreName(display, window, "Background");
    XSelectInput(display, window, ButtonPressMask | StructureNotifyMask | ExposureMask);
    if (kind == "desktop") {
        Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&type), 1);
        XWMHints hints {};
        hints.flags = InputHint;
        hints.input = False;
        XSetWMHints(display, window, &hints);
    }
    if (kind == "fullscreen") {
        Atom state = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&state), 1);
    }
    XMapWindow(display, window);
    while (true) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify)
            say("mapped");
        else if (event.type == ButtonPress)
            say("click " + std::to_string(event.xbutton.x_root) + " " + std::to_string(event.xbutton.y_root));
    }
}

int raiseLoop(const char* rgb, int x, int y, int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    attributes.background_pixel = pixelOf(rgb);
    ::Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    say("mapped");
    // NOTE: looked at every 10 ms: under a compositing manager the server sends no visibility notices.
    long raises = 0;
    while (true) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) || !children)
            continue;
        ::Window top = 0;
        for (unsigned i = count; i-- > 0 && !top;) {
            XWindowAttributes a {};
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.c_class == InputOutput)
                top = children[i];
        }
        XFree(children);
        if (top && top != window) {
            XRaiseWindow(display, window);
            XSync(display, False);
            say("raised " + std::to_string(++raises));
        }
    }
}

double unixMilliseconds()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Runs `condition` every millisecond until it holds or `seconds` have passed.
template<class Condition>
bool waitFor(double seconds, Condition condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int hasCompositor(const char* seconds)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    Atom selection = XInternAtom(display, name.c_str(), False);
    bool found = waitFor(seconds ? std::strtod(seconds, nullptr) : 10, [&] { return XGetSelectionOwner(display, selection) != None; });
    XCloseDisplay(display);
    return found ? 0 : 1;
}

int waitPixel(int x, int y, const char* rgb, int tolerance, double startNanoseconds)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    unsigned long wanted = pixelOf(rgb);
    auto near = [&](unsigned long value, int shift) { return std::abs(int((value >> shift) & 0xFF) - int((wanted >> shift) & 0xFF)) <= tolerance; };
    bool found = waitFor(10, [&] {
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return near(value, 16) && near(value, 8) && near(value, 0);
    });
    if (found) {
        char line[64];
        std::snprintf(line, sizeof line, "pixel after %.1f ms", unixMilliseconds() - startNanoseconds / 1e6);
        say(line);
    }
    XCloseDisplay(display);
    return found ? 0 : 1;
}

int watchOpaque(int x, int y, const char* opaqueRgb, const char* blendedRgb)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    auto near = [](unsigned long value, unsigned long wanted) {
        for (int shift : { 16, 8, 0 }) {
            if (std::abs(int((value >> shift) & 0xFF) - int((wanted >> shift) & 0xFF)) > 2)
                return false;
        }
        return true;
    };
    unsigned long opaque = pixelOf(opaqueRgb);
    unsigned long blended = pixelOf(blendedRgb);
    say("watching");
    double opaqueMilliseconds = 0;
    double opaqueSince = -1; // while the pixel shows OPAQUE: since when
    // NOTE: as long as the tests' patience: a manager that owns its selection but composites
    // nothing yet is given 10 s by the program before the tint goes up regardless, and a loaded
    // machine has taken that long.
    bool found = waitFor(30, [&] {
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        double now = unixMilliseconds();
        if (near(value, opaque) && opaqueSince < 0)
            opaqueSince = now;
        if (!near(value, opaque) && opaqueSince >= 0) {
            opaqueMilliseconds += now - opaqueSince;
            opaqueSince = -1;
        }
        return near(value, blended);
    });
    if (opaqueSince >= 0)
        opaqueMilliseconds += unixMilliseconds() - opaqueSince;
    char line[64];
    std::snprintf(line, sizeof line, "opaque %.1f ms", opaqueMilliseconds);
    say(line);
    say(found ? "blended" : "not blended");
    XCloseDisplay(display);
    return found ? 0 : 1;
}

int clickMap(int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    ::Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    double start = unixMilliseconds();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    auto deadline = start + 10'000;
    std::optional<::Window> mapped;
    double at = 0;
    while (!mapped) {
        while (!mapped && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.override_redirect) {
                at = unixMilliseconds();
                mapped = event.xmap.window;
            }
        }
        double left = deadline - unixMilliseconds();
        if (mapped || left <= 0)
            break;
        pollfd connection { ConnectionNumber(display), POLLIN, 0 };
        poll(&connection, 1, static_cast<int>(left) + 1);
    }
    if (mapped) {
        XWindowAttributes a {};
        XGetWindowAttributes(display, *mapped, &a);
        char line[96];
        std::snprintf(line, sizeof line, "mapped after %.1f ms %d %d %d %d", at - start, a.width, a.height, a.x, a.y);
        say(line);
    }
    XCloseDisplay(display);
    return mapped ? 0 : 1;
}

int setEdid(const std::string& outputName, const std::string& hex)
{
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    int status = 1;
    for (int i = 0; resources && i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (info && outputName == info->name) {
            XRRChangeOutputProperty(display, resources->outputs[i], XInternAtom(display, "EDID", False), XA_INTEGER, 8,
                PropModeReplace, bytes.data(), static_cast<int>(bytes.size()));
            XSync(display, False);
            status = 0;
        }
        if (info)
            XRRFreeOutputInfo(info);
    }
    if (resources)
        XRRFreeScreenResources(resources);
    XCloseDisplay(display);
    return status;
}

int logind(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    auto bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.registerService(QStringLiteral("org.freedesktop.login1")))
        return 1;
    auto impostor = QDBusConnection::connectToBus(QDBusConnection::SystemBus, QStringLiteral("impostor"));
    say("owned");

    auto signal = [](bool sleeping) {
        auto message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        message << sleeping;
        return message;
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(count));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            bool sent = line == "sleep" ? bus.send(signal(true))
                : line == "wake" ? bus.send(signal(false))
                : line == "impostor-sleep" ? impostor.send(signal(true))
                : false;
            say((sent ? "sent " : "failed ") + line);
        }
    });
    return application.exec();
}

}

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "background")
        return background(argc > 2 ? argv[2] : nullptr, argc > 3 ? argv[3] : "");
    if (mode == "edid" && argc > 3)
        return setEdid(argv[2], argv[3]);
    if (mode == "logind")
        return logind(argc, argv);
    if (mode == "raise-loop" && argc > 6)
        return raiseLoop(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    if (mode == "has-compositor")
        return hasCompositor(argc > 2 ? argv[2] : nullptr);
    if (mode == "watch-opaque" && argc > 5)
        return watchOpaque(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], argv[5]);
    if (mode == "wait-pixel" && argc > 6)
        return waitPixel(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], std::atoi(argv[5]), std::strtod(argv[6], nullptr));
    if (mode == "click-map" && argc > 3)
        return clickMap(std::atoi(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: %s background [R,G,B] [fullscreen|desktop] | edid OUTPUT HEX | raise-loop R,G,B X Y W H | logind | has-compositor [S] | wait-pixel X Y R,G,B TOLERANCE START_NS | watch-opaque X Y OPAQUE BLENDED | click-map X Y\n", argv[0]);
    return 2;
}
