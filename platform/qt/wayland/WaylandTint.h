#pragma once

#include <platform/ui/Backend.h>

#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct _XDisplay;

namespace ns {
class Window;
}

namespace ns::qt {

class LayerShellOverlays;

// How the tint's overlays are shown in a Wayland session, decided once at start.
enum class WaylandOverlayMode {
    // Not a Wayland session: X11 windows blended by the compositing manager.
    X11,
    // Surfaces of the compositor's layer shell, on a connection of our own.
    LayerShell,
    // X11 windows through XWayland, blended per pixel (a 32-bit ARGB visual): where that was
    // measured to blend right and to pass clicks (mutter).
    PerPixelAlpha,
    // Nothing can be shown safely: no overlay at all, rather than solid colour or lost clicks.
    Hidden,
};

// The tint on Wayland desktops. Through XWayland every window manager owns the compositing
// selection, yet the window opacity property is not applied (weston, sway, mutter show the tint
// opaque) and an empty input shape lets clicks through on mutter alone; so where the compositor
// offers a layer shell the overlays are native surfaces, on mutter they are per-pixel-alpha X
// windows, and elsewhere there is none, with one log line and a reason for the status menu.
class WaylandTint final {
public:
    // Looks at the session: `display` is Qt's X connection (none off X11), `screenNames` the
    // names of Qt's screens (XWayland names its outputs XWAYLAND0, XWAYLAND1, …). A Wayland session
    // is Qt on XWayland or on its own Wayland platform.
    static std::unique_ptr<WaylandTint> start(_XDisplay* display, int screen, const std::vector<std::string>& screenNames);
    ~WaylandTint();

    WaylandOverlayMode mode() const { return m_mode; }
    // Why the tint cannot be shown, in words for the user; none where it can.
    const std::optional<std::string>& unavailableReason() const { return m_reason; }

    // The overlays of a layer-shell session (LayerShell only).
    LayerShellOverlays* layerShell() const { return m_layerShell.get(); }
    // Shows an overlay panel as a layer surface on the output under it.
    void apply(const Window&, const QRect& mainScreen);
    void remove(std::uint64_t windowNumber);
    void flush();

    // What the compositor says of the output behind a screen of Qt's, as a display record.
    std::optional<DisplayInfo> displayInfoFor(const std::string& screenName, const QRect& geometry) const;

private:
    WaylandTint() = default;

    WaylandOverlayMode m_mode = WaylandOverlayMode::X11;
    std::optional<std::string> m_reason;
    std::unique_ptr<LayerShellOverlays> m_layerShell;
};

// What the compositor is called, as far as one can tell: the name its window manager for X
// programs gives itself, else the desktop's name, else none.
std::optional<std::string> compositorName(_XDisplay*, int screen);
// Whether X windows blended per pixel show right and let clicks through on this compositor
// (measured: mutter yes; weston shows no such window at all; sway blends it but catches clicks).
bool blendsPerPixelAlphaWithClicksThrough(const std::string& windowManagerName);

}
