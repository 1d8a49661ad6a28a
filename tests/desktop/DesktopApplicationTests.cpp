// The desktop side of the application on Qt's offscreen platform: status items as tray icons, the
// end of a launch without a tray, activation by focus, the dark palette, termination signals and
// a later start's reopen.

#include "../support/TestSupport.h"
#include "OffscreenBackend.h"

#include <platform/qt/QtBackend.h>
#include <platform/qt/TopLevelWindow.h>
#include <platform/qt/TrayIcon.h>

#include <platform/graphics/Color.h>
#include <platform/foundation/InstanceLock.h>
#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/Application.h>
#include <platform/ui/StatusBar.h>
#include <platform/ui/View.h>

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// One screen at two device pixels a point.
constexpr const char* kScreens = R"({ "screens": [
    { "name": "A", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2 } ] })";

// Red on its left half, nothing on its right half.
class HalfRedView final : public ns::View {
public:
    using View::View;
    void drawRect(ns::Rect) override
    {
        auto* context = ns::GraphicsContext::current();
        context->setFillColor(ns::Color::deviceRGB(1, 0, 0, 1));
        // The split is in points: the 24-point item the first test draws is red from 0 to 12,
        // which is pixel columns 0 to 23 at two pixels a point.
        context->fillRect(ns::makeRect(0, 0, bounds().size.width / 2, bounds().size.height));
    }
};

// Counts what the application reports. A reopen also stops the main run loop, so a test that
// expects one needs no stop of its own: run() returns once the reopen has been heard, and would
// keep waiting without it.
class Delegate final : public ns::ApplicationDelegate {
public:
    bool applicationShouldHandleReopen(bool) override
    {
        ++reopens;
        ns::RunLoop::main().stop();
        return false;
    }
    void applicationDidBecomeActive() override { ++activations; }
    int reopens = 0;
    int activations = 0;
};

// Each test gets its own folder, screen layout and delegate, so the counts start at zero although
// the application object is shared. Tests either install the backend and drive it by hand, or call
// run() for a whole launch.
class DesktopApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dw::test::writeFile(folder.path() / "screens.json", kScreens);
        platform = "offscreen:configfile=" + (folder.path() / "screens.json").string();
        // Nothing in the fixture creates this socket, so a session bus on the machine running the
        // tests is out of reach and the tray search ends the same way everywhere.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder.path() / "no-session-bus").string()).c_str(), 1);
        ns::Application::sharedApplication()->setDelegate(delegate);
    }
    // The backend is global state; putting the headless one back keeps the Qt backend from
    // reaching into the next test.
    void TearDown() override { ns::Backend::install(std::make_unique<ns::HeadlessBackend>()); }

    // Runs the program's start on the offscreen platform; `launch` runs from its main queue.
    int run(std::function<void()> launch, ns::InstanceLock* instance = nullptr)
    {
        // Qt reads this variable when its application object is constructed, so it has to be set
        // before runApplication.
        setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
        return ns::qt::runApplication(1, arguments, std::move(launch), instance);
    }

    dw::test::TempDir folder;
    std::string platform;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    // Qt takes argv as mutable and keeps referring to it, hence a writable array held by the
    // fixture and a null entry at the end of the list.
    char m_name[32] = "tray-icon-tests";
    char* arguments[2] = { m_name, nullptr };
};

TEST_F(DesktopApplicationTest, AnItemShowsWhatItsWindowDrewAtTheScreensPixelRatioAndNoWindowOfItsOwn)
{
    ASSERT_TRUE(dw::test::installOffscreenBackend(folder.path(), platform, arguments));
    auto& backend = *ns::qt::QtBackend::active();
    auto item = ns::StatusBar::systemStatusBar()->statusItemWithLength(ns::VariableStatusItemLength);
    auto window = item->window();
    ASSERT_TRUE(window);
    // The view fills the item's window, so its halves are also the halves of the icon image.
    item->setView(std::make_shared<HalfRedView>(ns::makeRect(0, 0, window->frame().width(), window->frame().height())));
    auto* icon = backend.trayIconFor(*item);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->renderCount(), 0u) << "nothing drawn before the display pass";

    backend.displayWindow(*window);
    ASSERT_EQ(icon->renderCount(), 1u);
    const QImage& image = icon->image();
    // 24 by 22 points at two pixels a point.
    EXPECT_EQ(image.size(), QSize(48, 44));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    // pixelColor counts device pixels: column 10 is point 5, in the red half, and column 40 is
    // point 20, beyond the middle at 12.
    EXPECT_EQ(image.pixelColor(10, 22), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(40, 22).alpha(), 0) << "what the view left alone stays transparent";
    EXPECT_FALSE(window->viewsNeedDisplay());
    EXPECT_FALSE(backend.topLevelFor(window->windowNumber())) << "the item's window is the icon, not a window on screen";

    // The view no longer needs display here, yet the pass still renders the icon again.
    backend.displayWindow(*window);
    EXPECT_EQ(icon->renderCount(), 2u) << "drawn afresh at each pass that draws the window";

    // The offscreen platform has no tray: the item is where the base puts it, at the top right.
    EXPECT_FALSE(backend.isStatusBarAvailable());
    // The origin is at the bottom left with y growing upwards, so the frame starts at 776, 578 and
    // touches the top and right edges of the 800 by 600 screen.
    EXPECT_EQ(backend.statusItemFrame(*item), ns::makeRect(800 - 24, 600 - 22, 24, 22));
    ns::StatusBar::systemStatusBar()->removeStatusItem(item);
    EXPECT_FALSE(backend.trayIconFor(*item));
}

