#include "../support/TestSupport.h"

#include <platform/qt/QtBackend.h>
#include <platform/qt/TopLevelWindow.h>
#include <platform/qt/WindowInput.h>

#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>
#include <platform/ui/Cursor.h>
#include <platform/ui/Event.h>
#include <platform/ui/Box.h>
#include <platform/ui/FrameView.h>
#include <platform/ui/Slider.h>
#include <platform/ui/View.h>

#include <QGuiApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

using ns::makeRect;

TEST(WindowInputTest, PositionsBecomeTheCentresOfTheirPixelsBottomUp)
{
    struct Case {
        QPointF position;
        double ratio;
        ns::Point expected;
    };
    const Case cases[] = {
        { { 0, 0 }, 1, { 0.5, 99.5 } },
        { { 30, 99 }, 1, { 30.5, 0.5 } },
        { { 30.5, 10 }, 2, { 30.75, 89.75 } },
        { { 30.9, 10.2 }, 1, { 30.5, 89.5 } },
    };
    for (const auto& c : cases) {
        auto point = ns::qt::nsPointInWindow(c.position, 100, c.ratio);
        EXPECT_EQ(point.x, c.expected.x) << c.position.x() << " at " << c.ratio;
        EXPECT_EQ(point.y, c.expected.y) << c.position.y() << " at " << c.ratio;
    }
    EXPECT_EQ(ns::qt::nsModifierFlags(Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier),
        unsigned(ns::EventModifierFlagShift | ns::EventModifierFlagOption | ns::EventModifierFlagCommand));
}

TEST(WindowInputTest, EdgesNearThePressAndTheGeometryTheyDragTo)
{
    QSize size(300, 200);
    const std::pair<QPointF, Qt::Edges> presses[] = {
        { { 150, 100 }, {} },
        { { 0, 100 }, Qt::LeftEdge },
        { { 296, 100 }, Qt::RightEdge },
        { { 295.9, 100 }, {} },
        { { 150, 199 }, Qt::BottomEdge },
        { { 2, 1 }, Qt::LeftEdge | Qt::TopEdge },
        { { 300, 100 }, {} },
    };
    for (const auto& [position, edges] : presses)
        EXPECT_EQ(ns::qt::resizeEdgesAt(position, size, 4), edges) << position.x() << "," << position.y();

    QRect start(100, 100, 300, 200);
    QSize minimum(200, 150);
    EXPECT_EQ(ns::qt::resizedGeometry(start, Qt::RightEdge, { 50, 20 }, minimum), QRect(100, 100, 350, 200));
    EXPECT_EQ(ns::qt::resizedGeometry(start, Qt::LeftEdge | Qt::TopEdge, { -10, -20 }, minimum), QRect(90, 80, 310, 220));
    // The far edges stay where they are when the minimum stops the drag.
    EXPECT_EQ(ns::qt::resizedGeometry(start, Qt::LeftEdge, { 250, 0 }, minimum), QRect(200, 100, 200, 200));
    EXPECT_EQ(ns::qt::resizedGeometry(start, Qt::BottomEdge, { 0, -100 }, minimum), QRect(100, 100, 300, 150));
}

