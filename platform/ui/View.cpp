/*
 * Keeps a tree of views in step with its window, and draws, converts and hit-tests through that
 * tree. Changes to frames, subviews or visibility mark dirty rectangles and tell the window that
 * there is something to draw; drawTree clears the marks on its way down, clipping and transforming
 * for each subview. Conversions between views pass through window coordinates, built from each
 * view's frame and flippedness. Many of the methods take shared_from_this, so a view must already
 * be held by a shared_ptr. The subview list may change while it is drawn, and the walk index is
 * corrected for that.
 */
#include <platform/foundation/Log.h>
#include <platform/ui/Window.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/ControlStyle.h>
#include <platform/ui/InterfaceValues.h>
#include <platform/ui/Layer.h>
#include <platform/ui/View.h>
#include <platform/ui/ViewAnimator.h>

#include <algorithm>
#include <cmath>

namespace ns {

// An empty rectangle adds nothing, wherever it lies, so joining one to a dirty area does not
// stretch the area to its origin.
Rect unionRect(Rect a, Rect b)
{
    if (isEmptyRect(a))
        return b;
    if (isEmptyRect(b))
        return a;
    double x = std::min(a.minX(), b.minX());
    double y = std::min(a.minY(), b.minY());
    return makeRect(x, y, std::max(a.maxX(), b.maxX()) - x, std::max(a.maxY(), b.maxY()) - y);
}

Rect intersectionRect(Rect a, Rect b)
{
    double x = std::max(a.minX(), b.minX());
    double y = std::max(a.minY(), b.minY());
    double maxX = std::min(a.maxX(), b.maxX());
    double maxY = std::min(a.maxY(), b.maxY());
    // Rectangles that only touch have no common part: x ranges 0 to 10 and 10 to 20 give maxX 10
    // and x 10, so the zero rectangle.
    if (maxX <= x || maxY <= y)
        return zeroRect();
    return makeRect(x, y, maxX - x, maxY - y);
}

bool isEmptyRect(Rect r)
{
    return r.size.width <= 0 || r.size.height <= 0;
}

// The low edges belong to the rectangle and the high ones do not, so a point on the border of two
// neighbours lies in just one of them.
bool pointInRect(Point p, Rect r)
{
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

// Tests two bands that both avoid the corner squares: for a 100 by 40 rectangle at the origin with
// radius 5, x from 5 to 95 at full height, and y from 5 to 35 at full width. True is certain; a
// rectangle that needs both bands at once gets false, even where it clears the curves.
bool rectLiesInsideRoundedRect(Rect inner, Rect rect, double radius)
{
    auto within = [&](Rect r) { return inner.minX() >= r.minX() && inner.maxX() <= r.maxX() && inner.minY() >= r.minY() && inner.maxY() <= r.maxY(); };
    return within(insetRect(rect, radius, 0)) || within(insetRect(rect, 0, radius));
}

namespace {

AffineTransform inverted(const AffineTransform& t)
{
    double det = t.m11 * t.m22 - t.m12 * t.m21;
    // A transform that flattens the plane has no inverse; identity stands in and avoids the
    // division by zero.
    if (det == 0)
        return AffineTransform::identity();
    AffineTransform r { t.m22 / det, -t.m12 / det, -t.m21 / det, t.m11 / det, 0, 0 };
    // The translation is carried through the inverted matrix and negated. For the flip { 1, 0, 0,
    // -1, 10, 50 } this gives tX -10 and tY 50, so (10, 50) goes back to (0, 0).
    r.tX = -(t.tX * r.m11 + t.tY * r.m21);
    r.tY = -(t.tX * r.m12 + t.tY * r.m22);
    return r;
}

// Two opposite corners are enough because the transforms built here only move and flip; a rotation
// would need all four. A flip swaps the corners, hence the minimum and the absolute value.
Rect transformedRect(const AffineTransform& t, Rect r)
{
    Point a = t.apply(r.origin);
    Point b = t.apply({ r.maxX(), r.maxY() });
    return makeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

}

View::View(Rect frame)
    : m_frame(frame)
{
}

View::~View()
{
    // The subviews outlive their superview only when someone else holds them: they lose it, and
    // its window, here.
    for (auto& subview : m_subviews) {
        subview->m_superview.reset();
        // The list itself holds one reference, so a count above one means that another holder
        // remains.
        if (subview.use_count() > 1)
            subview->moveToWindow(nullptr);
    }
}

void View::setFrame(Rect frame)
{
    // A frame set from elsewhere cancels the running frame animation, which would otherwise go on
    // to overwrite it. Under m_settingAnimatedFrame the animation is left alone.
    if (!m_settingAnimatedFrame) {
        if (auto running = m_frameAnimation.lock())
            running->cancel();
    }
    if (frame == m_frame)
        return;
    Size oldSize = m_frame.size;
    // The old place is marked in the superview while m_frame still describes it; the mark at the
    // end covers the new place.
    if (auto super = superview())
        super->setNeedsDisplayInRect(super->convertRectFromView(bounds(), std::static_pointer_cast<const View>(shared_from_this())));
    m_frame = frame;
    // A plain move leaves the subviews alone, since their frames are relative to this view.
    if (m_autoresizesSubviews && oldSize != frame.size)
        resizeSubviewsWithOldSize(oldSize);
    setNeedsDisplay(true);
}

void View::setFrameOrigin(Point origin)
{
    setFrame({ origin, m_frame.size });
}

void View::setFrameSize(Size size)
{
    setFrame({ m_frame.origin, size });
}

std::shared_ptr<ViewAnimator> View::animator()
{
    if (!m_animator)
        m_animator = std::make_shared<ViewAnimator>(std::static_pointer_cast<View>(shared_from_this()));
    return m_animator;
}

void View::resizeSubviewsWithOldSize(Size oldSize)
{
    for (auto& subview : m_subviews)
        subview->resizeWithOldSuperviewSize(oldSize);
}

namespace {

// Shares a change of the superview's extent among the flexible parts of one axis: the margin
// before, the size and the margin after, in proportion to their lengths (equally when all three
// are zero).
void distribute(double delta, double superLength, bool before, bool sizable, bool after, double& origin, double& length)
{
    if (!before && !sizable && !after)
        return;
    double beforeLength = origin;
    double afterLength = superLength - origin - length;
    // Superview 100 wide, origin 20, length 60, all three parts flexible and a change of 50: the
    // shares are 10, 30 and 10, so the origin becomes 30 and the length 90. With only the size
    // flexible it takes all 50.
    double total = (before ? beforeLength : 0) + (sizable ? length : 0) + (after ? afterLength : 0);
    int parts = before + sizable + after;
    auto share = [&](bool flexible, double part) {
        if (!flexible)
            return 0.0;
        return total > 0 ? delta * part / total : delta / parts;
    };
    double originShare = share(before, beforeLength);
    double lengthShare = share(sizable, length);
    origin += originShare;
    // A shrinking superview can ask for more than the length has, and the size stops at zero.
    length = std::max(0.0, length + lengthShare);
}

}

void View::resizeWithOldSuperviewSize(Size oldSize)
{
    auto super = superview();
    if (!super || m_autoresizingMask == ViewNotSizable)
        return;
    // setFrame stores the superview's new frame before it calls down here, so the old size has to
    // come in as the argument.
    Size newSize = super->frame().size;
    Rect frame = m_frame;
    distribute(newSize.width - oldSize.width, oldSize.width, m_autoresizingMask & ViewMinXMargin, m_autoresizingMask & ViewWidthSizable,
        m_autoresizingMask & ViewMaxXMargin, frame.origin.x, frame.size.width);
    // NOTE: in a flipped superview the margin at y = 0 is the top one.
    bool flipped = super->isFlipped();
    bool lowMargin = m_autoresizingMask & (flipped ? ViewMaxYMargin : ViewMinYMargin);
    bool highMargin = m_autoresizingMask & (flipped ? ViewMinYMargin : ViewMaxYMargin);
    distribute(newSize.height - oldSize.height, oldSize.height, lowMargin, m_autoresizingMask & ViewHeightSizable, highMargin,
        frame.origin.y, frame.size.height);
    // Through setFrame the change reaches this view's own subviews in turn.
    setFrame(frame);
}

void View::addSubview(const std::shared_ptr<View>& view)
{
    addSubview(view, WindowOrderingMode::Above, nullptr);
}

void View::addSubview(const std::shared_ptr<View>& view, WindowOrderingMode place, const std::shared_ptr<View>& relativeTo)
{
    // Adding a view to itself or to one of its descendants would close a loop in the tree, and the
    // walks up the superviews would not end.
    if (!view || view.get() == this || isDescendantOf(*view))
        return;
    auto self = std::static_pointer_cast<View>(shared_from_this());
    // Held here while it leaves its old place, so that it survives the move.
    auto keep = view;
    // detachFromSuperview and not removeFromSuperview, so that viewDidMoveToSuperview is sent
    // once, when the view is in its new place.
    if (keep->superview())
        keep->detachFromSuperview();
    // Looked up after the detach, which may shift this same list. To move A below C in A, B, C: C
    // is then at index 1, and the result is B, A, C.
    auto sibling = std::find(m_subviews.begin(), m_subviews.end(), relativeTo);
    std::size_t index;
    // Without a sibling in the list, Below means behind every subview and Above in front of them.
    if (place == WindowOrderingMode::Below)
        index = sibling == m_subviews.end() ? 0 : sibling - m_subviews.begin();
    else
        index = sibling == m_subviews.end() ? m_subviews.size() : sibling - m_subviews.begin() + 1;
    insertSubview(keep, index);
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index)
{
    auto self = std::static_pointer_cast<View>(shared_from_this());
    view->viewWillMoveToSuperview(self);
    // A view put before the one the display pass draws now is drawn in the next pass.
    if (m_walkingSubviews && index <= m_walkIndex)
        ++m_walkIndex;
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
    // The links upward are set before moveToWindow, so viewDidMoveToWindow already finds the
    // superview and the next responder.
    view->m_superview = self;
    view->setNextResponder(self);
    view->moveToWindow(window());
    view->viewDidMoveToSuperview();
    view->setNeedsDisplay(true);
}

void View::detachFromSuperview()
{
    auto super = superview();
    if (!super)
        return;
    auto self = std::static_pointer_cast<View>(shared_from_this());
    viewWillMoveToSuperview(nullptr);
    // Must come before the links are cut: the conversion climbs from this view through its
    // superview, and afterwards it would stop at the view itself.
    super->setNeedsDisplayInRect(super->convertRectFromView(bounds(), self));
    if (super->m_walkingSubviews) {
        super->m_removedWhileWalked.push_back(self);
        auto at = static_cast<std::size_t>(std::find(super->m_subviews.begin(), super->m_subviews.end(), self) - super->m_subviews.begin());
        // NOTE: wraps below zero at the first place; the walk's step brings it back.
        if (at <= super->m_walkIndex)
            --super->m_walkIndex;
    }
    std::erase(super->m_subviews, self);
    m_superview.reset();
    // A next responder that was set to something other than the superview is kept.
    if (nextResponder() == super)
        setNextResponder(nullptr);
    moveToWindow(nullptr);
}

void View::removeFromSuperview()
{
    if (!superview())
        return;
    // The superview's list may hold the last reference, and viewDidMoveToSuperview still has to
    // run on a live view.
    auto keep = std::static_pointer_cast<View>(shared_from_this());
    detachFromSuperview();
    viewDidMoveToSuperview();
}

void View::replaceSubview(const std::shared_ptr<View>& old, const std::shared_ptr<View>& replacement)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), old);
    if (it == m_subviews.end() || !replacement || old == replacement)
        return;
    std::size_t index = it - m_subviews.begin();
    old->removeFromSuperview();
    if (replacement->superview())
        replacement->detachFromSuperview();
    // Detaching a replacement from this same list can leave it shorter than the index: in A, B
    // with B replaced by A, the index is 1 but the list is empty by now.
    insertSubview(replacement, std::min(index, m_subviews.size()));
}

