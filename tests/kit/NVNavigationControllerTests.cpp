/*
 * Tests a navigation controller that keeps a stack of pages and shows one of them in a container
 * view, with or without a slide. The pages write their lifecycle calls to one shared log, and the
 * tests compare it with the stack, the container's subviews and the frames. Animated pushes, pops
 * and switches leave work in the main run loop, so a test makes the call, checks what changed at
 * once, then runs the loop and checks the rest. The order of queued work decides several results,
 * above all where a push and a pop share a turn.
 */
#include "../support/TestSupport.h"

#include <kit/NVNavigationController.h>
#include <kit/NVViewController.h>

#include <platform/foundation/RunLoop.h>
#include <platform/foundation/System.h>
#include <platform/ui/Window.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/View.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

class TestNavPage final : public NVViewController {
    NS_MAKEABLE_OBJECT(TestNavPage, NVViewController)
public:
    std::string name;
    std::shared_ptr<Log> log;
    ns::Size minSize;
    // Runs inside the willAppear call, letting a test look at the navigation controller in the
    // middle of a switch.
    std::function<void()> onWillAppear;

    ns::Size viewMinSize() const override { return minSize; }
    // The navigation controller's messages name pages by this text, as in "Could not find in
    // stack: <D>".
    std::string description() const override { return "<" + name + ">"; }
    void nv_viewWillAppear() override
    {
        note("willAppear");
        if (onWillAppear)
            onWillAppear();
    }
    void nv_viewDidAppear() override { note("didAppear"); }
    void nv_viewWillDisappear() override { note("willDisappear"); }
    void nv_viewDidDisappear() override { note(std::string("didDisappear")); }

private:
    void note(const std::string& what)
    {
        // The extra line comes before the didAppear line, and only if the flag is already set, so
        // the log shows that visibility was passed on before the call.
        if (what == "didAppear" && nv_isVisible())
            log->push_back(name + " visible");
        log->push_back(name + " " + what);
    }
};

class NVNavigationControllerTest : public dw::test::HeadlessTest {
protected:
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<ns::Window> window;
    std::shared_ptr<ns::View> container;
    std::shared_ptr<NVNavigationController> navigation;
    // Must stay below log: members are initialised in order of declaration, and page copies the
    // log pointer into each new page.
    std::shared_ptr<TestNavPage> a = page("A"), b = page("B"), c = page("C");

    void SetUp() override
    {
        // Made as an interface file would make it.
        auto objects = ns::InterfaceFile::loadText(R"(<interface>
  <Window id="window" styleMask="15" contentRect="100 100 400 300">
    <View id="container" frame="0 0 400 300" autoresizingMask="18"/>
  </Window>
  <NVNavigationController view="#container" window="#window"/>
</interface>)",
            "Navigation.nib", nullptr);
        // Two top objects are expected, the window and the navigation controller; the container is
        // nested in the window and does not count.
        ASSERT_TRUE(objects && objects->size() == 2);
        window = std::dynamic_pointer_cast<ns::Window>(objects->at(0));
        navigation = std::dynamic_pointer_cast<NVNavigationController>(objects->at(1));
        ASSERT_TRUE(window && navigation && navigation->view());
        container = navigation->view();
    }

    std::shared_ptr<TestNavPage> page(const std::string& name)
    {
        auto p = std::make_shared<TestNavPage>();
        p->name = name;
        p->log = log;
        return p;
    }

    NVNavigationController::Controllers stack() const { return navigation->viewControllers(); }
    // Hands over the entries and leaves the log empty, so each comparison covers just what
    // happened since the last take.
    Log take() { return std::exchange(*log, {}); }
    // Runs what is already due and lets no time pass on purpose, so a slide is seen at its
    // starting position; runFor lets the clock go on.
    void runQueued() { ns::RunLoop::main().runDueItems(ns::RunLoopMode::Default); }
    void runFor(double seconds) { ns::RunLoop::main().runFor(seconds); }
    // In drawing order from back to front, so during a slide the arriving view comes last.
    std::vector<std::shared_ptr<ns::View>> shown() const { return container->subviews(); }
};

using Controllers = NVNavigationController::Controllers;

