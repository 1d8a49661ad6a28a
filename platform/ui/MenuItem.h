#pragma once

#include <platform/foundation/Object.h>
#include <platform/ui/InterfaceObject.h>

#include <memory>
#include <string>

namespace ns {

class Menu;

// One entry of a menu: a title with a tag and a key equivalent, or a separator. Choosing an enabled
// item sends its action (to its target, or up the responder chain without one) once its menu has
// closed. The item's links to its menu and its target do not own; its represented object it holds.
class MenuItem : public Object, public InterfaceObject {
    NS_MAKEABLE_OBJECT(MenuItem, Object)
public:
    MenuItem() = default;
    MenuItem(std::string title, std::string action, std::string keyEquivalent)
        : m_title(std::move(title)), m_action(std::move(action)), m_keyEquivalent(std::move(keyEquivalent)) { }
    static std::shared_ptr<MenuItem> separatorItem();

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }
    bool isSeparatorItem() const { return m_separator; }
    const std::string& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::string key) { m_keyEquivalent = std::move(key); }
    // Separators are never enabled.
    bool isEnabled() const { return m_enabled && !m_separator; }
    void setEnabled(bool flag) { m_enabled = flag; }
    // A hidden item stays in its menu but is not shown, and cannot be chosen.
    bool isHidden() const { return m_hidden; }
    void setHidden(bool flag) { m_hidden = flag; }
    // On (1) shows a check mark beside the title; off (0) none.
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    // Whatever the item's owner keeps with it (a boolean, an object); none at first.
    const Value& representedObject() const { return m_representedObject; }
    void setRepresentedObject(Value object) { m_representedObject = std::move(object); }

    std::shared_ptr<Object> target() const { return m_target.lock(); }
    void setTarget(const std::weak_ptr<Object>& target) { m_target = target; }
    const std::string& action() const { return m_action; }
    void setAction(std::string action) { m_action = std::move(action); }

    // The menu the item is in, none while it is in none.
    std::shared_ptr<Menu> menu() const { return m_menu.lock(); }

    // Sends the action with the item as sender; false when it is disabled, has no action, or
    // nobody answered.
    bool performAction();

    std::string description() const override;

    bool setInterfaceProperty(const std::string& name, const std::string& text) override;
    bool setInterfaceAction(const std::string& action, const std::weak_ptr<Object>& target) override;

private:
    friend class Menu;
    std::string m_title;
    std::string m_action;
    std::string m_keyEquivalent;
    long m_tag = 0;
    bool m_separator = false;
    bool m_enabled = true;
    bool m_hidden = false;
    int m_state = 0;
    Value m_representedObject;
    std::weak_ptr<Object> m_target;
    std::weak_ptr<Menu> m_menu;
};

}
