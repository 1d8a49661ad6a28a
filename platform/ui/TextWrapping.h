#pragma once

#include <platform/graphics/Font.h>

#include <string>
#include <vector>

namespace ns {

// The lines `text` takes in `width` points: broken at spaces, and inside a word only where the
// word alone is wider than the width (between UTF-8 characters); a line feed always breaks.
std::vector<std::string> wrappedLines(const std::string& text, const Font& font, double width);

}
