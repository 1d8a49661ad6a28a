/*
 * Tests the rounded button and its coloured cells, from mouse events down to single drawing
 * operations. The fixture loads a button from an interface file, puts it in a window and sends
 * events through the application, while a small responder counts the actions that arrive. The
 * colour schemes are compared as plain component lists. Drawing is checked by running drawRect
 * into a recording context and reading the list of operations by index, so the order of the
 * drawing steps is part of what is tested.
 */
#include "../support/TestSupport.h"

#include <kit/NVBlueYosemiteButtonCell.h>
#include <kit/NVGreenYosemiteButtonCell.h>
#include <kit/NVRedYosemiteButtonCell.h>
#include <kit/NVYosemiteButton.h>
#include <platform/ui/Window.h>
#include <platform/graphics/RecordingContext.h>
#include <platform/ui/Application.h>
#include <platform/ui/Cursor.h>
#include <platform/ui/Event.h>
#include <platform/ui/InterfaceFile.h>

#include <cmath>
#include <optional>

using namespace ns;
using Kind = RecordingContext::Kind;

namespace {

// The target of the button's action. It is passed to the loader as the owner, which is how
// "press:" in the file finds its way here.
class Presses final : public Responder {
    NS_OBJECT(Presses, Responder)
public:
    int count = 0;
    Presses()
    {
        registerAction("press:", [this](const std::shared_ptr<Object>&) { ++count; });
    }
};

class RoundedButtonTest : public dw::test::HeadlessTest {
protected:
    std::shared_ptr<Window> window = Window::make(makeRect(0, 0, 200, 100), WindowStyleMaskTitled, BackingStoreType::Buffered, false);
    std::shared_ptr<Presses> owner = std::make_shared<Presses>();

