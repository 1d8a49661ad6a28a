/*
 * Drives a window loaded from interface text with synthetic key and mouse events and checks where
 * the focus goes, which actions fire and how the focus ring is drawn. Events enter through the
 * shared application, addressed to the window, so they take the whole dispatch path. The owner
 * logs the actions and close requests it hears, and the fixture turns the first responder into a
 * short name to compare. Each test starts with a freshly loaded window that has no control
 * focused.
 */
#include "../support/TestSupport.h"

#include <platform/ui/Window.h>
#include <platform/graphics/RecordingContext.h>
#include <platform/ui/Application.h>
#include <platform/ui/Box.h>
#include <platform/ui/Button.h>
#include <platform/ui/ControlStyle.h>
#include <platform/ui/FrameView.h>
#include <platform/ui/Event.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/KeyCode.h>
#include <platform/ui/Slider.h>
#include <platform/ui/TextField.h>

#include <gtest/gtest.h>

using namespace ns;

namespace {

// The file's owner: it keeps the window and hears the buttons and the cancel.
class Owner final : public Responder, public WindowDelegate {
    NS_MAKEABLE_OBJECT(Owner, Responder)
public:
    std::shared_ptr<Window> window;
    std::vector<std::string> heard;
    // The answer to a close request, which a test can change between two key presses.
    bool mayClose = true;
    Owner()
    {
        for (const char* action : { "pressed:", "cancelOperation:" })
            registerAction(action, [this, action](const std::shared_ptr<Object>& sender) {
                // The button's title is added to the action's name, so the log tells which one
                // sent it: "pressed:Left". Other senders leave the bare action.
                auto button = std::dynamic_pointer_cast<Button>(sender);
                heard.push_back(std::string(action) + (button ? button->title() : ""));
            });
    }
    bool setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object) override
    {
        if (name == "window") {
            window = std::dynamic_pointer_cast<Window>(object);
            // An object that is not a window is refused, which leaves the loader to report the
            // outlet.
            return window != nullptr;
        }
        return Responder::setInterfaceReference(name, object);
    }
    bool windowShouldClose(Window&) override
    {
        heard.push_back("should close");
        return mayClose;
    }
};

// Two rows of buttons (the right one a little lower, as a switch beside a label sits), a box
// below, and views the loop skips: a label, a hidden button, a disabled one.
constexpr const char* kFile = R"(<?xml version="1.0"?>
<interface>
  <Window outlet="window" styleMask="3" contentRect="0 0 300 200" title="Focus" defaultButton="#ok">
    <Button title="Right" action="pressed:" frame="200 150 80 28"/>
    <Button title="Left" action="pressed:" frame="20 154 80 20"/>
    <TextField frame="20 120 100 20" stringValue="A label"/>
    <Button title="Hidden" action="pressed:" hidden="true" frame="120 120 60 20"/>
    <Button title="Disabled" action="pressed:" enabled="false" frame="200 120 60 20"/>
    <Box title="Group" frame="10 40 280 70">
      <Slider frame="10 10 120 20"/>
      <Button title="In box" action="pressed:" frame="150 10 80 20"/>
    </Box>
    <Button id="ok" title="OK" action="pressed:" frame="200 8 80 24"/>
  </Window>
</interface>)";

class KeyboardFocusTest : public dw::test::HeadlessTest {
protected:
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::optional<InterfaceFile::Objects> objects;
    std::shared_ptr<Window> window;

    // Runs once with the default file from SetUp; a test may call it again with its own text, and
    // both window pointers then name the new window.
    void load(const std::string& text = kFile)
    {
        owner->setNextResponder(nullptr);
        objects = InterfaceFile::loadText(text, "Focus.nib", owner);
        ASSERT_TRUE(objects && owner->window);
        window = owner->window;
        window->setDelegate(owner);
        // Puts the owner behind the window in the responder chain, so that what the window leaves
        // unhandled can reach it.
        window->setNextResponder(owner);
        // The window has to be the key window for the focus ring to be drawn.
        window->makeKeyAndOrderFront();
    }
    void SetUp() override { load(); }

