/*
 * Loads interface descriptions from text and from a bundle made in a temporary folder, and checks
 * the objects that come out. Two small classes record the references, actions and awake calls they
 * receive, which shows how the loader wires objects together and in what order. Faults are read
 * from captured stderr, since the loader reports them there and carries on where it can. The last
 * tests go through view and window controllers, which load their file by name.
 */
#include "../support/TestSupport.h"

#include <platform/ui/Window.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/View.h>
#include <platform/ui/ViewController.h>
#include <platform/ui/WindowController.h>

using namespace ns;

namespace {

// One list for the whole process, filled in the order in which objects awake; being a function's
// static, it exists before its first use.
std::vector<std::string>& awakeLog()
{
    static std::vector<std::string> log;
    return log;
}

class TestPanelView final : public View {
    NS_MAKEABLE_OBJECT(TestPanelView, View)
public:
    std::shared_ptr<View> partner;
    std::string action;
    // Weak because the owner holds its panel, and views can name each other: a strong target would
    // close a ring of owners and keep them all alive.
    std::weak_ptr<Object> target;
    bool setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object) override
    {
        // Names this class does not know go to the base class, so its references keep working and
        // unknown ones can be refused there.
        if (name != "partner")
            return View::setInterfaceReference(name, object);
        partner = std::dynamic_pointer_cast<View>(object);
        return true;
    }
    bool setInterfaceAction(const std::string& a, const std::weak_ptr<Object>& t) override
    {
        action = a;
        target = t;
        return true;
    }
    void awakeFromNib() override { awakeLog().push_back("view " + identifier()); }
};

class TestOwner final : public Responder {
    NS_OBJECT(TestOwner, Responder)
public:
    std::shared_ptr<View> panel;
    bool setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object) override
    {
        if (name != "panel")
            return Responder::setInterfaceReference(name, object);
        panel = std::dynamic_pointer_cast<View>(object);
        return true;
    }
    void awakeFromNib() override { awakeLog().push_back("owner"); }
};

class InterfaceFileTest : public dw::test::HeadlessTest {
protected:
    std::shared_ptr<TestOwner> owner = std::make_shared<TestOwner>();

    std::optional<InterfaceFile::Objects> load(const std::string& text, std::string* logged = nullptr)
    {
        // Captured around the load alone. A caller that passes no string expects a clean load, so
        // any output then fails the test.
        testing::internal::CaptureStderr();
        auto objects = InterfaceFile::loadText(text, "Test.nib", owner);
        auto err = testing::internal::GetCapturedStderr();
        if (logged)
            *logged = err;
        else
            EXPECT_EQ(err, "");
        return objects;
    }
};

TEST_F(InterfaceFileTest, BuildsConnectsAndAwakesEveryObjectThenTheOwner)
{
    // The first panel names "#b" before that element appears, so references can be joined only
    // once the objects exist. It has no target of its own and gets the owner, while the second
    // names the first.
    auto objects = load(R"(<?xml version="1.0"?>
<interface>
  <View id="root" frame="0 0 200 100" autoresizingMask="18" identifier="root">
    <TestPanelView id="a" identifier="a" outlet="panel" frame="10 10 50 50" partner="#b" action="doIt:"/>
    <TestPanelView id="b" identifier="b" frame="60 10 50 50" hidden="YES" action="other:" target="a"/>
  </View>
</interface>)");
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->size(), 1u);
    auto root = std::dynamic_pointer_cast<View>(objects->front());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->frame(), makeRect(0, 0, 200, 100));
    EXPECT_EQ(root->autoresizingMask(), 18u);
    ASSERT_EQ(root->subviews().size(), 2u);
    auto a = std::dynamic_pointer_cast<TestPanelView>(root->subviews()[0]);
    auto b = std::dynamic_pointer_cast<TestPanelView>(root->subviews()[1]);
    EXPECT_EQ(owner->panel, a);
    EXPECT_EQ(a->partner, b);
    EXPECT_TRUE(b->isHidden());
    EXPECT_EQ(a->action, "doIt:");
    EXPECT_EQ(a->target.lock(), owner);
    EXPECT_EQ(b->target.lock(), a);
    // The plain root view logs nothing. The owner comes last, so it can rely on its views being
    // awake.
    EXPECT_EQ(awakeLog(), (std::vector<std::string> { "view a", "view b", "owner" }));
}

struct Damage {
    const char* what;
    const char* text;
    const char* expected;
};

