#pragma once

#include <platform/graphics/Color.h>
#include <platform/graphics/Font.h>

namespace ns {

// How text is drawn: its font and colour (black when none is given).
struct TextAttributes {
    Font font = Font::systemFontOfSize(13);
    ColorRef foregroundColor;
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

}