// A view counts as a descendant of itself.
bool View::isDescendantOf(const View& view) const
{
    for (auto v = this; v;) {
        if (v == &view)
            return true;
        auto super = v->m_superview.lock();
        v = super.get();
    }
    return false;
}

void View::setWindowForRoot(const std::shared_ptr<Window>& window)
{
    moveToWindow(window);
    setNeedsDisplay(true);
}

void View::moveToWindow(const std::shared_ptr<Window>& window)
{
    // An unchanged window ends the walk here, with no viewDidMoveToWindow for the subtree.
    if (m_window.lock() == window && (window || m_window.expired()))
        return;
    m_window = window;
    // Marks made while the view had no window reached nobody, so they are reported on arrival.
    if (window && m_dirty)
        window->setViewsNeedDisplay(true);
    // m_window is set before going down and the notice is sent after, so views hear of the move
    // from the leaves up and find their superview's window already changed.
    for (auto& subview : m_subviews)
        subview->moveToWindow(window);
    viewDidMoveToWindow();
}

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    // The superview is marked because what lies behind this view has to be redrawn when it
    // disappears.
    if (auto super = superview())
        super->setNeedsDisplayInRect(super->convertRectFromView(bounds(), std::static_pointer_cast<const View>(shared_from_this())));
    else
        setNeedsDisplay(true);
}

