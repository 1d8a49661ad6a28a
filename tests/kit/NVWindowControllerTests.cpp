/*
 * Tests the window controller through subclasses that record what it calls on them: a counter for
 * the load hook and one shared log for the sheet and swipe hooks. The fixture puts an interface
 * file under each subclass's name in the main bundle, so asking a controller for its window loads
 * that file. The appearance test sets a system profile before each load, because the controller
 * decides by what the system offers. The swipe and sheet tests clear the log, drive the window,
 * then compare the whole log with an expected sequence.
 */
#include "../support/TestSupport.h"

#include <kit/NVWindowController.h>

#include <platform/foundation/System.h>
#include <platform/ui/Appearance.h>
#include <platform/ui/Application.h>

namespace {

// One log for all the controllers, and it lives as long as the process. Entries from an earlier
// case stay until someone clears them, so a test that compares the log has to clear it first.
std::vector<std::string>& hookLog()
{
    static std::vector<std::string> log;
    return log;
}

class TestWindowController : public NVWindowController {
    NS_OBJECT(TestWindowController, NVWindowController)
public:
    int didLoad = 0;
    void nv_viewDidLoad() override { ++didLoad; }
    void nv_sheetWillAppear() override { note("willAppear"); }
    void nv_sheetDidAppear() override { note("didAppear"); }
    void nv_sheetWillDisappear() override { note("willDisappear"); }
    void nv_sheetDidDisappear() override { note("didDisappear"); }
    void didSwipeBack() override { hookLog().push_back("back"); }
    void didSwipeForward() override { hookLog().push_back("forward"); }

private:
    // Asks isWindowLoaded() before window(), because window() loads the interface file and the
    // hook would then alter what it observes. A window that is not loaded yet is logged as hidden,
    // like one that is loaded but off screen.
    void note(const std::string& hook)
    {
        auto w = isWindowLoaded() ? window() : nullptr;
        hookLog().push_back(hook + (w && w->isVisible() ? " shown" : " hidden"));
    }
};

class TestSwipingWindowController final : public TestWindowController {
    NS_OBJECT(TestSwipingWindowController, TestWindowController)
public:
    bool wantsSwipeEvents() const override { return true; }
};

const char* const kWindowFile = R"(<interface>
  <Window outlet="window" styleMask="1" contentRect="0 0 300 200"/>
</interface>)";

class NVWindowControllerTest : public dw::test::HeadlessTest {
protected:
    dw::test::TempDir resources;
    void SetUp() override
    {
        // The controller looks for a file named after its own class, so the swiping subclass needs
        // an entry of its own although the contents are the same.
        dw::test::useAsMainBundle(resources, { { "TestWindowController.nib", kWindowFile }, { "TestSwipingWindowController.nib", kWindowFile } });
    }
};

struct AppearanceCase {
    const char* what;
    double version;
    bool hasClass;
    bool answersNamed;
    bool aqua;
};

TEST_F(NVWindowControllerTest, TheLightAppearanceNeedsVersionClassAndOperation)
{
    // The first two rows stand on either side of the lowest version that gets the appearance:
    // 855.10 is the number 855.1, just below 855.11. The other two have a high enough version but
    // lack either the class or its operation, so each condition is seen to fail alone.
    const AppearanceCase cases[] = {
        { "855.10", 855.10, true, true, false },
        { "855.11", 855.11, true, true, true },
        { "no class", 1151.16, false, false, false },
        { "no operation", 1151.16, true, false, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh profile for each case. With a shared one, the class erased for one row would
        // still be missing in the next.
        auto profile = ns::System::Profile::newest();
        profile.foundationVersionNumber = c.version;
        if (!c.hasClass)
            profile.classes.erase("NSAppearance");
        if (!c.answersNamed)
            profile.classOperations["NSAppearance"].clear();
        // Has to come before window() below, since the appearance is settled while the window
        // loads.
        ns::System::setProfile(profile);
        auto controller = NVWindowController::controller<TestWindowController>();
        EXPECT_EQ(controller->windowNibName(), "TestWindowController");
        auto window = controller->window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->appearance(), c.aqua ? ns::Appearance::appearanceNamed(ns::AppearanceNameAqua) : nullptr);
        EXPECT_EQ(controller->didLoad, 1);
    }
    for (auto& profile : { ns::System::Profile::v10_8(), ns::System::Profile::v10_9() }) {
        ns::System::setProfile(profile);
        EXPECT_EQ(NVWindowController::controller<TestWindowController>()->window()->appearance() != nullptr, profile.name == "10.9") << profile.name;
    }
}