TEST(WindowInputTest, WheelNotchesScrollByLinesOfPointsAndTouchpadsByTheirPixels)
{
    struct Case {
        QPoint angle, pixels;
        int lines;
        QPointF expected;
    };
    const Case cases[] = {
        { { 0, 120 }, {}, 3, { 0, 30 } },
        { { 0, -240 }, {}, 1, { 0, -20 } },
        { { 60, 0 }, {}, 3, { 15, 0 } },
        // A setting of no lines still scrolls.
        { { 0, 120 }, {}, 0, { 0, 10 } },
        { { 0, 120 }, { 3, -7 }, 3, { 3, -7 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ns::qt::scrollDeltaInPoints(c.angle, c.pixels, c.lines), c.expected) << c.angle.y() << " " << c.pixels.y() << " " << c.lines;
}

// A view that records where presses reach it, in its own coordinates.
class PressedView final : public ns::View {
    NS_OBJECT(PressedView, ns::View)
public:
    using ns::View::View;
    std::vector<ns::Point> presses;
    void mouseDown(const ns::Event& event) override { presses.push_back(convertPointFromView(event.locationInWindow(), nullptr)); }
};

// The Qt backend on Qt's offscreen platform: real Qt windows and backing stores, no X server.
// One 800 × 800 screen.
class TopLevelWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (folder.path() / "no-bus").string()).c_str(), 1);
        auto backend = ns::qt::QtBackend::create(1, arguments);
        ASSERT_TRUE(backend);
        ns::Backend::install(std::move(backend));
        window = ns::Window::make(makeRect(100, 200, 300, 150), ns::WindowStyleMaskTitled | ns::WindowStyleMaskClosable | ns::WindowStyleMaskResizable,
            ns::BackingStoreType::Buffered, false);
        window->setTitle("Tests");
        window->setMinSize({ 200, 100 });
        view = std::make_shared<PressedView>(makeRect(20, 20, 100, 50));
        window->contentView()->addSubview(view);
    }

    void TearDown() override
    {
        view.reset();
        window.reset();
        ns::Backend::install(std::make_unique<ns::HeadlessBackend>());
    }

    const ns::qt::TopLevelWindow* topLevel() const { return ns::qt::QtBackend::active()->topLevelFor(window->windowNumber()); }

    // Qt's own window, to send it input as the platform would.
    QWindow* qtWindow() const
    {
        for (auto* candidate : QGuiApplication::topLevelWindows()) {
            if (candidate == topLevel())
                return candidate;
        }
        return nullptr;
    }

    // Input with the pointer at `position` from the window's top left where it first was: the
    // window may have moved away under it since.
    void mouse(QEvent::Type type, QPointF position, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        auto* target = qtWindow();
        ASSERT_TRUE(target);
        QPointF global = position + QPointF(100, 428);
        QMouseEvent event(type, target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }

    // One turn of the run loop: what it ran, then its display pass.
    static void turn() { ns::RunLoop::main().runDueItems(ns::RunLoopMode::Default); }

    dw::test::TempDir folder;
    char m_name[32] = "top-level-window-tests";
    char* arguments[2] = { m_name, nullptr };
    std::shared_ptr<ns::Window> window;
    std::shared_ptr<PressedView> view;
};

TEST_F(TopLevelWindowTest, AWindowOnScreenIsAFramelessWindowAtItsFrameAndGoesWithIt)
{
    EXPECT_FALSE(topLevel()) << "made before the window came on screen";
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(topLevel());
    EXPECT_TRUE(topLevel()->isVisible());
    EXPECT_TRUE(topLevel()->flags() & Qt::FramelessWindowHint);
    // 172 tall with its title bar; its top is 800 - (200 + 172) from the screen's top.
    EXPECT_EQ(topLevel()->geometry(), QRect(100, 428, 300, 172));
    EXPECT_EQ(topLevel()->title(), QString("Tests"));
    EXPECT_EQ(topLevel()->minimumSize(), QSize(200, 100));

    window->setTitle("Renamed");
    window->setFrame(makeRect(0, 0, 400, 300), true);
    EXPECT_EQ(topLevel()->title(), QString("Renamed"));
    EXPECT_EQ(topLevel()->geometry(), QRect(0, 500, 400, 300));

    window->orderOut();
    EXPECT_FALSE(topLevel()->isVisible());
    auto number = window->windowNumber();
    window.reset();
    EXPECT_FALSE(ns::qt::QtBackend::active()->topLevelFor(number));
}

