#include <platform/qt/InputFocus.h>
#include <platform/qt/KeyMapping.h>
#include <platform/qt/PainterContext.h>
#include <platform/qt/ScreenGeometry.h>
#include <platform/qt/TaskbarHints.h>
#include <platform/qt/TopLevelWindow.h>
#include <platform/qt/WindowInput.h>
#include <platform/qt/WindowManager.h>

#include <platform/ui/Window.h>
#include <platform/ui/Application.h>
#include <platform/ui/Cursor.h>
#include <platform/ui/Event.h>
#include <platform/ui/FrameView.h>

#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <QBackingStore>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace ns::qt {

namespace {

QRect mainScreen()
{
    auto* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

QSize pointSize(Size size)
{
    return QSize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
}

// The smallest rectangle of whole points around `r`.
Rect roundedOut(Rect r)
{
    double x = std::floor(r.minX()), y = std::floor(r.minY());
    return makeRect(x, y, std::ceil(r.maxX()) - x, std::ceil(r.maxY()) - y);
}

// NOTE: a bounded memory of our own requests; Qt may report some of them merged or not at all.
constexpr std::size_t kRequestsRemembered = 16;
// Qt's largest window size: no maximum.
constexpr int kNoSizeLimit = (1 << 24) - 1;

}

namespace {

constexpr const char* kNoSharedMemory = "QT_XCB_NO_MITSHM";

}

PixelsThroughTheConnection::PixelsThroughTheConnection()
    : m_set(!qEnvironmentVariableIsSet(kNoSharedMemory))
{
    if (m_set)
        qputenv(kNoSharedMemory, "1");
}

PixelsThroughTheConnection::~PixelsThroughTheConnection()
{
    // Programs started from here (the web browser) keep their own way.
    if (m_set)
        qunsetenv(kNoSharedMemory);
}

TopLevelWindow::TopLevelWindow(const std::shared_ptr<ns::Window>& window, _XDisplay* display)
    : m_window(window)
    , m_display(display)
{
    setSurfaceType(QSurface::RasterSurface);
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    // NOTE: set even though it is Qt's default shape: a window with no cursor of its own shows
    // its parent's, which on a bare X server is the root's cross, not the arrow.
    setCursor(cursorShape(*Cursor::currentCursor()));
    m_backingStore = std::make_unique<QBackingStore>(this);
}

TopLevelWindow::~TopLevelWindow()
{
    m_backingStore.reset();
}

void TopLevelWindow::apply(ns::Window& window)
{
    setTitle(QString::fromStdString(window.title()));
    QRect target = qtRectFromNs(window.frame(), mainScreen());
    applySizeLimits(window, target.size());
    if (opacity() != window.alphaValue())
        setOpacity(window.alphaValue());
    requestGeometry(target);

    if (window.isVisible()) {
        if (!isVisible()) {
            // NOTE: a window manager drops the state of a withdrawn window: it is set again on each map.
            if (m_hiddenFromTaskbar)
                setSkipsTaskbar(m_display, winId(), true, false, false);
            show();
        }
        else if (windowState() & Qt::WindowMinimized)
            showNormal();
    } else if (window.isMiniaturized() && hasWindowManager(m_display)) {
        if (!(windowState() & Qt::WindowMinimized))
            showMinimized();
    } else if (isVisible()) {
        hide();
    }
    if (window.isKeyWindow() && isVisible() && !isActive())
        requestActivate();
}

void TopLevelWindow::applySizeLimits(ns::Window& window, QSize size)
{
    // A window that is not resizable says so in its size hints (minimum = maximum = its size), so
    // that a window manager offers no resizing and no maximising. NOTE: before the geometry is
    // asked for: Qt writes the hints ahead of the request, and a window manager holds a window
    // to the hints it has.
    bool resizable = window.styleMask() & WindowStyleMaskResizable;
    QSize minimum = resizable ? pointSize(window.minSize()) : size;
    QSize maximum = resizable ? QSize(kNoSizeLimit, kNoSizeLimit) : size;
    if (minimum.isEmpty() && !resizable)
        return;
    if (minimumSize() != minimum)
        setMinimumSize(minimum);
    if (maximumSize() != maximum)
        setMaximumSize(maximum);
}

void TopLevelWindow::setHiddenFromTaskbar(bool hidden)
{
    if (hidden == m_hiddenFromTaskbar)
        return;
    m_hiddenFromTaskbar = hidden;
    setSkipsTaskbar(m_display, winId(), hidden, isVisible(), hasWindowManager(m_display));
}

void TopLevelWindow::requestGeometry(const QRect& target)
{
    if (target.isEmpty() || (target == geometry() && m_requested.empty()))
        return;
    if (!m_requested.empty() && m_requested.back() == target)
        return;
    m_requested.push_back(target);
    if (m_requested.size() > kRequestsRemembered)
        m_requested.pop_front();
    setGeometry(target);
}

void TopLevelWindow::display(ns::Window& window)
{
    // Slides step on the device-pixel grid of the screen the window is on.
    window.setBackingScaleFactor(devicePixelRatio());
    auto dirty = window.dirtyRect();
    window.setViewsNeedDisplay(false);
    QSize size = pointSize(window.frame().size);
    if (size.isEmpty())
        return;
    // A backing store that changes size loses what it held.
    bool whole = !m_painted || m_backingStore->size() != size;
    if (m_backingStore->size() != size)
        m_backingStore->resize(size);
    if (!dirty && !whole)
        return;
    Rect bounds = makeRect(0, 0, size.width(), size.height());
    Rect area = whole ? bounds : intersectionRect(roundedOut(*dirty), bounds);
    if (isEmptyRect(area)) {
        // Marks outside the window: with no context current they are only cleared.
        window.frameView()->displayRect(*dirty);
        return;
    }
    QRect region(static_cast<int>(area.minX()), size.height() - static_cast<int>(area.maxY()), static_cast<int>(area.width()),
        static_cast<int>(area.height()));
    m_backingStore->beginPaint(region);
    {
        QPainter painter(m_backingStore->paintDevice());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(region, Qt::transparent);
        PainterContext context(painter, size.height());
        GraphicsContext::CurrentScope current(context);
        window.frameView()->displayRect(area);
    }
    m_backingStore->endPaint();
    m_painted = true;
    ++m_paintCount;
    m_lastPainted = region;
    flush(region);
}

QImage TopLevelWindow::pixels() const
{
    auto* device = m_backingStore->paintDevice();
    return device && device->devType() == QInternal::Image ? static_cast<const QImage&>(*device).copy() : QImage();
}

void TopLevelWindow::flush(const QRegion& region)
{
    if (isExposed() && m_painted)
        m_backingStore->flush(region);
}

void TopLevelWindow::beginDrag()
{
    if (m_drag != Drag::None)
        return;
    m_dragEdges = {};
    if (startSystemMove()) {
        m_drag = Drag::Desktop;
        return;
    }
    // No window manager to ask: the window follows the pointer itself.
    m_drag = Drag::Move;
    m_dragStartGeometry = geometry();
}

void TopLevelWindow::send(const Event& event)
{
    Application::sharedApplication()->sendEvent(event);
}

int TopLevelWindow::clickCountFor(const QMouseEvent& press)
{
    auto* hints = QGuiApplication::styleHints();
    bool again = m_clickCount > 0 && press.button() == m_lastPressButton
        && press.timestamp() - m_lastPressTime <= static_cast<ulong>(hints->mouseDoubleClickInterval())
        && (press.position() - m_lastPressPosition).manhattanLength() <= hints->mouseDoubleClickDistance();
    m_clickCount = again ? m_clickCount + 1 : 1;
    m_lastPressTime = press.timestamp();
    m_lastPressPosition = press.position();
    m_lastPressButton = press.button();
    return m_clickCount;
}

void TopLevelWindow::mousePress(QMouseEvent& press)
{
    auto window = nsWindow();
    if (!window || m_drag != Drag::None)
        return;
    m_lastPosition = press.position();
    m_pressGlobal = press.globalPosition();
    Point point = nsPointInWindow(press.position(), height(), devicePixelRatio());
    unsigned flags = nsModifierFlags(press.modifiers());
    if (press.button() == Qt::RightButton) {
        send(Event::mouse(EventType::RightMouseDown, point, window, flags, clickCountFor(press)));
        return;
    }
    if (press.button() != Qt::LeftButton)
        return;
    if (window->styleMask() & WindowStyleMaskResizable) {
        if (auto edges = resizeEdgesAt(press.position(), size(), ResizeMargin)) {
            m_dragEdges = edges;
            m_dragStartGeometry = geometry();
            m_drag = startSystemResize(edges) ? Drag::Desktop : Drag::Resize;
            return;
        }
    }
    // The frame view may begin a drag from here (beginDrag), while the press is still current.
    send(Event::mouse(EventType::LeftMouseDown, point, window, flags, clickCountFor(press)));
}

void TopLevelWindow::mouseMove(QMouseEvent& move)
{
    auto window = nsWindow();
    if (!window)
        return;
    m_lastPosition = move.position();
    m_pointerInside = true;
    if (m_drag == Drag::Move || m_drag == Drag::Resize) {
        followDrag(move.globalPosition());
        return;
    }
    if (m_drag == Drag::Desktop)
        return;
    Point point = nsPointInWindow(move.position(), height(), devicePixelRatio());
    unsigned flags = nsModifierFlags(move.modifiers());
    if (move.buttons() & Qt::LeftButton) {
        send(Event::mouse(EventType::LeftMouseDragged, point, window, flags));
    } else if (move.buttons() == Qt::NoButton) {
        send(Event::mouse(EventType::MouseMoved, point, window, flags));
        updateCursor();
    }
}

void TopLevelWindow::updateCursor()
{
    auto window = nsWindow();
    // A drag keeps the shape it began with.
    if (!window || m_drag != Drag::None)
        return;
    bool resizable = window->styleMask() & WindowStyleMaskResizable;
    auto edges = resizable && m_pointerInside ? resizeEdgesAt(m_lastPosition, size(), ResizeMargin) : Qt::Edges();
    auto shape = cursorForEdges(edges, cursorShape(*Cursor::currentCursor()));
    if (cursor().shape() != shape)
        setCursor(shape);
}

void TopLevelWindow::mouseRelease(QMouseEvent& release)
{
    auto window = nsWindow();
    if (!window)
        return;
    m_lastPosition = release.position();
    Point point = nsPointInWindow(release.position(), height(), devicePixelRatio());
    unsigned flags = nsModifierFlags(release.modifiers());
    if (release.button() == Qt::RightButton) {
        send(Event::mouse(EventType::RightMouseUp, point, window, flags));
        return;
    }
    if (release.button() != Qt::LeftButton)
        return;
    if (m_drag == Drag::Move || m_drag == Drag::Resize)
        followDrag(release.globalPosition());
    Drag drag = std::exchange(m_drag, Drag::None);
    // A resize began at the edge and never reached the views; a move began with their press.
    if (m_dragEdges && drag != Drag::None) {
        m_dragEdges = {};
        return;
    }
    send(Event::mouse(EventType::LeftMouseUp, point, window, flags));
}

void TopLevelWindow::followDrag(QPointF globalPosition)
{
    auto window = nsWindow();
    if (!window)
        return;
    QPoint delta = (globalPosition - m_pressGlobal).toPoint();
    if (m_drag == Drag::Move) {
        window->setFrame(nsRectFromQt(m_dragStartGeometry.translated(delta), mainScreen()), true);
        return;
    }
    Rect frame = nsRectFromQt(resizedGeometry(m_dragStartGeometry, m_dragEdges, delta, minimumSize()), mainScreen());
    if (auto delegate = window->delegate()) {
        // The delegate's size, with the edges that were not dragged where they were.
        Size size = delegate->windowWillResize(*window, frame.size);
        if (m_dragEdges & Qt::LeftEdge)
            frame.origin.x = frame.maxX() - size.width;
        if (m_dragEdges & Qt::BottomEdge)
            frame.origin.y = frame.maxY() - size.height;
        frame.size = size;
    }
    window->setFrame(frame, true);
}

void TopLevelWindow::geometryChangedByDesktop()
{
    QRect now = geometry();
    // A move and a resize arrive for one change.
    if (std::exchange(m_reported, now) == now)
        return;
    auto ours = std::find(m_requested.begin(), m_requested.end(), now);
    if (ours != m_requested.end()) {
        m_requested.erase(m_requested.begin(), ours + 1);
        return;
    }
    if (!m_requested.empty()) {
        // The window manager changed the oldest request on its way: it is answered.
        m_requested.pop_front();
        return;
    }
    auto window = nsWindow();
    if (!window)
        return;
    Rect frame = nsRectFromQt(now, mainScreen());
    if (frame == window->frame())
        return;
    if (auto delegate = window->delegate(); delegate && frame.size != window->frame().size) {
        Size size = delegate->windowWillResize(*window, frame.size);
        frame.origin.y = frame.maxY() - size.height;
        frame.size = size;
    }
    window->setFrame(frame, true);
}

void TopLevelWindow::windowStateChanged()
{
    auto window = nsWindow();
    if (!window)
        return;
    bool minimized = windowState() & Qt::WindowMinimized;
    if (!minimized && window->isMiniaturized())
        window->deminiaturize();
    else if (minimized && window->isVisible())
        window->miniaturize();
}

void TopLevelWindow::focusChanged(bool in)
{
    auto window = nsWindow();
    if (!window)
        return;
    if (in) {
        // A window manager's move or resize ends with the focus coming back.
        if (m_drag == Drag::Desktop)
            m_drag = Drag::None;
        if (window->isVisible() && !window->isKeyWindow())
            window->makeKeyWindow();
        return;
    }
    // NOTE: the window manager takes the focus for the length of a move or resize (also one that
    // never moves: a click on the title bar), an open menu takes it while it tracks, and the colour
    // panel while the user picks; the window stays key. On X11 the server says where the focus is.
    auto* next = QGuiApplication::focusWindow();
    bool toMenu = next && next->type() == Qt::Popup;
    bool toPanel = next && next->property(KeepsOpenerKeyProperty).toBool();
    bool lost = m_display ? inputFocusIsElsewhere() : m_drag != Drag::Desktop && !toMenu && !toPanel;
    if (lost && window->isKeyWindow())
        window->resignKeyWindow();
}

bool TopLevelWindow::event(QEvent* event)
{
    // Held for the length of the event: what the event does may release the last other reference.
    auto window = nsWindow();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePress(static_cast<QMouseEvent&>(*event));
        return true;
    case QEvent::MouseButtonDblClick:
        // The press before it already counted the click.
        return true;
    case QEvent::MouseMove:
        mouseMove(static_cast<QMouseEvent&>(*event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseRelease(static_cast<QMouseEvent&>(*event));
        return true;
    case QEvent::Wheel: {
        auto& wheel = static_cast<QWheelEvent&>(*event);
        if (!window)
            return true;
        QPointF delta = scrollDeltaInPoints(wheel.angleDelta(), wheel.pixelDelta(), QGuiApplication::styleHints()->wheelScrollLines());
        send(Event::scroll(nsPointInWindow(wheel.position(), height(), devicePixelRatio()), delta.x(), delta.y(), window,
            nsModifierFlags(wheel.modifiers())));
        return true;
    }
    case QEvent::Enter:
        m_lastPosition = static_cast<QEnterEvent&>(*event).position();
        m_pointerInside = true;
        if (window)
            send(Event::mouse(EventType::MouseEntered, nsPointInWindow(m_lastPosition, height(), devicePixelRatio()), window,
                nsModifierFlags(QGuiApplication::keyboardModifiers()), 0));
        updateCursor();
        return true;
    case QEvent::Leave:
        m_pointerInside = false;
        if (window)
            send(Event::mouse(EventType::MouseExited, nsPointInWindow(m_lastPosition, height(), devicePixelRatio()), window,
                nsModifierFlags(QGuiApplication::keyboardModifiers()), 0));
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto& key = static_cast<QKeyEvent&>(*event);
        // NOTE: with no window manager the keys go to the window under the pointer, also while
        // a pop-up menu is open: they belong to the menu.
        if (auto* popup = QApplication::activePopupWidget())
            return QCoreApplication::sendEvent(popup, event);
        if (window)
            send(Event::key(event->type() == QEvent::KeyPress ? EventType::KeyDown : EventType::KeyUp, key.text().toStdString(),
                nsKeyCode(key.nativeVirtualKey(), key.nativeScanCode()), window, nsModifierFlags(key.modifiers())));
        return true;
    }
    case QEvent::FocusIn:
        focusChanged(true);
        break;
    case QEvent::FocusOut:
        focusChanged(false);
        break;
    case QEvent::Expose:
    case QEvent::Paint:
        if (isExposed() && !m_painted && window)
            window->frameView()->setNeedsDisplay(true);
        flush(QRect(QPoint(), size()));
        return true;
    case QEvent::Move:
    case QEvent::Resize:
        geometryChangedByDesktop();
        break;
    case QEvent::WindowStateChange:
        windowStateChanged();
        break;
    case QEvent::Close:
        // The window decides, as its close button would; Qt destroys nothing.
        event->ignore();
        if (window)
            window->performClose();
        return true;
    default:
        break;
    }
    return QWindow::event(event);
}

QAccessibleInterface* TopLevelWindow::accessibleRoot() const
{
    return QAccessible::queryAccessibleInterface(const_cast<TopLevelWindow*>(this));
}

}
