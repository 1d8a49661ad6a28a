#pragma once

#include <platform/ui/AnimationContext.h>
#include <platform/foundation/Geometry.h>
#include <platform/graphics/AffineTransform.h>
#include <platform/graphics/BezierPath.h>
#include <platform/ui/Responder.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {

class Cursor;
class Layer;
class TrackingArea;
class ViewAnimator;
class Window;

// How a view follows a change of its superview's size.
enum AutoresizingMask : unsigned {
    ViewNotSizable = 0,
    ViewMinXMargin = 1,
    ViewWidthSizable = 2,
    ViewMaxXMargin = 4,
    ViewMinYMargin = 8,
    ViewHeightSizable = 16,
    ViewMaxYMargin = 32,
};

// Where a view goes among its siblings (also the window ordering modes).
enum class WindowOrderingMode : int {
    Below = -1,
    Out = 0,
    Above = 1,
};

// A rectangle of a window's content. Its frame is in its superview's coordinates; its own
// coordinates (the bounds) have their origin at the bottom left and y growing upwards, unless the
// view is flipped. A view holds its subviews (back to front) strongly; its superview and its window
// weakly.
//
// Drawing is deferred and coalesced: setNeedsDisplay marks a part of the view, and the display
// pass after the run loop's turn draws every marked part of every window on screen once, through
// the current graphics context, calling drawRect with the marked part in the view's coordinates.
class View : public Responder {
    NS_MAKEABLE_OBJECT(View, Responder)
public:
    View() = default;
    explicit View(Rect frame);
    ~View() override;

    Rect frame() const { return m_frame; }
    virtual void setFrame(Rect frame);
    void setFrameOrigin(Point origin);
    void setFrameSize(Size size);
    Rect bounds() const { return { {}, m_frame.size }; }
    virtual bool isFlipped() const { return false; }

    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    std::shared_ptr<Window> window() const { return m_window.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    // On top of the other subviews.
    void addSubview(const std::shared_ptr<View>& view);
    // Directly above or below `relativeTo`; with no such sibling, above or below all the others.
    void addSubview(const std::shared_ptr<View>& view, WindowOrderingMode place, const std::shared_ptr<View>& relativeTo);
    void removeFromSuperview();
    // `replacement` takes `old`'s place among the subviews; nothing happens when `old` is not one.
    void replaceSubview(const std::shared_ptr<View>& old, const std::shared_ptr<View>& replacement);
    bool isDescendantOf(const View& view) const;

    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool flag) { m_autoresizesSubviews = flag; }
    // The subviews follow this view's change from `oldSize` by their masks.
    virtual void resizeSubviewsWithOldSize(Size oldSize);
    virtual void resizeWithOldSuperviewSize(Size oldSize);

    bool isHidden() const { return m_hidden; }
    void setHidden(bool);
    // A hidden view or one inside a hidden view.
    bool isHiddenOrHasHiddenAncestor() const;
    double alphaValue() const { return m_alphaValue; }
    // Clamped to 0 to 1; a value that is not a number is ignored.
    virtual void setAlphaValue(double);

    bool wantsLayer() const { return m_wantsLayer; }
    // YES gives the view a layer (a new one when it has none); NO takes the layer away.
    void setWantsLayer(bool);
    std::shared_ptr<Layer> layer() const { return m_layer; }
    void setLayer(std::shared_ptr<Layer>);
    // The proxy whose frame changes slide inside the current animation group. A frame set
    // directly stops a running slide.
    std::shared_ptr<ViewAnimator> animator();

    // The animations for the view's animatable keys ("subviews" for changes of its subviews).
    const std::map<std::string, std::shared_ptr<Object>>& animations() const { return m_animations; }
    void setAnimations(std::map<std::string, std::shared_ptr<Object>> animations) { m_animations = std::move(animations); }

    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    void setNeedsDisplay(bool flag);
    void setNeedsDisplayInRect(Rect rect);
    bool needsDisplay() const { return m_dirty.has_value(); }
    // What is marked, in the view's coordinates.
    std::optional<Rect> dirtyRect() const { return m_dirty; }

