/*
 * Checks what the colour swatch cell draws and how a colour travels from the button to its cell.
 * Drawing goes into a recording context instead of a screen, so shapes, order and colours can be
 * compared as data. The colour is set on the button, in code or from interface text, and then
 * looked for in the cell, since it is the cell that draws.
 */
#include "../support/TestSupport.h"

#include <app/XSColorRadioButton.h>
#include <platform/graphics/RecordingContext.h>
#include <platform/ui/InterfaceFile.h>

using namespace ns;
using Kind = RecordingContext::Kind;

namespace {

std::vector<RecordingContext::Operation> drawingsOf(XSColorRadioButtonCell& cell, View& view, Rect frame)
{
    RecordingContext context;
    // The cell draws into whichever context is current, so the recorder is made current until this
    // function returns.
    GraphicsContext::CurrentScope scope(context);
    cell.drawInteriorWithFrame(frame, view);
    return context.drawings();
}

// A 22 × 22 swatch with its cell, as the page has them.
struct Swatch {
    std::shared_ptr<XSColorRadioButton> button = std::make_shared<XSColorRadioButton>(makeRect(0, 0, 22, 22));
    std::shared_ptr<XSColorRadioButtonCell> cell = std::make_shared<XSColorRadioButtonCell>();
    Swatch() { button->setCell(cell); }
};

TEST(XSColorRadioButton, TheSwatchOnOffAndMixedInA22PointFrame)
{
    // The bindings keep both shared pointers of the temporary alive for the whole test.
    auto [button, cell] = Swatch();
    auto red = Color::deviceRGB(1, 0, 0, 1);
    button->setColor(red);

    cell->setState(ControlStateValueOn);
    auto on = drawingsOf(*cell, *button, button->bounds());
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ(on[0].kind, Kind::FillPath);
    // An inset of 3.5 on each side leaves 22 - 7 = 15 points; the inner disc's inset of 5.5 leaves
    // 22 - 11 = 11. The order matters, as the white disc would cover the coloured one if it were
    // filled later.
    EXPECT_EQ(on[0].path, BezierPath::oval(makeRect(3.5, 3.5, 15, 15)));
    EXPECT_TRUE(on[0].state.fillColor->isEqual(*Color::calibratedWhite(1, 1)));
    EXPECT_EQ(on[1].kind, Kind::FillPath);
    EXPECT_EQ(on[1].path, BezierPath::oval(makeRect(5.5, 5.5, 11, 11)));
    EXPECT_TRUE(on[1].state.fillColor->isEqual(*red));
    EXPECT_EQ(on[2].kind, Kind::StrokePath);
    EXPECT_EQ(on[2].path.bounds(), makeRect(3.5, 3.5, 15, 15));
    EXPECT_EQ(on[2].path.lineWidth(), 2.0);
    // The grey starts as a float: 0.3f widened to double is not the same number as 0.3, so the
    // expected value is widened in the same way.
    EXPECT_TRUE(on[2].state.strokeColor->isEqual(*Color::calibratedWhite(static_cast<double>(0.3f), 1)));

    // Mixed looks the same as off: one disc in the swatch's colour, with neither white ground nor
    // ring.
    for (int state : { ControlStateValueOff, ControlStateValueMixed }) {
        SCOPED_TRACE(state);
        cell->setState(state);
        auto off = drawingsOf(*cell, *button, button->bounds());
        ASSERT_EQ(off.size(), 1u);
        EXPECT_EQ(off[0].kind, Kind::FillPath);
        EXPECT_EQ(off[0].path, BezierPath::oval(makeRect(3.5, 3.5, 15, 15)));
        EXPECT_TRUE(off[0].state.fillColor->isEqual(*red));
    }

    // A frame that is not square gives ellipses.
    auto wide = drawingsOf(*cell, *button, makeRect(0, 0, 40, 22));
    // Each axis is inset on its own: 40 - 7 = 33 wide and 22 - 7 = 15 high.
    EXPECT_EQ(wide[0].path, BezierPath::oval(makeRect(3.5, 3.5, 33, 15)));
}

TEST(XSColorRadioButton, TheButtonHandsItsColourToItsCellAsSeparateCopies)
{
    auto [button, cell] = Swatch();
    auto blue = Color::deviceRGB(0, 0, 1, 1);
    button->setColor(blue);
    ASSERT_TRUE(button->color() && cell->color());
    EXPECT_TRUE(button->color()->isEqual(*blue));
    EXPECT_TRUE(cell->color()->isEqual(*blue));
    // These compare pointers, not colours: the caller's object, the button's and the cell's must
    // be three separate ones.
    EXPECT_NE(button->color(), blue);
    EXPECT_NE(cell->color(), blue);
    EXPECT_NE(cell->color(), button->color());

    auto green = Color::deviceRGB(0, 1, 0, 1);
    button->setColor(green);
    // A later colour must reach the cell as well. The first drawing is the coloured disc here
    // because the cell is not on; when on, it would be the white one.
    EXPECT_TRUE(drawingsOf(*cell, *button, button->bounds())[0].state.fillColor->isEqual(*green));
}

TEST(XSColorRadioButton, AfterAwakeFromNibTheCellHasTheButtonsColour)
{
    testing::internal::CaptureStderr();
    auto objects = InterfaceFile::loadText(R"(<interface>
        <XSColorRadioButton frame="0 0 22 22" cellClass="XSColorRadioButtonCell" bordered="NO" buttonType="radio" color="0.2 0.4 0.6 1"/>
        </interface>)", "Swatches.nib", nullptr);
    // Loading must be silent, so an attribute or class the loader complains about fails the test.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    auto button = std::dynamic_pointer_cast<XSColorRadioButton>(objects.value().front());
    ASSERT_TRUE(button);
    auto cell = std::dynamic_pointer_cast<XSColorRadioButtonCell>(button->cell());
    ASSERT_TRUE(cell && cell->color());
    EXPECT_TRUE(cell->color()->isEqual(*button->color()));
    EXPECT_EQ(button->buttonType(), ButtonType::Radio);
}

}
