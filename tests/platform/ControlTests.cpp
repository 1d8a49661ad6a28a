/*
 * Drives buttons, text fields and an image view in a headless window and checks where actions go,
 * how clicks change state, and what is loaded and drawn. Mouse input goes in through the
 * application's sendEvent, so it passes through the window before it reaches a control. What comes
 * out is read from the control's state, from an ActionLog standing in as target, or from the
 * drawings of a recording context. The fixture's button covers 10 to 90 across and 10 to 40 up,
 * and the click points are chosen against that.
 */
#include "../support/TestSupport.h"

#include <platform/ui/Window.h>
#include <platform/graphics/RecordingContext.h>
#include <platform/ui/Accessibility.h>
#include <platform/ui/Application.h>
#include <platform/ui/Button.h>
#include <platform/ui/Event.h>
#include <platform/ui/ImageView.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/TextField.h>

using namespace ns;

namespace {

// A responder that answers the actions it is told to and records who sent them.
class ActionLog final : public Responder {
    NS_OBJECT(ActionLog, Responder)
public:
    std::vector<std::string> seen;
    // Registers a handler under the action's name, after which this object counts as answering it.
    // Each call adds a line such as "press: from Button", or just the action when there is no
    // sender. An action not registered here is not answered, which the routing tests use.
    void answer(const std::string& action)
    {
        registerAction(action, [this, action](const std::shared_ptr<Object>& sender) {
            seen.push_back(action + (sender ? " from " + sender->className() : ""));
        });
    }
};

class ControlTest : public dw::test::HeadlessTest {
protected:
    std::shared_ptr<Window> window = Window::make(makeRect(0, 0, 200, 100), WindowStyleMaskTitled, BackingStoreType::Buffered, false);
    std::shared_ptr<Button> button = std::make_shared<Button>(makeRect(10, 10, 80, 30));