    // Builds a button from a file with the given extra attributes and puts it on screen. It covers
    // x from 20 to 100 and y from 20 to 50, so the tests use (30, 30) as a point inside and (150,
    // 80) or (5, 5) as points outside.
    std::shared_ptr<NVYosemiteButton> load(const std::string& attributes)
    {
        // Standard error is captured around the load so that anything the loader prints, for
        // instance about an attribute it cannot use, fails the test.
        testing::internal::CaptureStderr();
        auto objects = InterfaceFile::loadText("<interface><NVYosemiteButton frame=\"20 20 80 30\" title=\"Go\" action=\"press:\" " + attributes + "/></interface>", "Page.nib", owner);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        auto button = std::dynamic_pointer_cast<NVYosemiteButton>(objects.value().front());
        window->contentView()->addSubview(button);
        window->makeKeyAndOrderFront();
        return button;
    }
    void send(EventType type, Point where) { Application::sharedApplication()->sendEvent(Event::mouse(type, where, window)); }
};

TEST_F(RoundedButtonTest, PressedWhileHeldAndActsOnceOnReleaseInside)
{
    auto button = load("cellClass=\"NVNormalYosemiteButton\"");
    auto cell = std::dynamic_pointer_cast<NVYosemiteButtonCell>(button->cell());
    ASSERT_TRUE(cell);
    EXPECT_EQ(button->trackingArea()->options(), 0x381u);
    EXPECT_EQ(button->alphaValue(), 1.0);

    send(EventType::LeftMouseDown, { 30, 30 });
    EXPECT_TRUE(cell->mouseDown());
    EXPECT_TRUE(button->needsDisplay());
    // One point short of the far corner at (100, 50), so the whole area of the button takes the
    // release and not just the place where it was pressed.
    send(EventType::LeftMouseUp, { 99, 49 });
    EXPECT_FALSE(cell->mouseDown());
    EXPECT_EQ(owner->count, 1);

    // Moved out while held: still pressed (drags are not followed); released outside: nothing.
    send(EventType::LeftMouseDown, { 30, 30 });
    send(EventType::LeftMouseDragged, { 150, 80 });
    EXPECT_TRUE(cell->mouseDown());
    // The flag must be cleared even though no action is sent, or the button would go on being
    // drawn as pressed.
    send(EventType::LeftMouseUp, { 150, 80 });
    EXPECT_FALSE(cell->mouseDown());
    EXPECT_EQ(owner->count, 1);
}

TEST_F(RoundedButtonTest, DisabledItIsHalfTransparentIgnoresPressesButShowsThePointingHand)
{
    auto button = load("cellClass=\"NVBlueYosemiteButtonCell\" enabled=\"NO\"");
    auto cell = std::dynamic_pointer_cast<NVYosemiteButtonCell>(button->cell());
    EXPECT_EQ(button->alphaValue(), 0.5);
    send(EventType::LeftMouseDown, { 30, 30 });
    EXPECT_FALSE(cell->mouseDown());
    send(EventType::LeftMouseUp, { 30, 30 });
    EXPECT_EQ(owner->count, 0);

    // Starts outside, so that the next move really enters the button and the cursor has a reason
    // to change.
    send(EventType::MouseMoved, { 5, 5 });
    send(EventType::MouseMoved, { 30, 30 });
    EXPECT_EQ(Cursor::currentCursor(), Cursor::pointingHandCursor());
    send(EventType::MouseMoved, { 5, 5 });
    EXPECT_EQ(Cursor::currentCursor(), Cursor::arrowCursor());

    button->setEnabled(true);
    EXPECT_EQ(button->alphaValue(), 1.0);
}

// Without a cellClass the button gets a cell that is not an NVYosemiteButtonCell, so there is no
// flag to set. The platform's own highlighting has to do the work, with the same rule that only a
// release inside acts.
TEST_F(RoundedButtonTest, WithACellThatHasNoPressedFlagItPressesAsThePlatformButton)
{
    auto button = load("");
    EXPECT_FALSE(std::dynamic_pointer_cast<NVYosemiteButtonCell>(button->cell()));
    send(EventType::LeftMouseDown, { 30, 30 });
    EXPECT_TRUE(button->cell()->isHighlighted());
    send(EventType::LeftMouseUp, { 30, 30 });
    EXPECT_FALSE(button->cell()->isHighlighted());
    EXPECT_EQ(owner->count, 1);
    send(EventType::LeftMouseDown, { 30, 30 });
    send(EventType::LeftMouseUp, { 150, 80 });
    EXPECT_EQ(owner->count, 1);
}

// The empty optional keeps "no colour" apart from a colour, so a scheme can state that a hook
// answers null.
std::optional<std::vector<double>> componentsOf(const ColorRef& color)
{
    if (!color)
        return std::nullopt;
    return color->components();
}

// Joins the components of the stops in order, four for each, so a gradient of two stops gives
// eight numbers. The colour space is checked here because it is lost in the plain list.
std::optional<std::vector<double>> componentsOf(const GradientRef& gradient)
{
    if (!gradient)
        return std::nullopt;
    std::vector<double> all;
    for (auto& color : gradient->colors()) {
        EXPECT_EQ(color->colorSpace(), Color::Space::DeviceRGB);
        all.insert(all.end(), color->components().begin(), color->components().end());
    }
    return all;
}

TEST(NVYosemiteButtonCells, TheFourSchemes)
{
    using C = std::optional<std::vector<double>>;
    // Two components, grey level and alpha. An RGB white would give four numbers and fail, so the
    // kind of colour is tested along with its value.
    const C white = std::vector { 1.0, 1.0 };
    const C none;
    // Shared by two rows: the normal button, when pressed, is filled with the gradient the blue
    // button shows at rest.
    const C blueIdle = std::vector { 0.4118, 0.698, 0.9922, 1.0, 0.0, 0.4784, 1.0, 1.0 };
    struct Case {
        const char* name;
        std::shared_ptr<NVYosemiteButtonCell> cell;
        // titleColor, titleColorPressed, strokeColor, strokeColorPressed, backgroundColor,
        // backgroundColorPressed, backgroundGradient, backgroundGradientPressed
        C expected[8];
    };
    // The 0.15f is widened from a float on purpose: as a double it differs slightly from 0.15, and
    // the components are compared exactly. Green and red have no background colour of their own,
    // and normal has no gradient at rest.
    const Case cases[] = {
        { "normal", std::make_shared<NVNormalYosemiteButton>(),
            { std::vector { static_cast<double>(0.15f), 1.0 }, white, std::vector { 0.7725, 0.7725, 0.7725, 1.0 }, std::vector { 0.1137, 0.451, 0.9961, 0.5 }, white, white, none, blueIdle } },
        { "blue", std::make_shared<NVBlueYosemiteButtonCell>(),
            { white, white, std::vector { 0.1137, 0.451, 0.9961, 0.5 }, std::vector { 0.0353, 0.2588, 0.8784, 0.5 }, white, white, blueIdle,
                std::vector { 0.3176, 0.6078, 0.9843, 1.0, 0.0824, 0.4196, 0.8784, 1.0 } } },
        { "green", std::make_shared<NVGreenYosemiteButtonCell>(),
            { white, white, std::vector { 0.3608, 0.6627, 0.2549, 1.0 }, std::vector { 0.2745, 0.502, 0.1882, 1.0 }, none, none,
                std::vector { 0.5373, 0.8627, 0.4235, 1.0, 0.3725, 0.6863, 0.2706, 1.0 }, std::vector { 0.4745, 0.7608, 0.3725, 1.0, 0.3216, 0.5882, 0.2314, 1.0 } } },
        { "red", std::make_shared<NVRedYosemiteButtonCell>(),
            { white, white, std::vector { 0.9398, 0.2536, 0.334, 0.5 }, std::vector { 0.8375, 0.0, 0.0534, 0.5 }, none, none,
                std::vector { 0.9639, 0.3425, 0.3925, 1.0, 0.9725, 0.2471, 0.2824, 1.0 }, std::vector { 0.9765, 0.3451, 0.3765, 1.0, 0.9882, 0.2, 0.1137, 1.0 } } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& cell = *c.cell;
        // The order must match that of the expected array, since the two are compared by index and
        // a failure names only the index.
        C got[8] = { componentsOf(cell.titleColor()), componentsOf(cell.titleColorPressed()), componentsOf(cell.strokeColor()),
            componentsOf(cell.strokeColorPressed()), componentsOf(cell.backgroundColor()), componentsOf(cell.backgroundColorPressed()),
            componentsOf(cell.backgroundGradient()), componentsOf(cell.backgroundGradientPressed()) };
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(got[i], c.expected[i]) << "hook " << i;
        // Nothing cached: each call makes the colour anew.
        EXPECT_NE(cell.strokeColor(), cell.strokeColor());
    }
    // The green and red cells' fills are the stored ones.
    NVGreenYosemiteButtonCell green;
    green.setBackgroundColor(Color::deviceRGB(0, 1, 0, 1));
    EXPECT_EQ(componentsOf(green.backgroundColor()), (std::vector { 0.0, 1.0, 0.0, 1.0 }));
}

// Runs the button's drawing into a recording and returns what was drawn. The scope makes the
// context current just for this call, and drawRect is called directly, so no display pass is
// needed and the button's state stays as the test left it.
std::vector<RecordingContext::Operation> drawn(NVYosemiteButton& button)
{
    RecordingContext context;
    GraphicsContext::CurrentScope scope(context);
    button.drawRect(button.bounds());
    return context.operations();
}

TEST_F(RoundedButtonTest, TheBezelCastsItsShadowFromTheFillAndStrokesWithoutIt)
{
    auto button = load("cellClass=\"NVNormalYosemiteButton\"");
    auto cell = std::dynamic_pointer_cast<NVYosemiteButtonCell>(button->cell());
    ASSERT_TRUE(cell->shadow());
    EXPECT_EQ(cell->shadow()->blurRadius, 1.0);
    EXPECT_EQ(cell->shadow()->offset, (Size { 0, -1 }));
    EXPECT_EQ(cell->shadow()->color->components(), (std::vector { 0.0, static_cast<double>(0.3f) }));

    auto idle = drawn(*button);
    ASSERT_EQ(idle.size(), 7u);
    std::vector<Kind> kinds;
    for (auto& op : idle)
        kinds.push_back(op.kind);
    // The inner save and restore enclose only the fill. That is what takes the shadow off again
    // before the stroke, which would otherwise cast one of its own. The title comes after the
    // outer restore.
    EXPECT_EQ(kinds, (std::vector { Kind::Save, Kind::Save, Kind::FillPath, Kind::Restore, Kind::StrokePath, Kind::Restore, Kind::Text }));
    // The bounds are 80 by 30, drawn in by 1.5 on each side: 80 - 3 = 77 and 30 - 3 = 27. A cell
    // without a shadow draws in by only 0.5.
    auto path = BezierPath::roundedRect(makeRect(1.5, 1.5, 77, 27), 3, 3);
    EXPECT_EQ(idle[2].path, path);
    EXPECT_EQ(idle[2].state.shadow, cell->shadow());
    EXPECT_TRUE(idle[2].state.fillColor->isEqual(*Color::calibratedWhite(1, 1)));
    EXPECT_EQ(idle[4].path, path);
    EXPECT_FALSE(idle[4].state.shadow);
    EXPECT_EQ(idle[4].path.lineWidth(), 1.0);
    EXPECT_TRUE(idle[4].state.strokeColor->isEqual(*Color::deviceRGB(0.7725, 0.7725, 0.7725, 1)));
    EXPECT_TRUE(idle[6].attributes.foregroundColor->isEqual(*Color::calibratedWhite(static_cast<double>(0.15f), 1)));

    send(EventType::LeftMouseDown, { 30, 30 });
    auto pressed = drawn(*button);
    // One operation more than at rest: the gradient goes over the plain fill at index 3, so
    // everything after it moves up by one, the stroke from 4 to 5 and the title from 6 to 7.
    ASSERT_EQ(pressed.size(), 8u);
    EXPECT_EQ(pressed[3].kind, Kind::GradientInPath);
    EXPECT_EQ(pressed[3].angle, 90);
    EXPECT_EQ(pressed[3].path, path);
    // The gradient replaces nothing; the white fill below it is still drawn, as it is the fill
    // that casts the shadow.
    EXPECT_EQ(componentsOf(pressed[3].gradient), (std::vector { 0.4118, 0.698, 0.9922, 1.0, 0.0, 0.4784, 1.0, 1.0 }));
    EXPECT_TRUE(pressed[5].state.strokeColor->isEqual(*Color::deviceRGB(0.1137, 0.451, 0.9961, 0.5)));
    EXPECT_TRUE(pressed[7].attributes.foregroundColor->isEqual(*Color::calibratedWhite(1, 1)));
}

TEST_F(RoundedButtonTest, ACellMadeInCodeHasNoShadowAndAStateWithoutAFillStillFills)
{
    auto button = std::make_shared<NVYosemiteButton>(makeRect(0, 0, 80, 30));
    // This cell does not come from an interface file, and here it has no shadow, unlike the loaded
    // one in the test above.
    auto cell = std::make_shared<NVGreenYosemiteButtonCell>();
    button->setCell(cell);
    auto ops = drawn(*button);
    ASSERT_GE(ops.size(), 4u);
    EXPECT_EQ(ops[2].kind, Kind::FillPath);
    // With no shadow the path is drawn in by half a point on each side, 80 - 1 = 79 and 30 - 1 =
    // 29, which keeps the one-point line inside the bounds.
    EXPECT_EQ(ops[2].path, BezierPath::roundedRect(makeRect(0.5, 0.5, 79, 29), 3, 3));
    EXPECT_FALSE(ops[2].state.shadow);
    // The green cell answers no background colour, and white is used in its place before the
    // gradient is drawn.
    EXPECT_TRUE(ops[2].state.fillColor->isEqual(*Color::calibratedWhite(1, 1)));
    EXPECT_EQ(ops[3].kind, Kind::GradientInPath);
}

TEST_F(RoundedButtonTest, TheTitleRectangleIgnoresTheFramesY)
{
    NVNormalYosemiteButton cell;
    cell.setTitle("Okay");
    double th = cell.font().sizeOfText("Okay").height;
    for (double y : { 0.0, 7.0 }) {
        SCOPED_TRACE(y);
        Rect title = cell.titleRectForFrame(makeRect(5, y, 80, 31));
        // With a text 16 high the result is floor(15.5 - 8) - 1 = 6 for both values of y. If the
        // frame's y were added, the second round would give 13. The x and the size of the frame
        // pass through unchanged.
        EXPECT_EQ(title, makeRect(5, std::floor(31 / 2.0 - th / 2) - 1, 80, 31));
    }
    auto button = load("cellClass=\"NVNormalYosemiteButton\"");
    auto ops = drawn(*button);
    // The button is 30 high, hence the 15. The height measured for "Okay" is used for "Go" as
    // well, because it depends on the font and not on the letters.
    EXPECT_EQ(ops.back().origin.y, std::floor(15 - th / 2) - 1);
    EXPECT_EQ(ops.back().origin.x, (80 - button->font().sizeOfText("Go").width) / 2);
}

}