TEST_F(NVNavigationControllerTest, TheFirstControllerIsShownAtOnceWithoutResizeOrVisibleFlag)
{
    // Larger than the 400 by 300 container, so the window would change if the first page were
    // allowed to resize it.
    a->minSize = { 900, 900 };
    navigation->setIsVisible(true);
    auto frame = window->frame();
    navigation->setViewControllers({ a });

    EXPECT_EQ(take(), (Log { "A willAppear", "A didAppear" }));
    EXPECT_EQ(shown(), (std::vector { a->view() }));
    EXPECT_EQ(a->view()->frame(), ns::makeRect(0, 0, 400, 300));
    EXPECT_EQ(a->view()->autoresizingMask(), unsigned(ns::ViewWidthSizable | ns::ViewHeightSizable));
    EXPECT_EQ(window->frame(), frame);
    // The navigation controller was made visible before the page was set, yet the first page is
    // not told.
    EXPECT_FALSE(a->nv_isVisible());
    EXPECT_EQ(navigation->currentViewController(), a);
    EXPECT_EQ(a->navigationController(), navigation);
}

TEST_F(NVNavigationControllerTest, APushRunsInQueuedWorkAndSlidesInFromTheRight)
{
    navigation->setViewControllers({ a });
    take();
    navigation->setIsVisible(true);
    b->onWillAppear = [&] {
        // Everything before the exchange of the views has happened.
        EXPECT_EQ(stack(), (Controllers { a, b }));
        EXPECT_EQ(b->navigationController(), navigation);
        EXPECT_EQ(b->parentWindow(), window);
        EXPECT_EQ(b->view()->frame(), ns::makeRect(0, 0, 400, 300));
        EXPECT_EQ(shown(), (std::vector { a->view() }));
        EXPECT_EQ(navigation->currentViewController(), a);
    };
    navigation->pushViewController(b, true);
    // The push has only been queued: stack, current controller and log stay as they were until the
    // loop runs.
    EXPECT_EQ(stack(), (Controllers { a }));
    EXPECT_EQ(navigation->currentViewController(), a);
    EXPECT_TRUE(log->empty());

    auto start = ns::Date::now();
    runQueued();
    EXPECT_EQ(take(), (Log { "A willDisappear", "B willAppear" }));
    EXPECT_EQ(navigation->currentViewController(), b);
    EXPECT_EQ(shown(), (std::vector { a->view(), b->view() }));
    // The arriving view starts one container width to the right, at 400. Halfway through it stands
    // at 200 and the leaving view at -200, so the two move side by side.
    EXPECT_EQ(b->view()->frame().origin.x, 400);

    ns::RunLoop::main().runUntil(start + NVNavigationController::TransitionDuration / 2);
    EXPECT_EQ(b->view()->frame().origin.x, 200);
    EXPECT_EQ(a->view()->frame().origin.x, -200);
    EXPECT_TRUE(log->empty());

    ns::RunLoop::main().runUntil(start + NVNavigationController::TransitionDuration);
    EXPECT_EQ(take(), (Log { "A didDisappear", "B visible", "B didAppear" }));
    EXPECT_EQ(shown(), (std::vector { b->view() }));
    EXPECT_EQ(b->view()->frame(), ns::makeRect(0, 0, 400, 300));
    // The leaving view gets its old position back after its removal, so it is not off screen when
    // shown again.
    EXPECT_EQ(a->view()->frame().origin.x, 0);
}

TEST_F(NVNavigationControllerTest, APopChangesTheStackAtOnceAndSlidesBackFromTheLeft)
{
    navigation->setViewControllers({ a, b }, false);
    take();
    // The result is the page now on top, not the one removed. Unlike a push, the pop cuts the
    // stack before returning, while b stays current until the queued switch runs.
    EXPECT_EQ(navigation->popViewControllerAnimated(true), a);
    EXPECT_EQ(stack(), (Controllers { a }));
    EXPECT_EQ(navigation->currentViewController(), b);

    runQueued();
    EXPECT_EQ(a->view()->frame().origin.x, -400);
    EXPECT_EQ(b->view()->frame().origin.x, 0);
    runFor(1);
    EXPECT_EQ(take(), (Log { "B willDisappear", "A willAppear", "B didDisappear", "A didAppear" }));
    EXPECT_EQ(shown(), (std::vector { a->view() }));

    // At the limits nothing is removed or queued.
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr);
    EXPECT_EQ(stack(), (Controllers { a }));
}

