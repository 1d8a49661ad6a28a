/*
 * Draws a button's bezel and title, choosing the normal or pressed value by the mouseDown flag at
 * the moment of drawing. Colours and gradients come through virtual getters, so a subclass can
 * change the look without touching the drawing code. Both drawing methods do nothing without a
 * current graphics context. Interface text reaches the stored values through setInterfaceProperty,
 * which hands names it does not know to the platform cell.
 */
#include <kit/NVYosemiteButtonCell.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/InterfaceValues.h>
#include <platform/ui/View.h>

#include <cmath>
#include <sstream>

void NVYosemiteButtonCell::awakeFromNib()
{
    ButtonCell::awakeFromNib();
    m_shadow = ns::Shadow { { 0, -1 }, 1.0, ns::Color::calibratedWhite(0.0, static_cast<double>(0.3f)) };
}

void NVYosemiteButtonCell::drawBezelWithFrame(ns::Rect frame, ns::View&)
{
    auto context = ns::GraphicsContext::current();
    if (!context)
        return;
    auto stroke = m_mouseDown ? strokeColorPressed() : strokeColor();
    auto fill = m_mouseDown ? backgroundColorPressed() : backgroundColor();
    auto gradient = m_mouseDown ? backgroundGradientPressed() : backgroundGradient();

    context->saveGraphicsState();
    // The path shrinks by the blur so that the shadow has room inside the frame: a blur of 1.0
    // gives an inset of 1.5, and a 100 by 30 frame yields a 97 by 27 path.
    double inset = (m_shadow ? m_shadow->blurRadius : 0.0) + 0.5;
    auto path = ns::BezierPath::roundedRect(ns::insetRect(frame, inset, inset), cornerRadius(), cornerRadius());

    context->saveGraphicsState();
    context->setShadow(m_shadow);
    // NOTE: filled also without a fill colour, since this fill casts the shadow; then in opaque
    // white, which the opaque gradient covers and which a faded (disabled) button shows through it
    // as the white-filled cells do.
    context->setFillColor(fill ? fill : white());
    context->fillPath(path);
    if (gradient)
        context->drawGradient(*gradient, path, 90);
    // Drops the shadow before the outline is stroked; otherwise the stroke would cast one too.
    context->restoreGraphicsState();

    if (stroke) {
        context->setStrokeColor(stroke);
        context->strokePath(path);
    }
    context->restoreGraphicsState();
}

ns::GradientRef NVYosemiteButtonCell::deviceGradient(double r1, double g1, double b1, double r2, double g2, double b2)
{
    return ns::Gradient::withColors({ ns::Color::deviceRGB(r1, g1, b1, 1.0), ns::Color::deviceRGB(r2, g2, b2, 1.0) });
}

ns::Rect NVYosemiteButtonCell::titleRectForFrame(ns::Rect cellFrame) const
{
    double h = cellFrame.height();
    double th = font().sizeOfText(title()).height;
    // A height of 30 with a text height of 17 gives floor(15 - 8.5) - 1 = 5. The rectangle keeps
    // the full height and so ends at 35, past the cell; in a flipped view its top edge alone
    // places the text vertically.
    return ns::makeRect(cellFrame.minX(), std::floor(h / 2 - th / 2) - 1, cellFrame.width(), h);
}

void NVYosemiteButtonCell::drawInteriorWithFrame(ns::Rect cellFrame, ns::View& view)
{
    auto context = ns::GraphicsContext::current();
    if (!context || title().empty())
        return;
    ns::TextAttributes attributes { font(), m_mouseDown ? titleColorPressed() : titleColor() };
    ns::Rect rect = titleRectForFrame(cellFrame);
    double width = font().sizeOfText(title()).width;
    // Centred across the rectangle, from its top edge down (the button is flipped), as text is
    // drawn in a rectangle; a view that is not flipped gets the line at the rectangle's top.
    double y = view.isFlipped() ? rect.minY() : rect.maxY() - font().sizeOfText(title()).height;
    // A title wider than the rectangle overhangs both sides equally: text 120 wide in a width of
    // 100 starts 10 before the left edge.
    context->drawText(title(), { rect.minX() + (rect.width() - width) / 2, y }, attributes);
}

namespace {

// Needs exactly eight numbers parted by white space; fewer, or anything after the eighth, gives
// nullopt, which setInterfaceProperty reports as false without changing the stored gradient.
std::optional<ns::GradientRef> interfaceGradient(const std::string& text)
{
    std::istringstream in(text);
    double c[8];
    for (double& value : c) {
        if (!(in >> value))
            return std::nullopt;
    }
    std::string rest;
    if (in >> rest)
        return std::nullopt;
    return ns::Gradient::withColors({ ns::Color::deviceRGB(c[0], c[1], c[2], c[3]), ns::Color::deviceRGB(c[4], c[5], c[6], c[7]) });
}

}

bool NVYosemiteButtonCell::setInterfaceProperty(const std::string& name, const std::string& text)
{
    using ColorSetter = void (NVYosemiteButtonCell::*)(ns::ColorRef);
    static const std::pair<const char*, ColorSetter> colors[] = {
        { "titleColor", &NVYosemiteButtonCell::setTitleColor },
        { "titleColorPressed", &NVYosemiteButtonCell::setTitleColorPressed },
        { "strokeColor", &NVYosemiteButtonCell::setStrokeColor },
        { "strokeColorPressed", &NVYosemiteButtonCell::setStrokeColorPressed },
        { "backgroundColorPressed", &NVYosemiteButtonCell::setBackgroundColorPressed },
    };
    for (auto& [colorName, setter] : colors) {
        if (name == colorName) {
            // The result is returned either way, so a colour name from the table does not reach
            // the platform cell even if its text is unreadable.
            return ns::setInterfaceValue(ns::interfaceColor(text), [&](auto value) { (this->*setter)(value); });
        }
    }
    if (name == "backgroundGradient" || name == "backgroundGradientPressed") {
        auto gradient = interfaceGradient(text);
        if (!gradient)
            return false;
        if (name == "backgroundGradient")
            setBackgroundGradient(*gradient);
        else
            setBackgroundGradientPressed(*gradient);
        return true;
    }
    return ButtonCell::setInterfaceProperty(name, text);
}