    void SetUp() override
    {
        window->contentView()->addSubview(button);
        // Makes the window key as well as visible, so no test begins with a click into an inactive
        // window.
        window->makeKeyAndOrderFront();
    }
    // Press and release are separate events at window coordinates, so a test can press inside a
    // control and let go somewhere else.
    void click(Point down, Point up)
    {
        Application::sharedApplication()->sendEvent(Event::mouse(EventType::LeftMouseDown, down, window));
        Application::sharedApplication()->sendEvent(Event::mouse(EventType::LeftMouseUp, up, window));
    }
};

TEST_F(ControlTest, AnActionGoesToItsTargetOrUpTheResponderChain)
{
    auto target = std::make_shared<ActionLog>();
    target->answer("press:");
    button->setAction("press:");
    button->setTarget(target);
    EXPECT_TRUE(button->sendAction("press:", target));
    EXPECT_EQ(target->seen, std::vector<std::string> { "press: from Button" });

    // A target that does not answer takes nothing, and the chain is not asked.
    auto chain = std::make_shared<ActionLog>();
    chain->answer("other:");
    // Puts the log behind the window, the last place an action from the button gets to after its
    // superviews and the window itself.
    window->setNextResponder(chain);
    EXPECT_FALSE(button->sendAction("other:", target));
    EXPECT_TRUE(chain->seen.empty());

    // Without a target: the first in the chain that answers (the view, the window, then beyond).
    EXPECT_TRUE(button->sendAction("other:", nullptr));
    EXPECT_EQ(chain->seen, std::vector<std::string> { "other: from Button" });
    // The content view is nearer to the button than the log, so it now takes the action first. It
    // writes to the same list, and the last entry tells which of the two answered.
    window->contentView()->registerAction("other:", [&](const std::shared_ptr<Object>&) { chain->seen.push_back("content view"); });
    EXPECT_TRUE(button->sendAction("other:", nullptr));
    EXPECT_EQ(chain->seen.back(), "content view");

    // Nobody answers, or no action at all.
    EXPECT_FALSE(button->sendAction("nobody:", nullptr));
    // Without an action nothing is sent, even though a target is given.
    EXPECT_FALSE(button->sendAction("", target));
}

TEST_F(ControlTest, AClickActsOnReleaseInsideOnlyAndNotWhileDisabled)
{
    auto target = std::make_shared<ActionLog>();
    target->answer("press:");
    button->setTarget(target);
    button->setAction("press:");

    // The highlight follows the pointer while the button is held: it goes off when the drag leaves
    // for (150, 80), and a release out there sends nothing.
    Application::sharedApplication()->sendEvent(Event::mouse(EventType::LeftMouseDown, { 20, 20 }, window));
    EXPECT_TRUE(button->cell()->isHighlighted());
    Application::sharedApplication()->sendEvent(Event::mouse(EventType::LeftMouseDragged, { 150, 80 }, window));
    EXPECT_FALSE(button->cell()->isHighlighted());
    Application::sharedApplication()->sendEvent(Event::mouse(EventType::LeftMouseUp, { 150, 80 }, window));
    EXPECT_TRUE(target->seen.empty());

    // Released at another point than pressed, but (85, 35) is still inside, so it counts as a
    // click.
    click({ 20, 20 }, { 85, 35 });
    EXPECT_EQ(target->seen.size(), 1u);
    EXPECT_FALSE(button->cell()->isHighlighted());

    // While disabled, neither real events nor performClick() may act, so the count stays at 1 from
    // the click before.
    button->setEnabled(false);
    click({ 20, 20 }, { 20, 20 });
    button->performClick();
    EXPECT_EQ(target->seen.size(), 1u);
    EXPECT_FALSE(button->cell()->isHighlighted());
}

TEST_F(ControlTest, ButtonTypesChangeTheStateOnAClick)
{
    button->setButtonType(ButtonType::Switch);
    click({ 20, 20 }, { 20, 20 });
    EXPECT_EQ(button->state(), ControlStateValueOn);
    click({ 20, 20 }, { 20, 20 });
    EXPECT_EQ(button->state(), ControlStateValueOff);

    // Radio buttons with the same action turn each other off; one with another action stays.
    std::vector<std::shared_ptr<Button>> radios;
    // The three stand at x = 100, 130 and 160 and all start on, so a radio button that gets turned
    // off shows as a change. The first two share "pick:"; the third is in the same view but has an
    // action of its own.
    for (int i = 0; i < 3; ++i) {
        auto radio = std::make_shared<Button>(makeRect(100 + 30 * i, 50, 22, 22));
        radio->setButtonType(ButtonType::Radio);
        radio->setAction(i < 2 ? "pick:" : "elsewhere:");
        radio->setState(ControlStateValueOn);
        window->contentView()->addSubview(radio);
        radios.push_back(radio);
    }
    // Hits the first radio button. It stays on, unlike a switch, which would go off.
    click({ 105, 55 }, { 105, 55 });
    EXPECT_EQ(radios[0]->state(), ControlStateValueOn);
    EXPECT_EQ(radios[1]->state(), ControlStateValueOff);
    EXPECT_EQ(radios[2]->state(), ControlStateValueOn);
    EXPECT_EQ(button->state(), ControlStateValueOff);
}

TEST_F(ControlTest, AccessibilityPressesAndOverridesTheTitle)
{
    button->setTitle("Okay");
    EXPECT_FALSE(button->accessibilityIsIgnored());
    EXPECT_EQ(button->accessibilityActionNames(), std::vector<std::string> { AccessibilityPressAction });
    EXPECT_EQ(button->accessibilityAttributeValue(AccessibilityTitleAttribute), "Okay");
    // The override hides the title from accessibility only while it is set; passing nullopt brings
    // the button's own title back.
    button->accessibilitySetOverrideValue("Confirm", AccessibilityTitleAttribute);
    EXPECT_EQ(button->accessibilityAttributeValue(AccessibilityTitleAttribute), "Confirm");
    button->accessibilitySetOverrideValue(std::nullopt, AccessibilityTitleAttribute);
    EXPECT_EQ(button->accessibilityAttributeValue(AccessibilityTitleAttribute), "Okay");

    // An accessibility press has to do what a click does, here turn the state on.
    button->setButtonType(ButtonType::PushOnPushOff);
    EXPECT_TRUE(button->accessibilityPerformAction(AccessibilityPressAction));
    EXPECT_EQ(button->state(), ControlStateValueOn);
    // Actions that were not offered are refused, and a plain view offers no press.
    EXPECT_FALSE(button->accessibilityPerformAction("AXShowMenu"));
    EXPECT_FALSE(window->contentView()->accessibilityPerformAction(AccessibilityPressAction));
}

TEST_F(ControlTest, ControlsLoadFromInterfaceFilesWithTheirCellsAndActions)
{
    auto owner = std::make_shared<ActionLog>();
    owner->answer("go:");
    // The loader reports a cell class it does not know on stderr; the text is captured so that it
    // can be checked at the end.
    testing::internal::CaptureStderr();
    auto objects = InterfaceFile::loadText(R"(<interface>
        <View frame="0 0 200 100">
          <Button frame="0 0 80 30" title="Go" state="mixed" tag="7" enabled="NO" bordered="NO" buttonType="radio" action="go:"/>
          <TextField frame="0 40 80 20" stringValue="Hi" textColor="1 0 0 1" drawsBackground="YES" backgroundStyle="1" fontSize="11"/>
          <ImageView frame="0 70 20 20" imageScaling="1"/>
          <Button cellClass="NoSuchCell"/>
        </View></interface>)", "Controls.nib", owner);
    std::string logged = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(objects);
    // The subviews are in the order of the file, so the indexes below depend on the order of the
    // elements above.
    auto root = std::dynamic_pointer_cast<View>(objects->front());
    auto loaded = std::dynamic_pointer_cast<Button>(root->subviews()[0]);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->title(), "Go");
    EXPECT_EQ(loaded->state(), ControlStateValueMixed);
    EXPECT_EQ(loaded->tag(), 7);
    EXPECT_FALSE(loaded->isEnabled());
    EXPECT_FALSE(loaded->buttonCell()->isBordered());
    EXPECT_EQ(loaded->buttonType(), ButtonType::Radio);
    // The file names an action but no target, so the file's owner becomes the target.
    EXPECT_EQ(loaded->target(), owner);
    // The file disables the button, and performClick() does nothing on a disabled one.
    loaded->setEnabled(true);
    loaded->performClick();
    EXPECT_EQ(owner->seen, std::vector<std::string> { "go: from Button" });

