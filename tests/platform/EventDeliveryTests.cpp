/*
 * Checks how the application passes mouse events to views, local monitors, tracking areas and
 * cursor rectangles. Events go in through sendEvent with window coordinates; a RecordingView notes
 * what reaches it, and take() empties the notes between steps. The fixture's view covers 50 to 90
 * across and 20 to 50 up. Its window is shown without being made key, which the tests on key
 * windows start from.
 */
#include "../support/TestSupport.h"

#include <platform/ui/Backend.h>
#include <platform/ui/Window.h>
#include <platform/ui/Application.h>
#include <platform/ui/Cursor.h>
#include <platform/ui/Event.h>
#include <platform/ui/TrackingArea.h>
#include <platform/ui/View.h>

using namespace ns;

namespace {

// Records the mouse operations it gets, by name.
class RecordingView : public View {
    NS_MAKEABLE_OBJECT(RecordingView, View)
public:
    using View::View;
    std::vector<std::string> seen;
    CursorRef cursor;
    void mouseDown(const Event&) override { seen.push_back("down"); }
    void mouseUp(const Event&) override { seen.push_back("up"); }
    void rightMouseDown(const Event&) override { seen.push_back("right down"); }
    void mouseMoved(const Event&) override { seen.push_back("moved"); }
    // A missing tracking area changes the recorded name, so each plain "entered" or "exited"
    // expected below also proves that the event carried its area.
    void mouseEntered(const Event& e) override { seen.push_back(e.trackingArea() ? "entered" : "entered without area"); }
    void mouseExited(const Event& e) override { seen.push_back(e.trackingArea() ? "exited" : "exited without area"); }
    // Adds a rectangle only while a cursor is set, so a test can take it away by clearing the
    // member.
    void resetCursorRects() override
    {
        if (cursor)
            addCursorRect(bounds(), cursor);
    }
    // Hands over the list and leaves an empty one, so that the next check sees only what came
    // since.
    std::vector<std::string> take() { return std::exchange(seen, {}); }
};

class EventDeliveryTest : public dw::test::HeadlessTest {
protected:
    std::shared_ptr<Window> window = Window::make(makeRect(0, 0, 200, 100), WindowStyleMaskTitled, BackingStoreType::Buffered, false);
    std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>(makeRect(50, 20, 40, 30));
    std::shared_ptr<Application> app = Application::sharedApplication();

