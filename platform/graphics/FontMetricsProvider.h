#pragma once

#include <platform/graphics/Font.h>

#include <memory>
#include <string>

namespace ns {

struct FontMetrics {
    double ascent = 0;
    double descent = 0;
    double leading = 0;
};

// Measures text for a font. Headless, deterministic metrics that depend only on the size and the
// number of characters; the desktop backend installs the real font's, so text fits what is drawn.
class FontMetricsProvider {
public:
    virtual ~FontMetricsProvider();
    virtual FontMetrics metricsOf(const Font&) const = 0;
    // The advance of the UTF-8 text on one line.
    virtual double widthOf(const std::string& text, const Font&) const = 0;

    static const FontMetricsProvider& current();
    // None puts the headless metrics back.
    static void install(std::shared_ptr<const FontMetricsProvider>);
};

}
