/*
 * Runs the Qt backend on real Qt windows and checks what the toolkit's screens, panels and run
 * loop turn into on the Qt side. Before each test the fixture writes a screen layout and sets the
 * environment, and then creates and installs the backend; that order matters because Qt reads both
 * while it starts. Tests act on toolkit objects, whose y axis points up, and look up the matching
 * Qt window, whose y axis points down, by window number. Afterwards the headless backend takes
 * over again.
 */
#include "../support/TestSupport.h"

#include <platform/qt/OverlayWindow.h>
#include <platform/qt/QtBackend.h>

#include <platform/graphics/Color.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/Screen.h>
#include <platform/ui/Window.h>

#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

using namespace std::chrono_literals;

namespace {

// Qt's offscreen platform: real Qt windows and a real event loop, without an X server. Two
// screens of different heights, the first one primary.
constexpr const char* kScreens = R"({ "screens": [
    { "name": "A", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 },
    { "name": "B", "x": 800, "y": 0, "width": 400, "height": 300, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })";

// CPU time used by the whole process, all threads together. Time spent asleep does not count, so
// the difference of two readings tells waiting from spinning.
double processSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

class QtBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dw::test::writeFile(folder.path() / "screens.json", kScreens);
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + (folder.path() / "screens.json").string()).c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
        // Names a socket that is not created here, so the tests do not reach the machine's own
        // system bus.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (folder.path() / "no-bus").string()).c_str(), 1);
        auto backend = ns::qt::QtBackend::create(1, arguments);
        ASSERT_TRUE(backend);
        ns::Backend::install(std::move(backend));
    }

    // Runs before the fixture's members are destroyed, so `arguments`, which Qt was given,
    // outlives the installed backend.
    void TearDown() override { ns::Backend::install(std::make_unique<ns::HeadlessBackend>()); }

    static std::shared_ptr<ns::Panel> overlayPanel(ns::Rect frame)
    {
        auto panel = ns::Panel::make(frame, ns::WindowStyleMaskNonactivatingPanel, ns::BackingStoreType::Buffered, false);
        panel->setIgnoresMouseEvents(true);
        panel->setLevel(ns::windowLevelForKey(ns::MaximumWindowLevelKey));
        return panel;
    }

    // Null when the window has no overlay. Tests ask again after a change instead of relying on an
    // earlier pointer.
    static const ns::qt::OverlayWindow* overlayOf(const ns::Window& window)
    {
        return ns::qt::QtBackend::active()->overlayFor(window.windowNumber());
    }

    dw::test::TempDir folder;
    // Writable storage, since argv is an array of plain `char*`; the array ends in a null as argv
    // must.
    char m_name[32] = "qt-backend-tests";
    char* arguments[2] = { m_name, nullptr };
};

TEST_F(QtBackendTest, ScreensAreQtsWithTheMainScreenAtTheOrigin)
{
    auto screens = ns::Backend::current().screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].frame, ns::makeRect(0, 0, 800, 600));
    // Top-aligned with the taller main screen: its bottom edge is 300 above the main screen's.
    EXPECT_EQ(screens[1].frame, ns::makeRect(800, 300, 400, 300));
    EXPECT_EQ(screens[0].displayNumber, 1u);
    EXPECT_EQ(screens[1].displayNumber, 2u);
    EXPECT_FALSE(screens[0].info.productID);
    // A second query must give the same number: numbers are not handed out anew each time.
    EXPECT_EQ(ns::Backend::current().screens()[1].displayNumber, 2u);
}

