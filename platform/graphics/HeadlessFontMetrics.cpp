/*
 * Estimates text sizes from the point size alone, with a fixed advance for each UTF-8 code point.
 */
#include <platform/graphics/HeadlessFontMetrics.h>

namespace ns {

namespace {

std::size_t codePointsIn(const std::string& text)
{
    // Continuation bytes (10xxxxxx) are skipped, so a two-byte é counts once.
    std::size_t count = 0;
    for (unsigned char byte : text)
        if ((byte & 0xC0) != 0x80)
            ++count;
    return count;
}

}

FontMetrics HeadlessFontMetrics::metricsOf(const Font& font) const
{
    return { 0.8 * font.pointSize, 0.2 * font.pointSize, 0 };
}

double HeadlessFontMetrics::widthOf(const std::string& text, const Font& font) const
{
    return double(codePointsIn(text)) * (font.bold ? 0.65 : 0.6) * font.pointSize;
}

}
