/*
 * Keeps windows in a process-wide list holding their numbers, front-to-back order and the key and
 * main window. A window builds its frame view on first need; that view holds the content view and
 * title-bar buttons, which layoutFrameView places. State changes are reported to the Backend
 * through changed(). Marked views raise a flag that requests a display pass, and displayPass hands
 * flagged windows to the Backend. Mouse events enter at sendEvent, which updates tracking areas
 * and cursors before dispatching. Animations hold their window weakly and step through applyFrame
 * and applyAlphaValue, which leave a running animation alone.
 */
#include <platform/foundation/Immortal.h>
#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>
#include <platform/foundation/Screen.h>
#include <platform/ui/Appearance.h>
#include <platform/ui/Cursor.h>
#include <platform/ui/Event.h>
#include <platform/ui/FrameView.h>
#include <platform/ui/InterfaceValues.h>
#include <platform/ui/TrackingArea.h>
#include <platform/ui/WindowButtonView.h>

#include <algorithm>
#include <cmath>

namespace ns {

namespace {

// The weak pointer keeps the list from holding a window alive. The number still identifies the
// entry when the pointer no longer locks, as during the window's destructor.
struct OnScreenEntry {
    std::uint64_t number;
    std::weak_ptr<Window> window;
};

// The window server's side of things: numbers, the front-to-back list and the key window.
struct WindowList {
    // Numbers start at 1, so 0 in keyWindow or mainWindow means that no window has that role.
    std::uint64_t nextNumber = 1;
    std::vector<OnScreenEntry> frontToBack;
    std::uint64_t keyWindow = 0;
    std::uint64_t mainWindow = 0;
    // NOTE: every window adds itself when it is made and takes itself out in its destructor, so no
    // entry outlives its window.
    std::vector<Window*> all;
};

// NOTE: never destroyed. Windows held by other function-local statics are released during exit,
// possibly after this list would have been; their destructors still take themselves out of it.
WindowList& windowList()
{
    static Immortal<WindowList> list;
    return list.value;
}

void removeFromList(std::uint64_t number)
{
    std::erase_if(windowList().frontToBack, [&](const OnScreenEntry& e) { return e.number == number; });
}

// Draws every window on screen that has views to draw, once per pass.
void displayPass()
{
    // The loop runs over a copied list of strong pointers, so drawing code may reorder or release
    // windows without disturbing it.
    for (auto& window : Window::orderedWindows()) {
        if (window->viewsNeedDisplay())
            Backend::current().displayWindow(*window);
    }
}

void requestDisplayPass()
{
    // The function-local static registers the hook once, on the first request; later calls only
    // ask for another pass.
    static const auto hook = RunLoop::main().addDisplayPassHook(displayPass);
    (void)hook;
    RunLoop::main().requestDisplayPass();
}

constexpr double kButtonInset = 8;
constexpr double kButtonSpacing = 20;

}

WindowDelegate::~WindowDelegate() = default;

const ClassInfo& Window::staticClassInfo()
{
    static const ClassInfo info("Window", &Responder::staticClassInfo(), [] { return std::static_pointer_cast<Object>(std::make_shared<Window>(Passkey {})); });
    return info;
}

const ClassInfo& Panel::staticClassInfo()
{
    static const ClassInfo info("Panel", &Window::staticClassInfo(), [] {
        return std::static_pointer_cast<Object>(std::make_shared<Panel>(Passkey {}, zeroRect(), WindowStyleMaskTitled, BackingStoreType::Buffered, true));
    });
    return info;
}

namespace {

// Interface files make windows by name.
const bool registered = (static_cast<void>(Window::staticClassInfo()), static_cast<void>(Panel::staticClassInfo()), true);

}

// Any key other than MaximumWindowLevelKey gets the normal level.
WindowLevel windowLevelForKey(int key)
{
    return key == MaximumWindowLevelKey ? MaximumWindowLevel : NormalWindowLevel;
}

std::shared_ptr<Window> Window::make(Rect contentRect, unsigned styleMask, BackingStoreType backing, bool defer)
{
    return std::make_shared<Window>(Passkey {}, contentRect, styleMask, backing, defer);
}

std::shared_ptr<Panel> Panel::make(Rect contentRect, unsigned styleMask, BackingStoreType backing, bool defer)
{
    return std::make_shared<Panel>(Passkey {}, contentRect, styleMask, backing, defer);
}

// The caller gives a content rectangle, but the stored frame includes the title bar where the
// style has one. The frame view is not built here because it needs shared_from_this, which does
// not work until construction is over.
Window::Window(Passkey, Rect contentRect, unsigned styleMask, BackingStoreType backing, bool defer)
    : m_number(windowList().nextNumber++)
    , m_frame(frameRectForContentRect(contentRect, styleMask))
    , m_styleMask(styleMask)
    , m_backing(backing)
    , m_deferred(defer)
{
    windowList().all.push_back(this);
}

Window::Window(Passkey key)
    : Window(key, zeroRect(), WindowStyleMaskTitled | WindowStyleMaskClosable | WindowStyleMaskMiniaturizable | WindowStyleMaskResizable, BackingStoreType::Buffered, true)
{
}

Window::~Window()
{
    // Weak pointers to this window have already expired, so the clean-up goes by number and raw
    // pointer. The key role is cleared directly, since resignKey would pass a half-destroyed
    // window to the Backend and the delegate.
    auto& list = windowList();
    removeFromList(m_number);
    std::erase(list.all, this);
    if (list.keyWindow == m_number)
        list.keyWindow = 0;
    if (list.mainWindow == m_number)
        list.mainWindow = 0;
    // A running opacity animation holds the window weakly and ends at its next step.
    Backend::current().windowWillBeDestroyed(m_number);
}

void Window::changed(WindowChange change)
{
    Backend::current().windowDidChange(*this, change);
}

// The origin stays put because y grows upwards and the bar sits on top: content 300 high gives a
// frame of 300 + TitleBarHeight. With full-size content the bar lies over the content, so nothing
// is added.
Rect Window::frameRectForContentRect(Rect contentRect, unsigned styleMask)
{
    if ((styleMask & WindowStyleMaskTitled) && !(styleMask & WindowStyleMaskFullSizeContentView))
        contentRect.size.height += TitleBarHeight;
    return contentRect;
}

// Undoes frameRectForContentRect, except that a frame lower than the title bar gives a content
// height of 0 rather than a negative one.
Rect Window::contentRectForFrameRect(Rect frameRect, unsigned styleMask)
{
    if ((styleMask & WindowStyleMaskTitled) && !(styleMask & WindowStyleMaskFullSizeContentView))
        frameRect.size.height = std::max(0.0, frameRect.size.height - TitleBarHeight);
    return frameRect;
}

void Window::setFrame(Rect frame, bool)
{
    // A slide still running would overwrite this frame at its next step, so it is cancelled first.
    if (auto animation = m_frameAnimation.lock())
        animation->cancel();
    m_frameAnimation.reset();
    applyFrame(frame);
}

// The common end of direct changes and animation steps. It must not cancel the slide, since the
// slide itself calls it. The views are laid out before the Backend is told, so the Backend finds
// them at their new sizes.
void Window::applyFrame(Rect frame)
{
    if (frame == m_frame)
        return;
    m_frame = frame;
    layoutFrameView();
    changed(WindowChange::Frame);
}

// Only titled windows that are not full screen are moved, and only the origin changes, never the
// size. The screen chosen is the one the frame overlaps most.
Rect Window::constrainFrameRect(Rect frame) const
{
    if (!(m_styleMask & WindowStyleMaskTitled) || (m_styleMask & WindowStyleMaskFullScreen))
        return frame;
    auto screens = Screen::screens();
    if (screens.empty())
        return frame;
    auto covered = [&](const std::shared_ptr<Screen>& screen) {
        double w = std::min(frame.maxX(), screen->frame().maxX()) - std::max(frame.minX(), screen->frame().minX());
        double h = std::min(frame.maxY(), screen->frame().maxY()) - std::max(frame.minY(), screen->frame().minY());
        // Both sides are tested before multiplying, because two negative gaps would give a
        // positive area for a screen the window does not touch.
        return w > 0 && h > 0 ? w * h : 0.0;
    };
    // The first of equals: the main screen when the window covers none.
    auto screen = *std::max_element(screens.begin(), screens.end(), [&](const auto& a, const auto& b) { return covered(a) < covered(b); });
    Rect visible = screen->visibleFrame();
    // In an area from 0 to 1000, a window 300 wide at 900 moves to 700, and one 1200 wide starts
    // at 0. Testing the length first also keeps the bounds in the order std::clamp requires.
    auto within = [](double origin, double length, double low, double high) {
        return length > high - low ? low : std::clamp(origin, low, high - length);
    };
    frame.origin.x = within(frame.minX(), frame.width(), visible.minX(), visible.maxX());
    // Upwards: too tall a window shows its top, so the low bound is where its top meets the area's.
    if (frame.height() > visible.height())
        frame.origin.y = visible.maxY() - frame.height();
    else
        frame.origin.y = std::clamp(frame.minY(), visible.minY(), visible.maxY() - frame.height());
    return frame;
}

void Window::setFrame(Rect frame, bool display, bool animate)
{
    frame = constrainFrameRect(frame);
    // A window off screen takes its frame at once: nobody would see the slide, and the window
    // would come on screen part of the way through it.
    if (!animate || !isVisible())
        return setFrame(frame, display);
    AnimationContext::runAnimationGroup([&](AnimationContext& context) {
        context.setDuration(AnimationResizeTime);
        animator()->setFrame(frame, display);
    });
}

void Window::setContentSize(Size size)
{
    // The content's bottom-left corner is kept, so a height going from 200 to 300 raises the top
    // by 100, before constrainFrameRect shifts the result onto the screen.
    Rect content = contentRectForFrameRect(m_frame, m_styleMask);
    content.size = size;
    setFrame(constrainFrameRect(frameRectForContentRect(content, m_styleMask)), true);
}

void Window::setMinSize(Size size)
{
    if (size == m_minSize)
        return;
    m_minSize = size;
    changed(WindowChange::MinSize);
}

void Window::performWindowDrag(const Event& event)
{
    Backend::current().beginWindowDrag(*this, event);
}

// The frame keeps its size and the content takes up the difference: losing the title bar makes the
// content taller by TitleBarHeight. Without a frame view there is nothing to update, since
// frameView() reads the mask when it builds one.
void Window::setStyleMask(unsigned mask)
{
    if (mask == m_styleMask)
        return;
    m_styleMask = mask;
    if (m_frameView) {
        updateStandardButtons();
        layoutFrameView();
        m_frameView->setNeedsDisplay(true);
    }
    changed(WindowChange::StyleMask);
}

void Window::setCollectionBehavior(unsigned behavior)
{
    m_collectionBehavior = behavior;
    if (m_frameView)
        updateStandardButtons();
}

std::shared_ptr<FrameView> Window::frameView()
{
    if (!m_frameView) {
        auto self = std::static_pointer_cast<Window>(shared_from_this());
        // m_frameView has to be set before the two calls at the end. Both come back to frameView()
        // or test m_frameView, and would otherwise build frame views without end.
        m_frameView = std::make_shared<FrameView>(makeRect(0, 0, m_frame.size.width, m_frame.size.height));
        m_frameView->setNextResponder(self);
        m_frameView->setWindowForRoot(self);
        updateStandardButtons();
        setContentView(std::make_shared<View>());
    }
    return m_frameView;
}

std::shared_ptr<View> Window::contentView()
{
    // Called for its side effect: the default content view is made along with the frame view. The
    // result can still be null after setContentView(nullptr).
    frameView();
    return m_contentView;
}

void Window::setContentView(std::shared_ptr<View> view)
{
    // On first use this call installs a default content view through a nested setContentView,
    // which the rest of this call then replaces.
    auto frame = frameView();
    if (view == m_contentView)
        return;
    auto old = std::exchange(m_contentView, view);
    // The old view is touched only while it still sits in this frame view; one that has since
    // moved to another superview stays there.
    if (old && old->superview() == frame && view)
        frame->replaceSubview(old, view);
    else {
        if (old && old->superview() == frame)
            old->removeFromSuperview();
        // With no sibling named, Below puts the content behind all other subviews, so the
        // title-bar buttons stay on top of it.
        if (view)
            frame->addSubview(view, WindowOrderingMode::Below, nullptr);
    }
    if (view) {
        view->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        layoutFrameView();
    }
}

void Window::layoutFrameView()
{
    if (!m_frameView)
        return;
    // The frame view works in the window's own coordinates, so its origin is 0, 0 wherever the
    // window stands on the screen.
    Rect local = makeRect(0, 0, m_frame.size.width, m_frame.size.height);
    m_frameView->setFrame(local);
    if (m_contentView && m_contentView->superview() == m_frameView)
        m_contentView->setFrame(contentRectForFrameRect(local, m_styleMask));
    // Centres the buttons in the title bar: the bar's lower edge plus half of the height that a
    // button leaves free.
    double buttonY = local.height() - TitleBarHeight + (TitleBarHeight - WindowButtonView::Diameter) / 2;
    for (auto& [kind, button] : m_buttons) {
        // Left-hand buttons are spaced by the number of their kind, so kind 1 sits at 8 + 20 = 28,
        // and a missing button leaves its gap. The full-screen button is measured from the right
        // edge.
        double x = kind == WindowButton::FullScreen ? local.width() - kButtonInset - WindowButtonView::Diameter
                                                    : kButtonInset + kButtonSpacing * static_cast<int>(kind);
        button->setFrameOrigin({ x, buttonY });
    }
}

// Brings the buttons in line with the style mask and collection behaviour. Buttons that are still
// wanted are kept, so pointers from standardWindowButton go on naming the ones shown. The frame
// view must exist already.
void Window::updateStandardButtons()
{
    bool titled = m_styleMask & WindowStyleMaskTitled;
    auto wanted = [&](WindowButton kind) {
        switch (kind) {
        case WindowButton::Close: return titled && (m_styleMask & WindowStyleMaskClosable);
        case WindowButton::Miniaturize: return titled && (m_styleMask & WindowStyleMaskMiniaturizable);
        case WindowButton::Zoom: return titled && (m_styleMask & WindowStyleMaskResizable);
        case WindowButton::FullScreen: return titled && (m_collectionBehavior & WindowCollectionBehaviorFullScreenPrimary);
        }
        return false;
    };
    std::erase_if(m_buttons, [&](auto& entry) {
        if (wanted(entry.first))
            return false;
        entry.second->removeFromSuperview();
        return true;
    });
    for (auto kind : { WindowButton::Close, WindowButton::Miniaturize, WindowButton::Zoom, WindowButton::FullScreen }) {
        if (!wanted(kind) || standardWindowButton(kind))
            continue;
        auto button = std::make_shared<WindowButtonView>(kind, makeRect(0, 0, WindowButtonView::Diameter, WindowButtonView::Diameter));
        // The flexible lower margin keeps a button at the top as the height changes; the flexible
        // left or right margin keeps it at its own side.
        button->setAutoresizingMask(kind == WindowButton::FullScreen ? ViewMinXMargin | ViewMinYMargin : ViewMaxXMargin | ViewMinYMargin);
        m_frameView->addSubview(button);
        m_buttons.emplace_back(kind, button);
    }
    layoutFrameView();
}

// Builds the frame view if need be, because the buttons are made with it. Null means that the
// current style or behaviour does not call for this button.
std::shared_ptr<WindowButtonView> Window::standardWindowButton(WindowButton kind)
{
    if (!m_frameView)
        frameView();
    for (auto& [k, button] : m_buttons) {
        if (k == kind)
            return button;
    }
    return nullptr;
}

void Window::setTitle(const std::string& title)
{
    m_title = title;
    changed(WindowChange::Title);
    if (m_frameView)
        m_frameView->setNeedsDisplayInRect(m_frameView->titleBarRect());
}

void Window::setTitleVisibility(WindowTitleVisibility visibility)
{
    m_titleVisibility = visibility;
    if (m_frameView)
        m_frameView->setNeedsDisplayInRect(m_frameView->titleBarRect());
}

void Window::setTitlebarAppearsTransparent(bool transparent)
{
    m_titlebarAppearsTransparent = transparent;
    if (m_frameView)
        m_frameView->setNeedsDisplayInRect(m_frameView->titleBarRect());
}

void Window::setAppearance(std::shared_ptr<Appearance> appearance)
{
    m_appearance = std::move(appearance);
    if (m_frameView)
        m_frameView->setNeedsDisplay(true);
}

// Gives the delegate a chance to refuse; without a delegate the window closes. close() itself does
// not ask.
void Window::performClose()
{
    if (auto d = delegate(); d && !d->windowShouldClose(*this))
        return;
    close();
}

// Closing only takes the window off the screen. The object lives on while someone holds it and can
// be ordered front again.
void Window::close()
{
    orderOut();
}

void Window::miniaturize()
{
    if (!m_visible)
        return;
    // NOTE: set first, so that the backend told of the ordering sees a window minimised, not closed.
    m_miniaturized = true;
    orderOut();
}

void Window::deminiaturize()
{
    if (!m_miniaturized)
        return;
    m_miniaturized = false;
    makeKeyAndOrderFront();
}

// Switches between the first screen's whole frame and the frame saved beforehand. The two-argument
// setFrame does not call constrainFrameRect, so the window may cover areas outside the screen's
// visible frame.
void Window::zoom()
{
    if (m_zoomed) {
        m_zoomed = false;
        setFrame(m_unzoomedFrame, true);
        return;
    }
    auto screens = Backend::current().screens();
    if (screens.empty())
        return;
    m_unzoomedFrame = m_frame;
    m_zoomed = true;
    setFrame(screens.front().frame, true);
}

// The flag merges requests: the first mark asks for a pass and further ones return early until
// displayIfNeeded lowers it. Off screen the flag just stays up, and orderFront asks for the pass.
void Window::setViewsNeedDisplay(bool flag)
{
    if (flag == m_viewsNeedDisplay)
        return;
    m_viewsNeedDisplay = flag;
    if (flag && m_visible)
        requestDisplayPass();
}

namespace {

// Each mark is converted from its view's coordinates to the window's, then merged into one
// bounding rectangle. Marks of 10 by 10 at (0, 0) and (90, 90) give a rectangle of 100 by 100,
// including the unmarked space between.
void collectDirty(const View& view, std::optional<Rect>& dirty)
{
    if (auto mark = view.dirtyRect()) {
        Rect inWindow = view.convertRectToView(*mark, nullptr);
        dirty = dirty ? unionRect(*dirty, inWindow) : inWindow;
    }
    for (auto& subview : view.subviews())
        collectDirty(*subview, dirty);
}

}

std::optional<Rect> Window::dirtyRect()
{
    std::optional<Rect> dirty;
    if (m_frameView)
        collectDirty(*m_frameView, dirty);
    return dirty;
}

std::optional<Rect> Window::displayIfNeeded()
{
    if (!m_viewsNeedDisplay)
        return std::nullopt;
    // Lowered before drawing, because setViewsNeedDisplay ignores a flag that is already up: a
    // mark made by a drawRect would otherwise request nothing.
    m_viewsNeedDisplay = false;
    auto dirty = dirtyRect();
    // A value here implies that m_frameView exists, since dirtyRect() returns none without it.
    if (dirty)
        m_frameView->displayRect(*dirty);
    // NOTE: a drawRect that marks a view again asks for the next pass, not for this one.
    return dirty;
}

// The responder is held weakly, so when it is destroyed, or none was set, the window itself takes
// its place.
std::shared_ptr<Responder> Window::firstResponder() const
{
    if (auto responder = m_firstResponder.lock())
        return responder;
    return std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(shared_from_this()));
}