TEST_F(NVNavigationControllerTest, APopInTheTurnOfAPushActsOnTheStackBeforeThePush)
{
    navigation->setViewControllers({ a, b }, false);
    navigation->pushViewController(c, true);
    // The push of c is still queued, so the pop sees a and b and removes b. The push then adds c
    // to the remaining a, but the pop's switch comes after it, so a ends up on screen although c
    // is on top of the stack.
    EXPECT_EQ(navigation->popViewControllerAnimated(true), a);
    EXPECT_EQ(stack(), (Controllers { a }));
    runFor(1);
    EXPECT_EQ(stack(), (Controllers { a, c }));
    EXPECT_EQ(navigation->currentViewController(), a);
    EXPECT_EQ(shown(), (std::vector { a->view() }));
}

TEST_F(NVNavigationControllerTest, ASwitchDuringASlideEndsThatSlideFirst)
{
    navigation->setViewControllers({ a });
    navigation->pushViewController(b, true);
    runQueued();
    take();
    navigation->popViewControllerAnimated(true);
    // Starting the pop's switch ends the running slide at once, putting b at 0 before it becomes
    // the leaving view.
    runQueued();
    // The push's slide has ended early: its completion comes from the queue, before the pop's.
    EXPECT_EQ(shown(), (std::vector { b->view(), a->view() }));
    EXPECT_EQ(a->view()->frame().origin.x, -400);
    EXPECT_EQ(b->view()->frame().origin.x, 0);
    runFor(1);
    // The push's completion, A didDisappear and B didAppear, comes after the pop has announced
    // itself but before the pop's own completion. Page code must therefore accept a didAppear that
    // follows its willDisappear.
    EXPECT_EQ(take(), (Log { "B willDisappear", "A willAppear", "A didDisappear", "B didAppear", "B didDisappear", "A didAppear" }));
    EXPECT_EQ(shown(), (std::vector { a->view() }));
    EXPECT_EQ(a->view()->frame(), ns::makeRect(0, 0, 400, 300));
}

TEST_F(NVNavigationControllerTest, ANonAnimatedSwitchExchangesTheViewsAndCompletesAtOnce)
{
    navigation->setViewControllers({ a });
    take();
    navigation->setCurrentViewController(b, false, false);
    EXPECT_EQ(take(), (Log { "A willDisappear", "B willAppear", "A didDisappear", "B didAppear" }));
    EXPECT_EQ(shown(), (std::vector { b->view() }));
    // Setting the current controller changes what is shown and leaves the stack alone, so b is on
    // screen without being in it.
    EXPECT_EQ(stack(), (Controllers { a }));
}

TEST_F(NVNavigationControllerTest, ShowingTheShownControllerAgainChangesNothingOnScreen)
{
    navigation->setViewControllers({ a, b });
    runFor(1);
    take();
    navigation->pushViewController(b, true);
    runFor(1);
    // The same page may stand in the stack twice, but as it is already shown there are no
    // lifecycle calls.
    EXPECT_EQ(stack(), (Controllers { a, b, b }));
    EXPECT_TRUE(take().empty());

    navigation->setViewControllers({ a });
    runFor(1);
    take();
    EXPECT_EQ(navigation->popToRootViewControllerAnimated(true), a);
    navigation->pushViewController(b, true);
    runFor(1);
    // The root was shown: the queued work only cuts the stack, then the push goes on.
    EXPECT_EQ(take(), (Log { "A willDisappear", "B willAppear", "A didDisappear", "B didAppear" }));
    EXPECT_EQ(stack(), (Controllers { a, b }));
}

TEST_F(NVNavigationControllerTest, PopToControllerLogsWhatItCannotDo)
{
    navigation->setViewControllers({ a, b, c }, false);
    // The pop leaves a and b in the stack while c is still current, since the switch is queued.
    // The push of d is queued too, although it is not animated.
    EXPECT_EQ(navigation->popViewControllerAnimated(false), b);
    auto d = page("D");
    navigation->pushViewController(d, false);

    struct Case {
        std::shared_ptr<TestNavPage> target;
        std::string logged;
        Controllers stackAfter;
    };
    // The cases share one navigation controller and run in order, each starting from the stack the
    // one before left. Only the last removes a page, cutting b.
    const Case cases[] = {
        // The current controller, although the stack holds nothing above it now.
        { c, "View controller is already the top item\n", { a, b } },
        // Its push is still queued.
        { d, "Could not find in stack: <D>\n", { a, b } },
        // Last in the stack, not yet shown: nothing removed, the switch queued.
        { b, "", { a, b } },
        { a, "", { a } },
    };
    for (const auto& test : cases) {
        testing::internal::CaptureStderr();
        navigation->popToController(test.target, true);
        std::string out = testing::internal::GetCapturedStderr();
        if (test.logged.empty())
            EXPECT_EQ(out, "") << test.target->name;
        else
            EXPECT_NE(out.find(test.logged), std::string::npos) << out;
        EXPECT_EQ(stack(), test.stackAfter) << test.target->name;
    }
    testing::internal::CaptureStderr();
    navigation->popToController(d, true);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Could not find in stack: <D>\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Stack: (<A>)\n"), std::string::npos) << out;

    runFor(1);
    // The queued push of d finally runs and adds it to the remaining a. The switches queued later
    // by popToController follow it, so a is the page shown.
    EXPECT_EQ(stack(), (Controllers { a, d }));
    EXPECT_EQ(navigation->currentViewController(), a);
}

