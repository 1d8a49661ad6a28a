#include <platform/qt/OverlayWindow.h>
#include <platform/qt/ScreenGeometry.h>

#include <platform/Window.h>

#include <QPainter>

#include <algorithm>

namespace ns::qt {

namespace {

constexpr Qt::WindowFlags kOverlayFlags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool
    | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;

// The colour without its alpha, and that alpha: the window's opacity carries both, so the window
// itself stays opaque and needs no alpha channel.
std::pair<QColor, double> splitColor(const ColorRef& color)
{
    if (!color)
        return { Qt::black, 0 };
    const auto& c = color->components();
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    if (color->colorSpace() == Color::Space::CalibratedWhite && c.size() >= 2)
        return { QColor::fromRgbF(unit(c[0]), unit(c[0]), unit(c[0])), unit(c[1]) };
    if (c.size() >= 4)
        return { QColor::fromRgbF(unit(c[0]), unit(c[1]), unit(c[2])), unit(c[3]) };
    return { Qt::black, 0 };
}

}

OverlayWindow::OverlayWindow(bool passesClicks)
    : QWidget(nullptr, passesClicks ? kOverlayFlags | Qt::WindowTransparentForInput : kOverlayFlags)
    , m_passesClicks(passesClicks)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

bool OverlayWindow::isOverlay(const Window& window)
{
    return window.className() == "Panel" && (window.styleMask() & WindowStyleMaskNonactivatingPanel);
}

void OverlayWindow::apply(const Window& window, const QRect& mainScreen)
{
    QRect geometry = qtRectFromNs(window.frame(), mainScreen);
    if (geometry != this->geometry())
        setGeometry(geometry);

    auto [color, colorAlpha] = splitColor(window.backgroundColor());
    if (color != m_color) {
        m_color = color;
        update();
    }
    double opacity = std::clamp(window.alphaValue(), 0.0, 1.0) * colorAlpha;
    if (opacity != m_opacity) {
        m_opacity = opacity;
        setWindowOpacity(opacity);
    }

    m_wantsToBeShown = window.isVisible() && !geometry.isEmpty();
}

void OverlayWindow::setShown(bool shown)
{
    if (shown == isVisible())
        return;
    if (shown)
        show();
    else
        hide();
}

void OverlayWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}

}