bool Window::makeFirstResponder(const std::shared_ptr<Responder>& responder)
{
    auto self = std::static_pointer_cast<Responder>(shared_from_this());
    auto old = m_firstResponder.lock();
    // The window as its own first responder is stored as null, so passing the window and passing
    // null mean the same.
    auto next = responder == self ? nullptr : responder;
    if (old == next)
        return true;
    // Called on both sides of the assignment, so that the old responder's ring and the new one's
    // are both redrawn.
    focusRingNeedsDisplay();
    m_firstResponder = next;
    focusRingNeedsDisplay();
    changed(WindowChange::FirstResponder);
    return true;
}

namespace {

// The views with tracking areas, back to front.
void collectTracked(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& views)
{
    if (!view->trackingAreas().empty())
        views.push_back(view);
    for (auto& subview : view->subviews())
        collectTracked(subview, views);
}

}

void Window::trackPointer(const Event& event)
{
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    std::optional<Point> location = event.locationInWindow();
    // A pointer that has left the window is inside no area, whatever position the event carries,
    // so areas that are still active report an exit.
    if (event.type() == EventType::MouseExited)
        location.reset();
    // NOTE: the views are gathered before any owner is told: one told of entering or leaving
    // may change the tree.
    std::vector<std::shared_ptr<View>> views;
    collectTracked(frameView(), views);

    for (auto& view : views) {
        // NOTE: copied: an owner told of entering or leaving may add or remove areas.
        auto areas = view->trackingAreas();
        for (auto& area : areas) {
            if (!area->isActiveIn(*view))
                continue;
            bool inside = location && !view->isHiddenOrHasHiddenAncestor()
                && pointInRect(view->convertPointFromView(*location, nullptr), area->effectiveRect(*view));
            if (inside == area->isInside())
                continue;
            // Recorded before the owner is told, so if its handler leads back here the same
            // crossing is not reported twice. The state is kept up to date even without an owner
            // or without the option for these events.
            area->setInside(inside);
            auto owner = area->owner();
            if (!owner || !(area->options() & TrackingMouseEnteredAndExited))
                continue;
            auto tracking = Event::tracking(inside ? EventType::MouseEntered : EventType::MouseExited, event.locationInWindow(), self, area);
            if (inside)
                owner->mouseEntered(tracking);
            else
                owner->mouseExited(tracking);
        }
    }

    if (!isKeyWindow())
        return;
    std::optional<CursorRectHit> hit;
    CursorRef cursor;
    // Back to front, so the last cursor rectangle found is the frontmost; a hidden view hides its
    // subviews' rectangles.
    auto visit = [&](auto& self, const std::shared_ptr<View>& view, bool hiddenAbove) -> void {
        // Discarded for hidden views too, so a view that gets hidden keeps no old rectangles.
        view->discardCursorRects();
        bool hidden = hiddenAbove || view->isHidden();
        if (!hidden) {
            view->resetCursorRects();
            if (location && !view->cursorRects().empty()) {
                Point point = view->convertPointFromView(*location, nullptr);
                std::optional<Rect> visible;
                for (auto& cursorRect : view->cursorRects()) {
                    if (!pointInRect(point, cursorRect.rect))
                        continue;
                    // visibleRect is worked out at most once per view, and only after a rectangle
                    // contains the point. It rules out the parts of a rectangle that the
                    // superviews cut off.
                    if (!visible)
                        visible = view->visibleRect();
                    if (pointInRect(point, *visible)) {
                        hit = CursorRectHit { view, cursorRect.rect };
                        cursor = cursorRect.cursor;
                    }
                }
            }
        }
        // NOTE: by index: a view that sets its rectangles may change its subviews.
        for (std::size_t i = 0; i < view->subviews().size(); ++i)
            self(self, view->subviews()[i], hidden);
    };
    visit(visit, frameView(), false);
    // The cursor is set only when the rectangle under the pointer changes. Moving within one
    // rectangle, or staying outside all of them, leaves the current cursor alone.
    bool same = hit && m_cursorRectHit && hit->rect == m_cursorRectHit->rect && hit->view.lock() == m_cursorRectHit->view.lock();
    if (same || (!hit && !m_cursorRectHit))
        return;
    bool wasInside = m_cursorRectHit.has_value();
    m_cursorRectHit = hit;
    // The arrow comes back on leaving a rectangle, or on passing from one into a rectangle without
    // a cursor.
    if (cursor)
        cursor->set();
    else if (wasInside)
        Cursor::arrowCursor()->set();
}

