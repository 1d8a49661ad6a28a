/*
 * Checks the on/off switch from set-up to the last repaint of its slide, through real mouse
 * events, accessibility presses and direct state changes. The fixture puts one switch in a window
 * and collects, in a single list, both the state callback and the action the switch sends, so each
 * test can compare their order, state and time as text. A change sets the state at once, but
 * frames, saving, callback and action follow only as the run loop runs, hence the pattern of act,
 * check, run the loop, check again. Stored values are read under the key made of "Switch_" and the
 * identifier, here "Switch_hide".
 */
#include "../support/TestSupport.h"

#include <kit/DDSwitchView.h>
#include <platform/ui/AnimationContext.h>
#include <platform/ui/Backend.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/ui/Window.h>
#include <platform/graphics/RecordingContext.h>
#include <platform/ui/Accessibility.h>
#include <platform/ui/ActionCell.h>
#include <platform/ui/Application.h>
#include <platform/ui/Cursor.h>
#include <platform/ui/Event.h>
#include <platform/ui/InterfaceFile.h>

#include <set>
#include <string>
#include <vector>

using namespace ns;

namespace {

// The program's own images: container 50 × 20, background 97 × 20, handle 30 × 30. The switch is
// wider than the container so that the arithmetic on its width shows.
constexpr Rect kSwitchFrame = makeRect(20, 30, 60, 28);

// Notes, in order, what the switch's user hears of a change.
class Listener final : public Responder {
public:
    Listener()
    {
        // The state is read from the sender when the action arrives, not when the change was made,
        // so overlapping changes can both report the later state. std::to_string gives six
        // decimals, which is why tests expect text such as 0.100000.
        registerAction("switchDidChange:", [this](const std::shared_ptr<Object>& sender) {
            auto view = std::dynamic_pointer_cast<DDSwitchView>(sender);
            heard.push_back(std::string("action ") + (view && view->isOn() ? "on" : "off") + " at " + std::to_string(elapsed()));
        });
    }
    // Counted from the listener's creation unless a test moves start forward, so a second change
    // in the same test shows the sum of both slides.
    double elapsed() const { return Date::now() - start; }
    Date start = Date::now();
    std::vector<std::string> heard;
};

// One switch, made in code and set up by hand, in a 200 × 100 window. Persistence is off until a
// test turns it on, so by default the callback reports "stored nothing".
class DDSwitchViewTest : public dw::test::HeadlessTest {
protected:
    DDSwitchViewTest()
    {
        window->contentView()->addSubview(view);
        window->makeKeyAndOrderFront();
        view->setIdentifier("hide");
        // Called here because no interface file loads this switch; before it the view is off and
        // has no subviews. Target, action and callback are attached afterwards.
        view->awakeFromNib();
        view->setTarget(listener);
        view->setAction("switchDidChange:");
        // Looks up the stored value while the callback runs, which shows whether the save came
        // before it. The address check would expose a callback made for some other switch.
        view->setStateDidChangeBlock([this](DDSwitchView& sender, bool on) {
            auto stored = UserDefaults::standardUserDefaults().objectForKey("Switch_hide");
            listener->heard.push_back(std::string("callback ") + (on ? "on" : "off") + (&sender == view.get() ? "" : " from another") + ", stored "
                + (stored.isNone() ? "nothing" : stored.boolValue() ? "on" : "off"));
        });
    }

    // The default point is (50, 14) inside the switch, on the knob in its on position, which
    // covers x 53 to 83 in the window. A separate release point lets a test let go somewhere else.
    void click(Point inWindow = { 70, 44 }, std::optional<Point> releaseAt = std::nullopt)
    {
        Application::sharedApplication()->sendEvent(Event::mouse(EventType::LeftMouseDown, inWindow, window));
        Application::sharedApplication()->sendEvent(Event::mouse(EventType::LeftMouseUp, releaseAt.value_or(inWindow), window));
    }

    // Hands over the list and leaves it empty, so each check covers only what was heard since the
    // one before.
    std::vector<std::string> heard() { return std::exchange(listener->heard, {}); }