TEST_F(QtBackendTest, AnOverlayPanelIsAClickThroughWindowAtItsFrame)
{
    auto panel = overlayPanel(ns::makeRect(800, 300, 400, 300));
    panel->setBackgroundColor(ns::Color::deviceRGB(0.1686, 0.5176, 0.8235, 0.4));
    panel->setAlphaValue(0.5);
    EXPECT_TRUE(!overlayOf(*panel) || !overlayOf(*panel)->isVisible()) << "shown before it is ordered in";

    panel->makeKeyAndOrderFront();
    auto* overlay = overlayOf(*panel);
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->passesClicks());
    // Flipped against the 600-high main screen: 600 - (300 + 300) = 0 from the top.
    EXPECT_EQ(overlay->geometry(), QRect(800, 0, 400, 300));
    EXPECT_EQ(overlay->color(), QColor::fromRgbF(0.1686, 0.5176, 0.8235));
    // The window's opacity carries the colour's own alpha too.
    EXPECT_NEAR(overlay->opacity(), 0.2, 1.0 / 255);

    panel->setAlphaValue(0.9);
    EXPECT_NEAR(overlayOf(*panel)->opacity(), 0.36, 1.0 / 255);
    panel->setFrame(ns::makeRect(0, 0, 800, 600), false);
    EXPECT_EQ(overlayOf(*panel)->geometry(), QRect(0, 0, 800, 600));

    panel->setIgnoresMouseEvents(false);
    ASSERT_TRUE(overlayOf(*panel));
    EXPECT_FALSE(overlayOf(*panel)->passesClicks());
    EXPECT_TRUE(overlayOf(*panel)->isVisible());

    panel->orderOut();
    EXPECT_FALSE(overlayOf(*panel)->isVisible());
    // Read while the panel still exists, because the lookup after its destruction needs the
    // number.
    auto number = panel->windowNumber();
    panel.reset();
    EXPECT_FALSE(ns::qt::QtBackend::active()->overlayFor(number));
}

// Being a panel is not enough: the second one lacks the nonactivating style and must get no
// overlay either.
TEST_F(QtBackendTest, OnlyNonactivatingPanelsBecomeOverlays)
{
    auto window = ns::Window::make(ns::makeRect(0, 0, 100, 100), ns::WindowStyleMaskTitled, ns::BackingStoreType::Buffered, false);
    window->makeKeyAndOrderFront();
    auto panel = ns::Panel::make(ns::makeRect(0, 0, 100, 100), ns::WindowStyleMaskTitled, ns::BackingStoreType::Buffered, false);
    panel->orderFrontRegardless();
    EXPECT_FALSE(overlayOf(*window));
    EXPECT_FALSE(overlayOf(*panel));
}

TEST_F(QtBackendTest, IdleRunLoopSleepsInQtUntilTheNextTimer)
{
    auto& loop = ns::RunLoop::main();
    bool fired = false;
    auto wakeUps = loop.wakeUps();
    auto start = std::chrono::steady_clock::now();
    double cpu = processSeconds();
    // Due after 0.3 s, inside the 0.4 s run, so the timer accounts for the one wake-up expected
    // below; the end of the run adds none.
    loop.after(300'000'000, [&] { fired = true; });
    loop.runFor(0.4);
    auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_TRUE(fired);
    EXPECT_GE(elapsed, 390ms);
    EXPECT_LT(elapsed, 2s);
    EXPECT_EQ(loop.wakeUps() - wakeUps, 1u);
    // Waiting is not spinning: a busy loop would burn the whole 0.4 s.
    EXPECT_LT(processSeconds() - cpu, 0.05);
}

TEST_F(QtBackendTest, WorkQueuedFromAQtCallbackRunsAtOnce)
{
    auto& loop = ns::RunLoop::main();
    // The work is queued while the loop waits inside Qt. Unless that wakes the loop, `stop` comes
    // late and the run nears its full 10 s.
    QTimer::singleShot(20, [&loop] { loop.async([&loop] { loop.stop(); }); });
    auto start = std::chrono::steady_clock::now();
    loop.runFor(10);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(QtBackendTest, RunApplicationRunsTheLaunchAndReturnsOnStop)
{
    // The fixture's backend has to go first: Qt allows one application object per process, and
    // `runApplication` brings up its own.
    ns::Backend::install(std::make_unique<ns::HeadlessBackend>());
    bool launched = false;
    int status = ns::qt::runApplication(1, arguments, [&] {
        launched = ns::qt::QtBackend::active() != nullptr;
        ns::RunLoop::main().stop();
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(launched);
    EXPECT_TRUE(ns::HeadlessBackend::active()) << "Qt is torn down before it returns";
}

}