void Window::sendEvent(const Event& event)
{
    // This strong reference lasts for the whole call, so a handler that drops the last other one
    // does not destroy the window during dispatch.
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    // Keys and other events without a place go to the first responder; mouse and gesture events go
    // by position instead.
    if (!event.isMouseEvent() && event.type() != EventType::BeginGesture && event.type() != EventType::EndGesture) {
        firstResponder()->dispatch(event);
        return;
    }
    // An event that carries a tracking area is already a report of entering or leaving, so it must
    // not start tracking again.
    if (event.isMouseEvent() && !event.trackingArea()) {
        trackPointer(event);
        // The pointer entering or leaving the window itself concerns only the areas.
        if (event.type() == EventType::MouseEntered || event.type() == EventType::MouseExited)
            return;
    }
    std::shared_ptr<Responder> target;
    switch (event.type()) {
    case EventType::LeftMouseUp:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseUp:
        // The view that took the press gets the rest of it.
        target = m_mouseTarget.lock();
        // A drag keeps the target for the events to come, while a button release gives it up. If
        // the target has been destroyed meanwhile, the hit test below finds another.
        if (event.type() != EventType::LeftMouseDragged)
            m_mouseTarget.reset();
        break;
    default:
        break;
    }
    if (!target) {
        // A point that hits no view goes to the window itself.
        auto hit = frameView()->hitTest(event.locationInWindow());
        target = hit ? std::static_pointer_cast<Responder>(hit) : std::static_pointer_cast<Responder>(self);
    }
    if (event.type() == EventType::LeftMouseDown || event.type() == EventType::RightMouseDown)
        m_mouseTarget = target;
    // Focus moves before the press is dispatched, so the view's handler already finds the new
    // first responder. If nothing up the chain accepts focus, the old one stays.
    if (event.type() == EventType::LeftMouseDown) {
        // A click focuses the control it lands on (or the control that holds what it lands on).
        for (auto view = std::dynamic_pointer_cast<View>(target); view; view = view->superview()) {
            if (view->acceptsFirstResponder()) {
                makeFirstResponder(view);
                break;
            }
        }
    }
    target->dispatch(event);
}

