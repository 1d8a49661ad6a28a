#pragma once

#include <platform/graphics/Color.h>
#include <platform/ui/ButtonCell.h>

// Draws a circular colour swatch: on, a white disc with the colour 2.0 inside it and a dark grey
// outline; off or mixed, the colour alone. No title and no image.
class XSColorRadioButtonCell : public ns::ButtonCell {
    NS_MAKEABLE_OBJECT(XSColorRadioButtonCell, ns::ButtonCell)
public:
    XSColorRadioButtonCell() = default;

    void drawInteriorWithFrame(ns::Rect cellFrame, ns::View& controlView) override;

    ns::ColorRef color() const { return m_color; }
    // Keeps a copy of its own.
    void setColor(const ns::ColorRef& color);

private:
    ns::ColorRef m_color;
};