// The size hints say what the window allows: a window that cannot be resized has its size as both
// its minimum and its maximum (a window manager then neither resizes nor maximises it), following
// each new size; a resizable one its minimum and no maximum.
TEST_F(TopLevelWindowTest, AWindowThatCannotBeResizedSaysSoInItsSizeLimits)
{
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(topLevel());
    EXPECT_EQ(topLevel()->minimumSize(), QSize(200, 100));
    EXPECT_EQ(topLevel()->maximumSize(), QSize(16777215, 16777215));

    window->setStyleMask(window->styleMask() & ~ns::WindowStyleMaskResizable);
    EXPECT_EQ(topLevel()->minimumSize(), QSize(300, 172));
    EXPECT_EQ(topLevel()->maximumSize(), QSize(300, 172));
    window->setFrame(makeRect(100, 100, 420, 260), true);
    EXPECT_EQ(topLevel()->geometry(), QRect(100, 440, 420, 260));
    EXPECT_EQ(topLevel()->minimumSize(), QSize(420, 260));
    EXPECT_EQ(topLevel()->maximumSize(), QSize(420, 260));

    window->setStyleMask(window->styleMask() | ns::WindowStyleMaskResizable);
    EXPECT_EQ(topLevel()->minimumSize(), QSize(200, 100));
    EXPECT_EQ(topLevel()->maximumSize(), QSize(16777215, 16777215));
}

