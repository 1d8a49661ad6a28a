/*
 * Checks what a titled window adds around its content and how it reacts: title bar, standard
 * buttons, closing, key and main status, sliding frames and drawing. titledWindow() takes a
 * content rect of 400 × 300, and the 22-point title bar on top makes the frame 400 × 322; the
 * positions expected below follow from that. Clicks go through the shared application rather than
 * straight to the window. Slides and drawing advance only while the main run loop runs, so those
 * tests run it before they look.
 */
#include "../support/TestSupport.h"

#include <platform/ui/AnimationContext.h>
#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>
#include <platform/graphics/RecordingContext.h>
#include <platform/ui/Appearance.h>
#include <platform/ui/Application.h>
#include <platform/ui/Event.h>
#include <platform/ui/FrameView.h>
#include <platform/ui/WindowButtonView.h>

using namespace ns;

namespace {

// Enough for the close, miniaturize and zoom buttons. The full-screen button depends on the
// collection behavior instead.
constexpr unsigned kStandard = WindowStyleMaskTitled | WindowStyleMaskClosable | WindowStyleMaskMiniaturizable | WindowStyleMaskResizable;

std::shared_ptr<Window> titledWindow(unsigned style = kStandard)
{
    return Window::make(makeRect(100, 100, 400, 300), style, BackingStoreType::Buffered, false);
}

class WindowViewsTest : public dw::test::HeadlessTest { };

TEST_F(WindowViewsTest, ATitledWindowHasATitleBarAboveItsContent)
{
    auto window = titledWindow();
    EXPECT_EQ(window->frame(), makeRect(100, 100, 400, 322));
    auto frameView = window->frameView();
    EXPECT_EQ(frameView->frame(), makeRect(0, 0, 400, 322));
    // y grows upwards, so the bar starts where the content ends, at 300, and reaches the frame's
    // top at 322.
    EXPECT_EQ(frameView->titleBarRect(), makeRect(0, 300, 400, 22));
    EXPECT_EQ(window->contentView()->superview(), frameView);
    EXPECT_EQ(window->contentView()->frame(), makeRect(0, 0, 400, 300));
    EXPECT_EQ(window->contentView()->window(), window);
    EXPECT_EQ(window->contentView()->nextResponder(), frameView);
    // The responder chain thus runs from the content view through the frame view to the window.
    EXPECT_EQ(frameView->nextResponder(), window);

    // The full-size content style lets the content reach under the title bar.
    window->setStyleMask(window->styleMask() | WindowStyleMaskFullSizeContentView);
    EXPECT_EQ(window->frame(), makeRect(100, 100, 400, 322));
    // The frame stays as it was, and the content gains the 22 points of the bar.
    EXPECT_EQ(window->contentView()->frame(), makeRect(0, 0, 400, 322));

    // Resizing the window carries the frame view and the content view along.
    window->setFrame(makeRect(0, 0, 500, 422), true);
    EXPECT_EQ(frameView->frame(), makeRect(0, 0, 500, 422));
    EXPECT_EQ(window->contentView()->frame(), makeRect(0, 0, 500, 422));

    auto borderless = Window::make(makeRect(0, 0, 50, 50), WindowStyleMaskBorderless, BackingStoreType::Buffered, false);
    // Without a title bar the content rect and the frame are the same.
    EXPECT_EQ(borderless->frame(), makeRect(0, 0, 50, 50));
    EXPECT_EQ(borderless->contentView()->frame(), makeRect(0, 0, 50, 50));
    EXPECT_EQ(borderless->standardWindowButton(WindowButton::Close), nullptr);
}

TEST_F(WindowViewsTest, StandardButtonsFollowTheStyleAndStayAtTheTop)
{
    auto window = titledWindow(WindowStyleMaskTitled | WindowStyleMaskClosable);
    auto close = window->standardWindowButton(WindowButton::Close);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->superview(), window->frameView());
    // The button is centred in the bar's height: 300 + (22 - 12) / 2 = 305.
    EXPECT_EQ(close->frame(), makeRect(8, 305, 12, 12));
    EXPECT_EQ(window->standardWindowButton(WindowButton::Miniaturize), nullptr);
    EXPECT_EQ(window->standardWindowButton(WindowButton::Zoom), nullptr);
    EXPECT_EQ(window->standardWindowButton(WindowButton::FullScreen), nullptr);

    window->setStyleMask(kStandard);
    window->setCollectionBehavior(WindowCollectionBehaviorFullScreenPrimary);
    // Changing the style keeps the existing button, so a pointer taken earlier still refers to the
    // one in use.
    EXPECT_EQ(window->standardWindowButton(WindowButton::Close), close);
    EXPECT_EQ(window->standardWindowButton(WindowButton::Zoom)->frame(), makeRect(48, 305, 12, 12));
    // This button keeps to the right edge with the same margin of 8: 400 - 12 - 8 = 380.
    EXPECT_EQ(window->standardWindowButton(WindowButton::FullScreen)->frame(), makeRect(380, 305, 12, 12));

