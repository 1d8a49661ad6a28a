/*
 * Keeps a menu's item list in step with each item's weak link back to its menu, and runs the menu
 * while it is open. Additions all end in insertItem and single removals in detach, which change
 * list and link together. Popping up goes through track, which returns a checked choice or none,
 * and then sends the action.
 */
#include <platform/ui/Backend.h>
#include <platform/ui/Window.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>
#include <platform/ui/View.h>

#include <algorithm>

namespace ns {

MenuDelegate::~MenuDelegate() = default;

std::shared_ptr<MenuItem> Menu::itemAtIndex(std::size_t index) const
{
    return index < m_items.size() ? m_items[index] : nullptr;
}

std::optional<std::size_t> Menu::indexOfItem(const MenuItem& item) const
{
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& candidate) { return candidate.get() == &item; });
    return it == m_items.end() ? std::nullopt : std::optional<std::size_t>(it - m_items.begin());
}

std::optional<std::size_t> Menu::indexOfItemWithTag(long tag) const
{
    // With duplicate tags the first item wins. Tags start at 0, so looking for 0 also matches
    // items that were never given one.
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) { return item->tag() == tag; });
    return it == m_items.end() ? std::nullopt : std::optional<std::size_t>(it - m_items.begin());
}

std::shared_ptr<MenuItem> Menu::itemWithTag(long tag) const
{
    auto index = indexOfItemWithTag(tag);
    return index ? m_items[*index] : nullptr;
}

std::shared_ptr<MenuItem> Menu::itemWithTitle(const std::string& title) const
{
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) { return item->title() == title; });
    return it == m_items.end() ? nullptr : *it;
}

void Menu::addItem(const std::shared_ptr<MenuItem>& item)
{
    insertItem(item, m_items.size());
}

std::shared_ptr<MenuItem> Menu::addItem(const std::string& title, const std::string& action, const std::string& keyEquivalent)
{
    auto item = std::make_shared<MenuItem>(title, action, keyEquivalent);
    addItem(item);
    return item;
}

void Menu::insertItem(const std::shared_ptr<MenuItem>& item, std::size_t index)
{
    if (!item)
        return;
    // Held here while it leaves the menu it was in.
    auto keep = item;
    // `item` may refer to an element of the very list that detach erases from, so only `keep` is
    // used from here on.
    if (auto previous = keep->menu())
        previous->detach(*keep);
    // Clamped after the detach, because moving an item within its own menu shortens the list. With
    // A, B, C, adding A again asks for index 3, which becomes 2 and gives B, C, A.
    index = std::min(index, m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->m_menu = std::static_pointer_cast<Menu>(shared_from_this());
}

void Menu::detach(MenuItem& item)
{
    if (auto index = indexOfItem(item)) {
        // The link goes first, since the erase may release the last reference to the item.
        item.m_menu.reset();
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(*index));
    }
}

void Menu::removeItem(const std::shared_ptr<MenuItem>& item)
{
    if (item)
        detach(*item);
}

void Menu::removeItemAtIndex(std::size_t index)
{
    if (index < m_items.size())
        detach(*m_items[index]);
}

void Menu::removeAllItems()
{
    // Items held elsewhere outlive the list and would otherwise still name this menu as theirs.
    for (auto& item : m_items)
        item->m_menu.reset();
    m_items.clear();
}

bool Menu::popUpMenuPositioningItem(const std::shared_ptr<MenuItem>& positioningItem, Point location, const std::shared_ptr<View>& view,
    MenuDirection direction)
{
    auto chosen = track(positioningItem, location, view, direction);
    // NOTE: the action goes out only once the menu has closed and its delegate has heard so.
    if (chosen)
        chosen->performAction();
    // True means that an item was chosen, even when its action was empty or nobody answered it.
    return chosen != nullptr;
}

std::shared_ptr<MenuItem> Menu::track(const std::shared_ptr<MenuItem>&, Point location, const std::shared_ptr<View>& view, MenuDirection direction)
{
    // A menu already being tracked is not opened again; this call ends without telling the
    // delegate.
    if (m_open)
        return nullptr;
    Point onScreen = location;
    if (view) {
        // Converting to no view gives window coordinates, and the window's origin then makes them
        // screen ones: (10, 20) in a window at (100, 200) becomes (110, 220).
        onScreen = view->convertPointToView(location, nullptr);
        if (auto window = view->window()) {
            onScreen.x += window->frame().origin.x;
            onScreen.y += window->frame().origin.y;
        }
    }
    // Keeps the menu alive through tracking and the delegate's call, even if its other owners let
    // go meanwhile.
    auto self = std::static_pointer_cast<Menu>(shared_from_this());
    m_open = true;
    auto chosen = Backend::current().trackMenu(*this, onScreen, direction);
    m_open = false;
    // Checked after tracking, so an item that was removed, disabled or hidden while the menu was
    // open counts as no choice.
    if (chosen && (chosen->menu() != self || !chosen->isEnabled() || chosen->isHidden()))
        chosen = nullptr;
    if (auto delegate = this->delegate())
        delegate->menuDidClose(*this);
    return chosen;
}

bool Menu::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "title") {
        m_title = text;
        return true;
    }
    return InterfaceObject::setInterfaceProperty(name, text);
}

bool Menu::addInterfaceChild(const std::shared_ptr<Object>& object)
{
    auto item = std::dynamic_pointer_cast<MenuItem>(object);
    if (item)
        addItem(item);
    return item != nullptr;
}

}