// The result tells whether the value was taken: text that cannot be read changes nothing and gives
// false, and names not handled here go to Responder.
bool Window::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "title") {
        setTitle(text);
        return true;
    }
    if (name == "contentRect") {
        // The frame is worked out with the style mask in force now. A styleMask set afterwards
        // keeps that frame and changes the content's size instead.
        auto rect = interfaceRect(text);
        if (rect)
            setFrame(frameRectForContentRect(*rect, m_styleMask), true);
        return rect.has_value();
    }
    if (name == "minSize") {
        auto size = interfaceSize(text);
        if (size)
            setMinSize(*size);
        return size.has_value();
    }
    if (name == "styleMask" || name == "collectionBehavior") {
        auto number = interfaceNumber(text);
        if (!number || *number < 0)
            return false;
        if (name == "styleMask")
            setStyleMask(static_cast<unsigned>(*number));
        else
            setCollectionBehavior(static_cast<unsigned>(*number));
        return true;
    }
    if (name == "movableByWindowBackground") {
        auto flag = interfaceBool(text);
        if (flag)
            setMovableByWindowBackground(*flag);
        return flag.has_value();
    }
    if (name == "backgroundColor") {
        auto color = interfaceColor(text);
        if (color)
            setBackgroundColor(*color);
        return color.has_value();
    }
    return Responder::setInterfaceProperty(name, text);
}

