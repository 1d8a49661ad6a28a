/*
 * Checks the view tree through a borderless window: subview order and links, autoresizing,
 * coordinate conversion, hit testing, clicks, drawing passes and layers. Marking a view only asks
 * for a draw, and the pass itself happens in a turn of the main run loop. The drawing tests
 * therefore make the fixture's context current, order the window front, run the loop and then read
 * the shared log. DrawingView appends one entry to that log per drawRect call, with the place
 * where the context's transform puts its origin.
 */
#include "../support/TestSupport.h"

#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/Event.h>
#include <platform/ui/Layer.h>
#include <platform/ui/View.h>

#include <vector>

using namespace ns;

namespace {

// Keeps the transform as the contract says; enough to see where views draw.
class TransformContext final : public GraphicsContext {
public:
    // Each save pushes a copy of the transform, so depth() counts the saves that have not been
    // restored yet.
    void saveGraphicsState() override { m_stack.push_back(m_transform); }
    void restoreGraphicsState() override
    {
        // back() and pop_back() are undefined on an empty vector, so a restore must always follow
        // a matching save.
        m_transform = m_stack.back();
        m_stack.pop_back();
    }
    // Translations add up as the pass goes down the tree: a view at (10, 20) in a content view at
    // the origin ends with its own origin at (10, 20).
    void concat(const AffineTransform& t) override { m_transform = m_transform.prepending(t); }
    // Clips are dropped, so these tests can check the dirty rect handed to drawRect but not the
    // clip around it.
    void clipToRect(Rect) override { }
    AffineTransform currentTransform() const override { return m_transform; }
    std::size_t depth() const { return m_stack.size(); }

private:
    AffineTransform m_transform;
    std::vector<AffineTransform> m_stack;
};

// One drawRect call: the dirty rect is in the view's own coordinates, while the origin is that
// view's (0, 0) after the transform.
struct Draw {
    std::string view;
    Rect dirty;
    Point originInWindow;
};

// The log is held by reference, so the vector must be alive whenever such a view draws.
class DrawingView final : public View {
public:
    DrawingView(std::string name, Rect frame, std::vector<Draw>& log, bool flipped = false)
        : View(frame), m_name(std::move(name)), m_log(log), m_flipped(flipped)
    {
    }
    bool isFlipped() const override { return m_flipped; }
    // The current context is used without a null check, so a CurrentScope must be in place before
    // a run loop turn can draw this view.
    void drawRect(Rect dirty) override { m_log.push_back({ m_name, dirty, GraphicsContext::current()->currentTransform().apply({}) }); }
    // A null view stands for the window in conversions, so this turns the event's window location
    // into the view's own coordinates.
    void mouseDown(const Event& event) override { clicks.push_back(convertPointFromView(event.locationInWindow(), nullptr)); }
    std::vector<Point> clicks;

private:
    std::string m_name;
    std::vector<Draw>& m_log;
    bool m_flipped;
};

std::shared_ptr<View> view(double x, double y, double w, double h) { return std::make_shared<View>(makeRect(x, y, w, h)); }

class ViewTest : public dw::test::HeadlessTest {
protected:
    // Borderless, so the content view fills the window from (0, 0) and its coordinates equal
    // window coordinates in the tests below.
    std::shared_ptr<Window> window = Window::make(makeRect(0, 0, 400, 300), WindowStyleMaskBorderless, BackingStoreType::Buffered, false);
    std::vector<Draw> draws;
    TransformContext context;
};

TEST_F(ViewTest, SubviewsKeepTheirOrderAndLinks)
{
    auto root = view(0, 0, 100, 100);
    auto a = view(0, 0, 10, 10), b = view(0, 0, 10, 10), c = view(0, 0, 10, 10), d = view(0, 0, 10, 10);
    root->addSubview(a);
    root->addSubview(b);
    root->addSubview(c, WindowOrderingMode::Below, b);
    // With no sibling named, Below means below all of them, so d goes to the front of the list.
    // The list runs from back to front.
    root->addSubview(d, WindowOrderingMode::Below, nullptr);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>> { d, a, c, b }));
    EXPECT_EQ(c->superview(), root);
    EXPECT_EQ(c->nextResponder(), root);

    // Adding a subview that is already there moves it.
    root->addSubview(d, WindowOrderingMode::Above, b);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>> { a, c, b, d }));

    auto e = view(0, 0, 10, 10);
    // The new view takes over the index of the old one, and the old one loses both its superview
    // and its next responder.
    root->replaceSubview(c, e);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>> { a, e, b, d }));
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_EQ(c->nextResponder(), nullptr);

    b->removeFromSuperview();
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>> { a, e, d }));
    // A view cannot become its own descendant.
    a->addSubview(root);
    // Accepting root here would close a cycle, since a is already a subview of root; the call
    // leaves the tree as it was.
    EXPECT_TRUE(a->subviews().empty());
}