TEST_F(DesktopApplicationTest, TheApplicationIsActiveWhileOneOfItsWindowsHasTheFocus)
{
    ASSERT_TRUE(dw::test::installOffscreenBackend(folder.path(), platform, arguments));
    auto application = ns::Application::sharedApplication();
    application->finishLaunching();
    // Launching alone makes the application active, before any window exists; this is the first of
    // the two activations counted at the end.
    ASSERT_TRUE(application->isActive());
    auto window = ns::Window::make(ns::makeRect(100, 100, 200, 150), ns::WindowStyleMaskTitled, ns::BackingStoreType::Buffered, false);
    window->makeKeyAndOrderFront();
    const QWindow* topLevel = ns::qt::QtBackend::active()->topLevelFor(window->windowNumber());
    ASSERT_TRUE(topLevel);
    auto& loop = ns::RunLoop::main();
    // Turns the loop until the state is reached, for at most 50 turns of 0.01 s, and returns
    // whether it was.
    auto settle = [&](bool active) {
        for (int turn = 0; turn < 50 && application->isActive() != active; ++turn)
            loop.runFor(0.01);
        return application->isActive() == active;
    };
    // Waits for the focus itself: the application is active since its launch, so settle(true)
    // would return at once, possibly before the window has the focus that orderOut() is meant to
    // take away.
    for (int turn = 0; turn < 50 && QGuiApplication::focusWindow() != topLevel; ++turn)
        loop.runFor(0.01);
    ASSERT_EQ(QGuiApplication::focusWindow(), topLevel);
    EXPECT_TRUE(application->isActive());

    window->orderOut();
    EXPECT_TRUE(settle(false)) << "no window of ours has the focus";
    window->makeKeyAndOrderFront();
    EXPECT_TRUE(settle(true));
    EXPECT_EQ(delegate->activations, 2) << "the launch's activation, then this one";
}

TEST_F(DesktopApplicationTest, TheAppearanceIsDarkWhileTheDesktopsPaletteIs)
{
    ASSERT_TRUE(dw::test::installOffscreenBackend(folder.path(), platform, arguments));
    auto& backend = *ns::qt::QtBackend::active();
    // Dark comes first and light second on the same backend, so an answer remembered from the
    // first palette would fail the second round.
    for (auto [window, dark] : { std::pair { QColor(0x32, 0x32, 0x32), true }, { QColor(0xef, 0xef, 0xef), false } }) {
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Window, window);
        QGuiApplication::setPalette(palette);
        EXPECT_EQ(backend.prefersDarkAppearance(), dark) << window.name().toStdString();
    }
}

TEST_F(DesktopApplicationTest, WithoutATrayTheLogSaysSoOnceAndTheLaunchEndsWithAReopen)
{
    testing::internal::CaptureStderr();
    // Two items, so that a message logged per item would show up twice. Nothing here stops the
    // loop; the delegate does when the reopen arrives.
    int status = run([] {
        auto bar = ns::StatusBar::systemStatusBar();
        bar->statusItemWithLength(ns::VariableStatusItemLength);
        bar->statusItemWithLength(ns::VariableStatusItemLength);
    });
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(delegate->reopens, 1);
    auto first = log.find("The tray icon cannot be shown");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("The tray icon cannot be shown", first + 1), std::string::npos) << "once: " << log;
    // Why, for both kinds of tray.
    EXPECT_NE(log.find("there is no session bus for a StatusNotifierWatcher"), std::string::npos) << log;
    EXPECT_NE(log.find("there is no X display for an XEmbed tray"), std::string::npos) << log;
}

TEST_F(DesktopApplicationTest, WithoutStatusItemsTheTrayIsNotLookedFor)
{
    testing::internal::CaptureStderr();
    // No reopen is expected, so the launch has to queue the stop itself.
    int status = run([] { ns::RunLoop::main().async([] { ns::RunLoop::main().stop(); }); });
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(delegate->reopens, 0);
    // The program name in m_name contains "tray" too, so a log line quoting it would also fail
    // this.
    EXPECT_EQ(log.find("tray"), std::string::npos) << log;
}

TEST_F(DesktopApplicationTest, ALaterStartsRequestReopensTheApplication)
{
    auto result = ns::InstanceLock::acquire(folder.path(), "tray-icon-tests.lock");
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ns::InstanceLock>>(result));
    // A reference into result, which keeps owning the lock; run() gets a plain pointer, so result
    // has to outlive the call.
    auto& lock = std::get<std::unique_ptr<ns::InstanceLock>>(result);
    std::string error;
    ASSERT_TRUE(lock->listenForReopen(error)) << error;
    // The request plays the later start from within the same process. It uses the same folder and
    // lock name, and comes after listenForReopen, so there is a listener to receive it.
    int status = run([&] { EXPECT_TRUE(ns::InstanceLock::requestReopen(folder.path(), "tray-icon-tests.lock", error)) << error; }, lock.get());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(delegate->reopens, 1) << "the delegate heard the reopen, which ended the run";
}

class TerminationSignalTest : public DesktopApplicationTest, public ::testing::WithParamInterface<int> { };

TEST_P(TerminationSignalTest, EndsTheRunCleanlyWithStatusZeroAndGivesTheSignalBack)
{
    // The signal arrives while the loop is running. Under its default action it would kill the
    // test process, so getting a status back already shows that it was handled.
    int status = run([] { ::raise(GetParam()); });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ns::Application::sharedApplication()->isTerminating());
    struct sigaction action {};
    ::sigaction(GetParam(), nullptr, &action);
    // With a null new action, sigaction just reads the current one; the default must be back once
    // the run is over.
    EXPECT_EQ(action.sa_handler, SIG_DFL);
}

// The generator names the cases after their signals instead of by index.
INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, ::testing::Values(SIGTERM, SIGINT),
    [](const auto& info) { return info.param == SIGTERM ? std::string("SIGTERM") : std::string("SIGINT"); });

}