    // Draws in the view's coordinates into the current graphics context; `dirtyRect` is the part
    // that needs it. The base draws nothing.
    virtual void drawRect(Rect dirtyRect);
    // The display pass draws a view whose alpha is below 1, and its subviews, at that opacity,
    // unless the view applies its alpha in its own drawing.
    virtual bool drawsItsOwnAlpha() const { return false; }
    // Draws this view and its subviews into the current context now, where `rect` (in this view's
    // coordinates) reaches them, and clears their marks. Without a current context only the marks go.
    void displayRect(Rect rect);
    void display() { displayRect(bounds()); }

    // The farthest descendant (or this view) under the point, given in the superview's
    // coordinates; none when the point lies outside the frame or the view is hidden.
    virtual std::shared_ptr<View> hitTest(Point pointInSuperview);
    // From or to another view's coordinates; none means the window's.
    Point convertPointFromView(Point point, const std::shared_ptr<const View>& view) const;
    Point convertPointToView(Point point, const std::shared_ptr<const View>& view) const;
    Rect convertRectFromView(Rect rect, const std::shared_ptr<const View>& view) const;
    Rect convertRectToView(Rect rect, const std::shared_ptr<const View>& view) const;
    // This view's coordinates to its superview's.
    AffineTransform transformToSuperview() const;

    // Notices around a move to another superview or window.
    virtual void viewWillMoveToSuperview(const std::shared_ptr<View>&) { }
    virtual void viewDidMoveToSuperview() { }
    virtual void viewDidMoveToWindow() { }

    // The part of the bounds that its superviews do not cut off (the zero rectangle outside a
    // window's view tree or when nothing of it shows).
    Rect visibleRect() const;

    // Tracking areas (TrackingArea says how they report the pointer).
    const std::vector<std::shared_ptr<TrackingArea>>& trackingAreas() const { return m_trackingAreas; }
    void addTrackingArea(const std::shared_ptr<TrackingArea>& area);
    void removeTrackingArea(const std::shared_ptr<TrackingArea>& area);

    // Cursor rectangles: while the pointer is over one in the key window, its cursor is current;
    // leaving them all sets the arrow. The window asks each view for its rectangles
    // (resetCursorRects, after discarding the old ones) whenever the pointer moves.
    struct CursorRect {
        Rect rect;
        std::shared_ptr<const Cursor> cursor;
    };
    virtual void resetCursorRects() { }
    void addCursorRect(Rect rect, const std::shared_ptr<const Cursor>& cursor);
    void discardCursorRects() { m_cursorRects.clear(); }
    const std::vector<CursorRect>& cursorRects() const { return m_cursorRects; }

    // Keyboard focus. A view that can become a key view is in its window's key-view loop (Tab and
    // Shift+Tab) while it is shown; the loop goes in reading order, except where a view names its
    // next key view (an interface file's `nextKeyView="#id"`).
    virtual bool canBecomeKeyView() const { return acceptsFirstResponder(); }
    // Tab (forward) or Shift+Tab has just made this view the first responder.
    virtual void keyViewLoopDidSelect(bool forward) { (void)forward; }
    std::shared_ptr<View> nextKeyView() const { return m_nextKeyView.lock(); }
    void setNextKeyView(const std::shared_ptr<View>& view) { m_nextKeyView = view; }
    // Whether this view is its window's first responder: the one keys go to.
    bool isFirstResponder() const;
    // The line the middle of the view's focus ring follows, in its coordinates: the ring, drawn
    // FocusRingWidth wide in the desktop's highlight colour while the view is the first responder
    // of the key window, lies just outside the view's outline. The base: around the bounds, with
    // slightly rounded corners.
    virtual BezierPath focusRingPath() const;
    static constexpr double FocusRingWidth = 2;
    // The base ring's corners, along its inner edge.
    static constexpr double FocusRingCornerRadius = 4;
    // The part of the superview that the ring covers, in the superview's coordinates.
    Rect focusRingFrame() const;

