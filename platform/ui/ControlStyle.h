#pragma once

#include <platform/graphics/Color.h>
#include <platform/foundation/Geometry.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/KeyCode.h>

#include <string>

namespace ns {

// The plain look the standard controls share: a light bezel with a grey border, the accent blue
// for what is selected or filled, grey for what is disabled.
namespace controlstyle {

ColorRef accent(bool enabled);
ColorRef border(bool enabled);
ColorRef bezel(bool enabled);
ColorRef text(bool enabled);
// The desktop's highlight colour (Backend::highlightColor), else the accent.
ColorRef focusRing();

// A rounded bezel filled and outlined inside `rect`.
void drawBezel(GraphicsContext&, Rect rect, double radius, bool enabled);
// One line of text at `x`, centred vertically in `rect`.
void drawTextCentred(GraphicsContext&, const std::string& text, double x, Rect rect, const Font&, ColorRef color);
// A small triangle pointing up or down, centred at `centre`.
void drawChevron(GraphicsContext&, Point centre, double size, bool up, ColorRef color);

}


}
