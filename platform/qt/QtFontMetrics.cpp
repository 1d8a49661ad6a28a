#include <platform/qt/QtFontMetrics.h>

#include <QFontMetricsF>
#include <QString>

#include <cmath>

namespace ns::qt {

QFont QtFontMetrics::qtFont(const Font& font)
{
    QFont result(QString::fromStdString(font.family));
    // NOTE: a pixel size, not a point size: a point is one logical pixel here, and pixel sizes
    // measure alike on every screen's dots per inch (offscreen, Xvfb, a real monitor).
    result.setPixelSize(std::max(1, int(std::lround(font.pointSize))));
    result.setWeight(font.bold ? QFont::Bold : QFont::Normal);
    return result;
}

FontMetrics QtFontMetrics::metricsOf(const Font& font) const
{
    auto key = std::make_tuple(font.family, font.pointSize, font.bold);
    if (auto known = m_metrics.find(key); known != m_metrics.end())
        return known->second;
    QFontMetricsF metrics(qtFont(font));
    return m_metrics[std::move(key)] = { metrics.ascent(), metrics.descent(), metrics.leading() };
}

double QtFontMetrics::widthOf(const std::string& text, const Font& font) const
{
    return QFontMetricsF(qtFont(font)).horizontalAdvance(QString::fromStdString(text));
}

void installQtFontMetrics()
{
    FontMetricsProvider::install(std::make_shared<const QtFontMetrics>());
}

}
