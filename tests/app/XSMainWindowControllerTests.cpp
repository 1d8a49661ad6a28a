/*
 * Runs the main window controller with its real interface files on a headless backend with one
 * screen. The window is loaded on demand, the list on its left picks one of three modules, and the
 * controller swaps views, retitles and resizes to match. Small recording modules replace the real
 * ones where the order of hooks or the size sums matter. The later tests send key events through
 * the application, so focus, page changes and closing are checked along the path a user's keys
 * take.
 */
#include "../support/TestSupport.h"

#include <app/XSAboutModule.h>
#include <app/XSColorRadioButton.h>
#include <app/XSIntroModule.h>
#include <app/XSMainWindowController.h>
#include <app/XSPreferencesModule.h>

#include <kit/DATableRowView.h>
#include <kit/DDSwitchView.h>
#include <kit/NVLinkTable.h>
#include <kit/NVWindowHelpers.h>

#include <platform/ui/Backend.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/System.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/ui/Alert.h>
#include <platform/ui/Application.h>
#include <platform/ui/Event.h>
#include <platform/ui/KeyCode.h>
#include <platform/ui/Box.h>
#include <platform/ui/Button.h>
#include <platform/ui/ColorWell.h>
#include <platform/ui/DatePicker.h>
#include <platform/ui/Menu.h>
#include <platform/ui/PopUpButton.h>
#include <platform/ui/Slider.h>
#include <platform/ui/TableCellView.h>
#include <platform/ui/TextField.h>
#include <platform/ui/View.h>

#include <functional>
#include <set>

