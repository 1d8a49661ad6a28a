/*
 * Holds the one provider shared by the whole program, which is never null.
 */
#include <platform/graphics/FontMetricsProvider.h>
#include <platform/graphics/HeadlessFontMetrics.h>

namespace ns {

namespace {

std::shared_ptr<const FontMetricsProvider>& installed()
{
    // Created on first use, so initialisers of other globals can already measure text.
    static std::shared_ptr<const FontMetricsProvider> provider = std::make_shared<const HeadlessFontMetrics>();
    return provider;
}

}

FontMetricsProvider::~FontMetricsProvider() = default;

const FontMetricsProvider& FontMetricsProvider::current()
{
    // The reference may dangle after the next install, so fetch it anew.
    return *installed();
}

void FontMetricsProvider::install(std::shared_ptr<const FontMetricsProvider> provider)
{
    installed() = provider ? std::move(provider) : std::make_shared<const HeadlessFontMetrics>();
}

}
