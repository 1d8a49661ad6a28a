#pragma once

#include <platform/graphics/FontMetricsProvider.h>

#include <QFont>

namespace ns::qt {

// The real font's metrics, so measured text fits what the painter draws. Needs a QGuiApplication.
class QtFontMetrics final : public FontMetricsProvider {
public:
    FontMetrics metricsOf(const Font&) const override;
    double widthOf(const std::string& text, const Font&) const override;

    // The Qt font the painter draws a font with.
    static QFont qtFont(const Font&);
};

// Makes the real font's metrics the ones every ns::Font measures with. For the backend to call once
// its QGuiApplication exists.
void installQtFontMetrics();

}
