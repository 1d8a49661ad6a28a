/*
 * Checks how view controllers find their interface file, run their load hook once and pick a
 * parent window. The controller factory looks for a file named after the class, then after its
 * superclasses, and remembers a name found by climbing. The fixture's temporary directory acts as
 * the main bundle, so tests add or delete files there to tell a fresh search from a cached answer.
 * Views load lazily, on the first call that needs them.
 */
#include "../support/TestSupport.h"

#include <kit/NVModuleViewController.h>
#include <kit/NVNavigationController.h>
#include <kit/NVViewController.h>

#include <platform/ui/Window.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/View.h>

#include <filesystem>

namespace {

// Has an interface file of its own and counts the runs of the load hook, which calls the base
// version first.
class TestPageA : public NVViewController {
    NS_MAKEABLE_OBJECT(TestPageA, NVViewController)
public:
    int didLoad = 0;
    void nv_viewDidLoad() override
    {
        NVViewController::nv_viewDidLoad();
        ++didLoad;
    }
};

// Has no file of its own, so the search must climb one step and settle on TestPageA.nib.
class TestPageB final : public TestPageA {
    NS_MAKEABLE_OBJECT(TestPageB, TestPageA)
};

// Neither this class nor its kit base has a file in the fixture, so the search comes back empty
// until a test writes one.
class TestLonePage final : public NVViewController {
    NS_MAKEABLE_OBJECT(TestLonePage, NVViewController)
};

class NVViewControllerTest : public dw::test::HeadlessTest {
protected:
    dw::test::TempDir resources;
    void SetUp() override
    {
        // The platform's own class has a file too: the search must never ask for it.
        dw::test::useAsMainBundle(resources, {
            { "TestPageA.nib", R"(<interface><View outlet="view" frame="0 0 320 240"/></interface>)" },
            { "ViewController.nib", "<interface/>" },
        });
    }
};

TEST_F(NVViewControllerTest, TheInterfaceFileIsSearchedUpTheClassChainAndCached)
{
    auto b = NVViewController::controller<TestPageB>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->nibName(), "TestPageA");
    EXPECT_EQ(NVViewController::cachedNibName("TestPageB"), "TestPageA");
    EXPECT_FALSE(b->isViewLoaded());
    EXPECT_EQ(b->view()->frame(), ns::makeRect(0, 0, 320, 240));

    // Found once: the cache answers even when the file has gone.
    std::filesystem::remove(resources.path() / "TestPageA.nib");
    EXPECT_EQ(NVViewController::controller<TestPageB>()->nibName(), "TestPageA");
    // The cache is keyed by the class asked for, not by the class whose file was found. The entry
    // for TestPageB therefore does not help TestPageA, whose own search now meets a deleted file.
    EXPECT_EQ(NVViewController::controller<TestPageA>()->nibName(), std::nullopt);
    EXPECT_EQ(NVViewController::cachedNibName("TestPageA"), std::nullopt);
}

TEST_F(NVViewControllerTest, AClassWithNoFileIsMadePlainAndNotCached)
{
    auto lone = NVViewController::controller<TestLonePage>();
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->nibName(), std::nullopt);
    EXPECT_EQ(NVViewController::cachedNibName("TestLonePage"), std::nullopt);
    // ViewController.nib does exist in the bundle, so an empty result shows that the search stops
    // before the platform class, even when started there.
    EXPECT_EQ(NVViewController::nibName(ns::ViewController::staticClassInfo()), std::nullopt);
    EXPECT_EQ(NVViewController::nibName(TestLonePage::staticClassInfo()), std::nullopt);
    // A file that comes later is found: nothing was cached.
    dw::test::writeFile(resources.path() / "TestLonePage.nib", "<interface/>");
    EXPECT_EQ(NVViewController::controller<TestLonePage>()->nibName(), "TestLonePage");
}

TEST_F(NVViewControllerTest, TheLoadHookRunsOnceAcrossRepeatedAwakenings)
{
    auto a = NVViewController::controller<TestPageA>();
    EXPECT_FALSE(a->nv_viewHasLoaded());
    a->view();
    EXPECT_EQ(a->didLoad, 1);
    EXPECT_TRUE(a->nv_viewHasLoaded());
    // The controller also sits in another interface file.
    a->awakeFromNib();
    // Still 1, because the hook is guarded by a loaded state and not tied to each awakening.
    EXPECT_EQ(a->didLoad, 1);
}

TEST_F(NVViewControllerTest, FixedAnswersOfTheBases)
{
    auto page = NVViewController::controller<TestLonePage>();
    page->setViewMinSize({ 300, 200 });
    // The base accepts a minimum size but keeps answering zero.
    EXPECT_EQ(page->viewMinSize(), (ns::Size { 0, 0 }));

    auto module = NVViewController::controller<NVModuleViewController>();
    module->setModuleIsResizable(false);
    EXPECT_TRUE(module->moduleIsResizable());
    module->setModuleIsVisible(true);
    EXPECT_TRUE(module->moduleIsVisible());

    auto navigation = std::make_shared<NVNavigationController>();
    module->setNavigationController(navigation);
    // The navigation controller was attached after the module became visible, so its state is
    // checked only once awakeFromNib has run. The later change to false reaches it with no further
    // awakening.
    module->awakeFromNib();
    EXPECT_TRUE(navigation->isVisible());
    module->setModuleIsVisible(false);
    EXPECT_FALSE(navigation->isVisible());
}

TEST_F(NVViewControllerTest, TheParentWindowFallsBackToTheViewsWindowThenTheMainWindow)
{
    auto page = NVViewController::controller<TestPageA>();
    // With no window at all the answer is null, but asking looks at the view's window and so loads
    // the view, as the next line confirms.
    EXPECT_EQ(page->parentWindow(), nullptr);
    EXPECT_TRUE(page->isViewLoaded());

    auto main = ns::Window::make(ns::makeRect(0, 0, 100, 100), ns::WindowStyleMaskTitled, ns::BackingStoreType::Buffered, false);
    main->makeKeyAndOrderFront();
    EXPECT_EQ(page->parentWindow(), main);

    auto host = ns::Window::make(ns::makeRect(0, 0, 100, 100), ns::WindowStyleMaskBorderless, ns::BackingStoreType::Buffered, false);
    host->contentView()->addSubview(page->view());
    EXPECT_EQ(page->parentWindow(), host);

    auto handed = ns::Window::make(ns::makeRect(0, 0, 100, 100), ns::WindowStyleMaskBorderless, ns::BackingStoreType::Buffered, false);
    page->setParentWindow(handed);
    EXPECT_EQ(page->parentWindow(), handed);
    // Not owned.
    handed.reset();
    EXPECT_EQ(page->parentWindow(), host);
}

}
