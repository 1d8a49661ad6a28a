/*
 * Checks windows from the outside: opacity, order across levels, key status, release, placement on
 * screens and what the backend hears. WindowTest installs a backend that writes each change to a
 * shared log, so a test can compare the log with an exact list. The placement and screen tests use
 * the headless backend instead and give it screens of known size. Windows are compared by number,
 * in the front-to-back order of Window::orderedWindows(). The last test leaves a panel to be
 * destroyed at program exit.
 */
#include "../support/TestSupport.h"

#include <platform/ui/Backend.h>
#include <platform/graphics/Color.h>
#include <platform/foundation/NotificationCenter.h>
#include <platform/foundation/Notifications.h>
#include <platform/foundation/RunLoop.h>
#include <platform/ui/Window.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace ns;

namespace {

// The window is noted by number rather than by pointer, so an entry can still be compared after
// the window is gone. The defaulted operator lets whole vectors of entries be compared.
struct Told {
    std::uint64_t window;
    WindowChange change;
    friend bool operator==(const Told&, const Told&) = default;
};

// Owned jointly by the fixture and the installed backend, so it stays valid whichever of them goes
// first.
struct BackendLog {
    std::vector<Told> changes;
    std::vector<std::uint64_t> destroyed;
};

class RecordingBackend final : public Backend {
public:
    explicit RecordingBackend(std::shared_ptr<BackendLog> log) : m_log(std::move(log)) { }
    // There is no event source here, so waiting only means letting the current clock reach the
    // deadline.
    void waitForEvents(std::optional<Date> deadline) override { Clock::current().waitUntil(deadline); }
    std::vector<ScreenRecord> screens() const override { return {}; }
    void windowDidChange(Window& window, WindowChange change) override { m_log->changes.push_back({ window.windowNumber(), change }); }
    void windowWillBeDestroyed(std::uint64_t number) override { m_log->destroyed.push_back(number); }

private:
    std::shared_ptr<BackendLog> m_log;
};

class WindowTest : public dw::test::HeadlessTest {
protected:
    // Member initializers run before the constructor body, so the log already exists here although
    // it is declared further down.
    WindowTest() { Backend::install(std::make_unique<RecordingBackend>(told)); }

    static std::shared_ptr<Panel> overlay()
    {
        auto panel = Panel::make(makeRect(0, 0, 1920, 1080), WindowStyleMaskNonactivatingPanel, BackingStoreType::Buffered, false);
        panel->setLevel(windowLevelForKey(MaximumWindowLevelKey));
        return panel;
    }
    static std::shared_ptr<Window> titled()
    {
        return Window::make(makeRect(100, 100, 400, 300), WindowStyleMaskTitled | WindowStyleMaskClosable, BackingStoreType::Buffered, true);
    }

    std::shared_ptr<BackendLog> told = std::make_shared<BackendLog>();
};

std::vector<std::uint64_t> numbersOnScreen()
{
    std::vector<std::uint64_t> numbers;
    for (auto& window : Window::orderedWindows())
        numbers.push_back(window->windowNumber());
    return numbers;
}

TEST_F(WindowTest, PanelKeepsWhatItWasMadeWith)
{
    auto panel = Panel::make(makeRect(10, 20, 1280, 800), WindowStyleMaskNonactivatingPanel, BackingStoreType::Buffered, false);
    EXPECT_EQ(panel->className(), "Panel");
    ASSERT_NE(panel->classInfo().base(), nullptr);
    EXPECT_EQ(panel->classInfo().base()->name(), "Window");
    EXPECT_EQ(panel->frame(), makeRect(10, 20, 1280, 800));
    EXPECT_EQ(panel->styleMask(), 128u);
    EXPECT_EQ(panel->backingType(), BackingStoreType::Buffered);
    EXPECT_FALSE(panel->isDeferred());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->alphaValue(), 1);
    // The titled window is a temporary that lives to the end of this statement, so both windows
    // exist while their numbers are compared.
    EXPECT_NE(panel->windowNumber(), titled()->windowNumber());

