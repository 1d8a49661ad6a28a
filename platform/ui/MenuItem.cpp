/*
 * Sends an item's action and fills the item from interface file attributes. The text setters store
 * what performAction later reads, so an item loaded from a file acts like one built in code.
 */
#include <platform/foundation/UserDefaults.h>
#include <platform/ui/Application.h>
#include <platform/ui/InterfaceValues.h>
#include <platform/ui/MenuItem.h>

namespace ns {

std::shared_ptr<MenuItem> MenuItem::separatorItem()
{
    auto item = std::make_shared<MenuItem>();
    item->m_separator = true;
    return item;
}

bool MenuItem::performAction()
{
    // Covers separators too, as isEnabled is false for them whatever their flag says.
    if (!isEnabled() || m_action.empty())
        return false;
    // The target is held weakly, so one that has gone is passed as none.
    bool sent = Application::sharedApplication()->sendAction(m_action, target(), shared_from_this());
    // A choice in a menu is a click: what it changed is saved now.
    UserDefaults::synchronizeStandardUserDefaults();
    return sent;
}

std::string MenuItem::description() const
{
    return m_separator ? "<MenuItem: separator>" : "<MenuItem: " + m_title + ">";
}

bool MenuItem::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "title") {
        m_title = text;
        return true;
    }
    if (name == "keyEquivalent") {
        m_keyEquivalent = text;
        return true;
    }
    if (name == "tag") {
        auto number = interfaceNumber(text);
        // The cast drops a fraction: "2.7" stores 2. Text that is no number leaves the tag alone.
        if (number)
            m_tag = static_cast<long>(*number);
        return number.has_value();
    }
    if (name == "enabled" || name == "separator" || name == "hidden") {
        auto flag = interfaceBool(text);
        // One parse serves three flags; the name picks the field, which keeps its value when the
        // text is not a boolean.
        if (flag)
            (name == "enabled" ? m_enabled : name == "hidden" ? m_hidden : m_separator) = *flag;
        return flag.has_value();
    }
    return InterfaceObject::setInterfaceProperty(name, text);
}

bool MenuItem::setInterfaceAction(const std::string& action, const std::weak_ptr<Object>& target)
{
    m_action = action;
    m_target = target;
    return true;
}

}
