/*
 * Supplies the colours and small drawing helpers that controls share. The colour functions choose
 * by the enabled flag, except the focus ring, which asks the backend first. The helpers set
 * colours on the caller's context without saving or restoring its state.
 */
#include <platform/ui/Backend.h>
#include <platform/graphics/Font.h>
#include <platform/ui/ControlStyle.h>

namespace ns::controlstyle {

ColorRef accent(bool enabled)
{
    return enabled ? Color::deviceRGB(0.16, 0.45, 0.9, 1) : Color::calibratedWhite(0.7, 1);
}

ColorRef focusRing()
{
    if (auto colour = Backend::current().highlightColor())
        return colour;
    return accent(true);
}

ColorRef border(bool enabled)
{
    return Color::calibratedWhite(enabled ? 0.62 : 0.78, 1);
}

ColorRef bezel(bool enabled)
{
    return Color::calibratedWhite(enabled ? 1.0 : 0.95, 1);
}

ColorRef text(bool enabled)
{
    return Color::calibratedWhite(enabled ? 0.1 : 0.6, 1);
}

void drawBezel(GraphicsContext& context, Rect rect, double radius, bool enabled)
{
    // The half unit keeps the outline inside: a rect from 0 to 20 gives a path from 0.5 to 19.5,
    // and its line of width 1 covers 0 to 20.
    auto path = BezierPath::roundedRect(makeRect(rect.minX() + 0.5, rect.minY() + 0.5, rect.width() - 1, rect.height() - 1), radius, radius);
    path.setLineWidth(1);
    context.setFillColor(bezel(enabled));
    context.fillPath(path);
    context.setStrokeColor(border(enabled));
    context.strokePath(path);
}

void drawTextCentred(GraphicsContext& context, const std::string& text, double x, Rect rect, const Font& font, ColorRef color)
{
    Size size = font.sizeOfText(text);
    // Only the height is centred; `x` is used as given.
    context.drawText(text, { x, rect.minY() + (rect.height() - size.height) / 2 }, TextAttributes { font, std::move(color) });
}

void drawChevron(GraphicsContext& context, Point centre, double size, bool up, ColorRef color)
{
    BezierPath path;
    double half = size / 2;
    // Up means towards larger y. With size 8 the base is 8 wide at centre.y - 2 and the tip at
    // centre.y + 2; down swaps the signs.
    double tip = up ? half / 2 : -half / 2;
    path.moveTo({ centre.x - half, centre.y - tip });
    path.lineTo({ centre.x + half, centre.y - tip });
    path.lineTo({ centre.x, centre.y + tip });
    path.closePath();
    context.setFillColor(std::move(color));
    context.fillPath(path);
}

}