TEST_F(ViewTest, ViewsInAWindowKnowIt)
{
    auto outer = view(10, 10, 100, 100), inner = view(5, 5, 10, 10);
    outer->addSubview(inner);
    window->contentView()->addSubview(outer);
    EXPECT_EQ(inner->window(), window);
    outer->removeFromSuperview();
    // Only outer was taken out, so inner's answer has to follow from its ancestors.
    EXPECT_EQ(inner->window(), nullptr);

    // A view kept alive by someone else loses its superview and window with them.
    window->contentView()->addSubview(outer);
    outer.reset();
    // The tree holds the last reference to outer now. Removing it frees outer, while inner lives
    // on through the test's own pointer and must not keep stale links.
    window->contentView()->subviews().front()->removeFromSuperview();
    EXPECT_EQ(inner->superview(), nullptr);
    EXPECT_EQ(inner->window(), nullptr);
}

struct ResizeCase {
    unsigned mask;
    Rect expected;
};

// The superview gains 100 in width and 50 in height, and the flexible parts of each axis share
// that gain. Flexible minimum margins move the origin to 10 + 100 and 20 + 50. In the last case
// margin, width and margin (10 + 50 + 40) all double to 20 + 100 + 80, while y and height stay.
TEST_F(ViewTest, AutoresizingFollowsTheMask)
{
    // A 50 × 50 view at (10, 20) in a 100 × 100 superview that grows to 200 × 150.
    const ResizeCase cases[] = {
        { ViewNotSizable, makeRect(10, 20, 50, 50) },
        { ViewWidthSizable | ViewHeightSizable, makeRect(10, 20, 150, 100) },
        { ViewMinXMargin | ViewMinYMargin, makeRect(110, 70, 50, 50) },
        { ViewMaxXMargin | ViewMaxYMargin, makeRect(10, 20, 50, 50) },
        // Shared in proportion: margins 10 and 40, width 50.
        { ViewMinXMargin | ViewWidthSizable | ViewMaxXMargin, makeRect(20, 20, 100, 50) },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.mask);
        auto super = view(0, 0, 100, 100), sub = view(10, 20, 50, 50);
        sub->setAutoresizingMask(c.mask);
        super->addSubview(sub);
        // The mask and the link must be in place first, because the resize is what moves the
        // subview.
        super->setFrameSize({ 200, 150 });
        EXPECT_EQ(sub->frame(), c.expected);
    }
}

TEST_F(ViewTest, ConvertsBetweenViewsAndTheWindow)
{
    auto outer = view(100, 50, 200, 200);
    auto flipped = std::make_shared<DrawingView>("f", makeRect(10, 20, 100, 80), draws, true);
    auto inner = view(5, 5, 10, 10);
    window->contentView()->addSubview(outer);
    outer->addSubview(flipped);
    flipped->addSubview(inner);

    EXPECT_EQ(outer->convertPointToView({ 1, 2 }, nullptr), (Point { 101, 52 }));
    // y = 0 of a flipped view is its top edge.
    EXPECT_EQ(flipped->convertPointToView({ 0, 0 }, outer), (Point { 10, 100 }));
    // The top edge is at 20 + 80 = 100 in outer, and outer starts at (100, 50), so the window
    // point is (110, 150).
    EXPECT_EQ(flipped->convertPointFromView({ 110, 150 }, nullptr), (Point { 0, 0 }));
    // The inner (unflipped) view lies 5 points below the flipped view's top: its bottom-left is 15 down.
    EXPECT_EQ(inner->convertPointToView({ 0, 0 }, outer), (Point { 15, 85 }));
    EXPECT_EQ(inner->convertRectToView(inner->bounds(), nullptr), makeRect(115, 135, 10, 10));
    // Going through the window must agree with converting directly: (3, 4) is (118, 139) in the
    // window and (18, 89) in outer.
    EXPECT_EQ(outer->convertPointFromView(inner->convertPointToView({ 3, 4 }, nullptr), nullptr), inner->convertPointToView({ 3, 4 }, outer));
}

TEST_F(ViewTest, HitTestFindsTheTopmostVisibleView)
{
    auto root = window->contentView();
    auto bottom = view(0, 0, 100, 100), top = view(50, 50, 100, 100), child = view(10, 10, 20, 20);
    root->addSubview(bottom);
    root->addSubview(top);
    top->addSubview(child);

    EXPECT_EQ(root->hitTest({ 125, 125 }), top);
    // The point lies in bottom, top and child alike. The later sibling wins over the earlier one,
    // and a subview wins over its superview.
    EXPECT_EQ(root->hitTest({ 65, 65 }), child);
    EXPECT_EQ(root->hitTest({ 25, 25 }), bottom);
    EXPECT_EQ(root->hitTest({ 390, 290 }), root);
    EXPECT_EQ(root->hitTest({ 500, 10 }), nullptr);
    top->setHidden(true);
    // Hiding top takes child out of the search as well, so the hit falls through to bottom.
    EXPECT_EQ(root->hitTest({ 65, 65 }), bottom);
}

