/*
 * Takes the shared core object through launches, clicks and closes of its welcome window and
 * checks what it shows and announces. The fixture observes four notifications and notes the state
 * of the core, the window and the store while each is being delivered, so tests can check what had
 * already happened by then. Whether a launch opens the window depends on a stored flag, which
 * tests set or remove before calling launch. Clicks are sent through the application as mouse
 * events, except where a button is told to perform its click.
 */
#include "../support/TestSupport.h"

#include <platform/ui/Backend.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/UserDefaults.h>
#include <platform/ui/Window.h>
#include <algorithm>

#include <platform/corvenna/NVCConfig.h>
#include <platform/corvenna/NVCWelcomeNotifications.h>
#include <platform/corvenna/NVCWelcomeWindowController.h>
#include <platform/corvenna/NVCore.h>
#include <platform/ui/Application.h>
#include <platform/ui/Button.h>
#include <platform/ui/Event.h>
#include <platform/ui/FrameView.h>
#include <platform/ui/WindowButtonView.h>

using namespace ns;

namespace {

// What the framework posted, each with what an observer could see at that moment.
struct Posted {
    std::string name;
    bool canShowMainWindow;
    // False also when there is no controller or window yet.
    bool windowOnScreen;
    // Taken from the store in memory, which says nothing about the file on disk.
    bool flagStored;
    // The notification's "enabled" entry, or an empty Value if it carries none.
    Value enabled;
};

class NVCoreTest : public dw::test::HeadlessTest {
protected:
    NVCoreTest()
    {
        // One screen of known size, on which the centring check relies.
        backend().setScreens({ { makeRect(0, 0, 1280, 800), 1, {} } });
        for (const char* name : { NVCWelcomeNotifications.didOpen, NVCWelcomeNotifications.didClose, NVCWelcomeNotifications.willShowNextPage,
                 NVCWelcomeNotifications.didToggleRunAtLogin }) {
            NotificationCenter::defaultCenter().addObserver(name, nullptr, [this](const Notification& notification) {
                // Holds for each of the four notifications: the core is the sender.
                EXPECT_EQ(notification.object, core);
                auto enabled = notification.userInfo.find("enabled");
                // The controller is null until a welcome window has been needed, so both steps are
                // guarded.
                auto window = core->welcomeWindowController() ? core->welcomeWindowController()->window() : nullptr;
                posted.push_back({ notification.name, core->canShowMainWindow(), window && window->isVisible(),
                    UserDefaults::standardUserDefaults().boolForKey(NVCore::WelcomeWindowShownKey),
                    enabled == notification.userInfo.end() ? Value() : enabled->second });
            });
        }
    }

    static HeadlessBackend& backend() { return *HeadlessBackend::active(); }

    // Can be called several times in one test. Each call passes a fresh config, and the core goes
    // by the latest one.
    void launch(bool showsRunAtLogin = true, bool runsAtLogin = false, std::string storeID = "1234567890")
    {
        auto config = std::make_shared<NVCConfig>();
        config->setAppStoreID(std::move(storeID));
        config->setShowsRunAtLoginButton(showsRunAtLogin);
        config->setAppRunsAtLogin(runsAtLogin);
        core->applicationDidLaunchWithConfig(config);
    }

    // Null after a launch that had no welcome window to show.
    std::shared_ptr<Window> welcomeWindow() const
    {
        auto controller = core->welcomeWindowController();
        return controller ? controller->window() : nullptr;
    }

    // A press and release at the middle of the view, as the user's mouse gives them.
    static void click(const std::shared_ptr<View>& view)
    {
        auto window = view->window();
        Rect bounds = view->bounds();
        // Bounds are in the view's own coordinates, while the event is given relative to the
        // window, so the middle is converted with no target view. Bounds from 0 to 80 and 0 to 20
        // give (40, 10) before that.
        Point middle = view->convertPointToView(Point { (bounds.minX() + bounds.maxX()) / 2, (bounds.minY() + bounds.maxY()) / 2 }, nullptr);
        Application::sharedApplication()->sendEvent(Event::mouse(EventType::LeftMouseDown, middle, window));
        Application::sharedApplication()->sendEvent(Event::mouse(EventType::LeftMouseUp, middle, window));
    }

    std::vector<std::string> postedNames() const
    {
        std::vector<std::string> names;
        for (auto& p : posted)
            names.push_back(p.name);
        return names;
    }

