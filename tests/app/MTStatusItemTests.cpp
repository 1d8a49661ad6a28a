/*
 * Tests the status item without launching the program, once with a status bar button and once with
 * a view that draws itself. The fixture provides a drawing context, a menu and a delegate; a test
 * calls make(), changes the item or the engine's flag and reads the icon after a display pass.
 * Button mode reads the button's image, view mode works the icon out from the recorded drawing. A
 * click on the item ends in the handler set by onMenu(), which notes what is shown while the menu
 * is open.
 */
#include "../support/TestSupport.h"

#include <app/XSStatusItem.h>

#include <core/NVDuskWarden.h>

#include <kit/NVTimer.h>

#include <platform/ui/Backend.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/System.h>
#include <platform/ui/Window.h>
#include <platform/graphics/FontMetricsProvider.h>
#include <platform/graphics/RecordingContext.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>
#include <platform/ui/StatusBar.h>
#include <platform/ui/StatusBarButton.h>

namespace {

using ns::RecordingContext;

// Decides both the system profile the item is made under and where shownNow() looks for the icon.
enum class Mode { Button, View };

std::string stem(const ns::ImageRef& image)
{
    return image ? image->path().stem().string() : std::string("(none)");
}

class Delegate final : public ns::Object, public MTStatusItemDelegate {
    NS_OBJECT(Delegate, ns::Object)
public:
    // True lets the menu open; false and no value both refuse it.
    std::optional<bool> answer = true;
    std::optional<bool> menuShouldShow() override { return answer; }
};

// A status item in one display mode, its drawing recorded, with a delegate and a one-item menu.
class StatusItemTest : public dw::test::HeadlessTest {
protected:
    explicit StatusItemTest(Mode mode = Mode::Button)
        : mode(mode)
    {
        // Set before make(), since the profile decides whether the item uses a button or a view.
        ns::System::setProfile(mode == Mode::Button ? ns::System::Profile::v10_10() : ns::System::Profile::v10_9());
        menu->addItem("Quit", "", "");
        // Added before make(), so the change of length during creation is counted too.
        lengthObserver = ns::NotificationCenter::defaultCenter().addObserver(MTStatusItem::LengthDidChangeNotification, nullptr, [this](const ns::Notification& n) {
            ++lengthNotices;
            // During creation item is still null, as make() has not returned yet; the notice is
            // then compared with itself and passes.
            EXPECT_EQ(n.object, item ? item->statusItem() : n.object);
        });
    }
    // The observer captures this, so it must not outlive the fixture.
    ~StatusItemTest() override { ns::NotificationCenter::defaultCenter().removeObserver(lengthObserver); }

    // A separate step, so that a test can set the engine's flag or the dark appearance before the
    // item exists.
    void make()
    {
        item = XSStatusItem::make();
        ASSERT_TRUE(item);
        item->setDelegate(delegate);
        item->setContextMenu(menu);
    }
    // Runs the loop (and so its display pass); answers the icon shown after it.
    std::string shown()
    {
        ns::RunLoop::main().runFor(0);
        return shownNow();
    }
    std::string shownNow() const
    {
        if (mode == Mode::Button)
            return stem(item->statusItem()->button()->image());
        // What the last drawing of the window drew: it begins by filling the clear background.
        auto drawings = recorder.drawings();
        std::string image = "(none)";
        // The record may hold several drawings. A clear fill starts a new one and resets the
        // result, so a last drawing without an image gives "(none)" and not an older icon.
        for (const auto& op : drawings) {
            if (op.kind == RecordingContext::Kind::FillRect && op.state.fillColor && op.state.fillColor->alphaComponent() == 0)
                image = "(none)";
            else if (op.kind == RecordingContext::Kind::Image)
                image = stem(op.image);
        }
        return image;
    }
    // The menu's user: what the icon showed while the menu was open (after a display pass).
    void onMenu(std::function<void()> whileOpen = {})
    {
        ns::HeadlessBackend::active()->setMenuHandler([this, whileOpen](ns::Menu&, ns::Point) -> std::shared_ptr<ns::MenuItem> {
            ++menusShown;
            // The loop runs in the mode of an open menu, so the display pass must work in that
            // mode for the active icon to show.
            ns::RunLoop::main().runFor(0, ns::RunLoopMode::EventTracking);
            iconWhileOpen = shownNow();
            highlightedWhileOpen = highlighted();
            if (whileOpen)
                whileOpen();
            return nullptr;
        });
    }
    // Looks for a rectangle filled with an alpha above 0; the clear background does not count. It
    // searches the whole record, so older drawings must be cleared before testing that the
    // highlight is gone.
    bool highlighted() const
    {
        auto drawings = recorder.drawings();
        return std::any_of(drawings.begin(), drawings.end(), [](const auto& op) {
            return op.kind == RecordingContext::Kind::FillRect && op.state.fillColor && op.state.fillColor->alphaComponent() > 0;
        });
    }