    void key(unsigned short code, unsigned flags = 0, std::string characters = "")
    {
        Application::sharedApplication()->sendEvent(Event::key(EventType::KeyDown, std::move(characters), code, window, flags));
    }
    // What has the focus: a button's title, "slider", or "window" for none.
    std::string focused() const
    {
        auto responder = window->firstResponder();
        if (auto button = std::dynamic_pointer_cast<Button>(responder))
            return button->title();
        if (std::dynamic_pointer_cast<Slider>(responder))
            return "slider";
        return responder == window ? "window" : responder->className();
    }
    // Searches the key loop, so a hidden or disabled button is not found. A test that disables one
    // must fetch it first.
    std::shared_ptr<Button> button(const std::string& title) const
    {
        for (auto& view : window->keyViewLoop())
            if (auto b = std::dynamic_pointer_cast<Button>(view); b && b->title() == title)
                return b;
        return nullptr;
    }
};

TEST_F(KeyboardFocusTest, TabWalksEveryShownEnabledControlInReadingOrderAndShiftTabWalksBack)
{
    EXPECT_EQ(focused(), "window");
    std::vector<std::string> forward;
    // Five controls take the focus, so the sixth Tab wraps round to the first.
    for (int i = 0; i < 6; ++i) {
        key(KeyCodeTab);
        forward.push_back(focused());
    }
    // Left stands at y 154 to 174 and Right at 150 to 178. They overlap and count as one row, so
    // Left comes first although it is later in the file.
    EXPECT_EQ(forward, (std::vector<std::string> { "Left", "Right", "slider", "In box", "OK", "Left" }));
    std::vector<std::string> back;
    for (int i = 0; i < 3; ++i) {
        key(KeyCodeTab, EventModifierFlagShift);
        back.push_back(focused());
    }
    EXPECT_EQ(back, (std::vector<std::string> { "OK", "In box", "slider" }));
    // A control disabled later drops out of the loop; disabled while focused, it still tells
    // where Tab goes on from.
    auto inBox = button("In box");
    // The focus is on the slider here, so Tab would reach this button next; disabled, it is passed
    // over.
    inBox->setEnabled(false);
    key(KeyCodeTab);
    EXPECT_EQ(focused(), "OK");
    inBox->setEnabled(true);
    window->makeFirstResponder(inBox);
    inBox->setEnabled(false);
    key(KeyCodeTab);
    EXPECT_EQ(focused(), "OK");
    window->makeFirstResponder(inBox);
    key(KeyCodeTab, EventModifierFlagShift);
    EXPECT_EQ(focused(), "slider");
}

TEST_F(KeyboardFocusTest, AnInterfaceFilesNextKeyViewComesBeforeReadingOrder)
{
    // By position alone the order would be A, B, C, D. A names C and C names B, which names
    // nothing, so the walk then goes on to D.
    load(R"(<?xml version="1.0"?>
<interface>
  <Window outlet="window" styleMask="3" contentRect="0 0 300 200" title="Order">
    <Button title="A" nextKeyView="#c" frame="10 150 60 20"/>
    <Button id="b" title="B" frame="10 100 60 20"/>
    <Button id="c" title="C" nextKeyView="#b" frame="10 50 60 20"/>
    <Button title="D" frame="10 10 60 20"/>
  </Window>
</interface>)");
    std::vector<std::string> order;
    for (auto& view : window->keyViewLoop())
        order.push_back(std::static_pointer_cast<Button>(view)->title());
    EXPECT_EQ(order, (std::vector<std::string> { "A", "C", "B", "D" }));
}