    std::shared_ptr<NVCore> core = NVCore::sharedInstance();
    // In the order of posting. Tests clear it to count from a chosen moment.
    std::vector<Posted> posted;
};

TEST_F(NVCoreTest, AWelcomeFlagOfTheWrongKindLogsOneLineAndShowsTheWelcomeWindow)
{
    storeSettings("<key>NVCWelcomeWindowShown</key><string>YES</string>");
    // The flag is read during launch, so its complaint falls inside this capture. A string is no
    // boolean, whatever it says, and the flag counts as not set.
    testing::internal::CaptureStderr();
    launch();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("\"NVCWelcomeWindowShown\" holds the string \"YES\" where a boolean belongs"), std::string::npos) << log;
    ASSERT_NE(welcomeWindow(), nullptr);
    EXPECT_TRUE(welcomeWindow()->isVisible());
}

TEST_F(NVCoreTest, TheFirstLaunchShowsTheWelcomeWindowUntilTheUserClosesIt)
{
    // Functions instead of views, because the buttons can only be looked up once the launch in the
    // loop has made the window.
    const struct {
        const char* how;
        std::function<std::shared_ptr<View>(NVCWelcomeWindowController&)> closer;
    } closers[] = {
        { "Continue", [](NVCWelcomeWindowController& controller) -> std::shared_ptr<View> { return controller.continueButton(); } },
        { "close button", [](NVCWelcomeWindowController& controller) -> std::shared_ptr<View> { return controller.window()->standardWindowButton(WindowButton::Close); } },
    };
    for (auto& closer : closers) {
        SCOPED_TRACE(closer.how);
        // Closing the window in the previous round stored the flag. Removing it makes this round a
        // first launch again.
        UserDefaults::standardUserDefaults().removeObjectForKey(NVCore::WelcomeWindowShownKey);
        posted.clear();

        testing::internal::CaptureStderr();
        launch();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the interface file loads cleanly";

        auto window = welcomeWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(Window::keyWindow(), window);
        EXPECT_FALSE(core->canShowMainWindow());
        EXPECT_TRUE(core->isWelcomeWindowOpen());
        EXPECT_EQ(postedNames(), std::vector<std::string> { NVCWelcomeNotifications.didOpen });
        // Centred on the main screen.
        EXPECT_NEAR(window->frame().minX() + window->frame().maxX(), 1280, 2);
        // The two edges add up to twice the centre, so 800 means a centre at 400, and the
        // tolerance of 2 lets it lie one point off.
        EXPECT_NEAR(window->frame().minY() + window->frame().maxY(), 800, 2);

        auto view = closer.closer(*core->welcomeWindowController());
        ASSERT_NE(view, nullptr);
        click(view);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(core->canShowMainWindow());
        ASSERT_EQ(posted.size(), 2u);
        EXPECT_EQ(posted[1].name, NVCWelcomeNotifications.didClose);
        // An observer of the close can open the main window straight away: by then the welcome
        // window is off screen, the flag is stored and the core already allows it.
        EXPECT_TRUE(posted[1].canShowMainWindow);
        EXPECT_FALSE(posted[1].windowOnScreen);
        EXPECT_TRUE(posted[1].flagStored);
        // Written through to the settings file.
        EXPECT_TRUE(UserDefaults(UserDefaults::standardPath()).boolForKey(NVCore::WelcomeWindowShownKey));
    }
}

TEST_F(NVCoreTest, ALaterLaunchShowsNothingAndAllowsTheMainWindow)
{
    storeSettings("<key>NVCWelcomeWindowShown</key><true/>");
    launch();
    EXPECT_TRUE(core->canShowMainWindow());
    // The controller is not even created, so nothing was opened and hidden again.
    EXPECT_EQ(core->welcomeWindowController(), nullptr);
    EXPECT_TRUE(Window::orderedWindows().empty());
    EXPECT_TRUE(posted.empty());
    // Brings forward what is visible and never opens a window itself.
    core->showAnyVisibleWindows();
    EXPECT_TRUE(Window::orderedWindows().empty());
}