namespace {

// Every control under the view, depth first.
void forEachControl(const std::shared_ptr<ns::View>& view, const std::function<void(ns::Control&)>& visit)
{
    // The control itself comes before its subviews, and the walk goes on below it, so controls
    // nested in other controls are visited too. The view must not be null.
    if (auto control = std::dynamic_pointer_cast<ns::Control>(view))
        visit(*control);
    for (auto& subview : view->subviews())
        forEachControl(subview, visit);
}

// The actions of the page's controls that reach the page.
std::multiset<std::string> wiredActions(NVViewController& page)
{
    // A multiset keeps repeats, so several controls sharing one action are counted and a single
    // unwired one shows up.
    std::multiset<std::string> actions;
    forEachControl(page.view(), [&](ns::Control& control) {
        if (control.action().empty())
            return;
        EXPECT_EQ(control.target().get(), &page) << control.action() << " is not aimed at " << page.className();
        EXPECT_TRUE(page.respondsToAction(control.action())) << page.className() << " does not answer " << control.action();
        actions.insert(control.action());
    });
    return actions;
}

class XSMainWindowControllerTest : public dw::test::HeadlessTest {
protected:
    // The controller member is made before this body runs. That is early enough for the screen, as
    // the window is not loaded until a test asks for it.
    XSMainWindowControllerTest() { ns::HeadlessBackend::active()->setScreens({ { ns::makeRect(0, 0, 1280, 800), 1, {} } }); }
    std::shared_ptr<XSMainWindowController> controller = NVWindowController::controller<XSMainWindowController>();
};

TEST_F(XSMainWindowControllerTest, TheRealInterfaceFilesConnectEveryOutletAndAction)
{
    // The first call to window() loads the interface, so it has to come before the outlets are
    // read.
    ASSERT_TRUE(controller->window());
    const std::pair<const char*, bool> windowOutlets[] = {
        { "contentView", controller->contentView() != nullptr },
        { "moduleContentView", controller->moduleContentView() != nullptr },
        { "tableView", controller->tableView() != nullptr },
    };
    for (auto [name, connected] : windowOutlets)
        EXPECT_TRUE(connected) << "outlet " << name;
    ASSERT_EQ(controller->modules().size(), 3u);
    // Column 0, row 1: the second module in the list.
    auto cell = std::dynamic_pointer_cast<ns::TableCellView>(controller->tableView()->viewAtColumn(0, 1));
    ASSERT_TRUE(cell) << "the module list's cell view";
    EXPECT_TRUE(cell->textField() && cell->imageView());
    EXPECT_EQ(cell->textField()->stringValue(), "Preferences");

    auto intro = controller->modules()[0];
    EXPECT_TRUE(intro->view()) << "outlet view of XSIntroModule";

    // The static casts rely on the fixed module order of intro, preferences, about; another order
    // would make them invalid.
    auto preferences = std::static_pointer_cast<XSPreferencesModule>(controller->modules()[1]);
    ASSERT_TRUE(preferences->view()) << "outlet view of XSPreferencesModule";
    std::vector<std::pair<std::string, bool>> pageOutlets = {
        { "disabledSwitch", preferences->disabledSwitch() != nullptr },
        { "startAtLoginSwitch", preferences->startAtLoginSwitch() != nullptr },
        { "showDockIconSwitch", preferences->showDockIconSwitch() != nullptr },
        { "tintColorWell", preferences->tintColorWell() != nullptr },
        { "alphaSlider", preferences->alphaSlider() != nullptr },
        { "scheduleSwitch", preferences->scheduleSwitch() != nullptr },
        { "startPicker", preferences->startPicker() != nullptr },
        { "endPicker", preferences->endPicker() != nullptr },
        { "hideWindowSwitch", preferences->hideWindowSwitch() != nullptr },
        { "screenContainer", preferences->screenContainer() != nullptr },
        { "screenMenu", preferences->screenMenu() != nullptr },
        { "screenButton", preferences->screenButton() != nullptr },
    };
    // Outlets are numbered from 1 and the array from 0, so index 0 is colorOption1 and index 6 is
    // colorOption7.
    for (std::size_t i = 0; i < 7; ++i)
        pageOutlets.push_back({ "colorOption" + std::to_string(i + 1), preferences->colorOptions()[i] != nullptr });
    for (auto& [name, connected] : pageOutlets)
        EXPECT_TRUE(connected) << "outlet " << name;
    EXPECT_EQ(preferences->screenButton()->menu(), preferences->screenMenu());
    auto actions = wiredActions(*preferences);
    // With one screen the screen section is out of the page.
    ASSERT_FALSE(preferences->screenContainer()->superview());
    // The container hangs outside the page's view tree, so the walk in wiredActions did not reach
    // it. Its actions are added here, and the button's target is checked separately, since this
    // walk only collects names.
    forEachControl(preferences->screenContainer(), [&](ns::Control& control) {
        if (!control.action().empty())
            actions.insert(control.action());
    });
    EXPECT_EQ(preferences->screenButton()->target(), preferences);
    // Seventeen actions in all, with colorDidChange: once for each of the seven swatches. A
    // missing or doubled connection changes the count and fails the comparison.
    EXPECT_EQ(actions, (std::multiset<std::string> {
        "disabledDidChange:", "startAtLoginDidChange:", "showDockIconDidChange:", "tintColorDidChange:",
        "alphaDidChange:", "scheduleDidChange:", "startPickerDidChange:", "endPickerDidChange:",
        "colorDidChange:", "colorDidChange:", "colorDidChange:", "colorDidChange:", "colorDidChange:",
        "colorDidChange:", "colorDidChange:", "hideWindowDidChange:", "screenOptionDidChange:" }));

    auto about = std::static_pointer_cast<XSAboutModule>(controller->modules()[2]);
    ASSERT_TRUE(about->view());
    for (auto [name, connected] : { std::pair { "appNameLabel", about->appNameLabel() != nullptr },
             std::pair { "appVersionLabel", about->appVersionLabel() != nullptr },
             std::pair { "copyrightLabel", about->copyrightLabel() != nullptr } })
        EXPECT_TRUE(connected) << "outlet " << name;
    EXPECT_EQ(wiredActions(*about), (std::multiset<std::string> { "faqButtonPressed:", "fanButtonPressed:", "twitterButtonPressed:", "norvaleButtonPressed:" }));
}

// No module sets an image: each row of the list shows its title and an empty image view.
TEST_F(XSMainWindowControllerTest, TheModuleListShowsEachTitleAndNoImage)
{
    ASSERT_TRUE(controller->window());
    const char* titles[] = { "Welcome", "Preferences", "About" };
    for (long row = 0; row < 3; ++row) {
        EXPECT_FALSE(controller->modules()[static_cast<std::size_t>(row)]->moduleImage()) << row;
        auto cell = std::dynamic_pointer_cast<ns::TableCellView>(controller->tableView()->viewAtColumn(0, row));
        ASSERT_TRUE(cell && cell->imageView()) << row;
        EXPECT_EQ(cell->textField()->stringValue(), titles[row]);
        EXPECT_FALSE(cell->imageView()->image()) << row;
    }
}

TEST_F(XSMainWindowControllerTest, SelectingARowBeforeTheWindowLoadsDoesNothing)
{
    // Without a loaded window the call is dropped: it neither loads the window nor remembers the
    // row, which is why Welcome and not About comes up on loading below.
    controller->selectModuleAtRow(2);
    EXPECT_FALSE(controller->isWindowLoaded());
    EXPECT_FALSE(controller->currentModule());

    controller->window();
    // Loading picks row 0 by itself.
    ASSERT_TRUE(std::dynamic_pointer_cast<XSIntroModule>(controller->currentModule()));
    EXPECT_EQ(controller->window()->title(), "Welcome");
    controller->selectModuleAtRow(2);
    EXPECT_TRUE(std::dynamic_pointer_cast<XSAboutModule>(controller->currentModule()));
    EXPECT_EQ(controller->window()->title(), "About");
    // Just one module is on show: the old view leaves its superview and the new one goes into
    // moduleContentView.
    EXPECT_FALSE(controller->modules()[0]->moduleIsVisible());
    EXPECT_TRUE(controller->modules()[2]->moduleIsVisible());
    EXPECT_EQ(controller->modules()[2]->view()->superview(), controller->moduleContentView());
    EXPECT_FALSE(controller->modules()[0]->view()->superview());
}

TEST_F(XSMainWindowControllerTest, TheModulesAreNotResizableAndSizeTheWindow)
{
    controller->window();
    for (long row = 0; row < 3; ++row) {
        controller->selectModuleAtRow(row);
        auto module = controller->currentModule();
        EXPECT_FALSE(module->moduleIsResizable());
        // The run loop gets time to work before the sizes are read, so that a resize still under
        // way can finish.
        ns::RunLoop::main().runFor(1);
        auto content = controller->window()->contentView()->frame().size;
        auto expected = controller->windowSizeWithController(module);
        EXPECT_EQ(content.width, expected.width) << row;
        EXPECT_EQ(content.height, expected.height) << row;
        // The area takes exactly the size of the module's view, with no stretching, since these
        // modules are not resizable.
        EXPECT_EQ(controller->moduleContentView()->frame().size, module->view()->frame().size) << row;
    }
}

// A module whose hooks are written down.
class RecordingModule : public NVModuleViewController {
public:
    // The log is held by reference, so two modules given the same one write into a single list and
    // their hooks can be compared in order. It has to outlive the calls to the hooks.
    explicit RecordingModule(std::vector<std::string>& log, std::string name, ns::Size size) : m_log(log), m_name(std::move(name))
    {
        // The view is made here at the wanted size, so no interface file is needed and the view's
        // frame gives the controller the module's size.
        setView(std::make_shared<ns::View>(ns::makeRect(0, 0, size.width, size.height)));
    }
    bool moduleIsResizable() const override { return m_resizable; }
    void nv_viewWillAppear() override { m_log.push_back(m_name + " willAppear"); }
    void nv_viewDidAppear() override { m_log.push_back(m_name + " didAppear"); }
    void nv_viewWillDisappear() override { m_log.push_back(m_name + " willDisappear"); }
    void nv_viewDidDisappear() override { m_log.push_back(m_name + " didDisappear"); }
    bool m_resizable = false;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST_F(XSMainWindowControllerTest, SwitchingSendsTheHooksInOrderAndTitlesTheWindow)
{
    controller->window();
    std::vector<std::string> log;
    auto a = std::make_shared<RecordingModule>(log, "a", ns::Size { 300, 200 });
    auto b = std::make_shared<RecordingModule>(log, "b", ns::Size { 300, 200 });
    a->setModuleTitle("Alpha");
    controller->setCurrentModule(a);
    EXPECT_EQ(controller->window()->title(), "Alpha");
    // Drops the hooks of the first switch, so that anything found next comes from setting the same
    // module again.
    log.clear();
    controller->setCurrentModule(a);
    EXPECT_TRUE(log.empty()) << "the current module again changes nothing";

    b->setModuleTitle("Beta");
    // An empty window title differs from none at all: empty leaves the window's title as it is,
    // while nullopt falls back to the module title.
    b->setModuleWindowTitle(std::string());
    controller->setCurrentModule(b);
    // The hooks interleave: both "will" calls come before both "did" calls, and in each pair the
    // module that leaves goes first.
    EXPECT_EQ(log, (std::vector<std::string> { "a willDisappear", "b willAppear", "a didDisappear", "b didAppear" }));
    EXPECT_EQ(controller->window()->title(), "Alpha") << "an empty window title leaves the title";
    b->setModuleWindowTitle(std::nullopt);
    // Setting the current module again does nothing, so the test has to go to a and back for b's
    // changed title to be used.
    controller->setCurrentModule(a);
    controller->setCurrentModule(b);
    EXPECT_EQ(controller->window()->title(), "Beta");
}

TEST_F(XSMainWindowControllerTest, TheFirstShowLoadsTheWindowAndShowsWelcome)
{
    controller->actuallyShowWindow();
    auto window = controller->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_TRUE(std::dynamic_pointer_cast<XSIntroModule>(controller->currentModule()));
    EXPECT_TRUE(controller->currentModule()->moduleIsVisible());

    // Losing key status hides the window, but the controller keeps it, and the next show brings
    // back the same window and module.
    window->resignKeyWindow();
    EXPECT_FALSE(window->isVisible()) << "hidden once it is no longer key";
    controller->actuallyShowWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(std::dynamic_pointer_cast<XSIntroModule>(controller->currentModule()));
}

TEST_F(XSMainWindowControllerTest, TheSizeArithmeticCountsTheRoomLeftAboveAndBelow)
{
    auto window = ns::Window::make(ns::makeRect(100, 100, 600, 400), 0, ns::BackingStoreType::Buffered, false);
    // Handing over a ready-made window avoids the interface file, so the frames in the sums below
    // are known exactly.
    controller->setWindow(window);
    // In a content view of 600 × 400 this leaves 200 points on the left, none on the right, and 20
    // each above and below.
    auto container = std::make_shared<ns::View>(ns::makeRect(200, 20, 400, 360));
    auto area = std::make_shared<ns::View>(ns::makeRect(0, 0, 400, 360));
    container->addSubview(area);
    window->contentView()->addSubview(container);
    // Connects the outlet by name, as loading an interface file would.
    controller->setInterfaceReference("moduleContentView", area);

    std::vector<std::string> log;
    auto module = std::make_shared<RecordingModule>(log, "m", ns::Size { 500, 300 });
    // Width is 500 + 200 = 700 and height 300 + 20 + 20 = 340: the room around the area is added
    // to the module's own size.
    EXPECT_EQ(controller->windowSizeWithController(module), (ns::Size { 700, 340 }));
    double top = window->frame().origin.y + window->frame().size.height;
    EXPECT_TRUE(controller->resizeWindowIfNeededForViewController(module, false));
    EXPECT_EQ(window->contentView()->frame().size, (ns::Size { 700, 340 }));
    // The top edge must stay put. The content goes from 400 to 340 points high, so the bottom edge
    // moves up by 60.
    EXPECT_DOUBLE_EQ(window->frame().origin.y + window->frame().size.height, top);

    auto empty = std::make_shared<RecordingModule>(log, "e", ns::Size { 0, 0 });
    // A module without a size is refused and the window keeps its frame; false means that no
    // resize was done.
    EXPECT_FALSE(controller->resizeWindowIfNeededForViewController(empty, false));

    // Directly in the content view at x 150: the frame counts twice.
    area->removeFromSuperview();
    area->setFrame(ns::makeRect(150, 0, 400, 340));
    window->contentView()->addSubview(area);
    EXPECT_EQ(controller->windowSizeWithController(module).width, 500 + 300);

    // Full screen: switching does not resize.
    window->setStyleMask(window->styleMask() | ns::WindowStyleMaskFullScreen);
    // The module asks for a width of 800 here, so an unchanged frame shows that the resize was
    // really skipped.
    auto before = window->frame();
    controller->setCurrentModule(module);
    EXPECT_EQ(window->frame(), before);
}

TEST_F(XSMainWindowControllerTest, SheetsComeOutLowerOnTheOlderSystems)
{
    auto window = controller->window();
    auto sheet = ns::Window::make(ns::makeRect(0, 0, 100, 100), 0, ns::BackingStoreType::Buffered, false);
    EXPECT_EQ(controller->willPositionSheet(*window, *sheet, ns::makeRect(0, 100, 50, 0)).origin.y, 100);
    // The same controller answers differently once the profile changes, so the system is looked up
    // at each call: y goes from 100 to 122, which is 22 points more.
    ns::System::setProfile(ns::System::Profile::v10_9());
    EXPECT_EQ(controller->willPositionSheet(*window, *sheet, ns::makeRect(0, 100, 50, 0)).origin.y, 122);
}

TEST_F(XSMainWindowControllerTest, TheCloseNoticeShowsUntilItsBoxIsTicked)
{
    auto window = controller->window();
    int shown = 0;
    bool tick = false;
    // The handler stands in for the user and answers each alert on the spot. It captures by
    // reference, so setting tick later changes the next answer.
    ns::HeadlessBackend::active()->setAlertHandler([&](ns::Alert& alert) {
        ++shown;
        EXPECT_EQ(alert.messageText(), "Dusk Warden will continue to run in the background");
        EXPECT_EQ(alert.informativeText(), "You can access the preferences by clicking on the icon located in the top menubar.");
        EXPECT_EQ(alert.buttonTitles(), (std::vector<std::string> { "Okay" }));
        EXPECT_TRUE(alert.showsSuppressionButton());
        // The box is set before the button is pressed, because the press ends the alert and its
        // state is read after that.
        alert.setSuppressionButtonState(tick ? 1 : 0);
        alert.pressButton(0);
    });
    // The window may close whatever the box says; the box decides only whether the notice comes
    // again. Three closes give two notices: unticked, ticked, then none.
    EXPECT_TRUE(controller->windowShouldClose(*window));
    EXPECT_FALSE(ns::UserDefaults::standardUserDefaults().boolForKey("SuppressQuitAlert"));
    tick = true;
    EXPECT_TRUE(controller->windowShouldClose(*window));
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults().boolForKey("SuppressQuitAlert"));
    // The settings file itself is read, as the value in memory would not prove that it had been
    // saved.
    EXPECT_NE(dw::test::readFile(settingsFile()).find("SuppressQuitAlert"), std::string::npos) << "written out at once";
    EXPECT_TRUE(controller->windowShouldClose(*window));
    EXPECT_EQ(shown, 2);
}

TEST_F(XSMainWindowControllerTest, TheAboutPageFillsItsLabelsOnceAndOpensTheLinks)
{
    controller->window();
    controller->selectModuleAtRow(2);
    auto about = std::static_pointer_cast<XSAboutModule>(controller->currentModule());
    EXPECT_EQ(about->appNameLabel()->stringValue(), "Dusk Warden");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(about->appVersionLabel()->stringValue().rfind("Version ", 0), 0u);
    auto copyright = about->copyrightLabel()->stringValue();
    // The placeholder must be gone and the year the module reports must be in its place.
    EXPECT_EQ(copyright.find("CURRENT_YEAR"), std::string::npos);
    EXPECT_NE(copyright.find(std::to_string(about->year())), std::string::npos);
    // A marker text: if the page filled its labels on every visit, coming back would overwrite it.
    about->copyrightLabel()->setStringValue("changed");
    controller->selectModuleAtRow(0);
    controller->selectModuleAtRow(2);
    EXPECT_EQ(about->copyrightLabel()->stringValue(), "changed");

    // Each control's action is sent to its own target, as a click would do. The walk is depth
    // first, so the expected URLs below follow the order of the buttons in the page.
    forEachControl(about->view(), [](ns::Control& control) { control.sendAction(control.action(), control.target()); });
    auto& links = NVLinkTable::links();
    EXPECT_EQ(ns::HeadlessBackend::active()->openedURLs(), (std::vector<std::string> { std::string(links.supportURL),
        std::string(links.socialURL), std::string(links.microblogURL), std::string(links.websiteURL) }));
}

}