    auto field = std::dynamic_pointer_cast<TextField>(root->subviews()[1]);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->stringValue(), "Hi");
    // The file gives the style as a bare number, so the enum's values are part of the file format;
    // the same holds for the image scaling below.
    EXPECT_EQ(field->backgroundStyle(), BackgroundStyle::Emphasized);
    EXPECT_EQ(field->font().pointSize, 11);
    EXPECT_TRUE(field->drawsBackground());
    auto image = std::dynamic_pointer_cast<ImageView>(root->subviews()[2]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageScaling(), ImageScaling::AxesIndependently);
    // The unknown class is logged by its attribute, and the rest of the file still loads.
    EXPECT_NE(logged.find("\"cellClass\""), std::string::npos) << logged;
}

TEST_F(ControlTest, ATextFieldDrawsItsBackgroundOnlyWhenAskedThenItsText)
{
    auto field = std::make_shared<TextField>(makeRect(0, 0, 100, 20));
    field->setStringValue("Row");
    field->setTextColor(Color::deviceRGB(1, 0, 0, 1));
    field->setBackgroundColor(Color::calibratedWhite(0.9, 1));
    // Each call draws into a new context that is current only for the length of the call. The
    // drawings are returned as a copy, so they outlive it.
    auto drawn = [&] {
        RecordingContext context;
        GraphicsContext::CurrentScope scope(context);
        field->display();
        return context.drawings();
    };
    // A background color alone draws nothing: the text is the only drawing until drawsBackground
    // is turned on.
    auto plain = drawn();
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].text, "Row");
    EXPECT_TRUE(plain[0].attributes.foregroundColor->isEqual(*Color::deviceRGB(1, 0, 0, 1)));

    field->setDrawsBackground(true);
    auto filled = drawn();
    ASSERT_EQ(filled.size(), 2u);
    // The fill must come first, or it would cover the text.
    EXPECT_EQ(filled[0].kind, RecordingContext::Kind::FillRect);
    EXPECT_EQ(filled[0].rect, makeRect(0, 0, 100, 20));
    EXPECT_EQ(filled[1].kind, RecordingContext::Kind::Text);
}


}