TEST_F(NVCoreTest, TheRunAtLoginBoxStartsAsConfiguredAndAnnouncesEachChange)
{
    // A box that is not offered still exists and is only hidden, so the third case can check its
    // state too.
    const struct {
        bool shows;
        bool runs;
    } configs[] = { { true, false }, { true, true }, { false, false } };
    for (auto& config : configs) {
        SCOPED_TRACE(testing::Message() << "shows " << config.shows << ", runs " << config.runs);
        // Needed in each round, since the Continue click that ends a round stores the flag.
        UserDefaults::standardUserDefaults().removeObjectForKey(NVCore::WelcomeWindowShownKey);
        launch(config.shows, config.runs);
        auto box = core->welcomeWindowController()->runAtLoginButton();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isHidden(), !config.shows);
        EXPECT_EQ(box->state() == ControlStateValueOn, config.runs);
        core->welcomeWindowController()->continueButton()->performClick();
    }

    // The last configuration runs at login: ticking the box turns it on, clearing it off.
    UserDefaults::standardUserDefaults().removeObjectForKey(NVCore::WelcomeWindowShownKey);
    launch(true, false);
    auto box = core->welcomeWindowController()->runAtLoginButton();
    // Drops the didOpen of this launch, leaving only the toggles to count.
    posted.clear();
    // The box starts clear, so the first click announces true and the second false.
    click(box);
    click(box);
    ASSERT_EQ(posted.size(), 2u);
    for (auto& p : posted)
        EXPECT_EQ(p.name, NVCWelcomeNotifications.didToggleRunAtLogin);
    EXPECT_EQ(posted[0].enabled, Value(true));
    EXPECT_EQ(posted[1].enabled, Value(false));
    EXPECT_TRUE(posted[0].windowOnScreen);

    // Shown again, the box keeps what the user chose last.
    click(box);
    core->welcomeWindowController()->continueButton()->performClick();
    core->showWindow();
    // The third click left the box ticked. The config still says false, but reopening the window
    // does not apply it again.
    EXPECT_EQ(box->state(), ControlStateValueOn);
}

TEST_F(NVCoreTest, ShowWindowOpensTheWelcomeWindowAgainAndEachCloseIsAnnounced)
{
    // With the flag stored the launch opens nothing, so each opening below comes from showWindow,
    // which pays no heed to the flag.
    storeSettings("<key>NVCWelcomeWindowShown</key><true/>");
    launch();
    // Gives the welcome window something to be behind. As the only window it would be in front
    // anyway.
    auto other = Window::make(makeRect(10, 10, 200, 100), WindowStyleMaskTitled, BackingStoreType::Buffered, false);

    // The second round shows that a closed window can be opened again and announces itself as it
    // did the first time.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        core->showWindow();
        auto window = welcomeWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(core->canShowMainWindow());

        // While open, showing it again or showing the visible windows only brings it front.
        other->makeKeyAndOrderFront();
        core->showWindow();
        EXPECT_EQ(Window::orderedWindows().front(), window);
        other->makeKeyAndOrderFront();
        core->showAnyVisibleWindows();
        EXPECT_EQ(Window::orderedWindows().front(), window);
        EXPECT_EQ(Window::keyWindow(), window);

        click(core->welcomeWindowController()->continueButton());
        EXPECT_TRUE(core->canShowMainWindow());
        // Closed, it stays closed.
        core->showAnyVisibleWindows();
        EXPECT_FALSE(window->isVisible());
    }
    // Two pairs and no more: calling showWindow on a window that is already open posts no second
    // didOpen.
    EXPECT_EQ(postedNames(), (std::vector<std::string> { NVCWelcomeNotifications.didOpen, NVCWelcomeNotifications.didClose,
                                 NVCWelcomeNotifications.didOpen, NVCWelcomeNotifications.didClose }));
}

TEST_F(NVCoreTest, RateAppOpensTheStorePageOfTheEncodedIdentifier)
{
    // Letters, digits and the marks - . _ ~ stay as they are, and other characters are encoded
    // byte by byte from UTF-8, so é becomes %C3%A9 and % itself %25. An encoded slash keeps the
    // identifier within one path segment, although the two dots remain.
    const struct {
        const char* identifier;
        const char* address;
    } cases[] = {
        { "1234567890", "https://duskwarden.example/store/1234567890" },
        { "dusk warden", "https://duskwarden.example/store/dusk%20warden" },
        { "a/../b?c#d", "https://duskwarden.example/store/a%2F..%2Fb%3Fc%23d" },
        { "id-1.2_3~", "https://duskwarden.example/store/id-1.2_3~" },
        { "caf\xc3\xa9%", "https://duskwarden.example/store/caf%C3%A9%25" },
    };
    // Keeps the repeated launches below from opening the welcome window.
    storeSettings("<key>NVCWelcomeWindowShown</key><true/>");
    std::vector<std::string> expected;
    for (auto& test : cases) {
        launch(true, false, test.identifier);
        core->rateApp();
        expected.push_back(test.address);
    }
    // The backend collects the addresses in order, so one comparison covers all the cases.
    EXPECT_EQ(backend().openedURLs(), expected);

    // Without an identifier nothing is opened and the log says why.
    launch(true, false, "");
    testing::internal::CaptureStderr();
    core->rateApp();
    std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("no store identifier"), std::string::npos) << logged;
    // The count is unchanged, so the refused call added no address.
    EXPECT_EQ(backend().openedURLs().size(), expected.size());
}

}