    RunLoop& loop = RunLoop::main();
    std::shared_ptr<Window> window = Window::make(makeRect(0, 0, 200, 100), WindowStyleMaskTitled, BackingStoreType::Buffered, false);
    std::shared_ptr<DDSwitchView> view = std::make_shared<DDSwitchView>(kSwitchFrame);
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(DDSwitchViewTest, SetUpBuildsTheViewsAtTheirFramesAndLeavesTheSwitchOnWithNothingSent)
{
    auto fresh = std::make_shared<DDSwitchView>(kSwitchFrame);
    EXPECT_FALSE(fresh->isOn()) << "off until set-up";
    EXPECT_TRUE(fresh->subviews().empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<ActionCell>(fresh->cell()));

    EXPECT_TRUE(view->isOn());
    ASSERT_EQ(view->subviews().size(), 3u);
    EXPECT_EQ(view->subviews()[0], view->containerView());
    EXPECT_EQ(view->subviews()[1]->frame(), makeRect(0, 0, 60, 28)) << "the container image over the whole switch";
    EXPECT_EQ(view->subviews()[2], view->handleImageView());
    // The 50 × 20 container sits 4 up in the 28 high switch, leaving 4 above it as well; the
    // corner radius of 10 is half its height, which makes the ends round.
    EXPECT_EQ(view->containerView()->frame(), makeRect(0, 4, 50, 20));
    ASSERT_TRUE(view->containerView()->layer());
    EXPECT_EQ(view->containerView()->layer()->cornerRadius(), 10.0);
    EXPECT_EQ(view->backgroundImageView()->superview(), view->containerView());

    EXPECT_EQ(view->backgroundOnFrame(), makeRect(0, 0, 97, 20));
    // The background moves 57 to the left for off while keeping its size; the container it lies in
    // stays put.
    EXPECT_EQ(view->backgroundOffFrame(), makeRect(-57, 0, 97, 20));
    // The knob overhangs by 3 at either end: on is 60 - 30 + 3 = 33, off is -3. Its travel is
    // therefore 36 points, the figure the repaint test counts with.
    EXPECT_EQ(view->handleOnFrame(), makeRect(33, -1, 30, 30));
    EXPECT_EQ(view->handleOffFrame(), makeRect(-3, -1, 30, 30));
    EXPECT_EQ(view->handleImageView()->frame(), view->handleOnFrame());
    EXPECT_EQ(view->backgroundImageView()->frame(), view->backgroundOnFrame());

    // Running the loop gives anything that set-up had queued the chance to arrive before the list
    // is found empty.
    loop.run();
    EXPECT_TRUE(heard().empty());
    EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey("Switch_hide").isNone());
}

TEST_F(DDSwitchViewTest, InterfaceFileMakesASetUpSwitchWiredToItsOwner)
{
    // The listener is passed as the file's owner and hears the action although the markup names no
    // target. No callback is set on this switch, so the action stands alone in the list.
    auto objects = InterfaceFile::loadText(R"(<?xml version="1.0"?>
<interface>
  <DDSwitchView frame="0 0 50 28" identifier="dock" action="switchDidChange:"/>
</interface>)",
        "SwitchPicture.nib", listener);
    ASSERT_TRUE(objects && objects->size() == 1u);
    auto made = std::dynamic_pointer_cast<DDSwitchView>(objects->front());
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isOn());
    // The same sum as for the fixture's switch with this one's width: 50 - 30 + 3 = 23.
    EXPECT_EQ(made->handleImageView()->frame(), makeRect(23, -1, 30, 30));
    made->setOn(false, false);
    loop.run();
    EXPECT_EQ(heard(), (std::vector<std::string> { "action off at 0.100000" }));
}

TEST_F(DDSwitchViewTest, MissingImagesCountAsZeroSized)
{
    dw::test::TempDir resources;
    // The main bundle becomes an empty folder, and only then is a new switch made, since the
    // fixture's own has already set itself up with the images.
    dw::test::useAsMainBundle(resources, {});
    auto bare = std::make_shared<DDSwitchView>(kSwitchFrame);
    bare->awakeFromNib();
    EXPECT_TRUE(bare->isOn());
    EXPECT_FALSE(bare->handleImageView()->image());
    // With a knob of width 0 the on position is 60 - 0 + 3 = 63. The vertical offsets -1 and 4 and
    // the background's -57 stay as they were, so they do not depend on the image sizes.
    EXPECT_EQ(bare->handleOnFrame(), makeRect(63, -1, 0, 0));
    EXPECT_EQ(bare->backgroundOffFrame(), makeRect(-57, 0, 0, 0));
    EXPECT_EQ(bare->containerView()->frame(), makeRect(0, 4, 0, 0));
}

TEST_F(DDSwitchViewTest, ClickStoresTheStateAtOnceThenSavesCallsBackAndSendsWhenTheSlideEnds)
{
    view->setPersistValue(true);
    click();
    EXPECT_FALSE(view->isOn()) << "the new state before anything moves";
    EXPECT_EQ(view->handleImageView()->frame(), view->handleOnFrame());
    EXPECT_TRUE(heard().empty());

    // Half of the 0.1 second slide: the knob must be strictly between its two ends, and nobody has
    // been told yet.
    loop.runFor(0.05);
    double midway = view->handleImageView()->frame().origin.x;
    EXPECT_GT(midway, -3);
    EXPECT_LT(midway, 33);
    EXPECT_TRUE(heard().empty());

    loop.run();
    EXPECT_EQ(view->handleImageView()->frame(), view->handleOffFrame());
    EXPECT_EQ(view->backgroundImageView()->frame(), view->backgroundOffFrame());
    // "stored off" inside the callback's line proves the order: save first, then callback, then
    // action.
    EXPECT_EQ(heard(), (std::vector<std::string> { "callback off, stored off", "action off at 0.100000" }));
    EXPECT_EQ(UserDefaults::standardUserDefaults().objectForKey("Switch_hide"), Value(false));

    // Released away from the switch, on the knob's image: the press still toggles it.
    click({ 30, 44 }, Point { 190, 90 });
    loop.run();
    EXPECT_TRUE(view->isOn());
    EXPECT_EQ(heard(), (std::vector<std::string> { "callback on, stored on", "action on at 0.200000" }));
}

