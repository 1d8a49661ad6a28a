#pragma once

#include <platform/graphics/FontMetricsProvider.h>

#include <QFont>

#include <map>
#include <string>
#include <tuple>

namespace ns::qt {

// The real font's metrics, so measured text fits what the painter draws. Needs a QGuiApplication.
class QtFontMetrics final : public FontMetricsProvider {
public:
    FontMetrics metricsOf(const Font&) const override;
    double widthOf(const std::string& text, const Font&) const override;

    // The Qt font the painter draws a font with.
    static QFont qtFont(const Font&);

private:
    // NOTE: kept per font, as plain numbers (no Qt object outlives the application through the
    // provider): a display pass asks a view's font for its line height again and again, and each
    // QFontMetricsF looks the font up in Qt's font database.
    mutable std::map<std::tuple<std::string, double, bool>, FontMetrics> m_metrics;
};

// Makes the real font's metrics the ones every ns::Font measures with. For the backend to call once
// its QGuiApplication exists.
void installQtFontMetrics();

}
