#pragma once

#include <platform/ui/Control.h>

#include <memory>
#include <string>

namespace ns {

class Menu;
class MenuItem;

// A button that shows the selected item of its menu and opens the menu when clicked, at least as
// wide as the button, a check mark at the selected item. Choosing an item selects it, then sends
// the item's own action when it has one, else the button's.
class PopUpButton : public Control {
    NS_MAKEABLE_OBJECT(PopUpButton, Control)
public:
    PopUpButton();
    explicit PopUpButton(Rect frame);

    const std::shared_ptr<Menu>& menu() const { return m_menu; }
    // None is ignored.
    void setMenu(std::shared_ptr<Menu> menu);
    void addItemWithTitle(const std::string& title);
    void removeAllItems();
    std::size_t numberOfItems() const;

    // -1 when no item of the menu is selected.
    long indexOfSelectedItem() const;
    std::shared_ptr<MenuItem> selectedItem() const;
    std::string titleOfSelectedItem() const;
    // An index out of range (-1 among them) selects nothing.
    void selectItemAtIndex(long index);
    void selectItem(const std::shared_ptr<MenuItem>& item);
    // False, with nothing selected, when no item has the tag.
    bool selectItemWithTag(long tag);

    // Opens the menu at the button, as a click does.
    void performClick();

    void mouseDown(const Event&) override;
    // Space (the press) and the down arrow open the menu.
    void keyDown(const Event&) override;
    std::vector<std::string> accessibilityActionNames() const override;
    bool accessibilityPerformAction(const std::string& action) override;
    void drawRect(Rect dirtyRect) override;
    bool setInterfaceReference(const std::string& name, const std::shared_ptr<Object>& object) override;

private:
    std::shared_ptr<Menu> m_menu;
    std::weak_ptr<MenuItem> m_selected;
};

}