TEST_F(DDSwitchViewTest, DisabledSwitchIgnoresClicksButNotTheAccessibilityPress)
{
    view->setEnabled(false);
    EXPECT_EQ(view->alphaValue(), 0.5);
    // The pointer is moved over the switch first, as the cursor is set by movement and not by the
    // click.
    Application::sharedApplication()->sendEvent(Event::mouse(EventType::MouseMoved, { 70, 44 }, window));
    EXPECT_EQ(Cursor::currentCursor(), Cursor::pointingHandCursor()) << "the hand also while disabled";
    click();
    loop.run();
    EXPECT_TRUE(view->isOn());
    EXPECT_TRUE(heard().empty());

    EXPECT_FALSE(view->accessibilityIsIgnored());
    EXPECT_EQ(view->accessibilityActionNames(), (std::vector<std::string> { AccessibilityPressAction }));
    EXPECT_TRUE(view->accessibilityPerformAction(AccessibilityPressAction));
    EXPECT_FALSE(view->isOn());
    EXPECT_EQ(view->accessibilityAttributeValue(AccessibilityTitleAttribute), "Switch View: On") << "the state before the press";
    loop.run();
    EXPECT_EQ(heard(), (std::vector<std::string> { "callback off, stored nothing", "action off at 0.100000" }));
    EXPECT_FALSE(view->accessibilityPerformAction("AXShowMenu"));
    EXPECT_FALSE(view->isOn());

    view->setEnabled(true);
    EXPECT_EQ(view->alphaValue(), 1.0);
    click();
    loop.run();
    EXPECT_TRUE(view->isOn());
    EXPECT_EQ(heard().size(), 2u);
}

TEST_F(DDSwitchViewTest, SilentChangesSlideOrJumpAndTellNobody)
{
    view->setPersistValue(true);
    // With the second argument left out the change is silent; passing false, as further down,
    // makes it report like a click.
    view->setOn(false);
    EXPECT_FALSE(view->isOn());
    EXPECT_EQ(view->handleImageView()->frame(), view->handleOnFrame()) << "it slides";
    loop.run();
    EXPECT_EQ(view->handleImageView()->frame(), view->handleOffFrame());

    AnimationContext::beginGrouping();
    // The duration belongs to the current group, so it has to be set between beginGrouping and
    // endGrouping and before setOn to affect this change alone.
    AnimationContext::currentContext()->setDuration(0);
    view->setOn(true);
    AnimationContext::endGrouping();
    EXPECT_EQ(view->handleImageView()->frame(), view->handleOnFrame()) << "at once inside a group of duration 0";
    EXPECT_EQ(view->backgroundImageView()->frame(), view->backgroundOnFrame());

    loop.run();
    EXPECT_TRUE(heard().empty());
    // Persistence is on, yet two silent changes have stored nothing: saving belongs to the
    // reported changes.
    EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey("Switch_hide").isNone());

    // A user's change to the state it already has still runs its course.
    listener->start = Date::now();
    view->setOn(true, false);
    loop.run();
    EXPECT_EQ(heard(), (std::vector<std::string> { "callback on, stored on", "action on at 0.100000" }));
}

// The second click comes at 0.05, while the first slide is still under way. Neither completion is
// dropped or merged: each callback carries the state of its own change, whereas the save and the
// listener read the switch's current state, already on again.
TEST_F(DDSwitchViewTest, TwoQuickChangesCompleteTwiceEachWithItsOwnState)
{
    view->setPersistValue(true);
    click();
    loop.runFor(0.05);
    click();
    EXPECT_TRUE(view->isOn());
    loop.run();
    auto said = heard();
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(said[0], "callback off, stored on") << "the first save writes the state current when it runs";
    // Only the first nine characters are compared, which leaves the time of the first action open.
    // The last one is exact: 0.05 + 0.1 = 0.15.
    EXPECT_EQ(said[1].substr(0, 9), "action on");
    EXPECT_EQ(said[2], "callback on, stored on");
    EXPECT_EQ(said[3], "action on at 0.150000");
    EXPECT_EQ(view->handleImageView()->frame(), view->handleOnFrame());
}