void Window::setIgnoresMouseEvents(bool ignores)
{
    if (ignores == m_ignoresMouseEvents)
        return;
    m_ignoresMouseEvents = ignores;
    changed(WindowChange::IgnoresMouseEvents);
}

void Window::setLevel(WindowLevel level)
{
    if (level == m_level)
        return;
    m_level = level;
    changed(WindowChange::Level);
    // The list is sorted by level, so a visible window is put in again at the front of its new
    // level, without becoming key.
    if (m_visible)
        orderFront(false);
}

void Window::setBackgroundColor(ColorRef color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = std::move(color);
    changed(WindowChange::BackgroundColor);
}

void Window::setAlphaValue(double alpha)
{
    // Not a number has to be caught here, because std::clamp would let it through. Other values
    // are limited: 1.5 becomes 1.
    if (std::isnan(alpha))
        return;
    cancelAlphaAnimation();
    applyAlphaValue(std::clamp(alpha, 0.0, 1.0));
}

// Animation steps come in here too, which is why cancelling the fade is left to the callers.
void Window::applyAlphaValue(double alpha)
{
    if (alpha == m_alphaValue)
        return;
    m_alphaValue = alpha;
    changed(WindowChange::Opacity);
}

void Window::cancelAlphaAnimation()
{
    if (auto animation = m_alphaAnimation.lock())
        animation->cancel();
    m_alphaAnimation.reset();
}