TEST_F(TopLevelWindowTest, ThePointerShowsTheCurrentCursorExceptAtAResizableEdge)
{
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(topLevel());
    EXPECT_EQ(topLevel()->cursor().shape(), Qt::ArrowCursor);
    ns::Cursor::pointingHandCursor()->set();
    EXPECT_EQ(topLevel()->cursor().shape(), Qt::PointingHandCursor);
    mouse(QEvent::MouseMove, { 1, 80 }, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(topLevel()->cursor().shape(), Qt::SizeHorCursor);
    mouse(QEvent::MouseMove, { 150, 80 }, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(topLevel()->cursor().shape(), Qt::PointingHandCursor);
    ns::Cursor::arrowCursor()->set();
    EXPECT_EQ(topLevel()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TopLevelWindowTest, OnlyWhatWasMarkedIsRepaintedAndOnlyOnceATurn)
{
    window->makeKeyAndOrderFront();
    turn();
    ASSERT_TRUE(topLevel());
    EXPECT_EQ(topLevel()->paintCount(), 1u);
    EXPECT_EQ(topLevel()->lastPaintedRegion(), QRegion(0, 0, 300, 172));

    for (int i = 0; i < 3; ++i)
        view->setNeedsDisplayInRect(makeRect(10.5, 10.2, 20, 5));
    turn();
    EXPECT_EQ(topLevel()->paintCount(), 2u);
    // (30.5, 30.2, 20, 5) in the window, out to whole points, counted from the top.
    EXPECT_EQ(topLevel()->lastPaintedRegion(), QRegion(30, 136, 21, 6));

    turn();
    EXPECT_EQ(topLevel()->paintCount(), 2u) << "painted with nothing marked";

    // A new size repaints everything: the backing store lost what it held.
    window->setFrame(makeRect(100, 200, 320, 172), true);
    turn();
    EXPECT_EQ(topLevel()->paintCount(), 3u);
    EXPECT_EQ(topLevel()->lastPaintedRegion(), QRegion(0, 0, 320, 172));
}

// What a pass repaints of a part marked shows what a repaint of the whole window shows: a mark too
// small for what changed, or a part drawn otherwise than the whole, leaves other pixels behind.
TEST_F(TopLevelWindowTest, APartRepaintedShowsWhatTheWholeWindowRepaintedShows)
{
    auto box = std::make_shared<ns::Box>(makeRect(150, 10, 140, 60));
    box->setTitle("Tint");
    auto slider = std::make_shared<ns::Slider>(makeRect(10, 10, 120, 20));
    slider->setDoubleValue(0.3);
    box->addSubview(slider);
    window->contentView()->addSubview(box);
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(slider);
    turn();
    ASSERT_TRUE(topLevel());

    struct Case {
        const char* change;
        std::function<void()> make;
        int widest; // at most this wide a repaint, in points
    };
    const Case cases[] = {
        { "the knob one point on", [&] { slider->setDoubleValue(0.31); }, 20 },
        { "the knob a long way back", [&] { slider->setDoubleValue(0.05); }, 60 },
        { "the knob to the right end", [&] { slider->setDoubleValue(1); }, 120 },
        { "the knob to the left end", [&] { slider->setDoubleValue(0); }, 120 },
        { "a mark on the box's corner", [&] { box->setNeedsDisplayInRect(makeRect(0, 0, 12, 12)); }, 12 },
        { "a mark inside the box", [&] { box->setNeedsDisplayInRect(makeRect(60, 32, 10, 5)); }, 10 },
        { "a mark on the box's title", [&] { box->setNeedsDisplayInRect(makeRect(2, 50, 30, 10)); }, 30 },
        { "a mark on the title bar", [&] { window->frameView()->setNeedsDisplayInRect(makeRect(120, 160, 60, 6)); }, 60 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        auto painted = topLevel()->paintCount();
        c.make();
        turn();
        ASSERT_EQ(topLevel()->paintCount(), painted + 1);
        EXPECT_LE(topLevel()->lastPaintedRegion().boundingRect().width(), c.widest);
        QImage part = topLevel()->pixels();
        ASSERT_FALSE(part.isNull());
        window->frameView()->setNeedsDisplay(true);
        turn();
        EXPECT_TRUE(part == topLevel()->pixels());
    }
}

TEST_F(TopLevelWindowTest, PressesReachTheViewAndTheTitleBarAndEdgesDragTheWindowItself)
{
    window->makeKeyAndOrderFront();
    turn();
    // The view spans window x 20…120, y 20…70 from the bottom: Qt's y 102…152.
    mouse(QEvent::MouseButtonPress, { 30, 130 }, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, { 30, 130 }, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(view->presses.size(), 1u);
    EXPECT_EQ(view->presses[0].x, 10.5);
    EXPECT_EQ(view->presses[0].y, 21.5);

    // The offscreen platform has no window manager to move it: the window follows the pointer.
    mouse(QEvent::MouseButtonPress, { 150, 5 }, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, { 190, 35 }, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->frame(), makeRect(140, 170, 300, 172));
    mouse(QEvent::MouseButtonRelease, { 190, 35 }, Qt::LeftButton, Qt::NoButton);
    mouse(QEvent::MouseMove, { 250, 35 }, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window->frame(), makeRect(140, 170, 300, 172)) << "moved after the release";
    EXPECT_EQ(view->presses.size(), 1u);

    // The right edge (now at 440 from where the window began), down to the minimum width.
    mouse(QEvent::MouseButtonPress, { 338, 110 }, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, { 388, 110 }, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->frame(), makeRect(140, 170, 350, 172));
    mouse(QEvent::MouseMove, { 88, 110 }, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, { 88, 110 }, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(window->frame(), makeRect(140, 170, 200, 172));
    EXPECT_EQ(view->presses.size(), 1u) << "an edge press reached the views";
}

TEST_F(TopLevelWindowTest, TheBackgroundMovesTheWindowOnlyWhenItIsMovableByIt)
{
    window->makeKeyAndOrderFront();
    turn();
    for (bool movable : { false, true }) {
        SCOPED_TRACE(movable ? "movable by its background" : "not movable by its background");
        window->setMovableByWindowBackground(movable);
        ns::Rect before = window->frame();
        // Below the title bar, beside the view.
        mouse(QEvent::MouseButtonPress, { 250, 100 }, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, { 260, 110 }, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, { 260, 110 }, Qt::LeftButton, Qt::NoButton);
        ns::Rect expected = before;
        if (movable)
            expected.origin = { before.minX() + 10, before.minY() - 10 };
        EXPECT_EQ(window->frame(), expected);
    }
}

}