TEST_F(NVNavigationControllerTest, TheWindowGrowsOnlyWhenTheContainerIsNotLargerThanTheMinimum)
{
    struct Case {
        ns::Size container;
        bool force;
        bool resized;
    };
    // The minimum is 300 by 200. A container of 301 by 201 exceeds it both ways and is left alone,
    // while being equal in one direction is enough to resize. The window then takes exactly the
    // minimum, so 300 by 400 loses height. A forced resize ignores the comparison and shrinks even
    // 1000 by 1000.
    const Case cases[] = {
        { { 301, 201 }, false, false },
        { { 300, 400 }, false, true },
        { { 400, 200 }, false, true },
        { { 301, 201 }, true, true },
        { { 1000, 1000 }, true, true },
    };
    for (const auto& test : cases) {
        window->setContentSize(test.container);
        // Set anew for each case, or the minimum from an earlier resize would hide whether this
        // one changed it.
        window->setMinSize({ 50, 50 });
        auto p = page("P");
        p->minSize = { 300, 200 };
        p->setForceResize(test.force);
        EXPECT_EQ(navigation->resizeWindowIfNeededForViewController(p, false), test.resized)
            << test.container.width << "x" << test.container.height << (test.force ? " forced" : "");
        if (test.resized) {
            EXPECT_EQ(window->contentView()->frame().size, (ns::Size { 300, 200 }));
            EXPECT_EQ(window->minSize(), (ns::Size { 300, 200 }));
        } else {
            EXPECT_EQ(window->minSize(), (ns::Size { 50, 50 }));
        }
    }
    // A page that names no minimum size has nothing to resize to, so even the forced flag has no
    // effect.
    auto zero = page("Z");
    zero->setForceResize(true);
    EXPECT_FALSE(navigation->resizeWindowIfNeededForViewController(zero, false));
}

TEST_F(NVNavigationControllerTest, EverySwitchStartsFromTheMinimumSizeBeforeTheFirst)
{
    window->setMinSize({ 120, 80 });
    navigation->setViewControllers({ a });
    // The window's minimum is remembered before any page changes it. Page b raises it to 500 by
    // 400, and going back to a, which asks for none, restores 120 by 80 instead of keeping b's.
    EXPECT_EQ(navigation->originalMinSize(), (ns::Size { 120, 80 }));
    b->minSize = { 500, 400 };
    navigation->setCurrentViewController(b, false, false);
    EXPECT_EQ(window->minSize(), (ns::Size { 500, 400 }));
    navigation->setCurrentViewController(a, false, true);
    EXPECT_EQ(window->minSize(), (ns::Size { 120, 80 }));
}

TEST_F(NVNavigationControllerTest, TheVisibleFlagReachesTheStackAndTheArrivingControllerOnCompletion)
{
    navigation->setViewControllers({ a });
    navigation->setIsVisible(true);
    EXPECT_TRUE(a->nv_isVisible());
    navigation->pushViewController(b, true);
    runQueued();
    // The arriving page gets the flag when the slide completes. Turning it off during the slide
    // therefore means b never becomes visible, though it was on when the push began.
    EXPECT_FALSE(b->nv_isVisible());
    navigation->setIsVisible(false);
    runFor(1);
    EXPECT_FALSE(b->nv_isVisible());
    navigation->setIsVisible(true);
    EXPECT_TRUE(b->nv_isVisible());
}

TEST_F(NVNavigationControllerTest, TheContainerIsLayerBackedWhereStackViewsExist)
{
    EXPECT_TRUE(container->wantsLayer());
    // The profile has to change before setView, which is where the container is given its layer or
    // left without one.
    ns::System::setProfile(ns::System::Profile::v10_8());
    auto plain = std::make_shared<ns::View>();
    navigation->setView(plain);
    EXPECT_FALSE(plain->wantsLayer());
}

}