    // Accessibility. A view is ignored (not an element of its own) unless a class says otherwise.
    virtual bool accessibilityIsIgnored() const { return true; }
    virtual std::vector<std::string> accessibilityActionNames() const { return {}; }
    // Does what the action names; false for an action the view does not support.
    virtual bool accessibilityPerformAction(const std::string& action);
    // An override set for the attribute wins over what the view says of itself (none: no value).
    std::optional<std::string> accessibilityAttributeValue(const std::string& attribute) const;
    // Sets (or, with none, removes) the override of an attribute.
    void accessibilitySetOverrideValue(std::optional<std::string> value, const std::string& attribute);

    bool setInterfaceProperty(const std::string& name, const std::string& text) override;
    bool setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object) override;

    // The root of a window's view tree is told of its window by the window.
    void setWindowForRoot(const std::shared_ptr<Window>& window);

protected:
    // What the view itself says of an attribute; the base says nothing.
    virtual std::optional<std::string> accessibilityOwnAttributeValue(const std::string&) const { return std::nullopt; }

private:
    friend class ViewAnimator;
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void detachFromSuperview();
    void moveToWindow(const std::shared_ptr<Window>& window);
    void drawTree(Rect rectInSelf);
    void drawFocusRing(const View& subview, Rect rectInSelf) const;
    void clearMarks();
    AffineTransform transformToWindow() const;
    // transformToSuperview for a known superview (none: the window), without looking it up.
    AffineTransform transformIn(const View* superview) const;

    Rect m_frame;
    std::weak_ptr<View> m_superview;
    std::weak_ptr<Window> m_window;
    std::vector<std::shared_ptr<View>> m_subviews;
    // While the display pass walks the subviews (by reference, at m_walkIndex), one removed from
    // them is kept alive here until the walk is over, and the place of the walk follows changes.
    int m_walkingSubviews = 0;
    std::size_t m_walkIndex = 0;
    std::vector<std::shared_ptr<View>> m_removedWhileWalked;
    unsigned m_autoresizingMask = ViewNotSizable;
    bool m_autoresizesSubviews = true;
    bool m_hidden = false;
    double m_alphaValue = 1;
    bool m_wantsLayer = false;
    std::shared_ptr<Layer> m_layer;
    std::map<std::string, std::shared_ptr<Object>> m_animations;
    std::shared_ptr<ViewAnimator> m_animator;
    std::weak_ptr<AnimationContext::FrameAnimation> m_frameAnimation;
    bool m_settingAnimatedFrame = false;
    std::string m_identifier;
    std::optional<Rect> m_dirty;
    std::map<std::string, std::string> m_accessibilityOverrides;
    std::vector<std::shared_ptr<TrackingArea>> m_trackingAreas;
    std::vector<CursorRect> m_cursorRects;
    std::weak_ptr<View> m_nextKeyView;
};

// Rectangle helpers the views need.
Rect unionRect(Rect a, Rect b);
// Empty (zero) when they do not overlap.
Rect intersectionRect(Rect a, Rect b);
bool isEmptyRect(Rect r);
bool pointInRect(Point p, Rect r);
// Smaller by dx on the left and right and by dy at the bottom and top (larger for negative values).
constexpr Rect insetRect(Rect r, double dx, double dy) { return makeRect(r.minX() + dx, r.minY() + dy, r.width() - 2 * dx, r.height() - 2 * dy); }
// Whether `inner` lies inside `rect` with its corners rounded by `radius`, the whole square of
// each corner counted outside.
bool rectLiesInsideRoundedRect(Rect inner, Rect rect, double radius);

}
