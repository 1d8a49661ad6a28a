/*
 * Tests a window whose inner view reaches up under the title bar, which it manages in two ways
 * depending on the system. On the newer profile the platform's full-size content view holds the
 * inner view; on the older ones the inner view goes into the frame view, and the window buttons
 * are moved above it. Each test loads the window from an interface file under a chosen profile,
 * then inspects the view tree, the titles and the redraw marks.
 */
#include "../support/TestSupport.h"

#include <kit/NVYosemiteWindow.h>

#include <platform/graphics/Color.h>
#include <platform/foundation/System.h>
#include <platform/ui/FrameView.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/TextField.h>
#include <platform/ui/WindowButtonView.h>
#include <platform/ui/WindowController.h>

namespace {

using ns::WindowButton;

// Writes the interface file for one load. The content rectangle is 400 by 300, and with the title
// bar the frame is 322 high, the height the inner view is expected to reach.
std::string titleWindowFile(unsigned collectionBehavior, bool withContent)
{
    // Only the connection is left out. The view itself stays in the file, so the window still has
    // it as an ordinary subview but does not know it as its inner view.
    std::string content = withContent ? R"( actualContentView="#content")" : "";
    return R"(<interface>
  <NVYosemiteWindow outlet="window" styleMask="15" collectionBehavior=")" + std::to_string(collectionBehavior)
        + R"(" contentRect="100 100 400 300" title="Start" actualTitleLabel="#label")" + content + R"(>
    <View id="content" frame="0 0 400 300">
      <TextField id="label" frame="10 275 380 20"/>
    </View>
  </NVYosemiteWindow>
</interface>)";
}

class NVYosemiteWindowTest : public dw::test::HeadlessTest {
protected:
    dw::test::TempDir resources;
    std::shared_ptr<ns::WindowController> controller;

    // Loads a window under the given profile. The profile is set first because the window arranges
    // itself while it loads. The bundle file is written anew and the controller replaced on each
    // call, so a test can load several windows in turn.
    std::shared_ptr<NVYosemiteWindow> load(const ns::System::Profile& profile, unsigned collectionBehavior = 128, bool withContent = true)
    {
        ns::System::setProfile(profile);
        dw::test::useAsMainBundle(resources, { { "TitleWindow.nib", titleWindowFile(collectionBehavior, withContent) } });
        controller = std::make_shared<ns::WindowController>("TitleWindow");
        return std::dynamic_pointer_cast<NVYosemiteWindow>(controller->window());
    }

    // Returns the views in the order asked for, so a test can compare them directly with a stretch
    // of subviews. A button the window does not have gives a null entry.
    static std::vector<std::shared_ptr<ns::View>> buttons(ns::Window& window, std::initializer_list<WindowButton> kinds)
    {
        std::vector<std::shared_ptr<ns::View>> views;
        for (auto kind : kinds)
            views.push_back(window.standardWindowButton(kind));
        return views;
    }
};

TEST_F(NVYosemiteWindowTest, OnTheNewerSystemsTheContentFillsTheFullSizeContentView)
{
    auto window = load(ns::System::Profile::v10_10());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->styleMask(), 15u | ns::WindowStyleMaskFullSizeContentView);
    EXPECT_EQ(window->titleVisibility(), ns::WindowTitleVisibility::Hidden);
    EXPECT_TRUE(window->titlebarAppearsTransparent());

    // The qualified call goes past the window's own contentView() to the platform's. Here the two
    // agree; on the older systems they do not.
    auto platformContent = window->ns::Window::contentView();
    EXPECT_EQ(window->contentView(), platformContent);
    EXPECT_EQ(platformContent->frame(), ns::makeRect(0, 0, 400, 322));
    auto actual = window->actualContentView();
    // The last subview is the frontmost one, so nothing in the content view covers the inner view.
    EXPECT_EQ(platformContent->subviews().back(), actual);
    EXPECT_EQ(actual->frame(), ns::makeRect(0, 0, 400, 322));
    EXPECT_EQ(actual->autoresizingMask(), 18u);

    window->setTitle("Dusk Warden");
    EXPECT_EQ(window->title(), "Dusk Warden");
    // One call has to change both: the title the window keeps and the label that shows it.
    EXPECT_EQ(window->actualTitleLabel()->stringValue(), "Dusk Warden");
}