    EXPECT_EQ(windowLevelForKey(MaximumWindowLevelKey), 2147483631);
    // The same level in another form: 2147483647 - 16 = 2147483631, which still fits a signed
    // 32-bit integer.
    EXPECT_EQ(windowLevelForKey(MaximumWindowLevelKey), std::numeric_limits<std::int32_t>::max() - 16);
}

TEST_F(WindowTest, OpacityIsClampedAndNaNLeavesItAsItIs)
{
    struct Case {
        double set;
        double expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The order matters, because all cases run on one window: the NaN case expects the 0.25 set
    // just before it. A plain clamp would let NaN through, since each comparison with it is false.
    const Case cases[] = {
        { 0.4, 0.4 },
        { -0.1, 0 },
        { 1.5, 1 },
        { 0.25, 0.25 },
        { std::nan(""), 0.25 },
        { inf, 1 },
        { -inf, 0 },
        { 1, 1 },
    };
    auto window = overlay();
    for (const auto& c : cases) {
        window->setAlphaValue(c.set);
        EXPECT_EQ(window->alphaValue(), c.expected) << "after setting " << c.set;
    }
}

TEST_F(WindowTest, OrderedWindowsRunFrontToBackAcrossLevels)
{
    auto low = titled();
    auto high1 = overlay();
    auto high2 = overlay();
    auto normal = titled();

    low->makeKeyAndOrderFront();
    high1->orderFrontRegardless();
    normal->orderFrontRegardless();
    high2->makeKeyAndOrderFront();
    // The panels come first for their higher level. Within a level the window ordered last is in
    // front, so high2 precedes high1 and normal precedes low.
    EXPECT_EQ(numbersOnScreen(), (std::vector { high2->windowNumber(), high1->windowNumber(), normal->windowNumber(), low->windowNumber() }));

    // Ordering front again raises a window within its level only.
    low->orderFrontRegardless();
    high1->orderFrontRegardless();
    EXPECT_EQ(numbersOnScreen(), (std::vector { high1->windowNumber(), high2->windowNumber(), low->windowNumber(), normal->windowNumber() }));

    // A new level moves the window to the front of that level.
    normal->setLevel(MaximumWindowLevel);
    EXPECT_EQ(numbersOnScreen(), (std::vector { normal->windowNumber(), high1->windowNumber(), high2->windowNumber(), low->windowNumber() }));

    high2->orderOut();
    EXPECT_FALSE(high2->isVisible());
    EXPECT_EQ(numbersOnScreen(), (std::vector { normal->windowNumber(), high1->windowNumber(), low->windowNumber() }));

    // The borderless panels never took key status from the titled window.
    EXPECT_TRUE(low->isKeyWindow());
    EXPECT_FALSE(high2->isKeyWindow());
    low->orderOut();
    EXPECT_FALSE(low->isKeyWindow());
}

TEST_F(WindowTest, ReleasedWindowLeavesTheScreenAndTheBackendIsTold)
{
    auto kept = overlay();
    auto released = overlay();
    kept->orderFrontRegardless();
    released->orderFrontRegardless();
    // Read now, because the window can no longer be asked once it is released.
    auto number = released->windowNumber();
    ASSERT_EQ(Window::orderedWindows().size(), 2u);

    released.reset();
    // Dropping the test's pointer must be enough to destroy the window, so the list of ordered
    // windows cannot be an owner.
    EXPECT_EQ(numbersOnScreen(), (std::vector { kept->windowNumber() }));
    EXPECT_EQ(told->destroyed, (std::vector { number }));

    // Ordering still works around the hole it left.
    auto another = overlay();
    another->orderFrontRegardless();
    EXPECT_EQ(numbersOnScreen(), (std::vector { another->windowNumber(), kept->windowNumber() }));
}

TEST_F(WindowTest, BackendIsToldOfEveryChangeAndOnlyOfChanges)
{
    auto window = overlay();
    auto tint = Color::deviceRGB(0.1, 0.3, 0.6, 1);
    auto n = window->windowNumber();
    // overlay() has already set a level, so the log is emptied to hold only what the calls below
    // cause.
    told->changes.clear();

    window->setBackgroundColor(tint);
    window->setBackgroundColor(tint);
    window->setAlphaValue(0.3);
    window->setAlphaValue(0.3);
    window->setIgnoresMouseEvents(true);
    window->setIgnoresMouseEvents(true);
    window->setFrame(makeRect(0, 0, 800, 600), true);
    window->setFrame(makeRect(0, 0, 800, 600), true);
    window->setLevel(NormalWindowLevel);
    window->makeKeyAndOrderFront();
    window->orderFrontRegardless();
    window->orderOut();
    window->orderOut();
    window->setHasShadow(false);
    window->setCollectionBehavior(WindowCollectionBehaviorCanJoinAllSpaces);

    // The second of two equal settings adds nothing. Ordering appears three times: for
    // makeKeyAndOrderFront, for orderFrontRegardless even though the window is in front already,
    // and for the first orderOut. The second orderOut finds the window off screen, and the shadow
    // and the collection behavior are stored without a word to the backend.
    EXPECT_EQ(told->changes, (std::vector<Told> {
                                 { n, WindowChange::BackgroundColor },
                                 { n, WindowChange::Opacity },
                                 { n, WindowChange::IgnoresMouseEvents },
                                 { n, WindowChange::Frame },
                                 { n, WindowChange::Level },
                                 { n, WindowChange::Ordering },
                                 { n, WindowChange::Ordering },
                                 { n, WindowChange::Ordering },
                             }));
    EXPECT_EQ(window->backgroundColor(), tint);
    EXPECT_FALSE(window->hasShadow());
    EXPECT_EQ(window->collectionBehavior(), 1u);
}

// A short main screen whose top 28 points are a panel's, and a larger screen to its right.
class WindowPlacementTest : public dw::test::HeadlessTest {
protected:
    WindowPlacementTest()
    {
        // The first screen names its visible area, 768 - 28 = 740 high. The second names none, and
        // the cases below expect its full 1080 to be usable.
        HeadlessBackend::active()->setScreens({
            { makeRect(0, 0, 1366, 768), 1, {}, makeRect(0, 0, 1366, 740) },
            { makeRect(1366, 0, 1920, 1080), 2, {} },
        });
    }
    static std::shared_ptr<Window> make(Rect frame, unsigned mask = WindowStyleMaskTitled | WindowStyleMaskClosable)
    {
        auto window = Window::make(frame, mask, BackingStoreType::Buffered, true);
        // The rect given to Window::make is that of the content, so a title bar would add to its
        // height. Setting the frame afterwards makes the whole window exactly this rect.
        window->setFrame(frame, false);
        return window;
    }
};

TEST_F(WindowPlacementTest, ATitledWindowComesOnScreenWithinTheVisibleAreaOfTheScreenItCoversMost)
{
    // Each frame is shifted by just as much as it sticks out. A top at 200 + 574 = 774 comes down
    // to 740, giving y = 166, and a right edge at 1400 moves back to 1366, giving x = 966. When
    // the window is too tall the top wins over the bottom: 740 - 900 = -160.
    const struct {
        const char* what;
        Rect frame;
        Rect placed;
    } cases[] = {
        { "its top above the panel", makeRect(200, 200, 640, 574), makeRect(200, 166, 640, 574) },
        { "below the bottom", makeRect(100, -50, 400, 300), makeRect(100, 0, 400, 300) },
        { "past the right edge", makeRect(1000, 100, 400, 300), makeRect(966, 100, 400, 300) },
        { "larger than the area: its top-left corner shows", makeRect(50, 50, 1500, 900), makeRect(0, -160, 1500, 900) },
        { "on the second screen, above its top", makeRect(1500, 1000, 400, 300), makeRect(1500, 780, 400, 300) },
        { "on no screen: the main one", makeRect(-3000, -3000, 400, 300), makeRect(0, 0, 400, 300) },
        { "already within", makeRect(10, 10, 400, 300), makeRect(10, 10, 400, 300) },
    };
    // The borderless twin gets the same frame and must keep it, which shows that the limits apply
    // to titled windows only.
    for (const auto& c : cases) {
        auto window = make(c.frame);
        // make() left the frame as given while the window was off screen; ordering it in is what
        // moves it.
        window->makeKeyAndOrderFront();
        EXPECT_EQ(window->frame(), c.placed) << c.what;
        auto borderless = make(c.frame, WindowStyleMaskBorderless);
        borderless->orderFrontRegardless();
        EXPECT_EQ(borderless->frame(), c.frame) << c.what << ", borderless";
    }
}

TEST_F(WindowPlacementTest, ResizingAndSlidingStayWithinButTheDesktopsOwnMovesAreKept)
{
    auto window = make(makeRect(100, 100, 400, 300));
    window->makeKeyAndOrderFront();
    // Grows upwards under the panel: it moves down instead.
    window->setContentSize({ 400, 700 });
    // The content of 700 and the title bar of 22 make 722, and 740 - 722 = 18 is the highest
    // bottom edge that fits.
    EXPECT_EQ(window->frame(), makeRect(100, 18, 400, 722));
    window->setFrame(makeRect(1000, 300, 400, 300), true, true);
    // Runs a little past the resize time, so the slide has ended when the frame is read.
    ns::RunLoop::main().runFor(Window::AnimationResizeTime + 0.05);
    EXPECT_EQ(window->frame(), makeRect(966, 300, 400, 300)) << "the slide ends within";
    // What a window manager reports of the user's drag stands.
    window->setFrame(makeRect(1200, 600, 400, 300), true);
    // A plain setFrame on a visible window is not limited: its top at 600 + 300 = 900 stays above
    // the screen.
    EXPECT_EQ(window->frame(), makeRect(1200, 600, 400, 300));
}

class HeadlessScreensTest : public dw::test::HeadlessTest { };

TEST_F(HeadlessScreensTest, AttachingAndDetachingPostTheScreenChange)
{
    auto* backend = HeadlessBackend::active();
    ASSERT_NE(backend, nullptr);
    int posted = 0;
    bool hadObject = false;
    // The flag only ever goes from false to true, so one post that carries an object is enough to
    // fail the check at the end.
    NotificationCenter::defaultCenter().addObserver(ApplicationDidChangeScreenParametersNotification, nullptr, [&](const Notification& n) {
        ++posted;
        hadObject = hadObject || n.object;
    });

    backend->attachScreen({ makeRect(1920, 0, 1280, 1024), 7, {} });
    EXPECT_EQ(posted, 1);
    // One screen was there from the start, with number 1, as the detaching below relies on.
    ASSERT_EQ(backend->screens().size(), 2u);
    EXPECT_EQ(backend->screens().back().displayNumber, 7u);

    // An unknown display number is reported by the return value alone; observers hear nothing.
    EXPECT_FALSE(backend->detachScreen(99));
    EXPECT_EQ(posted, 1) << "nothing was unplugged";

    EXPECT_TRUE(backend->detachScreen(1));
    EXPECT_EQ(posted, 2);
    ASSERT_EQ(backend->screens().size(), 1u);
    EXPECT_EQ(backend->screens().front().displayNumber, 7u);
    EXPECT_FALSE(hadObject);
}

// The engine keeps its panels in a static that outlives the test body; at exit, windows released
// after the platform's own statics must still leave cleanly (the sanitizer build watches this).
TEST(WindowExitTest, WindowHeldByAStaticIsReleasedCleanlyAtExit)
{
    // Statics are destroyed in reverse order of construction, so those that the calls below build
    // for the first time are gone before this pointer lets the panel go.
    static std::shared_ptr<Panel> held;
    // A plain TEST has no fixture to set things up, so the body installs a clock with a fixed
    // start itself.
    ManualClock::install(Date::fromUnixTime(1772452800));
    held = Panel::make(makeRect(0, 0, 800, 600), WindowStyleMaskNonactivatingPanel, BackingStoreType::Buffered, false);
    held->orderFrontRegardless();
    held->animator()->setAlphaValue(0);
    RunLoop::main().runFor(0.1);
    // Visible means ordered in, whatever the opacity: a fade towards 0 does not take the panel off
    // the screen.
    EXPECT_TRUE(held->isVisible());
}

}