TEST_F(KeyboardFocusTest, AClickFocusesTheControlAndAClickOnALabelLeavesTheFocus)
{
    auto app = Application::sharedApplication();
    auto click = [&](double x, double y) {
        app->sendEvent(Event::mouse(EventType::LeftMouseDown, { x, y }, window));
        app->sendEvent(Event::mouse(EventType::LeftMouseUp, { x, y }, window));
    };
    // The points are in window coordinates: (240, 164) lies in Right, (40, 130) in the label and
    // (230, 130) in the disabled button.
    click(240, 164);
    EXPECT_EQ(focused(), "Right");
    click(40, 130);
    EXPECT_EQ(focused(), "Right");
    // The slider's frame is relative to the box: 10 + 10 and 40 + 10 put it at (20, 50), 120 wide
    // and 20 high.
    click(50, 60);
    EXPECT_EQ(focused(), "slider");
    click(230, 130);
    EXPECT_EQ(focused(), "slider") << "a disabled button takes no focus";
}

TEST_F(KeyboardFocusTest, SpacePressesTheFocusedButtonReturnTheDefaultOneEscapeCancelsCtrlWCloses)
{
    key(KeyCodeTab);
    key(KeyCodeSpace, 0, " ");
    // Left still has the focus, yet both Return and the keypad's Enter press the window's default
    // button, OK.
    key(KeyCodeReturn, 0, "\r");
    key(KeyCodeKeypadEnter, 0, "\x03");
    key(KeyCodeEscape, 0, "\x1b");
    // The cancel carries the focused button as its sender, hence the title after it.
    EXPECT_EQ(owner->heard, (std::vector<std::string> { "pressed:Left", "pressed:OK", "pressed:OK", "cancelOperation:Left" }));
    owner->heard.clear();
    owner->mayClose = false;
    // The characters are the control code that Ctrl gives the letter: W is 0x57, and its low five
    // bits are 0x17. The first press is refused by the delegate and the window stays.
    key(KeyCodeW, EventModifierFlagControl, "\x17");
    EXPECT_TRUE(window->isVisible());
    owner->mayClose = true;
    key(KeyCodeW, EventModifierFlagControl, "\x17");
    EXPECT_EQ(owner->heard, (std::vector<std::string> { "should close", "should close" }));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(KeyboardFocusTest, TheFocusedControlDrawsA2PointRingInTheHighlightColourOnlyInTheKeyWindow)
{
    RecordingContext context;
    // Makes the recorder the current context until the end of the test. The recorder is declared
    // first, so it outlives the scope.
    GraphicsContext::CurrentScope scope(context);
    auto ringsDrawn = [&] {
        // Emptied before each drawing, so the result holds the rings of this pass alone, told from
        // other strokes by their colour.
        context.clear();
        window->frameView()->display();
        std::vector<RecordingContext::Operation> rings;
        for (auto& op : context.drawings())
            if (op.kind == RecordingContext::Kind::StrokePath && op.state.strokeColor && op.state.strokeColor->isEqual(*controlstyle::focusRing()))
                rings.push_back(op);
        return rings;
    };
    EXPECT_TRUE(ringsDrawn().empty());
    key(KeyCodeTab);
    auto rings = ringsDrawn();
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].path.lineWidth(), View::FocusRingWidth);
    // Just outside the 80 × 20 button, in window coordinates: the middle of the ring 1 point out.
    BezierPath inWindow = rings[0].path;
    inWindow.transform(rings[0].state.transform);
    Rect around = inWindow.bounds();
    // Left begins at x 20 and is 80 by 20. One point out on every side gives x 19, width 82 and
    // height 22.
    EXPECT_NEAR(around.minX(), 19, 1e-9);
    EXPECT_NEAR(around.width(), 82, 1e-9);
    EXPECT_NEAR(around.height(), 22, 1e-9);
    // The moved focus marks both places for the display pass.
    window->displayIfNeeded();
    // The display pass above has emptied the dirty area, so what is found now comes from this move
    // of the focus.
    key(KeyCodeTab);
    auto dirty = window->dirtyRect();
    ASSERT_TRUE(dirty);
    // The ring's outer edge is 2 points out: 18 at Left's left side and 282 at Right's right side.
    // The dirty area must reach a point beyond both.
    EXPECT_LE(dirty->minX(), 17);
    EXPECT_GE(dirty->maxX(), 283);
    // The focus itself stays where it was; losing the key state is enough to hide the ring.
    window->resignKeyWindow();
    EXPECT_TRUE(ringsDrawn().empty());
}

}
