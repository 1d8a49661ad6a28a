#pragma once

#include <app/XSColorRadioButtonCell.h>
#include <platform/ui/Button.h>

// A colour swatch of the Preferences page. It keeps its colour and hands it on to its cell, which
// draws it; the interface file gives it an XSColorRadioButtonCell.
class XSColorRadioButton : public ns::Button {
    NS_MAKEABLE_OBJECT(XSColorRadioButton, ns::Button)
public:
    XSColorRadioButton() = default;
    explicit XSColorRadioButton(ns::Rect frame) : Button(frame) { }

    ns::ColorRef color() const { return m_color; }
    // A copy for the button; the colour given goes on to the cell, which keeps its own copy. No
    // redraw: the page sets the state next, and that redraws.
    void setColor(const ns::ColorRef& color);
    void awakeFromNib() override;
    // A radio button to assistive technology, whatever the button type.
    std::optional<std::string> accessibilityOwnAttributeValue(const std::string& attribute) const override;
    // The ring goes round the drawn circle.
    ns::BezierPath focusRingPath() const override;

    // `color` as "r g b a".
    bool setInterfaceProperty(const std::string& name, const std::string& text) override;

private:
    void handColorToCell(const ns::ColorRef& color);

    ns::ColorRef m_color;
};
