#pragma once

#include <platform/foundation/Geometry.h>

#include <string>

namespace ns {

// A font: a family at a size in points, regular or bold. A value. Its measurements come from the
// installed FontMetricsProvider, so headless code and the desktop agree with what each one draws.
struct Font {
    std::string family;
    double pointSize = 13;
    bool bold = false;

    static constexpr const char* kSystemFamily = "DejaVu Sans";
    static Font systemFontOfSize(double size) { return { kSystemFamily, size, false }; }
    static Font boldSystemFontOfSize(double size) { return { kSystemFamily, size, true }; }

    // Above the baseline, positive; below it, positive; a line: both plus the leading.
    double ascender() const;
    double descender() const;
    double lineHeight() const;
    // The width of the text as drawn and one line's height.
    Size sizeOfText(const std::string& text) const;

    friend bool operator==(const Font&, const Font&) = default;
};

}