TEST_F(DDSwitchViewTest, PersistenceLoadsWhenTurnedOnAndKeepsTheSavedValueWhenTurnedOff)
{
    auto& defaults = UserDefaults::standardUserDefaults();
    view->setPersistValue(true);
    EXPECT_TRUE(view->isOn()) << "nothing stored: the state stays";
    view->setPersistValue(false);

    // Written while persistence is off, so the switch takes no notice until the next line turns it
    // on and loads the value.
    defaults.setBool("Switch_hide", false);
    view->setPersistValue(true);
    EXPECT_FALSE(view->isOn());
    EXPECT_EQ(view->handleImageView()->frame(), view->handleOffFrame()) << "loaded at once";
    defaults.setBool("Switch_hide", true);
    view->setPersistValue(true);
    EXPECT_FALSE(view->isOn()) << "turning on what is on loads nothing";

    view->setPersistValue(false);
    click();
    loop.run();
    EXPECT_EQ(defaults.objectForKey("Switch_hide"), Value(true)) << "off: no save, and the saved value stays";
    EXPECT_TRUE(view->isOn());
    heard();

    // Without an identifier there is no key of its own: nothing is saved or loaded.
    auto anonymous = std::make_shared<DDSwitchView>(kSwitchFrame);
    anonymous->awakeFromNib();
    // A stored false under the bare prefix would turn the switch off if it were read; the switch
    // staying on shows that it is not.
    defaults.setBool("Switch_", false);
    anonymous->setPersistValue(true);
    EXPECT_TRUE(anonymous->isOn());
    anonymous->setOn(false, false);
    loop.run();
    EXPECT_EQ(defaults.objectForKey("Switch_"), Value(false));
}

TEST_F(DDSwitchViewTest, CallbackWithoutTargetSendsNoActionUpTheChain)
{
    int chainHeard = 0;
    // The content view is the switch's superview and could answer the action, so a count of 0
    // shows that an empty target is not replaced by a search upwards.
    window->contentView()->registerAction("switchDidChange:", [&](const std::shared_ptr<Object>&) { ++chainHeard; });
    view->setTarget({});
    click();
    loop.run();
    EXPECT_EQ(heard(), (std::vector<std::string> { "callback off, stored nothing" }));
    EXPECT_EQ(chainHeard, 0);
}

// Counts the display passes that draw the switch.
class CountingBackend final : public Backend {
public:
    void waitForEvents(std::optional<Date> deadline) override { Clock::current().waitUntil(deadline); }
    std::vector<ScreenRecord> screens() const override { return {}; }
    // Draws into a recording context and counts a pass only if the drawn area overlaps the
    // switch's bounds, converted to window coordinates. Until target is set nothing is counted.
    void displayWindow(Window& window) override
    {
        RecordingContext context;
        GraphicsContext::CurrentScope scope(context);
        if (auto drawn = window.displayIfNeeded(); drawn && target && !isEmptyRect(intersectionRect(*drawn, target->convertRectToView(target->bounds(), nullptr))))
            ++repaints;
    }
    std::shared_ptr<View> target;
    int repaints = 0;
};

TEST_F(DDSwitchViewTest, SlideRepaintsNoMoreThanTheKnobsDevicePixelPositions)
{
    for (double scale : { 1.0, 2.0 }) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        auto backend = std::make_unique<CountingBackend>();
        // The reference is taken before the pointer is moved away; install then owns the backend,
        // and the counter is still reached through it.
        auto& counter = *backend;
        Backend::install(std::move(backend));
        window->setBackingScaleFactor(scale);
        counter.target = view;
        // Lets outstanding display work finish before the count is reset, so that only the slide's
        // repaints are counted.
        loop.run();
        counter.repaints = 0;

        std::set<double> positions { view->handleImageView()->frame().origin.x };
        view->setOn(!view->isOn());
        // Steps the loop by hand: run what is due, note the knob's position, then set the clock to
        // the next due date. This catches every position at which a step left the knob, and ends
        // when nothing more is scheduled.
        while (loop.nextDueDate(RunLoopMode::Default)) {
            loop.runDueItems(RunLoopMode::Default);
            positions.insert(view->handleImageView()->frame().origin.x);
            if (auto next = loop.nextDueDate(RunLoopMode::Default))
                clock->setNow(*next);
        }
        // One position for each device pixel of the 36 point travel, plus the starting one: 37 at
        // scale 1 and 73 at scale 2. The first round slides to off, the second back to on.
        EXPECT_EQ(positions.size(), std::size_t(36 * scale + 1));
        EXPECT_LE(counter.repaints, int(positions.size()));
        std::printf("scale %.0f: %d repaints, %zu knob positions\n", scale, counter.repaints, positions.size());
    }
}

}
