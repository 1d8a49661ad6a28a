/*
 * Measures a font by asking the installed FontMetricsProvider at each call; nothing is cached, so
 * installing another provider changes the results for existing fonts too.
 */
#include <platform/graphics/Font.h>
#include <platform/graphics/FontMetricsProvider.h>

namespace ns {

double Font::ascender() const
{
    return FontMetricsProvider::current().metricsOf(*this).ascent;
}

double Font::descender() const
{
    return FontMetricsProvider::current().metricsOf(*this).descent;
}

double Font::lineHeight() const
{
    auto metrics = FontMetricsProvider::current().metricsOf(*this);
    return metrics.ascent + metrics.descent + metrics.leading;
}

Size Font::sizeOfText(const std::string& text) const
{
    const auto& provider = FontMetricsProvider::current();
    // The height does not depend on the text, even when it is empty.
    return { provider.widthOf(text, *this), lineHeight() };
}

}