bool Window::isKeyWindow() const
{
    return m_visible && windowList().keyWindow == m_number;
}

bool Window::isMainWindow() const
{
    return m_visible && windowList().mainWindow == m_number;
}

void Window::makeKeyWindow()
{
    auto& list = windowList();
    // A window must be on screen to become key, so orderFront sets m_visible before calling this.
    if (!m_visible || !canBecomeKeyWindow() || list.keyWindow == m_number)
        return;
    // The old key window resigns first, so its delegate is told while no window is key.
    if (auto old = keyWindow())
        old->resignKey();
    list.keyWindow = m_number;
    // A window that can be key but not main leaves the main window as it was.
    if (canBecomeMainWindow())
        list.mainWindow = m_number;
    focusRingNeedsDisplay();
    changed(WindowChange::KeyStatus);
}

void Window::makeMainWindow()
{
    if (m_visible && canBecomeMainWindow())
        windowList().mainWindow = m_number;
}

void Window::resignKey()
{
    auto& list = windowList();
    if (list.keyWindow != m_number)
        return;
    // Cleared before anyone is told, so isKeyWindow() is already false for the Backend and the
    // delegate.
    list.keyWindow = 0;
    focusRingNeedsDisplay();
    changed(WindowChange::KeyStatus);
    if (auto d = delegate())
        d->windowDidResignKey(*this);
}

