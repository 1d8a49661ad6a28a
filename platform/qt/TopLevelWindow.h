#pragma once

#include <platform/ui/Backend.h>
#include <platform/foundation/Geometry.h>

#include <QPointF>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWindow>

#include <cstdint>
#include <deque>
#include <memory>

class QBackingStore;
struct _XDisplay;

namespace ns {
class Event;
class Window;
}

namespace ns::qt {

// While one lives, an X connection that Qt opens sends the backing stores' pixels through the
// connection rather than in shared memory, and the environment is as it was once it goes. NOTE:
// with shared memory Qt waits for the X server (a round trip) before it paints where the last
// flush went, as each step of a drag does; a part redrawn is a few thousand pixels.
class PixelsThroughTheConnection final {
public:
    PixelsThroughTheConnection();
    ~PixelsThroughTheConnection();
    PixelsThroughTheConnection(const PixelsThroughTheConnection&) = delete;
    PixelsThroughTheConnection& operator=(const PixelsThroughTheConnection&) = delete;

private:
    bool m_set = false;
};

// A Qt window of ours with this property set true is a panel: focus moving to it leaves the ns
// window that had it key.
inline constexpr const char* KeepsOpenerKeyProperty = "dwKeepsOpenerKey";

// The real window of an ns window that is not an overlay: a frameless top-level window (the ns
// frame view draws the title bar and the standard buttons) whose pixels are what the view tree
// drew through the painter context, kept in a backing store and repainted only where the display
// pass found marks. Its input becomes ns events in window coordinates, sent through the
// application; its focus is the ns window's key status.
//
// Dragging is the desktop's when a window manager can do it (startSystemMove / startSystemResize)
// and this window's own otherwise: it then moves or resizes the ns window as the pointer goes.
class TopLevelWindow final : public QWindow {
public:
    // `display` is Qt's X connection (none off X11), to tell whether a window manager runs.
    TopLevelWindow(const std::shared_ptr<ns::Window>&, _XDisplay* display);
    ~TopLevelWindow() override;
    // What assistive technology reads of the window (AccessibleViews).
    QAccessibleInterface* accessibleRoot() const override;
    // The ns window it shows; none once that has gone.
    std::shared_ptr<ns::Window> nsWindow() const { return m_window.lock(); }

    // Takes the window's frame, title, minimum size, opacity, visibility and key status.
    void apply(ns::Window&);
    // Paints what the window has marked into the backing store and puts it on screen.
    void display(ns::Window&);
    // A press on the window's title bar or background: the window follows the pointer until the
    // button goes up.
    void beginDrag();
    // Shows the resize cursor at an edge and the current ns cursor elsewhere (unchanged while a
    // drag lasts).
    void updateCursor();

    // Keeps the window out of the taskbar and the window switcher (an accessory program's), or
    // lets it back in.
    void setHiddenFromTaskbar(bool hidden);
    bool isHiddenFromTaskbar() const { return m_hiddenFromTaskbar; }

    // How many display passes painted, and what the last one repainted (device-independent pixels
    // from the top left).
    std::uint64_t paintCount() const { return m_paintCount; }
    QRegion lastPaintedRegion() const { return m_lastPainted; }
    const QBackingStore& backingStore() const { return *m_backingStore; }
    // A copy of what the backing store holds; none where its pixels are no image.
    QImage pixels() const;

    // Where a press may resize a resizable window from, in points from its edges.
    static constexpr double ResizeMargin = 4;

protected:
    bool event(QEvent*) override;

private:
    enum class Drag { None, Desktop, Move, Resize };

    void applySizeLimits(ns::Window&, QSize size);
    void send(const Event&);
    void mousePress(QMouseEvent&);
    void mouseMove(QMouseEvent&);
    void mouseRelease(QMouseEvent&);
    void followDrag(QPointF globalPosition);
    void geometryChangedByDesktop();
    void windowStateChanged();
    void focusChanged(bool in);
    void flush(const QRegion&);
    void requestGeometry(const QRect&);
    int clickCountFor(const QMouseEvent&);

    std::weak_ptr<ns::Window> m_window;
    _XDisplay* m_display;
    std::unique_ptr<QBackingStore> m_backingStore;
    std::uint64_t m_paintCount = 0;
    QRegion m_lastPainted;
    bool m_painted = false;
    // Geometries asked of Qt that it has not reported back yet: what it reports that is none of
    // them came from the desktop (a window manager's move or resize).
    std::deque<QRect> m_requested;
    QRect m_reported;

    Drag m_drag = Drag::None;
    Qt::Edges m_dragEdges;
    QRect m_dragStartGeometry;
    QPointF m_pressGlobal;
    QPointF m_lastPosition;
    bool m_pointerInside = false;
    ulong m_lastPressTime = 0;
    QPointF m_lastPressPosition;
    Qt::MouseButton m_lastPressButton = Qt::NoButton;
    int m_clickCount = 0;
    bool m_hiddenFromTaskbar = false;
};

}