TEST_F(NVWindowControllerTest, ASecondAwakeningSetsTheAppearanceAgainButDoesNotReload)
{
    auto controller = NVWindowController::controller<TestWindowController>();
    auto window = controller->window();
    window->setAppearance(nullptr);
    // Loading has already awakened the controller once, so this is the second call. It must bring
    // back the appearance cleared above and leave the load count at 1.
    controller->awakeFromNib();
    EXPECT_EQ(window->appearance(), ns::Appearance::appearanceNamed(ns::AppearanceNameAqua));
    EXPECT_EQ(controller->didLoad, 1);
    EXPECT_TRUE(controller->nvViewIsLoaded());
}

// The height is fixed at 0.5, so two touches with the same id differ only in their horizontal
// position.
ns::Touch touch(std::uint64_t id, double x) { return { id, { x, 0.5 }, ns::TouchPhaseMoved }; }

struct SwipeCase {
    const char* what;
    std::vector<ns::Touch> start;
    std::vector<ns::Touch> end;
    std::vector<std::string> sent;
};

TEST_F(NVWindowControllerTest, SwipesAreTheSumOfTheRecordedTouchesMovements)
{
    // Movements are matched by touch id and added. The first row gives 0.1 + 0.1 = 0.2, which is
    // too little; the second gives 0.2 + 0.2 = 0.4 and counts as forward; the third gives -0.4 and
    // counts as back. In the fourth, touch 1 moves 0.8, but touch 3 has no recorded start, and one
    // matched touch is not enough however far it goes.
    const SwipeCase cases[] = {
        { "0.2 to the right", { touch(1, 0.3), touch(2, 0.4) }, { touch(1, 0.4), touch(2, 0.5) }, {} },
        { "0.4 to the right", { touch(1, 0.3), touch(2, 0.4) }, { touch(1, 0.5), touch(2, 0.6) }, { "forward" } },
        { "0.4 to the left", { touch(1, 0.5), touch(2, 0.6) }, { touch(1, 0.3), touch(2, 0.4) }, { "back" } },
        { "one recorded touch left", { touch(1, 0.1), touch(2, 0.1) }, { touch(1, 0.9), touch(3, 0.9) }, {} },
        { "no start", {}, { touch(1, 0.1), touch(2, 0.1) }, {} },
    };
    auto controller = NVWindowController::controller<TestSwipingWindowController>();
    auto window = controller->window();
    ASSERT_TRUE(controller->touchesDictionary());
    // The same controller serves every case, so the check for an empty dictionary at the end of
    // each one matters: touches left behind would give the row without a start something to match.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        hookLog().clear();
        // Through the window's responder chain, as a trackpad would send them.
        if (!c.start.empty())
            window->sendEvent(ns::Event::gesture(ns::EventType::BeginGesture, c.start, window));
        window->sendEvent(ns::Event::gesture(ns::EventType::EndGesture, c.end, window));
        EXPECT_EQ(hookLog(), c.sent);
        EXPECT_TRUE(controller->touchesDictionary()->empty());
    }

    // A controller that does not want swipes keeps no touches and sends nothing.
    hookLog().clear();
    auto plain = NVWindowController::controller<TestWindowController>();
    auto plainWindow = plain->window();
    plainWindow->sendEvent(ns::Event::gesture(ns::EventType::BeginGesture, { touch(1, 0.1), touch(2, 0.1) }, plainWindow));
    plainWindow->sendEvent(ns::Event::gesture(ns::EventType::EndGesture, { touch(1, 0.9), touch(2, 0.9) }, plainWindow));
    EXPECT_FALSE(plain->touchesDictionary());
    EXPECT_TRUE(hookLog().empty());
}

TEST_F(NVWindowControllerTest, SheetHooksComeAroundTheSheet)
{
    auto parent = ns::Window::make(ns::makeRect(0, 0, 600, 400), ns::WindowStyleMaskTitled, ns::BackingStoreType::Buffered, false);
    parent->makeKeyAndOrderFront();
    auto controller = NVWindowController::controller<TestWindowController>();
    hookLog().clear();
    // The window has not been asked for before this call, so the first hook also covers a sheet
    // that has not been shown yet.
    controller->beginSheetInWindow(parent);
    EXPECT_EQ(parent->attachedSheet(), controller->window());
    controller->closeSheet();
    // Each entry holds the visibility at the moment of the call. The window must still be hidden
    // at willAppear and still on screen at willDisappear, so a hook called on the wrong side of
    // the change fails even if the order is right.
    EXPECT_EQ(hookLog(), (std::vector<std::string> { "willAppear hidden", "didAppear shown", "willDisappear shown", "didDisappear hidden" }));
    EXPECT_EQ(parent->attachedSheet(), nullptr);
    EXPECT_FALSE(controller->window()->isVisible());
}

}
