#pragma once

#include <platform/foundation/Geometry.h>
#include <platform/foundation/Object.h>
#include <platform/ui/Backend.h>
#include <platform/ui/InterfaceObject.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {

class Menu;
class MenuItem;
class View;

class MenuDelegate {
public:
    virtual ~MenuDelegate();
    virtual void menuDidClose(Menu&) { }
};

// An ordered list of items, held strongly; an item is in one menu at a time. Popping a menu up is
// modal: the backend tracks it until the user chooses an item or dismisses it (headless, a test
// answers). When it has closed, the delegate hears menuDidClose, and only then is the chosen item's
// action sent.
class Menu : public Object, public InterfaceObject {
    NS_MAKEABLE_OBJECT(Menu, Object)
public:
    Menu() = default;
    explicit Menu(std::string title) : m_title(std::move(title)) { }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::vector<std::shared_ptr<MenuItem>>& items() const { return m_items; }
    std::size_t numberOfItems() const { return m_items.size(); }
    // None out of range.
    std::shared_ptr<MenuItem> itemAtIndex(std::size_t index) const;
    std::optional<std::size_t> indexOfItem(const MenuItem&) const;
    std::optional<std::size_t> indexOfItemWithTag(long tag) const;
    std::shared_ptr<MenuItem> itemWithTag(long tag) const;
    std::shared_ptr<MenuItem> itemWithTitle(const std::string& title) const;

    // An item taken from the menu it was in; an index past the end appends.
    void addItem(const std::shared_ptr<MenuItem>& item);
    void insertItem(const std::shared_ptr<MenuItem>& item, std::size_t index);
    // A new item with that title, action and key equivalent, appended; answers it.
    std::shared_ptr<MenuItem> addItem(const std::string& title, const std::string& action, const std::string& keyEquivalent);
    void removeItem(const std::shared_ptr<MenuItem>& item);
    void removeItemAtIndex(std::size_t index);
    void removeAllItems();

    std::shared_ptr<MenuDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<MenuDelegate>& delegate) { m_delegate = delegate; }

    // Opens the menu with `positioningItem` at `location` (in `view`'s coordinates, or the
    // screen's without a view) and tracks it; answers whether an item was chosen. A chosen item
    // that is disabled, hidden or a separator counts as none.
    // `Up` puts the menu's bottom left there instead, for a menu that must not cover what is below.
    bool popUpMenuPositioningItem(const std::shared_ptr<MenuItem>& positioningItem, Point location, const std::shared_ptr<View>& view,
        MenuDirection direction = MenuDirection::Down);
    // The same without sending the action: answers the chosen item once the menu has closed, for
    // controls that act on the choice themselves.
    std::shared_ptr<MenuItem> track(const std::shared_ptr<MenuItem>& positioningItem, Point location, const std::shared_ptr<View>& view,
        MenuDirection direction = MenuDirection::Down);
    bool isOpen() const { return m_open; }

    // The width the menu opens at at least, in points (a pop-up button's menu is as wide as the button).
    double minimumWidth() const { return m_minimumWidth; }
    void setMinimumWidth(double width) { m_minimumWidth = width; }

    bool setInterfaceProperty(const std::string& name, const std::string& text) override;
    // An interface file's items are the menu element's children.
    bool addInterfaceChild(const std::shared_ptr<Object>& object) override;

private:
    void detach(MenuItem&);

    std::string m_title;
    std::vector<std::shared_ptr<MenuItem>> m_items;
    std::weak_ptr<MenuDelegate> m_delegate;
    bool m_open = false;
    double m_minimumWidth = 0;
};

}