    Mode mode;
    RecordingContext recorder;
    // Declared after recorder, so that it is destroyed first and the context it made current is
    // still there.
    ns::GraphicsContext::CurrentScope scope { recorder };
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<ns::Menu> menu = std::make_shared<ns::Menu>();
    std::shared_ptr<XSStatusItem> item;
    ns::NotificationCenter::Token lengthObserver;
    int lengthNotices = 0;
    int menusShown = 0;
    std::string iconWhileOpen;
    bool highlightedWhileOpen = false;
};

class StatusItemInBothModes : public StatusItemTest, public ::testing::WithParamInterface<Mode> {
protected:
    StatusItemInBothModes() : StatusItemTest(GetParam()) { }
};

INSTANTIATE_TEST_SUITE_P(Modes, StatusItemInBothModes, ::testing::Values(Mode::Button, Mode::View), [](const auto& info) { return info.param == Mode::Button ? "Button" : "View"; });

TEST_P(StatusItemInBothModes, CreationSetsTheLengthOnceAndTheFirstIconFollowsTheFlagPushedAfterIt)
{
    make();
    EXPECT_EQ(item->shouldUseStatusButton(), mode == Mode::Button);
    EXPECT_EQ(item->statusItem()->length(), 24.0);
    EXPECT_EQ(lengthNotices, 1) << "from the variable length to 24, once";
    // The launch hands the engine its flag without a change notice, after the item exists.
    NVDuskWarden::sharedInstance()->setEnabled(true, true);
    EXPECT_EQ(shown(), "icon-statusitem-normal");
    ASSERT_TRUE(item->imageDrawingRect());
    // (24 − 18) / 2 = 3 across and (22 − 18) / 2 = 2 down.
    EXPECT_EQ(*item->imageDrawingRect(), ns::makeRect(3, 2, 18, 18)) << "centred in 24 × 22";
    if (mode == Mode::Button) {
        EXPECT_TRUE(item->statusItem()->button()->image()->isTemplate());
        EXPECT_EQ(item->window(), item->statusItem()->window());
    }
}

TEST_P(StatusItemInBothModes, AClickMarksTheItemActiveWhileTheMenuIsOpen)
{
    const struct {
        bool enabled;
        const char* open;
        const char* closed;
    } cases[] = {
        { true, "icon-statusitem-active", "icon-statusitem-normal" },
        { false, "icon-statusitem-active-disabled", "icon-statusitem-normal-disabled" },
    };
    make();
    onMenu();
    for (const auto& c : cases) {
        NVDuskWarden::sharedInstance()->setEnabled(c.enabled, true);
        shown();
        item->statusItem()->performClick(false);
        EXPECT_EQ(iconWhileOpen, c.open);
        EXPECT_EQ(highlightedWhileOpen, mode == Mode::View) << "the highlighted background";
        EXPECT_FALSE(item->isActive()) << "menuDidClose clears the mark";
        // The highlight drawn with the menu open is still in the record and would be found again.
        // With the record empty, view mode also shows that closing the menu asks for a new
        // drawing.
        recorder.clear();
        EXPECT_EQ(shown(), c.closed);
        EXPECT_FALSE(highlighted());
    }
    EXPECT_EQ(menusShown, 2);
}

TEST_P(StatusItemInBothModes, ARefusedClickOpensNoMenuAndLeavesNoMark)
{
    NVDuskWarden::sharedInstance()->setEnabled(true, true);
    make();
    onMenu();
    shown();
    // A missing answer has to count as a refusal just like false; an item with no delegate at all,
    // tested after the loop, opens nothing either.
    for (std::optional<bool> answer : { std::optional<bool>(false), std::optional<bool>() }) {
        delegate->answer = answer;
        item->statusItem()->performClick(true);
        EXPECT_FALSE(item->isActive());
        EXPECT_EQ(item->iconState() & MTStatusItem::IconStateActive, 0);
        EXPECT_EQ(shown(), "icon-statusitem-normal");
    }
    item->setDelegate(nullptr);
    item->statusItem()->performClick(false);
    EXPECT_FALSE(item->isActive());
    EXPECT_EQ(menusShown, 0);
}

TEST_P(StatusItemInBothModes, TheDarkIconOnlyWhereTheSystemHasTheVibrantDarkName)
{
    // Button mode runs with the 10.10 profile, which has the dark appearance. With 10.9 the same
    // preference must leave the light icons in use.
    bool darkExists = mode == Mode::Button;
    ns::HeadlessBackend::active()->setPrefersDarkAppearance(true);
    make();
    const struct {
        bool enabled;
        const char* dark;
        const char* light;
    } cases[] = {
        { true, "icon-statusitem-normal-dark", "icon-statusitem-normal" },
        { false, "icon-statusitem-normal-disabled-dark", "icon-statusitem-normal-disabled" },
    };
    for (const auto& c : cases) {
        NVDuskWarden::sharedInstance()->setEnabled(c.enabled, true);
        // The flag was changed without a notice, so setting the state to its present value serves
        // to ask for a redisplay.
        item->setIconState(item->iconState());
        EXPECT_EQ(shown(), darkExists ? c.dark : c.light);
    }
    NVDuskWarden::sharedInstance()->setEnabled(true, true);
    item->setActive(true);
    EXPECT_EQ(shown(), "icon-statusitem-active") << "the active icon has no dark variant";
}

TEST_P(StatusItemInBothModes, ChangesInOneCallbackAreShownOnceAtTheNextPass)
{
    make();
    shown();
    recorder.clear();
    // Makes the changes in one callback of the loop, so that no display pass can come between
    // them.
    ns::RunLoop::main().async([this] {
        item->setIconState(MTStatusItem::IconStateActive);
        item->setIconColor(0);
        item->setIconState(MTStatusItem::IconStateActive);
        // The button still holds the image of the earlier pass, while the view's record was
        // cleared and has nothing in it yet.
        EXPECT_EQ(shownNow(), mode == Mode::Button ? "icon-statusitem-normal-disabled" : "(none)") << "nothing until the pass";
    });
    EXPECT_EQ(shown(), "icon-statusitem-active-disabled");
    auto drawings = recorder.drawings();
    auto images = std::count_if(drawings.begin(), drawings.end(), [](auto& op) { return op.kind == RecordingContext::Kind::Image; });
    EXPECT_EQ(images, 1) << "one drawing";
}

TEST_P(StatusItemInBothModes, AStateWithoutAnImageShowsNoneAndIsLookedUpAgain)
{
    make();
    shown();
    // No image exists for this colour. The empty result must not stick: going back to 0 has to
    // find the disabled icon again.
    item->setIconColor(3);
    EXPECT_EQ(shown(), "(none)");
    EXPECT_FALSE(item->currentImage());
    item->setIconColor(0);
    EXPECT_EQ(shown(), "icon-statusitem-normal-disabled");
    item->setIconVisible(false);
    EXPECT_EQ(shown(), "icon-statusitem-normal-disabled") << "the setter asks for no redisplay";
    // The state does not change, but this setter asks for a redisplay, and the pass then takes the
    // earlier setIconVisible(false) into account.
    item->setIconState(item->iconState());
    EXPECT_EQ(shown(), "(none)");
}

using ButtonModeTest = StatusItemTest;

TEST_F(ButtonModeTest, TheMonitorTakesOnlyPlainClicksOnTheButton)
{
    make();
    onMenu();
    auto other = ns::Window::make(ns::makeRect(0, 0, 100, 100), ns::WindowStyleMaskBorderless, ns::BackingStoreType::Buffered, false);
    auto buttonWindow = item->window();
    // passes tells whether the monitor hands the event on, menus how many menus it opened. A click
    // it takes opens one and goes no further; one that it hands on opens none.
    const struct {
        const char* what;
        ns::Event event;
        bool passes;
        int menus;
    } cases[] = {
        { "left press", ns::Event::mouse(ns::EventType::LeftMouseDown, { 5, 5 }, buttonWindow), false, 1 },
        { "right release", ns::Event::mouse(ns::EventType::RightMouseUp, { 5, 5 }, buttonWindow), false, 1 },
        { "command-click", ns::Event::mouse(ns::EventType::LeftMouseDown, { 5, 5 }, buttonWindow, ns::EventModifierFlagCommand), true, 0 },
        { "press in another window", ns::Event::mouse(ns::EventType::LeftMouseDown, { 5, 5 }, other), true, 0 },
    };
    for (const auto& c : cases) {
        menusShown = 0;
        auto passed = item->shouldHandleStatusItemClick(c.event);
        EXPECT_EQ(passed.has_value(), c.passes) << c.what;
        EXPECT_EQ(menusShown, c.menus) << c.what;
    }
    menusShown = 0;
    // Sent through the application, not straight to the item as in the cases above.
    ns::Application::sharedApplication()->sendEvent(ns::Event::mouse(ns::EventType::RightMouseDown, { 5, 5 }, buttonWindow));
    EXPECT_EQ(menusShown, 0) << "the right button acts on its release";
    item->statusItem()->performClick(true);
    EXPECT_EQ(menusShown, 1);
}

// Text 10 wide a character, 13 high.
class FixedMetrics final : public ns::FontMetricsProvider {
public:
    // 10 + 3 + 0 makes the height of 13 that the badge's rectangle has below.
    ns::FontMetrics metricsOf(const ns::Font&) const override { return { 10, 3, 0 }; }
    double widthOf(const std::string& text, const ns::Font&) const override { return 10.0 * double(text.size()); }
};

TEST_P(StatusItemInBothModes, ABadgeSitsRightOfTheImageAndWidensTheItem)
{
    ns::FontMetricsProvider::install(std::make_shared<FixedMetrics>());
    make();
    shown();
    // Drops the notice from creation, so that the count below belongs to the badge.
    lengthNotices = 0;
    item->setBadge("7");
    ASSERT_TRUE(item->badgeDrawingRect());
    // The image ends at 3 + 18 = 21 and the badge begins 3 further on, at 24. One character is 10
    // wide, so it ends at 34, and 6 more give the length of 40.
    EXPECT_EQ(*item->badgeDrawingRect(), ns::makeRect(24, 6, 10, 13));
    EXPECT_EQ(*item->imageDrawingRect(), ns::makeRect(3, 2, 18, 18));
    EXPECT_EQ(item->statusItem()->length(), 40.0);
    EXPECT_EQ(lengthNotices, 1);
    shown();
    item->setBadge("7");
    EXPECT_EQ(lengthNotices, 1) << "the same length is not announced";
    EXPECT_TRUE(item->needsDisplay()) << "but a redisplay is asked for";
    item->setBadge(std::string());
    EXPECT_FALSE(item->badgeDrawingRect());
    EXPECT_EQ(item->statusItem()->length(), 24.0);
    // The provider is installed for the whole process; left in place it would give later tests
    // these fixed widths.
    ns::FontMetricsProvider::install(nullptr);
}

TEST_F(ButtonModeTest, BlinkingAlternatesEveryPointEightSecondsAndHoldsWhileActive)
{
    NVDuskWarden::sharedInstance()->setEnabled(true, true);
    make();
    // Stopping before any start must do no harm and leave both blinking bits clear.
    item->stopBlinking();
    EXPECT_EQ(item->iconState() & (MTStatusItem::IconStateBlinking | MTStatusItem::IconStateBlinkPhase), 0) << "without a timer, only the bits";
    item->startBlinking();
    // Kept to show that a second start reuses this timer, and that it no longer runs after the
    // item has let go of it.
    auto timer = item->blinkTimer();
    item->startBlinking();
    ASSERT_TRUE(timer);
    EXPECT_EQ(item->blinkTimer(), timer) << "no second timer";
    // 0.8 stored as a float and widened to double, hence the digits after it.
    EXPECT_EQ(timer->interval(), 0.800000011920929);
    EXPECT_EQ(shown(), "icon-statusitem-normal");
    // 0.81 s is just past the first tick at 0.8. The next 0.8 s ends at 1.61, just past the second
    // tick at 1.6, so each run flips the icon once.
    ns::RunLoop::main().runFor(0.81);
    EXPECT_EQ(shownNow(), "icon-statusitem-active");
    ns::RunLoop::main().runFor(0.8);
    EXPECT_EQ(shownNow(), "icon-statusitem-normal");
    item->setActive(true);
    auto phase = item->iconState() & MTStatusItem::IconStateBlinkPhase;
    ns::RunLoop::main().runFor(1.6);
    EXPECT_EQ(item->iconState() & MTStatusItem::IconStateBlinkPhase, phase) << "holds still while the menu is open";
    item->setActive(false);
    // The runs add up to 1.61 + 1.6 + 0.8 = 4.01 s, and this last one crosses a single tick, at
    // 4.0 s. The phase flips once and must differ.
    ns::RunLoop::main().runFor(0.8);
    EXPECT_NE(item->iconState() & MTStatusItem::IconStateBlinkPhase, phase);
    item->stopBlinking();
    EXPECT_FALSE(item->blinkTimer());
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(item->iconState() & (MTStatusItem::IconStateBlinking | MTStatusItem::IconStateBlinkPhase), 0);
    EXPECT_EQ(shown(), "icon-statusitem-normal");
}

TEST_P(StatusItemInBothModes, ToggleActiveShowsTheActiveIconWithoutTheHighlight)
{
    make();
    // Changes the icon without marking the item active, so the view draws no highlight, unlike
    // after a click. The engine's flag is off here, hence the disabled form of the icon.
    item->toggleActive();
    EXPECT_EQ(shown(), "icon-statusitem-active-disabled");
    EXPECT_FALSE(item->isActive());
    EXPECT_FALSE(highlighted());
}

}
