/*
 * Decides once, at start, how the tint can be shown in the running session, then passes panel
 * changes on to the layer-shell overlays if there are any. The choice runs from Qt's platform and
 * screen names, through a layer-shell connection attempt, to the compositor's name, and the first
 * answer that fits sets the mode. Only the layer-shell mode creates an overlay object; in the
 * other modes the later calls find none and do nothing. In that mode, requests made through apply
 * and remove need a flush to be sent.
 */
#include <platform/qt/wayland/LayerShellOverlays.h>
#include <platform/qt/wayland/WaylandTint.h>

#include <platform/qt/OverlayWindow.h>
#include <platform/qt/ScreenGeometry.h>

#include <platform/foundation/Log.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>
#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>
#include <platform/ui/Application.h>

#include <QGuiApplication>
#include <QScreen>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>

namespace ns::qt {

namespace {

constexpr const char* kCompositorGone = "The connection to the Wayland compositor is lost (the compositor has gone away): Dusk Warden ends here; every setting was saved when it was made";
constexpr const char* kLogPrefix = "No tint on this desktop: ";

// An unset variable becomes an empty string, since a std::string must not be built from null;
// callers therefore can't tell unset from empty.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The length of 64 counts 32-bit units, so at most 256 bytes of the name are read.
std::optional<std::string> windowName(Display* display, ::Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 64, False, type, &actualType, &format, &count, &after, &data) != Success || !data)
        return std::nullopt;
    std::optional<std::string> name;
    // Xlib reports Success even when the property has another type, with no items returned, so
    // type, format and count must be checked before the bytes are used.
    if (actualType == type && format == 8 && count > 0)
        name = std::string(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return name;
}

std::optional<::Window> supportingWindow(Display* display, int screen)
{
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, RootWindow(display, screen), check, 0, 1, False, XA_WINDOW, &actualType, &format, &count, &after, &data) != Success || !data)
        return std::nullopt;
    std::optional<::Window> window;
    // Xlib hands back format 32 items as C longs, 8 bytes each on 64-bit systems, so the window id
    // is read as an unsigned long and not as a 32-bit integer.
    if (actualType == XA_WINDOW && format == 32 && count == 1)
        window = *reinterpret_cast<const unsigned long*>(data);
    XFree(data);
    return window;
}

}

// A null display skips the X lookup, and each X step that fails falls through to the environment.
std::optional<std::string> compositorName(Display* display, int screen)
{
    if (display) {
        if (auto window = supportingWindow(display, screen)) {
            if (auto name = windowName(display, *window, XInternAtom(display, "_NET_WM_NAME", False), XInternAtom(display, "UTF8_STRING", False)))
                return name;
        }
    }
    if (auto desktop = environment("XDG_CURRENT_DESKTOP"); !desktop.empty())
        return desktop;
    return std::nullopt;
}

bool blendsPerPixelAlphaWithClicksThrough(const std::string& windowManagerName)
{
    // The match is exact: a desktop name such as "GNOME", taken from the environment, does not
    // count.
    return windowManagerName == "Mutter" || windowManagerName == "GNOME Shell";
}

std::unique_ptr<WaylandTint> WaylandTint::start(Display* display, int screen, const std::vector<std::string>& screenNames)
{
    // With Qt on xcb, a screen called "XWAYLAND0" makes this a Wayland session, while "DP-1" alone
    // leaves it an X11 one.
    bool xwayland = std::ranges::any_of(screenNames, [](const std::string& name) { return name.starts_with("XWAYLAND"); });
    // NOTE: a stray WAYLAND_DISPLAY on a real X server (or Qt's offscreen platform) is no Wayland
    // session: the X11 overlays stay.
    auto platform = QGuiApplication::platformName();
    bool waylandSession = (platform == "xcb" && xwayland) || platform == "wayland";
    // A new tint is in X11 mode with no overlays, so it can be returned as it is outside Wayland.
    // The result is never null.
    std::unique_ptr<WaylandTint> tint(new WaylandTint);
    if (!waylandSession)
        return tint;

    std::string noLayerShell;
    // Tried before any XWayland route; on failure the reason it leaves behind becomes part of the
    // user's message below.
    tint->m_layerShell = LayerShellOverlays::connect(&noLayerShell);
    if (tint->m_layerShell) {
        tint->m_mode = WaylandOverlayMode::LayerShell;
        tint->m_layerShell->setLostHandler([] {
            log(kCompositorGone);
            auto application = Application::sharedApplication();
            application->setExitStatus(1);
            application->terminate(nullptr);
        });
        return tint;
    }

    // Without XWayland the display is withheld, so that the name comes from the environment alone.
    auto name = compositorName(xwayland ? display : nullptr, screen);
    if (xwayland && name && blendsPerPixelAlphaWithClicksThrough(*name)) {
        tint->m_mode = WaylandOverlayMode::PerPixelAlpha;
        return tint;
    }
    tint->m_mode = WaylandOverlayMode::Hidden;
    // The connection's reason follows the name directly: "sway" gives "its compositor (sway)", a
    // space, then that reason.
    std::string who = name ? "its compositor (" + *name + ")" : "its Wayland compositor";
    tint->m_reason = "This desktop cannot show the tint: " + who + " " + noLayerShell
        + ", and through XWayland the tint would cover the screen in solid colour or catch the clicks";
    log("%@%@", std::string(kLogPrefix), *tint->m_reason);
    // NOTE: posted from the main queue: the application delegate observes once it has launched.
    RunLoop::main().async([] { NotificationCenter::defaultCenter().post(TintAvailabilityDidChangeNotification); });
    return tint;
}

// Defined here because the header only forward-declares LayerShellOverlays, and unique_ptr needs
// the complete type to delete it.
WaylandTint::~WaylandTint() = default;

void WaylandTint::apply(const Window& window, const QRect& mainScreen)
{
    if (!m_layerShell)
        return;
    QRect geometry = qtRectFromNs(window.frame(), mainScreen);
    OverlayTarget target;
    // The panel's centre picks the screen, so a panel that straddles two goes to the one under its
    // middle.
    if (auto* screen = QGuiApplication::screenAt(geometry.center())) {
        target.screenName = screen->name().toStdString();
        target.screenGeometry = screen->geometry();
    }
    auto [color, opacity] = OverlayWindow::tintOf(window);
    // A hidden, empty or off-screen panel is still passed on, as not shown, so that an overlay it
    // already has hears of the change. The window number is the key that remove uses too.
    bool shown = window.isVisible() && !geometry.isEmpty() && !target.screenName.empty();
    m_layerShell->apply(window.windowNumber(), shown, target, color, opacity);
}

void WaylandTint::remove(std::uint64_t windowNumber)
{
    if (m_layerShell)
        m_layerShell->remove(windowNumber);
}

void WaylandTint::flush()
{
    if (m_layerShell)
        m_layerShell->flush();
}

std::optional<DisplayInfo> WaylandTint::displayInfoFor(const std::string& screenName, const QRect& geometry) const
{
    if (!m_layerShell)
        return std::nullopt;
    auto* output = m_layerShell->outputFor({ screenName, geometry });
    // An output with neither make nor model gives no record, rather than one with a blank name;
    // with just one of them, that one is the name, without a stray space.
    if (!output || (output->make.empty() && output->model.empty()))
        return std::nullopt;
    std::string name = output->make.empty() ? output->model : output->model.empty() ? output->make : output->make + " " + output->model;
    DisplayInfo info;
    info.productNames.emplace_back("en_US", name);
    return info;
}

}