TEST_F(InterfaceFileTest, EveryFaultIsOneLineNamingFileLineAndElement)
{
    const Damage cases[] = {
        { "damaged", "<interface>\n  <View frame=\"0 0 1 1\">\n</interface>", "Interface file Test.nib, line 3" },
        { "unknown class", "<interface>\n\n  <NoSuchView/>\n</interface>", "Interface file Test.nib, line 3, <NoSuchView>: unknown class" },
        { "unknown property", "<interface>\n  <View colour=\"red\"/>\n</interface>", "Interface file Test.nib, line 2, <View>: unknown property \"colour\"" },
        { "bad value", "<interface>\n  <View frame=\"0 0 wide 1\"/>\n</interface>", "Interface file Test.nib, line 2, <View>: unknown property \"frame\"" },
        { "missing outlet", "<interface>\n  <View outlet=\"nothing\"/>\n</interface>", "Interface file Test.nib, line 2, <View>: the owner (TestOwner) has no outlet \"nothing\"" },
        { "missing id", "<interface>\n  <TestPanelView partner=\"#ghost\"/>\n</interface>", "Interface file Test.nib, line 2, <TestPanelView>: no object has the id \"ghost\"" },
        { "wrong root", "<window/>", "Interface file Test.nib, line 1, <window>: the root element is not <interface>" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string logged;
        load(c.text, &logged);
        // A part is enough, because the message for damaged text goes on after the line number.
        EXPECT_NE(logged.find(c.expected), std::string::npos) << logged;
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    }
}

TEST_F(InterfaceFileTest, TheRestOfAFileWithAFaultStillLoads)
{
    std::string logged;
    // An unknown class takes its children with it, so the inner View does not move up to the top
    // level. An unknown property costs no more than itself, and its view is kept.
    auto objects = load("<interface><NoSuchView><View/></NoSuchView><View identifier=\"kept\" colour=\"red\"/></interface>", &logged);
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<View>(objects->front())->identifier(), "kept");
    // Empty text has no root to build from and gives no result at all, unlike a file with a fault
    // inside.
    EXPECT_FALSE(load("", &logged));
}

// Puts two interface files into a temporary main bundle, so controllers can find them by name.
class InterfaceBundleTest : public InterfaceFileTest {
protected:
    dw::test::TempDir resources;
    void SetUp() override
    {
        dw::test::useAsMainBundle(resources, {
            { "TestPage.nib", R"(<interface>
  <TestPanelView outlet="view" identifier="page" frame="0 0 300 200"/>
</interface>)" },
            { "TestWindow.nib", R"(<interface>
  <Window outlet="window" styleMask="3" contentRect="10 20 300 200" title="Hello">
    <View identifier="inside" frame="0 0 30 30"/>
  </Window>
</interface>)" },
        });
    }
};

TEST_F(InterfaceBundleTest, AViewControllerLoadsItsViewWhenFirstRead)
{
    auto controller = std::make_shared<ViewController>("TestPage");
    EXPECT_FALSE(controller->isViewLoaded());
    EXPECT_TRUE(Bundle::mainBundle().pathForResource("TestPage", InterfaceFile::Type));
    EXPECT_FALSE(Bundle::mainBundle().pathForResource("TestPage", "png"));
    auto view = controller->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->identifier(), "page");
    // The second read returns the same view rather than loading the file again.
    EXPECT_EQ(controller->view(), view);

    // A controller without a file name makes an empty view instead of failing.
    auto plain = std::make_shared<ViewController>();
    ASSERT_NE(plain->view(), nullptr);
    EXPECT_TRUE(plain->view()->subviews().empty());
}

TEST_F(InterfaceBundleTest, AWindowControllerLoadsItsWindowAndFollowsIt)
{
    auto controller = std::make_shared<WindowController>("TestWindow");
    auto window = controller->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), "Hello");
    // The frame is 22 taller than the content's 200 and keeps the origin 10, 20.
    EXPECT_EQ(window->frame(), makeRect(10, 20, 300, 222));
    EXPECT_EQ(window->contentView()->subviews().front()->identifier(), "inside");
    EXPECT_EQ(window->windowController(), controller);
    EXPECT_EQ(window->nextResponder(), controller);

    testing::internal::CaptureStderr();
    // A missing file gives a null window and a message on stderr, so the output is captured before
    // the controller is made.
    auto missing = std::make_shared<WindowController>("Absent");
    EXPECT_EQ(missing->window(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not find interface file Absent.nib"), std::string::npos);
}

}