bool View::isHiddenOrHasHiddenAncestor() const
{
    for (auto v = this; v;) {
        if (v->m_hidden)
            return true;
        auto super = v->m_superview.lock();
        v = super.get();
    }
    return false;
}

void View::setAlphaValue(double alpha)
{
    // NaN would pass through clamp and compare unequal to everything, so it is turned away and the
    // old alpha stays.
    if (std::isnan(alpha))
        return;
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alphaValue)
        return;
    m_alphaValue = alpha;
    setNeedsDisplay(true);
}

void View::setWantsLayer(bool wants)
{
    m_wantsLayer = wants;
    // A layer that is already there is kept. Turning the flag off drops the layer, including one
    // given through setLayer.
    if (wants && !m_layer)
        m_layer = std::make_shared<Layer>();
    else if (!wants)
        m_layer.reset();
}

void View::setLayer(std::shared_ptr<Layer> layer)
{
    m_layer = std::move(layer);
    setNeedsDisplay(true);
}

void View::setNeedsDisplay(bool flag)
{
    if (flag)
        setNeedsDisplayInRect(bounds());
    else
        m_dirty.reset();
}

void View::setNeedsDisplayInRect(Rect rect)
{
    rect = intersectionRect(rect, bounds());
    if (isEmptyRect(rect))
        return;
    // One rectangle stands for all marks, so two small marks in opposite corners make the whole
    // view dirty.
    m_dirty = m_dirty ? unionRect(*m_dirty, rect) : rect;
    if (auto w = window())
        w->setViewsNeedDisplay(true);
}

