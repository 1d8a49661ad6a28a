/*
 * Wheel scrolling is checked twice: by handing events straight to a scroll view, and by sending
 * them through the application to a view in a window. Both routes end in a scroll point that is
 * clamped to the document, and the document's own frame moves to match. A separate test covers how
 * a map table holds its keys and values.
 */
#include "../support/TestSupport.h"

#include <platform/ui/Window.h>
#include <platform/ui/Application.h>
#include <platform/ui/Event.h>
#include <platform/ui/MapTable.h>
#include <platform/ui/ScrollView.h>

using namespace ns;

namespace {

// The y axis of this view runs downwards, so its top is at y = 0 and scrolling down raises the
// scroll point.
class FlippedView : public View {
    NS_OBJECT(FlippedView, View)
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

TEST(ScrollView, TheWheelScrollsWithinTheDocumentTowardsItsTop)
{
    struct Case {
        bool flipped;
        double deltaY;
        double expectedY;
    };
    // Document 300 high in a 100 high view: the scroll point runs from 0 to 200.
    const Case cases[] = { { true, -30, 30 }, { true, 30, 0 }, { true, -500, 200 }, { false, 30, 30 }, { false, -30, 0 }, { false, 500, 200 } };
    // Flipped, a delta of -30 moves from 0 to 30, while -500 stops at 300 - 100 = 200. Unflipped,
    // the sign is reversed. The horizontal delta of -20 gives x = 20 in each case, within the
    // limit of 150 - 100 = 50.
    for (auto& c : cases) {
        auto scroll = std::make_shared<ScrollView>(makeRect(0, 0, 100, 100));
        std::shared_ptr<View> document = c.flipped ? std::make_shared<FlippedView>(makeRect(0, 0, 150, 300)) : std::make_shared<View>(makeRect(0, 0, 150, 300));
        scroll->setDocumentView(document);
        EXPECT_EQ(scroll->contentView()->isFlipped(), c.flipped);
        scroll->scrollWheel(Event::scroll({}, -20, c.deltaY));
        EXPECT_EQ(scroll->documentVisibleRect(), makeRect(20, c.expectedY, 100, 100)) << c.flipped << " " << c.deltaY;
        // Scrolling shifts the document's frame by the negated scroll point.
        EXPECT_EQ(document->frame().origin, (Point { -20, -c.expectedY }));
    }
}

class ScrollViewInWindow : public dw::test::HeadlessTest { };

TEST_F(ScrollViewInWindow, AWheelEventOverTheDocumentReachesTheScrollViewAndShowsWhatLiesBelow)
{
    auto window = Window::make(makeRect(0, 0, 200, 200), WindowStyleMaskBorderless, BackingStoreType::Buffered, false);
    auto scroll = std::make_shared<ScrollView>(makeRect(0, 0, 100, 100));
    window->contentView()->addSubview(scroll);
    auto document = std::make_shared<FlippedView>(makeRect(0, 0, 100, 300));
    auto top = std::make_shared<View>(makeRect(0, 0, 100, 100));
    auto below = std::make_shared<View>(makeRect(0, 100, 100, 100));
    document->addSubview(top);
    document->addSubview(below);
    scroll->setDocumentView(document);
    window->makeKeyAndOrderFront();
    EXPECT_EQ(window->contentView()->hitTest({ 50, 50 }), top);

    // A delta of -100 moves the document by one full subview height, so the same window point now
    // falls on the second subview.
    Application::sharedApplication()->sendEvent(Event::scroll({ 50, 50 }, 0, -100, window));
    EXPECT_EQ(window->contentView()->hitTest({ 50, 50 }), below);
    EXPECT_TRUE(scroll->contentView()->needsDisplay());

    // The view follows a change of size and keeps its scroll point within the document.
    scroll->setFrameSize({ 100, 250 });
    // At 250 high the largest scroll point is 300 - 250 = 50, so the earlier 100 is pulled back to
    // 50.
    EXPECT_EQ(scroll->documentVisibleRect(), makeRect(0, 50, 100, 250));
}

TEST(MapTable, StrongKeysAndCopiedValues)
{
    using Table = MapTable<View, Color>;
    auto copying = Table::mapTableWithKeyOptions(MapTableStrongMemory, MapTableCopyIn);
    auto plain = Table::mapTableWithKeyOptions(MapTableStrongMemory, MapTableStrongMemory);
    std::weak_ptr<View> held;
    auto grey = Color::calibratedWhite(0.5, 1);
    {
        auto key = std::make_shared<View>();
        held = key;
        copying->setObject(grey, key);
        plain->setObject(grey, key);
    }
    // The local key pointer went out of scope with the block, so only the tables can have kept the
    // key alive.
    ASSERT_FALSE(held.expired());
    auto key = held.lock();
    auto copy = copying->objectForKey(key);
    ASSERT_NE(copy, nullptr);
    // Copying on the way in gives a different object with an equal value; the plain table hands
    // back the very pointer it was given.
    EXPECT_NE(copy, grey);
    EXPECT_TRUE(copy->isEqual(*grey));
    EXPECT_EQ(plain->objectForKey(key), grey);
    // Keys are told apart as objects, and none removes.
    EXPECT_EQ(copying->objectForKey(std::make_shared<View>()), nullptr);
    copying->setObject(nullptr, key);
    EXPECT_EQ(copying->count(), 0u);
    EXPECT_EQ(copying->className(), "MapTable");
}

}