namespace {

// Adds a shown window and key presses to the controller fixture. The window is shown before each
// test, since the keys are addressed to it and focus moves within it.
class MainWindowKeysTest : public XSMainWindowControllerTest {
protected:
    std::shared_ptr<ns::Window> window;
    void SetUp() override
    {
        controller->actuallyShowWindow();
        window = controller->window();
    }
    void key(unsigned short code, unsigned flags = 0)
    {
        // The event goes in through the application and not straight to the window, so shortcuts
        // and focus handling get their turn. The run loop then gets time to carry out what the key
        // started.
        ns::Application::sharedApplication()->sendEvent(ns::Event::key(ns::EventType::KeyDown, "", code, window, flags));
        ns::RunLoop::main().runFor(1);
    }
    // Tab from view to view until the loop comes round: the class of each view reached.
    std::vector<std::string> tabRound()
    {
        std::vector<std::string> reached;
        // The starting view ends the round and is not listed. If Tab has nowhere to go, focus is
        // still on the start after one press and the list is empty.
        auto start = window->firstResponder();
        // The limit ends the loop should focus never come back to the start; it is well above the
        // sixteen stops of the longest page tested.
        for (int presses = 0; presses < 60; ++presses) {
            auto before = window->firstResponder();
            key(ns::KeyCodeTab);
            auto now = window->firstResponder();
            if (now == start)
                break;
            if (now != before)
                reached.push_back(now->className());
        }
        return reached;
    }
};

TEST_F(MainWindowKeysTest, TabReachesEveryControlOfThePageAndTheArrowsInTheModuleListChangeThePage)
{
    // The first Tab puts focus on the module list. Each tabRound has to end there again, or the
    // arrow keys that follow would go to another view.
    key(ns::KeyCodeTab);
    EXPECT_EQ(window->firstResponder()->className(), "DATableView");
    EXPECT_EQ(tabRound(), std::vector<std::string> {}) << "the Welcome page has only text";
    key(ns::KeyCodeDownArrow);
    ASSERT_TRUE(std::dynamic_pointer_cast<XSPreferencesModule>(controller->currentModule()));
    // The order is part of the check: switch, seven swatches, colour well, slider, switch, two
    // date pickers, three switches.
    const std::vector<std::string> preferences = { "DDSwitchView", "XSColorRadioButton", "XSColorRadioButton", "XSColorRadioButton",
        "XSColorRadioButton", "XSColorRadioButton", "XSColorRadioButton", "XSColorRadioButton", "ColorWell", "Slider", "DDSwitchView",
        "DatePicker", "DatePicker", "DDSwitchView", "DDSwitchView", "DDSwitchView" };
    // NOTE: with one screen the page leaves its Screen box (and the pop-up button) out.
    EXPECT_EQ(tabRound(), preferences);
    key(ns::KeyCodeDownArrow);
    ASSERT_TRUE(std::dynamic_pointer_cast<XSAboutModule>(controller->currentModule()));
    // The four link buttons are the page's only stops; its labels take no focus.
    EXPECT_EQ(tabRound(), (std::vector<std::string>(4, "Button")));
    key(ns::KeyCodeUpArrow);
    EXPECT_TRUE(std::dynamic_pointer_cast<XSPreferencesModule>(controller->currentModule()));
}

TEST_F(MainWindowKeysTest, EscapeAndCtrlWCloseTheWindowAsItsCloseButtonDoesNoticeIncluded)
{
    int notices = 0;
    ns::HeadlessBackend::active()->setAlertHandler([&](ns::Alert& alert) {
        ++notices;
        // The notice's own Escape answers it.
        alert.cancel();
    });
    // Focus is on the module list when Escape arrives, so the key has to get past the list to
    // close the window.
    key(ns::KeyCodeTab);
    key(ns::KeyCodeEscape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(notices, 1);
    controller->actuallyShowWindow();
    key(ns::KeyCodeW, ns::EventModifierFlagControl);
    EXPECT_FALSE(window->isVisible());
    // Both ways of closing go through the same question as the close button, so each adds one
    // notice.
    EXPECT_EQ(notices, 2);
}

}
