#pragma once

#include <platform/graphics/FontMetricsProvider.h>

namespace ns {

// The headless metrics: each character advances 0.6 of the size (bold 0.65); ascent 0.8, descent
// 0.2 of the size, no leading.
class HeadlessFontMetrics final : public FontMetricsProvider {
public:
    FontMetrics metricsOf(const Font&) const override;
    double widthOf(const std::string& text, const Font&) const override;
};

}
