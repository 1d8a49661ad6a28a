/*
 * Creates the X window behind an overlay panel and keeps it in step with the panel. The tint
 * reaches the screen in one of two ways, settled in the constructor: an opaque background pixel
 * plus an opacity property, or a single premultiplied ARGB pixel. apply compares the panel with
 * the values kept from the last call and sends the server just the differences. It records whether
 * the panel wants to be shown but leaves mapping to setShown. Without a display m_window stays 0,
 * and the same calls update the state and send nothing.
 */
#include <platform/qt/OverlayWindow.h>
#include <platform/qt/ScreenGeometry.h>

#include <platform/ui/Window.h>

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace ns::qt {

namespace {

// The colour without its alpha, and that alpha: the window's opacity carries both, so the window
// itself stays opaque and needs no alpha channel.
std::pair<QColor, double> splitColor(const ColorRef& color)
{
    if (!color)
        return { Qt::black, 0 };
    const auto& c = color->components();
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    // A white colour has two components, white and alpha: 0.5 and 0.8 give mid grey at opacity
    // 0.8. Four components are read as red, green, blue and alpha, and anything shorter gives no
    // tint.
    if (color->colorSpace() == Color::Space::CalibratedWhite && c.size() >= 2)
        return { QColor::fromRgbF(unit(c[0]), unit(c[0]), unit(c[0])), unit(c[1]) };
    if (c.size() >= 4)
        return { QColor::fromRgbF(unit(c[0]), unit(c[1]), unit(c[2])), unit(c[3]) };
    return { Qt::black, 0 };
}

// An 8-bit channel placed in a visual's channel mask.
unsigned long channel(int value, unsigned long mask)
{
    // An empty mask has no lowest bit: the shift would be the full width of the type, which is
    // undefined.
    if (!mask)
        return 0;
    int shift = std::countr_zero(mask);
    unsigned long top = mask >> shift;
    // Scales 0-255 to the mask's range, rounding to nearest. For 128 in mask 0xF800 the shift is
    // 11 and top is 31, so (128 * 31 + 127) / 255 = 16, placed as 0x8000.
    return ((static_cast<unsigned long>(value) * top + 127) / 255) << shift;
}

}

OverlayWindow::OverlayWindow(Display* display, xcb_connection_t* connection, int screen, bool passesClicks, bool perPixelAlpha)
    : m_display(display)
    , m_connection(connection)
    , m_passesClicks(passesClicks)
{
    if (!m_display)
        return;
    XSetWindowAttributes attributes {};
    // Not managed: no frame, no focus, stacked by us alone.
    attributes.override_redirect = True;
    attributes.background_pixel = 0;
    attributes.event_mask = NoEventMask;
    unsigned long mask = CWOverrideRedirect | CWBackPixel | CWEventMask;
    int depth = CopyFromParent;
    Visual* visual = CopyFromParent;
    XVisualInfo argb {};
    // Without a 32-bit visual the window falls back to the opaque kind, and m_perPixelAlpha stays
    // false so that apply uses the property.
    if (perPixelAlpha && XMatchVisualInfo(m_display, screen, 32, TrueColor, &argb)) {
        m_perPixelAlpha = true;
        depth = 32;
        visual = argb.visual;
        // NOTE: a visual other than the parent's needs a colormap and a border pixel of its own.
        m_colormap = XCreateColormap(m_display, RootWindow(m_display, screen), visual, AllocNone);
        attributes.colormap = m_colormap;
        attributes.border_pixel = 0;
        mask |= CWColormap | CWBorderPixel;
    }
    // X refuses a window of zero size, so it starts as 1 by 1 until apply gives it the panel's
    // frame.
    m_window = XCreateWindow(m_display, RootWindow(m_display, screen), 0, 0, 1, 1, 0, depth, InputOutput, visual, mask, &attributes);
    m_opacityAtom = XInternAtom(m_display, "_NET_WM_WINDOW_OPACITY", False);
    XClassHint hint { const_cast<char*>("dusk-warden"), const_cast<char*>("dusk-warden") };
    XSetClassHint(m_display, m_window, &hint);
    if (m_passesClicks) {
        // An empty input region: every click lands on the window beneath.
        XserverRegion none = XFixesCreateRegion(m_display, nullptr, 0);
        XFixesSetWindowShapeRegion(m_display, m_window, ShapeInput, 0, 0, none);
        XFixesDestroyRegion(m_display, none);
    }
}

OverlayWindow::~OverlayWindow()
{
    if (m_window)
        XDestroyWindow(m_display, m_window);
    if (m_colormap)
        XFreeColormap(m_display, m_colormap);
}

bool OverlayWindow::isOverlay(const Window& window)
{
    return window.className() == "Panel" && (window.styleMask() & WindowStyleMaskNonactivatingPanel);
}

std::pair<QColor, double> OverlayWindow::tintOf(const Window& window)
{
    auto [color, colorAlpha] = splitColor(window.backgroundColor());
    // Both factors lie in 0 to 1: a panel at 0.5 with a colour alpha of 0.4 gives 0.2.
    return { color, std::clamp(window.alphaValue(), 0.0, 1.0) * colorAlpha };
}

std::uint32_t OverlayWindow::premultiplied(const QColor& color, int level)
{
    // Red 200 at level 128 becomes (200 * 128 + 127) / 255 = 100, so pure red of that strength is
    // 0x80640000. A channel of 255 comes out as the level itself, so no channel exceeds the alpha,
    // as premultiplied pixels require.
    auto scale = [level](int channel) { return static_cast<std::uint32_t>((channel * level + 127) / 255); };
    return static_cast<std::uint32_t>(level) << 24 | scale(color.red()) << 16 | scale(color.green()) << 8 | scale(color.blue());
}

unsigned long OverlayWindow::pixelFor(const QColor& color) const
{
    Visual* visual = DefaultVisual(m_display, DefaultScreen(m_display));
    return channel(color.red(), visual->red_mask) | channel(color.green(), visual->green_mask) | channel(color.blue(), visual->blue_mask);
}

void OverlayWindow::apply(const Window& window, const QRect& mainScreen)
{
    QRect geometry = qtRectFromNs(window.frame(), mainScreen);
    if (geometry != m_geometry) {
        m_geometry = geometry;
        QRect native = geometry;
        // If the centre lies on no screen, the Qt rectangle is used unscaled.
        if (auto* screen = QGuiApplication::screenAt(geometry.center()))
            native = nativeRectFromQt(geometry, screen->geometry(), screen->devicePixelRatio());
        if (m_window && !native.isEmpty())
            XMoveResizeWindow(m_display, m_window, native.x(), native.y(), native.width(), native.height());
    }

    auto [color, opacity] = tintOf(window);
    if (m_perPixelAlpha) {
        // The opacity is in the pixel: a change of either is a new background, not a property.
        if (color != m_color || opacity != m_opacity) {
            // Opacities are compared as the 8-bit level that is sent: 0.5 and 0.501 both round to
            // 128 and cause no request. The initial -1 matches no real level, so the first call
            // sends the pixel.
            bool newPixel = color != m_color || std::lround(opacity * 255) != std::lround(m_opacity * 255);
            m_color = color;
            m_opacity = opacity;
            if (m_window && newPixel) {
                XSetWindowBackground(m_display, m_window, premultiplied(color, static_cast<int>(std::lround(opacity * 255))));
                // A new background does not repaint what is already on screen; clearing fills the
                // window with it.
                XClearWindow(m_display, m_window);
            }
        }
    } else {
        if (color != m_color) {
            m_color = color;
            if (m_window) {
                XSetWindowBackground(m_display, m_window, pixelFor(color));
                XClearWindow(m_display, m_window);
            }
        }
        if (opacity != m_opacity) {
            m_opacity = opacity;
            if (m_window) {
                // Full opacity is 0xFFFFFFFF, and 0.5 becomes 0x80000000. llround is used because
                // the top value does not fit a signed 32-bit long.
                auto value = static_cast<std::uint32_t>(std::llround(opacity * 0xFFFFFFFFu));
                // NOTE: through Xlib the change went out in a write of its own, when Qt's next
                // request took the connection back; xcb sends Xlib's pending requests first.
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(m_window), static_cast<xcb_atom_t>(m_opacityAtom),
                    XCB_ATOM_CARDINAL, 32, 1, &value);
            }
        }
    }

    m_wantsToBeShown = window.isVisible() && !geometry.isEmpty();
}

void OverlayWindow::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (!m_window)
        return;
    // Mapping also puts the window on top, so raise can skip hidden windows without losing
    // anything.
    if (shown)
        XMapRaised(m_display, m_window);
    else
        XUnmapWindow(m_display, m_window);
}

void OverlayWindow::raise()
{
    if (m_window && m_shown)
        XRaiseWindow(m_display, m_window);
}

}
