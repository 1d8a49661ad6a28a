#pragma once

#include <platform/graphics/Gradient.h>
#include <platform/graphics/Shadow.h>
#include <platform/ui/ButtonCell.h>

#include <optional>

// The cell of the kit's rounded button: a rounded rectangle with a soft drop shadow, a fill, a
// two-colour gradient over it and a thin outline, and a centred title; each in a pressed variant
// chosen by mouseDown. The drawing reads every colour and gradient through its getter: those are
// the hooks by which a colour cell gives its scheme. Here they are stored values, none unless set
// (an interface file may set them).
class NVYosemiteButtonCell : public ns::ButtonCell {
    NS_MAKEABLE_OBJECT(NVYosemiteButtonCell, ns::ButtonCell)
public:
    NVYosemiteButtonCell() = default;

    // The set-up of the shadow.
    void awakeFromNib() override;

    virtual double cornerRadius() const { return 3.0; }
    bool mouseDown() const { return m_mouseDown; }
    void setMouseDown(bool flag) { m_mouseDown = flag; }
    // None until the set-up: a cell made in code casts no shadow.
    const std::optional<ns::Shadow>& shadow() const { return m_shadow; }
    void setShadow(std::optional<ns::Shadow> shadow) { m_shadow = std::move(shadow); }

    virtual ns::ColorRef titleColor() const { return m_titleColor; }
    void setTitleColor(ns::ColorRef color) { m_titleColor = std::move(color); }
    virtual ns::ColorRef titleColorPressed() const { return m_titleColorPressed; }
    void setTitleColorPressed(ns::ColorRef color) { m_titleColorPressed = std::move(color); }
    virtual ns::ColorRef strokeColor() const { return m_strokeColor; }
    void setStrokeColor(ns::ColorRef color) { m_strokeColor = std::move(color); }
    virtual ns::ColorRef strokeColorPressed() const { return m_strokeColorPressed; }
    void setStrokeColorPressed(ns::ColorRef color) { m_strokeColorPressed = std::move(color); }
    // backgroundColor is the platform cell's own.
    virtual ns::ColorRef backgroundColorPressed() const { return m_backgroundColorPressed; }
    void setBackgroundColorPressed(ns::ColorRef color) { m_backgroundColorPressed = std::move(color); }
    virtual ns::GradientRef backgroundGradient() const { return m_backgroundGradient; }
    void setBackgroundGradient(ns::GradientRef gradient) { m_backgroundGradient = std::move(gradient); }
    virtual ns::GradientRef backgroundGradientPressed() const { return m_backgroundGradientPressed; }
    void setBackgroundGradientPressed(ns::GradientRef gradient) { m_backgroundGradientPressed = std::move(gradient); }

    // Shadow, fill, gradient and outline, inset by the shadow's blur radius plus 0.5.
    void drawBezelWithFrame(ns::Rect frame, ns::View& controlView) override;
    // The title alone, centred, in the rectangle of the frame's x, width and height at
    // y = floor(h/2 - th/2) - 1 (the frame's own y is not added).
    void drawInteriorWithFrame(ns::Rect cellFrame, ns::View& controlView) override;
    // Where drawInteriorWithFrame puts the title.
    ns::Rect titleRectForFrame(ns::Rect cellFrame) const;

    // Colours as "r g b a", gradients as the start and end colours, "r g b a r g b a".
    bool setInterfaceProperty(const std::string& name, const std::string& text) override;

protected:
    // For the colour cells' schemes: a new gradient of two opaque device colours, start first, and
    // the platform's white.
    static ns::GradientRef deviceGradient(double r1, double g1, double b1, double r2, double g2, double b2);
    static ns::ColorRef white() { return ns::Color::calibratedWhite(1.0, 1.0); }

private:
    bool m_mouseDown = false;
    std::optional<ns::Shadow> m_shadow;
    ns::ColorRef m_titleColor;
    ns::ColorRef m_titleColorPressed;
    ns::ColorRef m_strokeColor;
    ns::ColorRef m_strokeColorPressed;
    ns::ColorRef m_backgroundColorPressed;
    ns::GradientRef m_backgroundGradient;
    ns::GradientRef m_backgroundGradientPressed;
};

// The hooks that the blue, green and red cells give, declared in their class bodies.
#define NV_YOSEMITE_COLOR_CELL_HOOKS                                                                  \
public:                                                                                               \
    ns::ColorRef titleColor() const override;                                                         \
    ns::ColorRef titleColorPressed() const override;                                                  \
    ns::GradientRef backgroundGradient() const override;                                              \
    ns::ColorRef strokeColor() const override;                                                        \
    ns::ColorRef strokeColorPressed() const override;                                                 \
    ns::GradientRef backgroundGradientPressed() const override;
