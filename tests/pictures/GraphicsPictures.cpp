/*
 * Exercises the graphics context directly, without views: fills, a stroked path, gradients, a
 * shadow and text. The shadow and the flipped coordinates are set between a save and a restore, so
 * they do not affect later drawing.
 */
#include "Pictures.h"

namespace dw::pictures {

using namespace ns;

namespace {

void primitives(GraphicsContext& context)
{
    context.setFillColor(Color::deviceRGB(0.85, 0.2, 0.15, 1));
    context.fillRect(makeRect(10, 10, 60, 40));

    // A one-point line on whole points: one pixel row at 1×, two at 2×, nothing blurred.
    context.setFillColor(Color::calibratedWhite(0, 1));
    context.fillRect(makeRect(80, 20, 60, 1));

    auto rounded = BezierPath::roundedRect(makeRect(160, 10, 80, 40), 8, 8);
    // The stroke is centred on the path, so a width of 2 reaches one point outside the rectangle
    // on each side.
    rounded.setLineWidth(2);
    context.setStrokeColor(Color::deviceRGB(0.1, 0.3, 0.9, 1));
    context.strokePath(rounded);

    auto fade = Gradient::withColors({ Color::calibratedWhite(1, 1), Color::calibratedWhite(0, 1) });
    // One gradient serves both calls: along the vertical in a rectangle, then along the horizontal
    // inside an oval.
    context.drawGradient(*fade, makeRect(10, 70, 100, 50), -90);
    context.drawGradient(*fade, BezierPath::oval(makeRect(120, 70, 50, 50)), 0);

    context.saveGraphicsState();
    context.setShadow(Shadow { { 3, -3 }, 4, Color::calibratedWhite(0, 0.6) });
    context.setFillColor(Color::deviceRGB(0.2, 0.7, 0.3, 1));
    context.fillRect(makeRect(190, 80, 40, 30));
    context.restoreGraphicsState();
}

}

std::vector<Picture> graphicsPictures()
{
    return {
        { "graphics-primitives", { 260, 140 }, primitives },
        { "graphics-text", { 320, 40 }, [](GraphicsContext& context) {
             context.drawText("Preferences", { 10, 10 }, { Font::systemFontOfSize(13), Color::calibratedWhite(0.1, 1) });
             context.drawText("Tint will end at 8:00", { 100, 10 }, { Font::boldSystemFontOfSize(9), Color::deviceRGB(0.1, 0.3, 0.9, 1) });
             // In flipped coordinates, as a flipped view draws: the origin is the line's top left.
             context.saveGraphicsState();
             // Maps y to 40 - y, where 40 is the picture's height and must match it. The text
             // origin at y 4 thus lands at 36, four points below the top.
             context.concat({ 1, 0, 0, -1, 0, 40 });
             context.drawText("Flipped", { 240, 4 }, { Font::systemFontOfSize(13), Color::calibratedWhite(0.1, 1) });
             context.restoreGraphicsState();
         } },
    };
}

}
