#pragma once

#include <platform/graphics/Color.h>
#include <platform/ui/Control.h>

namespace ns {

// A swatch of a colour. A click activates it: the colour panel opens on the well's colour, and
// each colour picked there becomes the well's and sends its action, until the panel closes or
// another well takes it over.
class ColorWell : public Control {
    NS_MAKEABLE_OBJECT(ColorWell, Control)
public:
    ColorWell() = default;
    explicit ColorWell(Rect frame) : Control(frame) { }

    ColorRef color() const { return m_color; }
    // Sends no action; none is ignored.
    void setColor(ColorRef color);
    bool isActive() const { return m_active; }
    void activate(bool exclusive);
    void deactivate();

    void mouseDown(const Event&) override;
    void mouseUp(const Event&) override;
    // Escape while the well is active closes the panel as Escape in the panel does.
    void keyDown(const Event&) override;
    // The press (Space) activates the well, as a click does.
    std::vector<std::string> accessibilityActionNames() const override;
    bool accessibilityPerformAction(const std::string& action) override;
    void drawRect(Rect dirtyRect) override;
    bool setInterfaceProperty(const std::string& name, const std::string& text) override;

private:
    ColorRef m_color = Color::deviceRGB(1, 1, 1, 1);
    bool m_active = false;
    bool m_pressed = false;
    unsigned m_session = 0;
};

}