void Window::makeKeyAndOrderFront()
{
    orderFront(true);
}

void Window::orderFrontRegardless()
{
    orderFront(false);
}

void Window::orderFront(bool makeKey)
{
    auto& list = windowList();
    // Taken out first so that the window is listed only once. With levels 5, 0, 0 from the front,
    // a window of level 0 then goes in second, between the 5 and the other 0s.
    removeFromList(m_number);
    // In front of every window of the same or a lower level, behind those of higher levels.
    auto place = std::find_if(list.frontToBack.begin(), list.frontToBack.end(), [&](const OnScreenEntry& e) {
        auto other = e.window.lock();
        return other && other->m_level <= m_level;
    });
    list.frontToBack.insert(place, { m_number, std::static_pointer_cast<Window>(shared_from_this()) });
    // Placed where it can be seen, unless it is sliding there already.
    if (Rect placed = constrainFrameRect(m_frame); placed != m_frame && !m_frameAnimation.lock())
        setFrame(placed, true);
    m_visible = true;
    m_miniaturized = false;
    if (makeKey)
        makeKeyWindow();
    changed(WindowChange::Ordering);
    frameView();
    // Marks made while the window was off screen requested no pass, so one is requested now.
    if (m_viewsNeedDisplay)
        requestDisplayPass();
}

void Window::orderOut()
{
    if (!m_visible)
        return;
    auto& list = windowList();
    removeFromList(m_number);
    // Gives up the key role, if the window has it, without passing it to another window.
    resignKey();
    if (list.mainWindow == m_number)
        list.mainWindow = 0;
    // Lowered before the Backend is told of the ordering, so that it finds the window already off
    // screen.
    m_visible = false;
    changed(WindowChange::Ordering);
}