void View::drawRect(Rect)
{
}

void View::displayRect(Rect rect)
{
    auto context = GraphicsContext::current();
    if (!context || m_hidden) {
        // Nothing can be drawn, so the marks of the whole subtree are dropped and do not stay
        // pending.
        clearMarks();
        return;
    }
    drawTree(intersectionRect(rect, bounds()));
}

void View::clearMarks()
{
    m_dirty.reset();
    for (auto& subview : m_subviews)
        subview->clearMarks();
}

void View::drawTree(Rect rectInSelf)
{
    // Cleared before drawRect runs, so a mark this view makes on itself while drawing survives for
    // the next pass.
    m_dirty.reset();
    auto context = GraphicsContext::current();
    if (isEmptyRect(rectInSelf) || m_hidden) {
        for (auto& subview : m_subviews)
            subview->clearMarks();
        return;
    }
    // A layer's rounded corners round what the view and its subviews draw.
    bool rounded = m_layer && m_layer->cornerRadius() > 0;
    // A view that draws its own alpha is left out here, or the alpha would be applied twice.
    bool faded = m_alphaValue < 1 && !drawsItsOwnAlpha();
    if (rounded || faded)
        context->saveGraphicsState();
    if (rounded)
        context->clipToRoundedRect(bounds(), m_layer->cornerRadius());
    if (faded)
        context->setAlpha(context->state().alpha * m_alphaValue);
    // drawRect gets its own saved state, so what it does to clip, colours or transform does not
    // reach the subviews.
    context->saveGraphicsState();
    context->clipToRect(rectInSelf);
    drawRect(rectInSelf);
    context->restoreGraphicsState();
    // NOTE: by index and by reference, with no copy of the list: a drawRect that adds or removes
    // subviews moves the list under the walk, and one removed is kept alive until the walk ends.
    ++m_walkingSubviews;
    // Drawing can lead back into this same view, and the inner walk uses the same index; the outer
    // position is put back after the loop. The counter keeps removed views held until the
    // outermost walk is over.
    auto outerWalk = m_walkIndex;
    for (m_walkIndex = 0; m_walkIndex < m_subviews.size(); ++m_walkIndex) {
        View& subview = *m_subviews[m_walkIndex];
        auto toSelf = subview.transformIn(this);
        // The part of the rectangle that falls in the subview, in its coordinates.
        Rect inSub = intersectionRect(transformedRect(inverted(toSelf), rectInSelf), subview.bounds());
        context->saveGraphicsState();
        context->concat(toSelf);
        subview.drawTree(inSub);
        context->restoreGraphicsState();
    }
    m_walkIndex = outerWalk;
    if (--m_walkingSubviews == 0)
        m_removedWhileWalked.clear();
    // The focused view's ring, drawn by its superview over its siblings.
    auto w = window();
    auto focused = w ? std::dynamic_pointer_cast<View>(w->firstResponder()) : nullptr;
    // The ring lies outside the focused view's bounds, to which its own drawing is clipped, so the
    // direct superview has to draw it.
    if (focused && focused->superview().get() == this && focused->canBecomeKeyView())
        drawFocusRing(*focused, rectInSelf);
    if (rounded || faded)
        context->restoreGraphicsState();
}

