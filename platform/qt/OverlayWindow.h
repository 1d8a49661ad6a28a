#pragma once

#include <QColor>
#include <QRect>

#include <cstdint>
#include <utility>

struct _XDisplay;
struct xcb_connection_t;

namespace ns {
class Window;
}

namespace ns::qt {

// The real window of an overlay panel: borderless, above every other window, never focused,
// filled with the panel's colour and blended by the compositing manager at the panel's opacity.
// With `passesClicks` every click goes through it to the windows beneath.
//
// On X11 it is a plain override-redirect window on Qt's connection that the X server fills with
// its background pixel: no client-side pixels, no backing store, nothing painted, and no events
// selected, so our own property changes are not echoed back to wake us. Off X11 (Qt's offscreen
// platform) it only keeps its state.
class OverlayWindow final {
public:
    // On Qt's connection: its Xlib display and its xcb connection (both null off X11). With
    // `perPixelAlpha` the window has a 32-bit ARGB visual and its background pixel holds the tint
    // premultiplied by its opacity, for compositors that ignore the opacity property (XWayland).
    OverlayWindow(_XDisplay*, xcb_connection_t*, int screen, bool passesClicks, bool perPixelAlpha = false);
    ~OverlayWindow();
    OverlayWindow(const OverlayWindow&) = delete;
    OverlayWindow& operator=(const OverlayWindow&) = delete;

    bool passesClicks() const { return m_passesClicks; }

    // Takes the panel's frame, colour and opacity; `mainScreen` is the Qt geometry of the main
    // screen, where ns frames have their origin. Changes are queued on the connection, not sent.
    void apply(const Window&, const QRect& mainScreen);

    // Whether the panel is ordered in with a frame that can be shown.
    bool wantsToBeShown() const { return m_wantsToBeShown; }
    void setShown(bool);
    bool isVisible() const { return m_shown; }
    void raise();

    QRect geometry() const { return m_geometry; }
    QColor color() const { return m_color; }
    // The opacity the compositing manager is asked for: the panel's times its colour's alpha.
    double opacity() const { return m_opacity; }
    // The X window, 0 off X11.
    unsigned long windowId() const { return m_window; }

    // True when `window` is shown as an overlay: a non-activating panel.
    static bool isOverlay(const Window&);
    // The panel's tint: its colour without alpha, and the opacity (the panel's times the colour's).
    static std::pair<QColor, double> tintOf(const Window&);
    // One ARGB pixel of `color` at `level`/255, premultiplied.
    static std::uint32_t premultiplied(const QColor&, int level);

private:
    unsigned long pixelFor(const QColor&) const;

    _XDisplay* m_display;
    // The opacity goes in its buffer, with the windows' pixels of the same turn, in one write.
    xcb_connection_t* m_connection;
    unsigned long m_window = 0;
    unsigned long m_opacityAtom = 0;
    QRect m_geometry;
    QColor m_color;
    double m_opacity = -1;
    bool m_wantsToBeShown = false;
    bool m_shown = false;
    bool m_passesClicks;
    bool m_perPixelAlpha = false;
    unsigned long m_colormap = 0;
};

}
