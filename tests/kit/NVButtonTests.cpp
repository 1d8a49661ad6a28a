/*
 * Covers two controls loaded from interface text: a button that reacts to the pointer and a text
 * field that dims when disabled. The fixture puts the loaded view into a real window, because
 * hovering is tested by sending mouse-moved events through the application to that window. The
 * button tests follow such an event to the cell's hover flag, the redraw request and the cursor.
 * The field test runs a series of enable and opacity steps and compares the visible opacity after
 * each.
 */
#include "../support/TestSupport.h"

#include <kit/NVButton.h>
#include <kit/NVEnabledTextField.h>
#include <platform/ui/Window.h>
#include <platform/ui/Application.h>
#include <platform/ui/Cursor.h>
#include <platform/ui/Event.h>
#include <platform/ui/InterfaceFile.h>

#include <cmath>

using namespace ns;

namespace {

class HoverTest : public dw::test::HeadlessTest {
protected:
    std::shared_ptr<Window> window = Window::make(makeRect(0, 0, 200, 100), WindowStyleMaskTitled, BackingStoreType::Buffered, false);

    // Returns the first view inside the wrapping root, not the root itself, so the markup must
    // hold at least one view.
    std::shared_ptr<View> load(const std::string& views)
    {
        testing::internal::CaptureStderr();
        auto objects = InterfaceFile::loadText("<interface><View frame=\"0 0 200 100\">" + views + "</View></interface>", "Page.nib", nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        auto root = std::dynamic_pointer_cast<View>(objects.value().front());
        window->contentView()->addSubview(root);
        return root->subviews().front();
    }
    void moveTo(Point where) { Application::sharedApplication()->sendEvent(Event::mouse(EventType::MouseMoved, where, window)); }
};

TEST_F(HoverTest, AButtonFromAnInterfaceFileHasItsCellAndOneTrackingArea)
{
    auto button = std::dynamic_pointer_cast<NVButton>(load(R"(<NVButton frame="20 20 80 30" title="More"/>)"));
    ASSERT_TRUE(button);
    EXPECT_EQ(&button->cellClass(), &NVButtonCell::staticClassInfo());
    EXPECT_TRUE(std::dynamic_pointer_cast<NVButtonCell>(button->cell()));
    ASSERT_TRUE(button->trackingArea());
    EXPECT_EQ(button->trackingArea()->options(), 0x381u);
    // The area is in the button's own coordinates, hence the origin of 0, 0 and not the 20, 20 of
    // its frame.
    EXPECT_EQ(button->trackingArea()->rect(), makeRect(0, 0, 80, 30));
    EXPECT_EQ(button->trackingArea()->owner(), button);
    // Asking again must not leave a second area behind, or each crossing of the edge would be
    // reported twice.
    button->makeTrackingArea();
    EXPECT_EQ(button->trackingAreas().size(), 1u);

    // Made in code: none until asked.
    auto coded = std::make_shared<NVButton>(makeRect(0, 0, 10, 10));
    EXPECT_FALSE(coded->trackingArea());
    coded->makeTrackingArea();
    coded->makeTrackingArea();
    EXPECT_EQ(coded->trackingAreas(), std::vector { coded->trackingArea() });
}

TEST_F(HoverTest, HoveringFlagsTheCellRedrawsAndShowsThePointingHandInAWindowThatIsNotKey)
{
    // The button is disabled on purpose: hovering has to work all the same.
    auto button = std::dynamic_pointer_cast<NVButton>(load(R"(<NVButton frame="20 20 80 30" title="More" enabled="NO"/>)"));
    window->orderFrontRegardless();
    ASSERT_FALSE(window->isKeyWindow());
    auto cell = std::dynamic_pointer_cast<NVButtonCell>(button->cell());
    // Starts from the hand so that the change to the arrow on the first exit can be seen.
    Cursor::pointingHandCursor()->set();

    // The area assumes the pointer inside: the first move elsewhere is the exit.
    (void)window->displayIfNeeded();
    moveTo({ 5, 5 });
    EXPECT_FALSE(cell->hovered());
    EXPECT_TRUE(button->needsDisplay());
    EXPECT_EQ(Cursor::currentCursor(), Cursor::arrowCursor());

    (void)window->displayIfNeeded();
    // The button covers x from 20 to 100 and y from 20 to 50, so 30, 30 is inside and 150, 30 is
    // past its right edge.
    moveTo({ 30, 30 });
    EXPECT_TRUE(cell->hovered());
    EXPECT_TRUE(button->needsDisplay());
    EXPECT_EQ(Cursor::currentCursor(), Cursor::pointingHandCursor());

    (void)window->displayIfNeeded();
    moveTo({ 150, 30 });
    EXPECT_FALSE(cell->hovered());
    EXPECT_TRUE(button->needsDisplay());
    EXPECT_EQ(Cursor::currentCursor(), Cursor::arrowCursor());
}

TEST_F(HoverTest, TheDimmingTextFieldWorksFromItsRememberedOpacity)
{
    struct Step {
        const char* what;
        bool isAlpha;
        double value; // the opacity given, or 1 to enable and 0 to disable
        double shown;
    };
    struct Case {
        const char* name;
        double opacity;
        std::vector<Step> steps;
    };
    // Disabling shows the remembered opacity less 0.5, and disabling twice does not subtract
    // twice. In the second case 0.8 dims to 0.3; the 0.6 set while disabled is shown as given and
    // remembered, so enabling shows 0.6 and the next disabling 0.1.
    const Case cases[] = {
        { "opaque", 1.0, { { "disable", false, 0, 0.5 }, { "enable", false, 1, 1.0 }, { "disable", false, 0, 0.5 }, { "disable again", false, 0, 0.5 } } },
        { "0.8, then 0.6 while disabled", 0.8, { { "disable", false, 0, 0.3 }, { "opacity 0.6", true, 0.6, 0.6 }, { "enable", false, 1, 0.6 }, { "disable", false, 0, 0.1 } } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = std::dynamic_pointer_cast<NVEnabledTextField>(load("<NVEnabledTextField alphaValue=\"" + std::to_string(c.opacity) + "\" enabled=\"NO\"/>"));
        ASSERT_TRUE(field);
        // Loading leaves the flag without dimming: what awakeFromNib remembers is the file's opacity.
        EXPECT_DOUBLE_EQ(field->originalAlphaValue(), c.opacity);
        EXPECT_DOUBLE_EQ(field->alphaValue(), c.opacity);
        for (auto& step : c.steps) {
            SCOPED_TRACE(step.what);
            if (step.isAlpha)
                field->setAlphaValue(step.value);
            else
                field->setEnabled(step.value != 0);
            // A tolerance is needed because differences such as 0.6 - 0.5 are not exact in binary.
            EXPECT_NEAR(field->alphaValue(), step.shown, 1e-9);
        }
        // Takes out the root this round added last, so the next case starts with a clean content
        // view.
        window->contentView()->subviews().back()->removeFromSuperview();
    }

    // Made in code, it remembers 0 until given an opacity.
    auto coded = std::make_shared<NVEnabledTextField>();
    // Subtracting from a remembered 0 must stop at 0 and not go negative.
    coded->setEnabled(false);
    EXPECT_EQ(coded->alphaValue(), 0.0);
    coded->setEnabled(true);
    EXPECT_EQ(coded->alphaValue(), 0.0);
    // A value that is not a number must not replace the remembered opacity.
    coded->setAlphaValue(NAN);
    EXPECT_EQ(coded->originalAlphaValue(), 0.0);
}

}
