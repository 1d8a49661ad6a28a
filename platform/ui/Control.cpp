#include <platform/ui/Backend.h>
#include <platform/ui/ActionCell.h>
#include <platform/ui/Application.h>
#include <platform/ui/Accessibility.h>
#include <platform/ui/Control.h>
#include <platform/ui/Event.h>
#include <platform/ui/KeyCode.h>
#include <platform/ui/InterfaceValues.h>

#include <algorithm>

namespace ns {

const ClassInfo& Control::cellClass() const
{
    return ActionCell::staticClassInfo();
}

std::shared_ptr<Cell> Control::cell() const
{
    if (!m_cell) {
        m_cell = std::dynamic_pointer_cast<Cell>(cellClass().make());
        if (!m_cell)
            m_cell = std::make_shared<ActionCell>();
        m_cell->setControlView(self());
    }
    return m_cell;
}

std::shared_ptr<View> Control::self() const
{
    // None for a control that no shared_ptr owns (yet): its cell then has no control view.
    auto owned = weak_from_this().lock();
    return owned ? std::const_pointer_cast<View>(std::static_pointer_cast<const View>(owned)) : nullptr;
}

void Control::setCell(const std::shared_ptr<Cell>& cell)
{
    if (!cell || cell == m_cell)
        return;
    if (m_cell)
        m_cell->setControlView(nullptr);
    m_cell = cell;
    m_cell->setControlView(self());
    setNeedsDisplay(true);
}

void Control::setEnabled(bool flag)
{
    cell()->setEnabled(flag);
}

bool Control::sendAction(const std::string& action, const std::shared_ptr<Object>& target)
{
    if (action.empty())
        return false;
    // NOTE: every change a user makes goes out as an action; assistive technology hears of it first.
    if (auto view = self())
        Backend::current().controlDidChange(*view);
    return Application::sharedApplication()->sendAction(action, target, self());
}

void Control::drawRect(Rect)
{
    cell()->drawWithFrame(bounds(), *this);
}

bool Control::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "cellClass") {
        auto info = ClassInfo::named(text);
        auto made = info && info->isSubclassOf(Cell::staticClassInfo()) ? std::dynamic_pointer_cast<Cell>(info->make()) : nullptr;
        if (!made)
            return false;
        // NOTE: what was already set on the old cell carries over, so the attribute's place in the
        // element does not matter.
        if (m_cell) {
            made->setState(m_cell->state());
            made->setEnabled(m_cell->isEnabled());
            made->setTitle(m_cell->title());
            made->setFont(m_cell->font());
            made->setBackgroundStyle(m_cell->backgroundStyle());
        }
        setCell(made);
        return true;
    }
    if (name == "enabled") {
        // NOTE: the stored flag only, as a decoded control has it: subclasses that do more in
        // setEnabled (dim, remember an opacity) do it from awakeFromNib on.
        return setInterfaceValue(interfaceBool(text), [&](auto value) { cell()->setEnabled(value); });
    }
    if (name == "tag") {
        return setInterfaceValue(interfaceNumber(text), [&](double value) { setTag(static_cast<long>(value)); });
    }
    if (View::setInterfaceProperty(name, text))
        return true;
    return cell()->setInterfaceProperty(name, text);
}

bool Control::setInterfaceAction(const std::string& action, const std::weak_ptr<Object>& target)
{
    setAction(action);
    setTarget(target);
    return true;
}

void Control::awakeFromNib()
{
    View::awakeFromNib();
    cell()->awakeFromNib();
}

void Control::keyDown(const Event& event)
{
    bool plain = !(event.modifierFlags() & (EventModifierFlagControl | EventModifierFlagOption | EventModifierFlagCommand));
    if (event.keyCode() == KeyCodeSpace && plain && isEnabled()) {
        auto actions = accessibilityActionNames();
        if (std::find(actions.begin(), actions.end(), AccessibilityPressAction) != actions.end()) {
            accessibilityPerformAction(AccessibilityPressAction);
            return;
        }
    }
    View::keyDown(event);
}

}
