/*
 * Drives menus without a screen: a handler set on the headless backend plays the user and returns
 * the item picked. Handler, delegate and action target write to one shared log, so comparing it
 * checks the order of tracking, closing and sending the action. Other tests cover the links
 * between items and menus, the responder chain and loading from an interface file.
 */
#include "../support/TestSupport.h"

#include <platform/ui/Backend.h>
#include <platform/ui/Window.h>
#include <platform/ui/InterfaceFile.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>
#include <platform/ui/View.h>

using namespace ns;

namespace {

using Log = std::vector<std::string>;

// Receives the menu items' action and logs the sender's title, or a question mark when the sender
// is no menu item.
class ActionTarget final : public Responder {
    NS_MAKEABLE_OBJECT(ActionTarget, Responder)
public:
    // Shared so that the delegate and the fixture can append to the same sequence.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    ActionTarget()
    {
        registerAction("choose:", [this](const std::shared_ptr<Object>& sender) {
            auto item = std::dynamic_pointer_cast<MenuItem>(sender);
            log->push_back("choose: " + (item ? item->title() : std::string("?")));
        });
    }
};

class ClosingDelegate final : public MenuDelegate {
public:
    // Null until SetUp hands over the target's log, which must happen before a menu closes.
    std::shared_ptr<Log> log;
    // Logs the menu's state as seen during the callback, so "closed shut" proves that isOpen is
    // already false by then.
    void menuDidClose(Menu& menu) override { log->push_back("closed " + std::string(menu.isOpen() ? "open" : "shut")); }
};

class MenuTest : public dw::test::HeadlessTest {
protected:
    std::shared_ptr<Menu> menu = std::make_shared<Menu>("Screens");
    std::shared_ptr<ActionTarget> target = std::make_shared<ActionTarget>();
    std::shared_ptr<ClosingDelegate> delegate = std::make_shared<ClosingDelegate>();
    // Must stay below target, since members are initialised in the order of their declaration.
    std::shared_ptr<Log> log = target->log;

