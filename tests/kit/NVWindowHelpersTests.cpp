/*
 * Tests the free functions that resize a window and change its style. The frame arithmetic is
 * first checked alone on plain rectangles, then through real windows, at once and animated by
 * running the main run loop. The expected frames follow one rule: the space around the content is
 * kept, the border is added to the height, and the top edge and horizontal centre stay where they
 * were.
 */
#include "../support/TestSupport.h"

#include <kit/NVWindowHelpers.h>
#include <kit/NVYosemiteWindow.h>

#include <platform/foundation/RunLoop.h>
#include <platform/foundation/System.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/View.h>

namespace {

struct FrameCase {
    const char* what;
    ns::Size content;
    ns::Rect frame;
    ns::Size wanted;
    double border;
    ns::Rect expected;
};

TEST(NVWindowHelpers, TheFrameKeepsItsTopEdgeAndHorizontalCentre)
{
    // In the first row the frame is 0 wider and 22 taller than the content, so the new size is 500
    // by 350 + 22 + 20 = 392. The top edge is 200 + 322 = 522, giving y = 522 - 392 = 130, and x
    // moves left by half of the added 100, to 50. In the last row the content is zero, so the
    // whole old frame counts as surroundings: 200 + 400 = 600 wide and 100 + 322 + 5 = 427 high.
    const FrameCase cases[] = {
        { "grow with a border", { 400, 300 }, ns::makeRect(100, 200, 400, 322), { 500, 350 }, 20, ns::makeRect(50, 130, 500, 392) },
        { "unchanged", { 400, 300 }, ns::makeRect(100, 200, 400, 322), { 400, 300 }, 0, ns::makeRect(100, 200, 400, 322) },
        { "unchanged with a border", { 400, 300 }, ns::makeRect(100, 200, 400, 322), { 400, 300 }, 10, ns::makeRect(100, 190, 400, 332) },
        { "shrink", { 400, 300 }, ns::makeRect(100, 200, 400, 322), { 300, 250 }, 0, ns::makeRect(150, 250, 300, 272) },
        { "odd width change", { 400, 300 }, ns::makeRect(100, 200, 400, 322), { 501, 300 }, 0, ns::makeRect(49.5, 200, 501, 322) },
        { "no content view", { 0, 0 }, ns::makeRect(100, 200, 400, 322), { 200, 100 }, 5, ns::makeRect(0, 95, 600, 427) },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto frame = nv_frameForContentSize(c.content, c.frame, c.wanted, c.border);
        EXPECT_EQ(frame, c.expected);
        EXPECT_EQ(frame.maxY(), c.frame.maxY());
        // An exact comparison works because halves such as 49.5 have no rounding error in a
        // double.
        EXPECT_EQ(frame.minX() + frame.width() / 2, c.frame.minX() + c.frame.width() / 2);
    }
}

class NVWindowHelpersTest : public dw::test::HeadlessTest {
protected:
    std::shared_ptr<ns::Window> window = ns::Window::make(ns::makeRect(100, 200, 400, 300), ns::WindowStyleMaskTitled | ns::WindowStyleMaskFullScreen,
        ns::BackingStoreType::Buffered, false);
};

TEST_F(NVWindowHelpersTest, ContentSizeMeasuresTheContentViewTheWindowAnswers)
{
    // The content view is 300 high, and the answer is 37 less. The width is taken as it is.
    EXPECT_EQ(nv_contentSize(*window), (ns::Size { 400, 263 }));

    // The title-bar window without an inner view answers no content view before the newer systems.
    ns::System::setProfile(ns::System::Profile::v10_9());
    auto objects = ns::InterfaceFile::loadText(R"(<interface><NVYosemiteWindow styleMask="1" contentRect="0 0 100 100"/></interface>)", "Bare.nib", nullptr);
    ASSERT_TRUE(objects && objects->size() == 1);
    auto bare = std::dynamic_pointer_cast<ns::Window>(objects->front());
    ASSERT_NE(bare, nullptr);
    // With no content view the size counts as zero, and the 37 is still taken off, so the height
    // goes negative.
    EXPECT_EQ(nv_contentSize(*bare), (ns::Size { 0, -37 }));
    nv_setContentSize(*bare, { 50, 40 }, false, 3);
    // The setter starts from a content size of zero and not from the -37 above: the frame is 100
    // by 122, so the height becomes 40 + 122 + 3 = 165 and y becomes 122 - 165 = -43.
    EXPECT_EQ(bare->frame(), ns::makeRect(-25, -43, 150, 165));
}

TEST_F(NVWindowHelpersTest, ResizesAtOnceOrOverATenthOfASecond)
{
    window->orderFrontRegardless();
    nv_setContentSize(*window, { 500, 350 }, false, 20);
    EXPECT_EQ(window->frame(), ns::makeRect(50, 130, 500, 392));

    // No border is passed this time, so the 20 from the call above disappears again. The centre at
    // 300 and the top at 522 have held, which is why the target is the first frame. Nothing moves
    // until the run loop runs.
    nv_setContentSize(*window, { 400, 300 }, true);
    EXPECT_EQ(window->frame(), ns::makeRect(50, 130, 500, 392));
    ns::RunLoop::main().runFor(0.05);
    EXPECT_NE(window->frame(), ns::makeRect(100, 200, 400, 322));
    // NOTE: past the end: the last point is shown at the end of the tenth, which two steps of
    // 0.05 on the clock may miss by a rounding.
    ns::RunLoop::main().runFor(0.06);
    EXPECT_EQ(window->frame(), ns::makeRect(100, 200, 400, 322));

    nv_originalSetContentSize(*window, { 300, 300 }, false);
    EXPECT_EQ(window->frame(), ns::makeRect(150, 200, 300, 322));
    nv_originalSetContentSize(*window, { 400, 300 }, true);
    // The width is still 300 right after the call, so this resize is animated too. The full second
    // that follows only shows where it ends, not how long it takes.
    EXPECT_EQ(window->frame().width(), 300);
    ns::RunLoop::main().runFor(1);
    EXPECT_EQ(window->frame(), ns::makeRect(100, 200, 400, 322));
}

TEST_F(NVWindowHelpersTest, StyleAndCollectionBehaviour)
{
    unsigned before = window->styleMask();
    nv_setResizable(*window, true);
    EXPECT_EQ(window->styleMask(), before | ns::WindowStyleMaskResizable);
    // Repeated to show that the flag is set and not toggled.
    nv_setResizable(*window, true);
    EXPECT_EQ(window->styleMask(), before | ns::WindowStyleMaskResizable);
    EXPECT_TRUE(nv_isFullScreen(*window));
    nv_setResizable(*window, false);
    EXPECT_EQ(window->styleMask(), before);

    window->setCollectionBehavior(ns::WindowCollectionBehaviorFullScreenAuxiliary);
    nv_enableFullScreen(*window);
    // Whole values are compared, so a leftover bit fails as well as a missing one. Enabling gives
    // 129 and disabling takes 128 of it away, which leaves 1.
    EXPECT_EQ(window->collectionBehavior(), 129u);
    nv_disableFullScreen(*window);
    EXPECT_EQ(window->collectionBehavior(), 1u);
    window->setStyleMask(ns::WindowStyleMaskTitled);
    EXPECT_FALSE(nv_isFullScreen(*window));
}

}