    window->setFrame(makeRect(100, 100, 300, 422), true);
    // The buttons hang from the top: in a frame 422 high the bar starts at 400, which gives 405.
    // At a width of 300 the full-screen button moves to 300 - 12 - 8 = 280.
    EXPECT_EQ(close->frame(), makeRect(8, 405, 12, 12));
    EXPECT_EQ(window->standardWindowButton(WindowButton::FullScreen)->frame(), makeRect(280, 405, 12, 12));
    window->setCollectionBehavior(0);
    EXPECT_EQ(window->standardWindowButton(WindowButton::FullScreen), nullptr);
}

// Refuses to close until allow is set, and counts the questions and the losses of key status so
// that tests can tell exactly when each happened.
class RefusingDelegate final : public WindowDelegate {
public:
    bool allow = false;
    int asked = 0;
    int resigned = 0;
    bool windowShouldClose(Window&) override
    {
        ++asked;
        return allow;
    }
    void windowDidResignKey(Window&) override { ++resigned; }
};

TEST_F(WindowViewsTest, TheCloseButtonAsksTheDelegate)
{
    auto window = titledWindow();
    auto delegate = std::make_shared<RefusingDelegate>();
    window->setDelegate(delegate);
    window->makeKeyAndOrderFront();
    auto app = Application::sharedApplication();
    // The middle of the close button, in window coordinates: 8 + 6 and 305 + 6.
    Point inClose = { 14, 311 };
    app->sendEvent(Event::mouse(EventType::LeftMouseDown, inClose, window));
    app->sendEvent(Event::mouse(EventType::LeftMouseUp, inClose, window));
    // The delegate was asked and said no, so the window stays on screen.
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_TRUE(window->isVisible());

    // A press that leaves the button before the release does nothing.
    delegate->allow = true;
    app->sendEvent(Event::mouse(EventType::LeftMouseDown, inClose, window));
    app->sendEvent(Event::mouse(EventType::LeftMouseUp, { 200, 100 }, window));
    // The count must not move although the delegate would agree by now: the question is put only
    // when the release is over the button too.
    EXPECT_EQ(delegate->asked, 1);

    app->sendEvent(Event::mouse(EventType::LeftMouseDown, inClose, window));
    app->sendEvent(Event::mouse(EventType::LeftMouseUp, inClose, window));
    EXPECT_EQ(delegate->asked, 2);
    EXPECT_FALSE(window->isVisible());
    // Closing takes key status away once; the refused click before it had left the window key.
    EXPECT_EQ(delegate->resigned, 1);
}

TEST_F(WindowViewsTest, KeyAndMainWindowsFollowOrdering)
{
    auto app = Application::sharedApplication();
    auto first = titledWindow(), second = titledWindow();
    auto delegate = std::make_shared<RefusingDelegate>();
    first->setDelegate(delegate);
    first->makeKeyAndOrderFront();
    EXPECT_EQ(app->keyWindow(), first);
    EXPECT_EQ(app->mainWindow(), first);
    second->makeKeyAndOrderFront();
    EXPECT_EQ(app->keyWindow(), second);
    EXPECT_EQ(app->mainWindow(), second);
    EXPECT_FALSE(first->isKeyWindow());
    // The first window lost key status when the second took it, not through any ordering of its
    // own.
    EXPECT_EQ(delegate->resigned, 1);

    // A press in a window that is not key makes it key.
    app->sendEvent(Event::mouse(EventType::LeftMouseDown, { 200, 100 }, first));
    EXPECT_EQ(app->keyWindow(), first);
    second->orderOut();
    EXPECT_EQ(app->mainWindow(), first);
    // An ordered-out window is still listed by the application, as it is only off screen and not
    // gone.
    EXPECT_EQ(app->windows(), (std::vector<std::shared_ptr<Window>> { first, second }));
}