    void SetUp() override
    {
        delegate->log = log;
        menu->setDelegate(delegate);
        for (auto title : { "One", "Two", "Three" }) {
            auto item = menu->addItem(title, "choose:", "");
            item->setTarget(target);
        }
    }
    // The user picks the item at `index` (none: dismisses the menu).
    void userPicks(std::optional<std::size_t> index)
    {
        // The handler runs later, when a menu pops up, so it copies index instead of referring to
        // a parameter that is gone by then. A null item means that the menu was dismissed.
        HeadlessBackend::active()->setMenuHandler([this, index](Menu& open, Point) {
            log->push_back(open.isOpen() ? "tracking" : "not open");
            return index ? open.itemAtIndex(*index) : nullptr;
        });
    }
};

TEST_F(MenuTest, ItemsAreInOneMenuAtATime)
{
    auto separator = MenuItem::separatorItem();
    // The order is now One, separator, Two, Three, which puts Two at index 2.
    menu->insertItem(separator, 1);
    menu->itemAtIndex(2)->setTag(42);
    EXPECT_EQ(menu->numberOfItems(), 4u);
    EXPECT_EQ(menu->indexOfItemWithTag(42), 2u);
    EXPECT_EQ(menu->itemWithTag(42)->title(), "Two");
    EXPECT_FALSE(separator->isEnabled());
    EXPECT_EQ(separator->menu(), menu);

    auto other = std::make_shared<Menu>();
    auto two = menu->itemWithTitle("Two");
    // Adding an item to a second menu takes it out of the first, so neither its index nor its tag
    // can be found there any more.
    other->addItem(two);
    EXPECT_EQ(two->menu(), other);
    EXPECT_EQ(menu->indexOfItem(*two), std::nullopt);
    EXPECT_EQ(menu->itemWithTag(42), nullptr);

    // One goes, leaving the separator and Three.
    menu->removeItemAtIndex(0);
    EXPECT_EQ(menu->itemAtIndex(0), separator);
    menu->removeItem(separator);
    EXPECT_EQ(separator->menu(), nullptr);
    // Held here so that its link to the menu can still be checked once the menu has let go of it.
    auto three = menu->itemAtIndex(0);
    menu->removeAllItems();
    EXPECT_EQ(menu->numberOfItems(), 0u);
    EXPECT_EQ(three->menu(), nullptr);
    EXPECT_EQ(menu->itemAtIndex(0), nullptr);
}

TEST_F(MenuTest, TheChosenItemsActionIsSentAfterTheMenuHasClosed)
{
    struct Case {
        std::optional<std::size_t> picked;
        bool disableFirst;
        bool hideFirst;
        bool chosen;
        Log seen;
    };
    // Picking a disabled or hidden item still closes the menu, but no action is sent and the call
    // returns false, just as for a dismissal.
    const Case cases[] = {
        { 1, false, false, true, { "tracking", "closed shut", "choose: Two" } },
        { std::nullopt, false, false, false, { "tracking", "closed shut" } },
        { 0, true, false, false, { "tracking", "closed shut" } },
        { 0, false, true, false, { "tracking", "closed shut" } },
    };
    for (const auto& test : cases) {
        // Both flags are set afresh for each case, so one case does not leak into the next.
        menu->itemAtIndex(0)->setEnabled(!test.disableFirst);
        menu->itemAtIndex(0)->setHidden(test.hideFirst);
        userPicks(test.picked);
        EXPECT_EQ(menu->popUpMenuPositioningItem(nullptr, { 10, 10 }, nullptr), test.chosen);
        // Taking the log's contents also empties it for the next case.
        EXPECT_EQ(std::exchange(*log, {}), test.seen);
    }
}

TEST_F(MenuTest, AnItemWithoutATargetGoesUpTheResponderChainAndAPointInAViewReachesTheScreen)
{
    auto window = Window::make(makeRect(100, 200, 300, 200), WindowStyleMaskTitled | WindowStyleMaskFullSizeContentView, BackingStoreType::Buffered, false);
    auto view = std::make_shared<View>(makeRect(20, 30, 100, 50));
    window->contentView()->addSubview(view);
    // With the item's own target cleared below, the action can reach this object only through the
    // window's next responder.
    window->setNextResponder(target);
    window->makeKeyAndOrderFront();
    auto item = menu->itemAtIndex(2);
    item->setTarget({});
    std::optional<Point> where;
    HeadlessBackend::active()->setMenuHandler([&](Menu&, Point at) {
        where = at;
        return item;
    });
    EXPECT_TRUE(menu->popUpMenuPositioningItem(item, { 5, 6 }, view));
    // The origins of window and view add up with the point: 100 + 20 + 5 = 125 and 200 + 30 + 6 =
    // 236.
    EXPECT_EQ(where, (Point { 125, 236 }));
    EXPECT_EQ(*log, (Log { "closed shut", "choose: Three" }));
}

TEST_F(MenuTest, AMenuAndItsItemsComeFromAnInterfaceFile)
{
    // The text names an action but no target; the object passed as the last argument is the one
    // that receives it.
    auto objects = InterfaceFile::loadText(R"(<interface>
  <Menu title="Status">
    <MenuItem title="Quit" keyEquivalent="q" tag="7" action="choose:"/>
    <MenuItem separator="YES"/>
    <MenuItem title="Later" enabled="NO"/>
  </Menu>
</interface>)",
        "Status.nib", target);
    ASSERT_TRUE(objects && objects->size() == 1);
    auto loaded = std::dynamic_pointer_cast<Menu>(objects->front());
    ASSERT_TRUE(loaded && loaded->numberOfItems() == 3);
    auto quit = loaded->itemAtIndex(0);
    EXPECT_EQ(quit->keyEquivalent(), "q");
    EXPECT_EQ(quit->tag(), 7);
    EXPECT_EQ(quit->menu(), loaded);
    EXPECT_TRUE(loaded->itemAtIndex(1)->isSeparatorItem());
    EXPECT_FALSE(loaded->itemAtIndex(2)->isEnabled());
    EXPECT_TRUE(quit->performAction());
    // No closing is logged, because performAction sends the action without opening a menu.
    EXPECT_EQ(*log, (Log { "choose: Quit" }));
}

}
