/*
 * Keeps a swatch's colour on the button and passes it to the cell that draws it. A colour read
 * from the interface file is only stored at first and reaches the cell in awakeFromNib, while
 * setColor hands it on at once.
 */
#include <platform/ui/Accessibility.h>
#include <app/XSColorRadioButton.h>
#include <platform/ui/InterfaceValues.h>

void XSColorRadioButton::setColor(const ns::ColorRef& color)
{
    // Asking for the colour's own alpha yields an equal copy; null stays null.
    m_color = color ? color->colorWithAlphaComponent(color->alphaComponent()) : nullptr;
    handColorToCell(color);
}

void XSColorRadioButton::awakeFromNib()
{
    Button::awakeFromNib();
    handColorToCell(m_color);
}

void XSColorRadioButton::handColorToCell(const ns::ColorRef& color)
{
    if (auto swatch = std::dynamic_pointer_cast<XSColorRadioButtonCell>(cell()))
        swatch->setColor(color);
}

bool XSColorRadioButton::setInterfaceProperty(const std::string& name, const std::string& text)
{
    if (name == "color") {
        auto color = ns::interfaceColor(text);
        // Text that gives no colour leaves the old one in place and returns false.
        if (color)
            m_color = *color;
        return color.has_value();
    }
    return Button::setInterfaceProperty(name, text);
}

ns::BezierPath XSColorRadioButton::focusRingPath() const
{
    // NOTE: the cell's circle is outlined 3 to 4 points inside the bounds.
    return ns::BezierPath::oval(ns::insetRect(bounds(), 2, 2));
}

std::optional<std::string> XSColorRadioButton::accessibilityOwnAttributeValue(const std::string& attribute) const
{
    if (attribute == ns::AccessibilityRoleAttribute)
        return ns::AccessibilityRoleRadioButton;
    return Button::accessibilityOwnAttributeValue(attribute);
}
