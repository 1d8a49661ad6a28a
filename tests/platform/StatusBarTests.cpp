/*
 * Status items are checked on the headless backend under two system profiles, which decide whether
 * an item has a button, how its clicks arrive and which appearance name applies. Profiles,
 * screens, the icon's frame and the dark preference are set before the call that depends on them.
 * Menu placement is read from the backend, clicks from a local event monitor, and drawing from a
 * recorder after the run loop has turned.
 */
#include "../support/TestSupport.h"

#include <platform/ui/Backend.h>
#include <platform/foundation/RunLoop.h>
#include <platform/foundation/System.h>
#include <platform/ui/Window.h>
#include <platform/graphics/RecordingContext.h>
#include <platform/ui/Appearance.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>
#include <platform/ui/Application.h>
#include <platform/ui/StatusBar.h>
#include <platform/ui/StatusBarButton.h>

using namespace ns;

namespace {

using StatusBarTest = dw::test::HeadlessTest;

TEST_F(StatusBarTest, AnItemHasAButtonOnlyOnTheNewerSystemAndItsClicksComeAsThatModeSays)
{
    const struct {
        System::Profile profile;
        bool button;
        EventType left;
        EventType right;
    } cases[] = {
        { System::Profile::v10_10(), true, EventType::LeftMouseDown, EventType::RightMouseUp },
        { System::Profile::v10_9(), false, EventType::LeftMouseDown, EventType::RightMouseDown },
    };
    std::vector<EventType> seen;
    // Notes each event and returns an empty optional, so the event goes no further.
    Application::sharedApplication()->addLocalMonitorForEventsMatchingMask(EventMaskAny, [&](const Event& event) {
        seen.push_back(event.type());
        return std::optional<Event>();
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile.name);
        // The profile is set before the item is made, because it decides whether the item gets a
        // button.
        System::setProfile(c.profile);
        auto item = StatusBar::systemStatusBar()->statusItemWithLength(VariableStatusItemLength);
        ASSERT_EQ(item->button() != nullptr, c.button);
        EXPECT_EQ(item->window()->frame(), makeRect(0, 0, 24, 22)) << "24 wide while variable";
        if (c.button) {
            EXPECT_EQ(item->button()->window(), item->window());
        }
        EXPECT_EQ(StatusBar::systemStatusBar()->statusItemForWindow(*item->window()), item);
        item->setLength(40);
        EXPECT_EQ(item->window()->frame().width(), 40);
        // Drops whatever was noted while the item was set up, so that the list holds the two
        // clicks alone.
        seen.clear();
        item->performClick(false);
        item->performClick(true);
        EXPECT_EQ(seen, (std::vector { c.left, c.right }));
        StatusBar::systemStatusBar()->removeStatusItem(item);
        // The item and its window are still held here, but the bar must no longer find them.
        EXPECT_FALSE(StatusBar::systemStatusBar()->statusItemForWindow(*item->window()));
    }
}

// The status menu opens below an icon in the upper half of its screen and above one in the lower
// half (a panel at the bottom), never over the icon.
TEST_F(StatusBarTest, TheMenuOpensBelowTheIconOrAboveItInTheLowerHalfOfItsScreen)
{
    auto backend = HeadlessBackend::active();
    backend->setScreens({ { makeRect(0, 0, 1280, 800), 1, {} }, { makeRect(1280, 0, 1280, 800), 2, {} } });
    auto item = StatusBar::systemStatusBar()->statusItemWithLength(VariableStatusItemLength);
    auto menu = std::make_shared<Menu>();
    menu->addItem("Quit", "", "");
    std::optional<Point> at;
    // Returning null chooses nothing; the handler is there only to catch the point.
    backend->setMenuHandler([&](Menu&, Point where) {
        at = where;
        return nullptr;
    });
    // Both screens are 800 high with their middle at 400. Opening down starts at the icon's lower
    // left corner and opening up at its upper left, so y = 1 gives 1 + 22 = 23. The icon from 380
    // to 402 straddles the middle but has its centre at 391, so it counts as the lower half.
    const struct {
        Rect icon;
        MenuDirection direction;
        Point corner;
    } cases[] = {
        { makeRect(1256, 778, 22, 22), MenuDirection::Down, { 1256, 778 } },
        { makeRect(1256, 1, 22, 22), MenuDirection::Up, { 1256, 23 } },
        { makeRect(2500, 380, 22, 22), MenuDirection::Up, { 2500, 402 } },
        { makeRect(2500, 410, 22, 22), MenuDirection::Down, { 2500, 410 } },
    };
    for (const auto& c : cases) {
        backend->setStatusItemFrame(c.icon);
        item->popUpStatusItemMenu(menu);
        EXPECT_EQ(backend->lastMenuDirection(), c.direction) << c.icon.origin.x << "," << c.icon.origin.y;
        EXPECT_EQ(at, c.corner);
    }
}

TEST_F(StatusBarTest, TheButtonDrawsItsImageAtTheNextDisplayPassThoughTheWindowIsNeverOrderedIn)
{
    // The recorder must be current before the run loop turns, since the drawing happens there and
    // not in the calls that set the image.
    RecordingContext recorder;
    GraphicsContext::CurrentScope scope(recorder);
    auto item = StatusBar::systemStatusBar()->statusItemWithLength(VariableStatusItemLength);
    auto image = std::make_shared<const Image>("moon.png", Size { 18, 18 });
    item->button()->setImagePosition(CellImagePosition::ImageLeft);
    item->button()->setImage(image);
    EXPECT_FALSE(item->window()->isVisible());
    EXPECT_TRUE(recorder.drawings().empty());
    // Running for no time is enough to carry out the display pass that is waiting.
    RunLoop::main().runFor(0);
    auto drawings = recorder.drawings();
    ASSERT_FALSE(drawings.empty());
    EXPECT_EQ(drawings.back().kind, RecordingContext::Kind::Image);
    // (24 - 18) / 2 = 3 across and (22 - 18) / 2 = 2 up.
    EXPECT_EQ(drawings.back().rect, makeRect(3, 2, 18, 18)) << "centred in 24 × 22";
}

TEST_F(StatusBarTest, TheCurrentAppearanceIsDarkOnlyWhereTheSystemHasTheVibrantDarkName)
{
    // The last row is the telling one: dark is preferred, but the older profile has no vibrant
    // dark name, so the light name is given.
    const struct {
        System::Profile profile;
        bool prefersDark;
        const char* name;
    } cases[] = {
        { System::Profile::v10_10(), true, AppearanceNameVibrantDark },
        { System::Profile::v10_10(), false, AppearanceNameAqua },
        { System::Profile::v10_9(), true, AppearanceNameAqua },
    };
    for (const auto& c : cases) {
        System::setProfile(c.profile);
        HeadlessBackend::active()->setPrefersDarkAppearance(c.prefersDark);
        EXPECT_EQ(Appearance::currentAppearance()->name(), c.name) << c.profile.name << (c.prefersDark ? " dark" : " light");
        // Whether the name exists depends on the profile alone, not on the preference.
        EXPECT_EQ(Appearance::vibrantDarkName().has_value(), c.profile.name == "10.10");
    }
}

}