TEST_F(NVYosemiteWindowTest, BeforeTheNewerSystemsTheInnerViewCoversTheTitleBarUnderTheButtons)
{
    for (auto& profile : { ns::System::Profile::v10_8(), ns::System::Profile::v10_9() }) {
        SCOPED_TRACE(profile.name);
        auto window = load(profile);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->styleMask(), 15u);
        EXPECT_EQ(window->titleVisibility(), ns::WindowTitleVisibility::Visible);
        auto actual = window->actualContentView();
        // The window answers the inner view as its content view, although that view sits in the
        // frame view and not in the platform's content view.
        EXPECT_EQ(window->contentView(), actual);
        auto frameView = window->frameView();
        EXPECT_EQ(actual->superview(), frameView);
        EXPECT_EQ(actual->frame(), ns::makeRect(0, 0, 400, 322));

        // Each button went directly above the inner view, in the order close, minimise, zoom, full screen.
        auto& subviews = frameView->subviews();
        auto at = std::find(subviews.begin(), subviews.end(), actual);
        // The inner view and four buttons. This also catches a view that was not found, as the
        // distance would then be 0, and so protects the at + 1 below.
        ASSERT_EQ(subviews.end() - at, 5);
        // The reverse of the order in which they were moved: close goes above the inner view
        // first, then minimise goes in between the two, and so on, until full screen is nearest to
        // the view.
        EXPECT_EQ(std::vector(at + 1, subviews.end()), buttons(*window, { WindowButton::FullScreen, WindowButton::Zoom, WindowButton::Miniaturize, WindowButton::Close }));

        // The inner view has to follow the new frame over its full height, title bar included.
        window->setFrame(ns::makeRect(0, 0, 500, 422), true);
        EXPECT_EQ(actual->frame(), ns::makeRect(0, 0, 500, 422));
    }
}

TEST_F(NVYosemiteWindowTest, OnlyTheButtonsTheWindowHasAreMoved)
{
    // With a collection behaviour of 0 the window gets no full screen button, so three buttons are
    // left to move and the inner view is the fourth from the end.
    auto window = load(ns::System::Profile::v10_9(), 0);
    auto frameView = window->frameView();
    EXPECT_EQ(window->standardWindowButton(WindowButton::FullScreen), nullptr);
    auto& subviews = frameView->subviews();
    EXPECT_EQ(std::vector(subviews.end() - 3, subviews.end()), buttons(*window, { WindowButton::Zoom, WindowButton::Miniaturize, WindowButton::Close }));
    EXPECT_EQ(*(subviews.end() - 4), window->actualContentView());
}

TEST_F(NVYosemiteWindowTest, WithoutAnInnerViewOnlyTheTitleBarChanges)
{
    auto newer = load(ns::System::Profile::v10_10(), 128, false);
    EXPECT_TRUE(newer->titlebarAppearsTransparent());
    // The one subview is the unconnected view from the file.
    EXPECT_EQ(newer->contentView()->subviews().size(), 1u);

    auto older = load(ns::System::Profile::v10_9(), 128, false);
    EXPECT_EQ(older->contentView(), nullptr);
    // With no view to go above, each button goes on top of the others.
    auto& subviews = older->frameView()->subviews();
    EXPECT_EQ(std::vector(subviews.end() - 4, subviews.end()),
        buttons(*older, { WindowButton::Close, WindowButton::Miniaturize, WindowButton::Zoom, WindowButton::FullScreen }));
}

TEST_F(NVYosemiteWindowTest, TheBackgroundColourRedrawsTheHiddenContentViewOnlyBeforeTheNewerSystems)
{
    for (auto& profile : { ns::System::Profile::v10_9(), ns::System::Profile::v10_10() }) {
        SCOPED_TRACE(profile.name);
        auto window = load(profile);
        // No context is current: displaying only clears the marks.
        window->frameView()->display();
        window->setBackgroundColor(ns::Color::deviceRGB(1, 0, 0, 1));
        // Only on the older systems does the window answer another view than the platform's
        // content view, so there the hidden one has to be marked as well.
        EXPECT_EQ(window->ns::Window::contentView()->needsDisplay(), profile.name == "10.9");
        EXPECT_EQ(window->backgroundColor()->redComponent(), 1);
    }
}

TEST_F(NVYosemiteWindowTest, WithoutALabelOnlyTheWindowTitleChanges)
{
    auto window = load(ns::System::Profile::v10_10());
    auto label = window->actualTitleLabel();
    // Gives the label a known text while it is still connected. The local pointer then keeps it
    // readable after the window lets go of it.
    window->setTitle("Start");
    window->setActualTitleLabel(nullptr);
    window->setTitle("Alone");
    EXPECT_EQ(window->title(), "Alone");
    EXPECT_EQ(label->stringValue(), "Start");
}

}