TEST_F(WindowViewsTest, AnimatedFramesSlideOverTheResizeTime)
{
    auto window = titledWindow();
    // Off screen there is nothing to see: the frame is taken at once.
    window->setFrame(makeRect(50, 50, 300, 222), true, true);
    EXPECT_EQ(window->frame(), makeRect(50, 50, 300, 222));
    window->setFrame(makeRect(100, 100, 400, 322), true);

    window->orderFrontRegardless();
    window->setFrame(makeRect(0, 0, 600, 422), true, true);
    // On screen the call returns with the old frame in place, and the run loop then moves it step
    // by step.
    EXPECT_EQ(window->frame(), makeRect(100, 100, 400, 322));
    RunLoop::main().runFor(0.1);
    // Strictly between start and end, so the slide neither jumps to its target nor is over after
    // 0.1.
    EXPECT_GT(window->frame().width(), 400);
    EXPECT_LT(window->frame().width(), 600);
    RunLoop::main().runFor(1);
    EXPECT_EQ(window->frame(), makeRect(0, 0, 600, 422));
    // The content followed the slide: 422 less the bar's 22 leaves 400.
    EXPECT_EQ(window->contentView()->frame(), makeRect(0, 0, 600, 400));

    // Through the animator in a group of duration 0 the frame is set at once.
    AnimationContext::runAnimationGroup([&](AnimationContext& context) {
        context.setDuration(0);
        // The duration has to be set before this call, as the animator takes it from the group it
        // runs in.
        window->animator()->setFrame(makeRect(10, 10, 200, 200));
    });
    EXPECT_EQ(window->frame(), makeRect(10, 10, 200, 200));
}

TEST_F(WindowViewsTest, TheFrameViewDrawsTheTitleBarAndTheButtonsOnce)
{
    using Kind = RecordingContext::Kind;
    RecordingContext recorder;
    // The recorder must be current before the loop runs, because views draw into whatever context
    // is current at that time.
    GraphicsContext::CurrentScope scope(recorder);
    auto window = titledWindow(WindowStyleMaskTitled | WindowStyleMaskClosable);
    window->setTitle("Dusk Warden");
    window->makeKeyAndOrderFront();
    RunLoop::main().runFor(0);
    auto drawn = recorder.drawings();
    // In order: the window background, the bar, its bottom line, the title and the close button.
    // Later drawings cover earlier ones, so the background has to come first.
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0].kind, Kind::FillRect);
    EXPECT_EQ(drawn[0].rect, makeRect(0, 0, 400, 322));
    EXPECT_EQ(drawn[1].rect, makeRect(0, 300, 400, 22));
    // The title bar's bottom line.
    EXPECT_EQ(drawn[2].rect, makeRect(0, 300, 400, 1));
    EXPECT_EQ(drawn[3].kind, Kind::Text);
    EXPECT_EQ(drawn[3].text, "Dusk Warden");
    auto textSize = drawn[3].attributes.font.sizeOfText("Dusk Warden");
    // The title is centred in the window: its origin plus half its width is 400 / 2 = 200.
    EXPECT_DOUBLE_EQ(drawn[3].origin.x + textSize.width / 2, 200);
    // The close button, in window coordinates, in red.
    EXPECT_EQ(drawn[4].kind, Kind::FillPath);
    EXPECT_EQ(drawn[4].path.bounds(), makeRect(0, 0, 12, 12));
    // The path is in the button's own coordinates, from (0, 0), and the transform carries it to
    // its place in the window.
    EXPECT_EQ(drawn[4].state.transform.apply({}), (Point { 8, 305 }));
    EXPECT_EQ(drawn[4].state.fillColor->redComponent(), 1);

    // A transparent title bar with its title hidden leaves the background and the buttons.
    recorder.clear();
    window->setTitlebarAppearsTransparent(true);
    window->setTitleVisibility(WindowTitleVisibility::Hidden);
    RunLoop::main().runFor(0);
    auto kinds = recorder.drawings();
    // The bar's fill, its bottom line and the title drop out, which leaves two of the five
    // drawings.
    ASSERT_EQ(kinds.size(), 2u);
    // Only the title bar was marked: the background is drawn again there alone.
    EXPECT_EQ(kinds[0].state.clip, makeRect(0, 300, 400, 22));
    EXPECT_EQ(kinds[1].kind, Kind::FillPath);
}

TEST_F(WindowViewsTest, TitleAppearanceAndOptions)
{
    auto window = titledWindow();
    window->setTitle("Dusk Warden");
    window->setTitleVisibility(WindowTitleVisibility::Hidden);
    window->setTitlebarAppearsTransparent(true);
    // Hiding the title concerns drawing only; the text itself is kept.
    EXPECT_EQ(window->title(), "Dusk Warden");
    EXPECT_EQ(window->titleVisibility(), WindowTitleVisibility::Hidden);
    EXPECT_TRUE(window->titlebarAppearsTransparent());
    auto aqua = Appearance::appearanceNamed(AppearanceNameAqua);
    ASSERT_NE(aqua, nullptr);
    // Asking twice for one name gives the same object, so appearances can be compared by pointer.
    EXPECT_EQ(Appearance::appearanceNamed(AppearanceNameAqua), aqua);
    // An unknown name yields null rather than a default, so callers have to check the result.
    EXPECT_EQ(Appearance::appearanceNamed("NSAppearanceNameNone"), nullptr);
    window->setAppearance(aqua);
    EXPECT_EQ(window->appearance()->name(), "NSAppearanceNameAqua");
}

}