    void SetUp() override
    {
        window->contentView()->addSubview(view);
        window->orderFrontRegardless();
    }
    void send(EventType type, Point where) { app->sendEvent(Event::mouse(type, where, window)); }
    void moveTo(Point where) { send(EventType::MouseMoved, where); }
};

TEST_F(EventDeliveryTest, PressesGoToTheHitViewAndTheReleaseFollowsThePress)
{
    // The release at (150, 80) is outside the view but goes to it, because it took the press. (89,
    // 49) is just inside the far corner. The last press lands on no part of the view and is not
    // recorded.
    send(EventType::LeftMouseDown, { 60, 30 });
    send(EventType::LeftMouseUp, { 150, 80 });
    send(EventType::RightMouseDown, { 89, 49 });
    send(EventType::LeftMouseDown, { 150, 80 });
    EXPECT_EQ(view->take(), (std::vector<std::string> { "down", "up", "right down" }));
    // SetUp() did not make the window key, so a press must have done it.
    EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(EventDeliveryTest, LocalMonitorsPassReplaceOrSwallowInTheOrderAdded)
{
    std::vector<std::string> order;
    // A monitor decides by what it returns: the same event goes on, another event takes its place,
    // and nullopt ends the delivery.
    auto first = app->addLocalMonitorForEventsMatchingMask(eventMaskFromType(EventType::LeftMouseDown), [&](const Event& e) -> std::optional<Event> {
        order.push_back("first");
        return e;
    });
    app->addLocalMonitorForEventsMatchingMask(EventMaskAny, [&](const Event& e) -> std::optional<Event> {
        order.push_back("second");
        // Presses become right presses; moves are swallowed.
        if (e.type() == EventType::LeftMouseDown)
            return Event::mouse(EventType::RightMouseDown, e.locationInWindow(), e.window());
        if (e.type() == EventType::MouseMoved)
            return std::nullopt;
        return e;
    });
    send(EventType::LeftMouseDown, { 60, 30 });
    moveTo({ 61, 31 });
    // The first monitor's mask takes left presses only, so the move reaches just the second.
    EXPECT_EQ(order, (std::vector<std::string> { "first", "second", "second" }));
    // The view gets the replaced press, and nothing of the swallowed move.
    EXPECT_EQ(view->take(), std::vector<std::string> { "right down" });

    // A monitor may remove another while the event goes round: the removed one sees nothing.
    order.clear();
    app->removeMonitor(first);
    // Declared before the remover because the remover has to come first in the order, while the id
    // exists only once the other monitor is added. The capture is by reference, so it sees the id
    // by the time an event arrives.
    std::uint64_t later = 0;
    app->addLocalMonitorForEventsMatchingMask(EventMaskAny, [&](const Event& e) -> std::optional<Event> {
        order.push_back("remover");
        app->removeMonitor(later);
        return e;
    });
    later = app->addLocalMonitorForEventsMatchingMask(EventMaskAny, [&](const Event& e) -> std::optional<Event> {
        order.push_back("removed");
        return e;
    });
    // The last monitor was registered when the event set out, yet must not be called once the
    // remover has run.
    send(EventType::LeftMouseUp, { 60, 30 });
    EXPECT_EQ(order, (std::vector<std::string> { "second", "remover" }));
}

TEST_F(EventDeliveryTest, TrackingAreasReportEnteringAndLeavingByTheirOptions)
{
    struct Case {
        const char* name;
        unsigned options;
        bool key;
        std::vector<std::string> expected; // after moving in, out, in, then the pointer leaving the window
    };
    const unsigned always = TrackingMouseEnteredAndExited | TrackingActiveAlways;
    // The pointer goes in, moves inside, goes out, comes in again and leaves the window. An area
    // that assumes the pointer is inside reports nothing for the first entry, so its list begins
    // with the exit and has three names, not four.
    const Case cases[] = {
        { "always active, window not key", always, false, { "entered", "exited", "entered", "exited" } },
        { "key window only, window not key", TrackingMouseEnteredAndExited | TrackingActiveInKeyWindow, false, {} },
        { "key window only, window key", TrackingMouseEnteredAndExited | TrackingActiveInKeyWindow, true, { "entered", "exited", "entered", "exited" } },
        { "assume inside: the first event is the exit", always | TrackingAssumeInside, false, { "exited", "entered", "exited" } },
        { "no entered and exited option", TrackingActiveAlways, false, {} },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A window and a view for each case, so that neither the key state nor an area carries
        // over.
        auto w = Window::make(makeRect(0, 0, 200, 100), WindowStyleMaskTitled, BackingStoreType::Buffered, false);
        auto v = std::make_shared<RecordingView>(makeRect(50, 20, 40, 30));
        w->contentView()->addSubview(v);
        if (c.key)
            w->makeKeyAndOrderFront();
        else
            w->orderFrontRegardless();
        v->addTrackingArea(std::make_shared<TrackingArea>(v->bounds(), c.options, v));
        // (61, 31) is a second point inside: entering is reported once, not for every move.
        for (Point p : { Point { 60, 30 }, Point { 61, 31 }, Point { 10, 10 }, Point { 70, 40 } })
            app->sendEvent(Event::mouse(EventType::MouseMoved, p, w));
        app->sendEvent(Event::mouse(EventType::MouseExited, { 199, 50 }, w));
        auto seen = v->take();
        // Moves over the view are recorded too, but this test is only about entering and leaving.
        std::erase(seen, "moved");
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(EventDeliveryTest, AnAreaInTheVisibleRectFollowsTheViewAndItsClipping)
{
    const unsigned options = TrackingMouseEnteredAndExited | TrackingActiveAlways | TrackingInVisibleRect;
    // Made with a rectangle it does not keep to.
    view->addTrackingArea(std::make_shared<TrackingArea>(makeRect(0, 0, 1, 1), options, view));
    // The point is (30, 20) in the view, far outside the 1 by 1 rectangle the area was made with,
    // so the entry shows that the visible rectangle is used.
    moveTo({ 80, 40 });
    EXPECT_EQ(view->take(), (std::vector<std::string> { "entered", "moved" }));

    // The view grows past its superview's edge: the part cut off is outside.
    auto clip = std::make_shared<View>(makeRect(0, 0, 100, 60));
    window->contentView()->addSubview(clip);
    // The view now reaches from 50 to 150, but its superview ends at 100. At x = 120 the pointer
    // is within the view's frame yet in the part cut off, and at 95 it is in the part that shows.
    view->setFrame(makeRect(50, 20, 100, 30));
    clip->addSubview(view);
    moveTo({ 120, 30 });
    EXPECT_EQ(view->take(), std::vector<std::string> { "exited" });
    moveTo({ 95, 30 });
    EXPECT_EQ(view->take(), (std::vector<std::string> { "entered", "moved" }));

    // Hiding alone reports nothing; the exit comes with the next move, though the pointer is still
    // over the same place.
    view->setHidden(true);
    moveTo({ 96, 30 });
    EXPECT_EQ(view->take(), std::vector<std::string> { "exited" });
}

TEST_F(EventDeliveryTest, CursorRectanglesSetTheCursorInTheKeyWindowOnly)
{
    // The pointer is over the rectangle, but the window is not key, so the arrow stays.
    view->cursor = Cursor::pointingHandCursor();
    moveTo({ 60, 30 });
    EXPECT_EQ(Cursor::currentCursor(), Cursor::arrowCursor());

    window->makeKeyAndOrderFront();
    moveTo({ 60, 30 });
    EXPECT_EQ(Cursor::currentCursor(), Cursor::pointingHandCursor());
    // Moving inside the rectangle sets nothing again: a cursor set meanwhile stays.
    Cursor::arrowCursor()->set();
    moveTo({ 62, 32 });
    EXPECT_EQ(Cursor::currentCursor(), Cursor::arrowCursor());
    // Puts the hand back, so that the arrow expected next can only come from leaving the
    // rectangle.
    Cursor::pointingHandCursor()->set();

    moveTo({ 10, 10 });
    EXPECT_EQ(Cursor::currentCursor(), Cursor::arrowCursor());
    // A view that stops adding its rectangle no longer counts.
    moveTo({ 60, 30 });
    EXPECT_EQ(Cursor::currentCursor(), Cursor::pointingHandCursor());
    // The pointer stays over the view, so the arrow has to come from the rectangles being
    // collected again without this one.
    view->cursor = nullptr;
    moveTo({ 61, 30 });
    EXPECT_EQ(Cursor::currentCursor(), Cursor::arrowCursor());
}

// A backend that only records the cursors it is told to show.
class CursorBackend final : public Backend {
public:
    // The test's own list, not owned here. The backend is handed over to install(), so the test
    // reads the result through this list. It must be set before the first change of cursor, as it
    // is used without a check.
    std::vector<Cursor::Kind>* shown;
    void waitForEvents(std::optional<Date>) override { }
    std::vector<ScreenRecord> screens() const override { return {}; }
    void cursorDidChange(const Cursor& cursor) override { shown->push_back(cursor.kind()); }
};

TEST_F(EventDeliveryTest, TheBackendIsToldOfEachChangeOfCursor)
{
    std::vector<Cursor::Kind> shown;
    auto backend = std::make_unique<CursorBackend>();
    backend->shown = &shown;
    Backend::install(std::move(backend));
    // Setting the cursor that is already current is not a change, so three calls give two reports.
    Cursor::pointingHandCursor()->set();
    Cursor::pointingHandCursor()->set();
    Cursor::arrowCursor()->set();
    EXPECT_EQ(shown, (std::vector<Cursor::Kind> { Cursor::Kind::PointingHand, Cursor::Kind::Arrow }));
}

}
