/*
 * Turns mouse events and the accessibility press into clicks. A press on an enabled button starts
 * tracking, drags refresh the highlight, and a release inside ends in performClick, which
 * accessibility calls directly. State, title and type live in the cell; the button itself keeps
 * only whether a press is being tracked.
 */
#include <platform/ui/Accessibility.h>
#include <platform/ui/Button.h>
#include <platform/ui/Event.h>

#include <utility>

namespace ns {

const ClassInfo& Button::cellClass() const
{
    return ButtonCell::staticClassInfo();
}

ButtonType Button::buttonType() const
{
    auto cell = buttonCell();
    // A cell that is not a ButtonCell has no type, so a click on such a button leaves its state
    // alone.
    return cell ? cell->buttonType() : ButtonType::MomentaryPushIn;
}

void Button::setButtonType(ButtonType type)
{
    if (auto cell = buttonCell())
        cell->setButtonType(type);
}

void Button::advanceState()
{
    switch (buttonType()) {
    case ButtonType::MomentaryPushIn:
        break;
    case ButtonType::PushOnPushOff:
    case ButtonType::Switch:
        // Mixed counts as not on, so a click takes -1 to 1, and the next takes 1 to 0.
        setState(state() == ControlStateValueOn ? ControlStateValueOff : ControlStateValueOn);
        break;
    case ButtonType::Radio:
        setState(ControlStateValueOn);
        if (auto super = superview()) {
            for (auto& sibling : super->subviews()) {
                auto other = std::dynamic_pointer_cast<Button>(sibling);
                // The group is the direct subviews of one superview with equal action names. Two
                // radio buttons with no action compare equal too, so they switch each other off.
                if (other && other.get() != this && other->buttonType() == ButtonType::Radio && other->action() == action())
                    other->setState(ControlStateValueOff);
            }
        }
        break;
    }
}

void Button::performClick()
{
    // Checked again although mouseDown did, since the button may be disabled between press and
    // release, and accessibility comes straight here.
    if (!isEnabled())
        return;
    // The state changes first, so the action's receiver reads the new one.
    advanceState();
    sendAction(action(), target());
}

bool Button::isInside(const Event& event) const
{
    Point point = convertPointFromView(event.locationInWindow(), nullptr);
    return pointInRect(point, bounds());
}

void Button::mouseDown(const Event& event)
{
    if (!isEnabled())
        return;
    m_tracking = true;
    cell()->setHighlighted(isInside(event));
}

void Button::mouseDragged(const Event& event)
{
    if (m_tracking)
        cell()->setHighlighted(isInside(event));
}

void Button::mouseUp(const Event& event)
{
    // Clears the flag before anything else, so a release whose press was refused does nothing.
    if (!std::exchange(m_tracking, false))
        return;
    cell()->setHighlighted(false);
    if (isInside(event))
        performClick();
}

std::vector<std::string> Button::accessibilityActionNames() const
{
    return { AccessibilityPressAction };
}

bool Button::accessibilityPerformAction(const std::string& action)
{
    if (action != AccessibilityPressAction)
        return false;
    performClick();
    // True means the name was known: a disabled button answers true as well, though performClick
    // did nothing.
    return true;
}

std::optional<std::string> Button::accessibilityOwnAttributeValue(const std::string& attribute) const
{
    if (attribute == AccessibilityTitleAttribute)
        return title();
    return Control::accessibilityOwnAttributeValue(attribute);
}

}