TEST_F(ViewTest, AClickReachesTheViewUnderItInItsOwnCoordinates)
{
    auto target = std::make_shared<DrawingView>("t", makeRect(100, 100, 50, 50), draws);
    window->contentView()->addSubview(target);
    window->sendEvent(Event::mouse(EventType::LeftMouseDown, { 110, 130 }, window));
    EXPECT_EQ(target->clicks, (std::vector<Point> { { 10, 30 } }));
}

TEST_F(ViewTest, RequestsInOneTurnDrawOnce)
{
    GraphicsContext::CurrentScope scope(context);
    auto a = std::make_shared<DrawingView>("a", makeRect(10, 20, 100, 100), draws);
    window->contentView()->addSubview(a);
    window->orderFrontRegardless();
    RunLoop::main().runFor(0);
    // The first pass draws the view because it is new; clearing the log leaves only what the loop
    // below asks for.
    draws.clear();

    // x runs from 0 to 9 ten times over, so the union of the 100 requests is the rect (0, 0, 10,
    // 1).
    for (int i = 0; i < 100; ++i)
        a->setNeedsDisplayInRect(makeRect(i % 10, 0, 1, 1));
    EXPECT_TRUE(draws.empty());
    RunLoop::main().runFor(0);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].view, "a");
    EXPECT_EQ(draws[0].dirty, makeRect(0, 0, 10, 1));
    EXPECT_EQ(draws[0].originInWindow, (Point { 10, 20 }));
    EXPECT_EQ(context.depth(), 0u);
    EXPECT_FALSE(a->needsDisplay());

    // Nothing marked: the next turns draw nothing.
    RunLoop::main().runFor(1);
    EXPECT_EQ(draws.size(), 1u);
}

TEST_F(ViewTest, HiddenViewsAndWindowsOffScreenDoNotDraw)
{
    GraphicsContext::CurrentScope scope(context);
    auto a = std::make_shared<DrawingView>("a", makeRect(0, 0, 50, 50), draws);
    auto b = std::make_shared<DrawingView>("b", makeRect(0, 0, 50, 50), draws);
    window->contentView()->addSubview(a);
    window->contentView()->addSubview(b);
    b->setHidden(true);
    // Both views wait to be drawn here, but the window has not been ordered in, so this turn must
    // log nothing.
    RunLoop::main().runFor(0);
    EXPECT_TRUE(draws.empty());
    window->orderFrontRegardless();
    RunLoop::main().runFor(0);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].view, "a");
}

// A view that takes itself and a sibling out of the tree while it draws.
class LeavingView final : public View {
public:
    using View::View;
    // Weak, so that this view does not keep its sibling alive once the tree lets go of it.
    std::weak_ptr<View> sibling;
    // Must be set before the first pass, as drawRect writes through it unchecked.
    std::vector<std::string>* log = nullptr;
    void drawRect(Rect) override
    {
        log->push_back("leaving");
        if (auto other = sibling.lock())
            other->removeFromSuperview();
        // This may drop the tree's last reference to the view whose method is running, so the pass
        // has to hold one of its own until drawRect returns.
        removeFromSuperview();
    }
};

TEST_F(ViewTest, ADrawRectThatTakesViewsOutOfTheTreeDoesNotBreakThePass)
{
    GraphicsContext::CurrentScope scope(context);
    std::vector<std::string> order;
    auto leaving = std::make_shared<LeavingView>(makeRect(0, 0, 50, 50));
    leaving->log = &order;
    auto after = std::make_shared<DrawingView>("after", makeRect(0, 0, 50, 50), draws);
    auto last = std::make_shared<DrawingView>("last", makeRect(60, 0, 50, 50), draws);
    leaving->sibling = after;
    window->contentView()->addSubview(leaving);
    window->contentView()->addSubview(after);
    window->contentView()->addSubview(last);
    window->orderFrontRegardless();
    // Only the tree holds the views from here on: each removal would free a view in the walk.
    std::weak_ptr<View> gone = leaving;
    leaving.reset();
    after.reset();
    RunLoop::main().runFor(0);
    EXPECT_EQ(order, std::vector<std::string> { "leaving" });
    // The view named "after" left the tree before its turn came, so it must not draw although it
    // was there when the pass began.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].view, "last");
    EXPECT_TRUE(gone.expired()) << "freed once the pass is over";
    EXPECT_EQ(window->contentView()->subviews().size(), 1u);
    EXPECT_EQ(context.depth(), 0u);
}

TEST_F(ViewTest, TheLayerIsMadeTakenAndGivenBack)
{
    auto v = view(0, 0, 10, 10);
    EXPECT_EQ(v->layer(), nullptr);
    v->setWantsLayer(true);
    auto layer = v->layer();
    ASSERT_NE(layer, nullptr);
    // The test's own pointer keeps the layer, and with it the radius, while the view has none.
    layer->setCornerRadius(10);
    v->setWantsLayer(false);
    EXPECT_EQ(v->layer(), nullptr);
    v->setLayer(layer);
    EXPECT_EQ(v->layer()->cornerRadius(), 10);
}

}