bool View::isFirstResponder() const
{
    auto w = window();
    return w && w->firstResponder().get() == this;
}

BezierPath View::focusRingPath() const
{
    // The path runs half a line width outside the bounds, which puts the stroke's inner edge on
    // the outline: a width of 4 would set the path 2 out and cover 0 to 4.
    double half = FocusRingWidth / 2;
    return BezierPath::roundedRect(insetRect(bounds(), -half, -half), FocusRingCornerRadius + half, FocusRingCornerRadius + half);
}

Rect View::focusRingFrame() const
{
    // The ring's outer edge, and a point more for its antialiased fringe.
    double outset = FocusRingWidth / 2 + 1;
    // In the superview's coordinates. The path's bounds follow the middle of the stroke, so with a
    // width of 4 the path adds 2 and the outset 3, which is 5 beyond the view.
    return insetRect(transformedRect(transformToSuperview(), focusRingPath().bounds()), -outset, -outset);
}

void View::drawFocusRing(const View& subview, Rect rectInSelf) const
{
    auto w = window();
    auto* context = GraphicsContext::current();
    if (!w || !w->isKeyWindow() || !context || subview.isHiddenOrHasHiddenAncestor())
        return;
    BezierPath ring = subview.focusRingPath();
    // The base ring's inner edge is the view's outline with rounded corners: a part redrawn inside
    // it (a slider's knob moving) shows nothing of the ring, which then is not stroked at all. A
    // point more at the corners for the curves' flattening.
    Rect outline = transformedRect(subview.transformToSuperview(), subview.bounds());
    // The qualified call gives View's own path even where a subclass has another, so a ring of a
    // different shape is not skipped on the strength of this outline.
    if (ring == subview.View::focusRingPath() && rectLiesInsideRoundedRect(rectInSelf, outline, FocusRingCornerRadius + 1))
        return;
    ring.setLineWidth(FocusRingWidth);
    context->saveGraphicsState();
    // Clipped before the transform is added, because rectInSelf is in this view's coordinates and
    // the ring is in the subview's.
    context->clipToRect(rectInSelf);
    context->concat(subview.transformToSuperview());
    context->setStrokeColor(controlstyle::focusRing());
    context->strokePath(ring);
    context->restoreGraphicsState();
}

std::shared_ptr<View> View::hitTest(Point point)
{
    // The point is in the superview's coordinates, like m_frame. Parts of subviews that stick out
    // of this frame cannot be hit, since the test fails here first.
    if (m_hidden || !pointInRect(point, m_frame))
        return nullptr;
    auto self = std::static_pointer_cast<View>(shared_from_this());
    Point local = inverted(transformToSuperview()).apply(point);
    // From last to first, because later subviews are drawn on top.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        if (auto hit = (*it)->hitTest(local))
            return hit;
    }
    return self;
}

AffineTransform View::transformToSuperview() const
{
    return transformIn(superview().get());
}

AffineTransform View::transformIn(const View* super) const
{
    bool superFlipped = super && super->isFlipped();
    // Only a difference in flippedness turns the y axis. With a frame at y 10 and height 40, local
    // y 0 maps to 50 and local y 40 to 10. Without a superview the outside counts as not flipped.
    if (isFlipped() != superFlipped)
        return { 1, 0, 0, -1, m_frame.origin.x, m_frame.origin.y + m_frame.size.height };
    return AffineTransform::translation(m_frame.origin.x, m_frame.origin.y);
}

AffineTransform View::transformToWindow() const
{
    auto t = AffineTransform::identity();
    // One look-up of each superview on the way up.
    std::shared_ptr<View> held;
    for (const View* v = this; v;) {
        auto super = v->m_superview.lock();
        t = t.appending(v->transformIn(super.get()));
        // Keeps the superview alive while `v` points at it; the view before it is released only
        // now, after its last use.
        held = std::move(super);
        v = held.get();
    }
    return t;
}


Point View::convertPointFromView(Point point, const std::shared_ptr<const View>& view) const
{
    // A null view stands for window coordinates, here and in the other three conversions.
    auto toWindow = view ? view->transformToWindow() : AffineTransform::identity();
    return inverted(transformToWindow()).apply(toWindow.apply(point));
}