std::vector<std::shared_ptr<Window>> Window::orderedWindows()
{
    std::vector<std::shared_ptr<Window>> windows;
    for (auto& entry : windowList().frontToBack) {
        if (auto window = entry.window.lock())
            windows.push_back(std::move(window));
    }
    return windows;
}

std::vector<std::shared_ptr<Window>> Window::allWindows()
{
    std::vector<std::shared_ptr<Window>> windows;
    for (auto window : windowList().all) {
        // The lock fails for a window that is still being constructed or already being destroyed,
        // so the list of raw pointers never yields one as a strong pointer.
        if (auto strong = std::static_pointer_cast<Window>(window->weak_from_this().lock()))
            windows.push_back(std::move(strong));
    }
    return windows;
}

std::shared_ptr<Window> Window::keyWindow()
{
    // Only windows on screen are searched. A keyWindow of 0 matches none of them, since numbers
    // start at 1, and gives null.
    for (auto& window : orderedWindows()) {
        if (window->m_number == windowList().keyWindow)
            return window;
    }
    return nullptr;
}

std::shared_ptr<Window> Window::mainWindow()
{
    for (auto& window : orderedWindows()) {
        if (window->m_number == windowList().mainWindow)
            return window;
    }
    return nullptr;
}

std::shared_ptr<WindowAnimator> Window::animator()
{
    // Made once and kept. The animator holds the window weakly, so the two do not keep each other
    // alive.
    if (!m_animator)
        m_animator = std::make_shared<WindowAnimator>(std::static_pointer_cast<Window>(shared_from_this()));
    return m_animator;
}

void WindowAnimator::setAlphaValue(double alpha)
{
    auto window = m_window.lock();
    if (!window || std::isnan(alpha))
        return;
    // The new fade starts from the opacity reached so far, so replacing a running one causes no
    // jump.
    window->cancelAlphaAnimation();
    std::weak_ptr<Window> weakWindow = window;
    // 255 steps per unit: the desktop shows an 8-bit opacity.
    window->m_alphaAnimation = AnimationContext::animate(window->m_alphaValue, std::clamp(alpha, 0.0, 1.0), 255, [weakWindow](double value) {
        auto target = weakWindow.lock();
        if (!target)
            return false;
        target->applyAlphaValue(value);
        return true;
    });
}

}

namespace ns {

// An object of the wrong type gives false and leaves the present reference in place.
bool Window::setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object)
{
    if (name == "contentView") {
        auto view = std::dynamic_pointer_cast<View>(object);
        if (view)
            setContentView(view);
        return view != nullptr;
    }
    if (name == "defaultButton") {
        auto view = std::dynamic_pointer_cast<View>(object);
        if (view)
            setDefaultButton(view);
        return view != nullptr;
    }
    if (name == "delegate") {
        auto delegate = std::dynamic_pointer_cast<WindowDelegate>(object);
        if (delegate)
            setDelegate(delegate);
        return delegate != nullptr;
    }
    return Responder::setInterfaceReference(name, object);
}

// Slides all four parts of the frame with one progress value from 0 to 1. A move by 30 that also
// widens the window by 120 gets 120 levels; the minimum of 1 covers changes smaller than a point.
void WindowAnimator::setFrame(Rect frame, bool)
{
    auto window = m_window.lock();
    if (!window)
        return;
    if (auto running = window->m_frameAnimation.lock())
        running->cancel();
    frame = window->constrainFrameRect(frame);
    Rect from = window->m_frame;
    // One step per point of the largest change: the frame moves only when what is shown moves.
    double levels = std::max({ 1.0, std::abs(frame.origin.x - from.origin.x), std::abs(frame.origin.y - from.origin.y),
        std::abs(frame.size.width - from.size.width), std::abs(frame.size.height - from.size.height) });
    std::weak_ptr<Window> weakWindow = window;
    window->m_frameAnimation = AnimationContext::animate(0, 1, levels, [weakWindow, from, frame](double t) {
        auto target = weakWindow.lock();
        if (!target)
            return false;
        // From 100 to 200, a t of 0.25 gives 125. At the end b is returned as it is, so rounding
        // cannot leave the window slightly off its target.
        auto mix = [t](double a, double b) { return t >= 1 ? b : a + (b - a) * t; };
        // applyFrame rather than setFrame, which would cancel the very slide that is making this
        // step.
        target->applyFrame(makeRect(mix(from.origin.x, frame.origin.x), mix(from.origin.y, frame.origin.y),
            mix(from.size.width, frame.size.width), mix(from.size.height, frame.size.height)));
        return true;
    });
}

}
