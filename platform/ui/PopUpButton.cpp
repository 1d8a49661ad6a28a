/*
 * Keeps a menu and a weak link to its selected item, and paints that item's title beside a pair of
 * chevrons. A mouse press, the down arrow and the accessibility press all meet in performClick,
 * which tracks the menu, hands the chosen item to selectItem and then sends one action. Readers of
 * the selection go through selectedItem, which checks the link against the current menu, so an
 * outdated link reads as no selection.
 */
#include <platform/ui/Accessibility.h>
#include <platform/ui/ControlStyle.h>
#include <platform/ui/Event.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>
#include <platform/ui/PopUpButton.h>

namespace ns {

namespace {

constexpr double kArrowWidth = 20;
constexpr double kTitleInset = 8;

}

PopUpButton::PopUpButton() : m_menu(std::make_shared<Menu>()) { }

PopUpButton::PopUpButton(Rect frame) : Control(frame), m_menu(std::make_shared<Menu>()) { }

void PopUpButton::setMenu(std::shared_ptr<Menu> menu)
{
    // The other methods use m_menu without a null check, so null must not get in. Setting the same
    // menu again keeps its selection.
    if (!menu || menu == m_menu)
        return;
    m_menu = std::move(menu);
    m_selected.reset();
    setNeedsDisplay(true);
}

void PopUpButton::addItemWithTitle(const std::string& title)
{
    m_menu->addItem(title, "", "");
    // With nothing selected it is the menu's first item that gets selected, not the new one: after
    // setMenu with a menu of three items, adding a fourth selects index 0.
    if (m_selected.expired())
        selectItemAtIndex(0);
}

void PopUpButton::removeAllItems()
{
    m_menu->removeAllItems();
    // An item may outlive its menu in other hands. Dropping the link here lets the next
    // addItemWithTitle select again.
    m_selected.reset();
    setNeedsDisplay(true);
}

std::size_t PopUpButton::numberOfItems() const
{
    return m_menu->numberOfItems();
}

std::shared_ptr<MenuItem> PopUpButton::selectedItem() const
{
    auto item = m_selected.lock();
    // An item taken out of the menu is no longer selected.
    return item && item->menu() == m_menu ? item : nullptr;
}

long PopUpButton::indexOfSelectedItem() const
{
    auto item = selectedItem();
    auto index = item ? m_menu->indexOfItem(*item) : std::nullopt;
    return index ? static_cast<long>(*index) : -1;
}

std::string PopUpButton::titleOfSelectedItem() const
{
    auto item = selectedItem();
    return item ? item->title() : std::string();
}

void PopUpButton::selectItemAtIndex(long index)
{
    // The sign is tested before the cast, since -1 as a size_t would be the largest index.
    selectItem(index >= 0 ? m_menu->itemAtIndex(static_cast<std::size_t>(index)) : nullptr);
}

void PopUpButton::selectItem(const std::shared_ptr<MenuItem>& item)
{
    // An item of another menu counts as none, and the loop then sets the state of every item to 0.
    m_selected = item && item->menu() == m_menu ? item : nullptr;
    // The menu marks the selected item.
    for (auto& each : m_menu->items())
        each->setState(each == m_selected.lock() ? 1 : 0);
    setNeedsDisplay(true);
}

bool PopUpButton::selectItemWithTag(long tag)
{
    auto item = m_menu->itemWithTag(tag);
    selectItem(item);
    return item != nullptr;
}

void PopUpButton::performClick()
{
    if (!isEnabled())
        return;
    // Holds the button for the whole of the tracking. shared_from_this needs a button that a
    // shared_ptr already owns.
    auto self = std::static_pointer_cast<PopUpButton>(shared_from_this());
    m_menu->setMinimumWidth(bounds().width());
    auto chosen = m_menu->track(selectedItem(), { 0, bounds().height() }, self);
    if (!chosen)
        return;
    // Selected before the action goes out, so a handler that asks for the selected item gets the
    // new one. Choosing the same item again still sends the action.
    selectItem(chosen);
    if (!chosen->action().empty())
        chosen->performAction();
    else
        sendAction(action(), target());
}

void PopUpButton::mouseDown(const Event&)
{
    performClick();
}

void PopUpButton::keyDown(const Event& event)
{
    if (event.keyCode() == KeyCodeDownArrow && isEnabled())
        return performClick();
    Control::keyDown(event);
}

std::vector<std::string> PopUpButton::accessibilityActionNames() const
{
    return { AccessibilityPressAction };
}

bool PopUpButton::accessibilityPerformAction(const std::string& action)
{
    if (action != AccessibilityPressAction)
        return false;
    performClick();
    return true;
}

void PopUpButton::drawRect(Rect)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    bool enabled = isEnabled();
    Rect box = bounds();
    controlstyle::drawBezel(*context, box, 5, enabled);
    // For bounds of 100 by 24 the arrow box starts at x 78 and y 2 and measures 20 by 20. Its
    // centre is (88, 12), which puts the chevrons at y 15.5 and 8.5.
    Rect arrows = makeRect(box.maxX() - kArrowWidth - 2, 2, kArrowWidth, box.height() - 4);
    context->setFillColor(controlstyle::accent(enabled));
    context->fillPath(BezierPath::roundedRect(arrows, 4, 4));
    Point centre { arrows.minX() + arrows.width() / 2, arrows.minY() + arrows.height() / 2 };
    auto white = Color::calibratedWhite(1, 1);
    controlstyle::drawChevron(*context, { centre.x, centre.y + 3.5 }, 7, true, white);
    controlstyle::drawChevron(*context, { centre.x, centre.y - 3.5 }, 7, false, white);

    context->saveGraphicsState();
    // A long title is cut 2 points before the arrow box. The clip must be undone by the restore
    // below, or it would stay on the context.
    context->clipToRect(makeRect(0, 0, arrows.minX() - 2, box.height()));
    controlstyle::drawTextCentred(*context, titleOfSelectedItem(), kTitleInset, box, font(), controlstyle::text(enabled));
    context->restoreGraphicsState();
}

bool PopUpButton::setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object)
{
    if (name == "menu") {
        auto menu = std::dynamic_pointer_cast<Menu>(object);
        if (menu)
            setMenu(menu);
        return menu != nullptr;
    }
    return Control::setInterfaceReference(name, object);
}

}