Point View::convertPointToView(Point point, const std::shared_ptr<const View>& view) const
{
    auto fromWindow = view ? inverted(view->transformToWindow()) : AffineTransform::identity();
    return fromWindow.apply(transformToWindow().apply(point));
}

Rect View::convertRectFromView(Rect rect, const std::shared_ptr<const View>& view) const
{
    auto toWindow = view ? view->transformToWindow() : AffineTransform::identity();
    // Appended transforms apply left to right: first out to the window, then back into this view.
    // Combining them turns the rectangle's corners into a new rectangle once and not twice.
    return transformedRect(toWindow.appending(inverted(transformToWindow())), rect);
}

Rect View::convertRectToView(Rect rect, const std::shared_ptr<const View>& view) const
{
    auto fromWindow = view ? inverted(view->transformToWindow()) : AffineTransform::identity();
    return transformedRect(transformToWindow().appending(fromWindow), rect);
}

Rect View::visibleRect() const
{
    if (!window())
        return zeroRect();
    Rect visible = bounds();
    auto self = std::static_pointer_cast<const View>(shared_from_this());
    for (auto ancestor = superview(); ancestor; ancestor = ancestor->superview()) {
        // Each ancestor's bounds are brought into this view's coordinates and cut away in turn, so
        // a view 200 high inside one 50 high keeps at most 50. Hiding plays no part in this.
        visible = intersectionRect(visible, self->convertRectFromView(ancestor->bounds(), ancestor));
        if (isEmptyRect(visible))
            return zeroRect();
    }
    return visible;
}

void View::addTrackingArea(const std::shared_ptr<TrackingArea>& area)
{
    // A null area and one already in the list are ignored, so an area is held once at most.
    if (area && std::find(m_trackingAreas.begin(), m_trackingAreas.end(), area) == m_trackingAreas.end())
        m_trackingAreas.push_back(area);
}

void View::removeTrackingArea(const std::shared_ptr<TrackingArea>& area)
{
    std::erase(m_trackingAreas, area);
}

void View::addCursorRect(Rect rect, const std::shared_ptr<const Cursor>& cursor)
{
    if (cursor && !isEmptyRect(rect))
        m_cursorRects.push_back({ rect, cursor });
}

bool View::accessibilityPerformAction(const std::string&)
{
    return false;
}

std::optional<std::string> View::accessibilityAttributeValue(const std::string& attribute) const
{
    // An override wins over the view's own value for the attribute, whatever
    // accessibilityOwnAttributeValue would give.
    auto it = m_accessibilityOverrides.find(attribute);
    if (it != m_accessibilityOverrides.end())
        return it->second;
    return accessibilityOwnAttributeValue(attribute);
}

void View::accessibilitySetOverrideValue(std::optional<std::string> value, const std::string& attribute)
{
    // No value removes the override and lets the view's own value through again; an empty string
    // is a value and is stored.
    if (value)
        m_accessibilityOverrides[attribute] = std::move(*value);
    else
        m_accessibilityOverrides.erase(attribute);
}

// True means the property was set. Text that cannot be read for a known name gives false and
// changes nothing, without asking the base class; only unknown names go on to it. The setters are
// used, so their checks and redraw marks apply here too.
bool View::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "frame") {
        auto rect = interfaceRect(text);
        if (rect)
            setFrame(*rect);
        return rect.has_value();
    }
    if (name == "hidden" || name == "wantsLayer" || name == "autoresizesSubviews") {
        auto flag = interfaceBool(text);
        if (!flag)
            return false;
        if (name == "hidden")
            setHidden(*flag);
        else if (name == "wantsLayer")
            setWantsLayer(*flag);
        else
            setAutoresizesSubviews(*flag);
        return true;
    }
    if (name == "alphaValue" || name == "autoresizingMask") {
        auto number = interfaceNumber(text);
        if (!number)
            return false;
        if (name == "alphaValue")
            setAlphaValue(*number);
        else
            setAutoresizingMask(static_cast<unsigned>(*number));
        return true;
    }
    if (name == "identifier") {
        setIdentifier(text);
        return true;
    }
    return InterfaceObject::setInterfaceProperty(name, text);
}

bool View::setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object)
{
    if (name == "nextKeyView") {
        auto view = std::dynamic_pointer_cast<View>(object);
        // An object that is not a view leaves the present nextKeyView as it is, and the result is
        // false.
        if (view)
            setNextKeyView(view);
        return view != nullptr;
    }
    return Responder::setInterfaceReference(name, object);
}

}
