/*
 * Flips rectangles between ns and Qt coordinates about the main screen's bottom edge, and scales
 * Qt ones to server pixels.
 */
#include <platform/qt/ScreenGeometry.h>

#include <cmath>

namespace ns::qt {

namespace {

// The y of the main screen's bottom edge in Qt's coordinates: y = 0 in ns.
int baseline(const QRect& mainScreen)
{
    // Not QRect::bottom(), which is one less than this sum.
    return mainScreen.y() + mainScreen.height();
}

int rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

}

Rect nsRectFromQt(const QRect& rect, const QRect& mainScreen)
{
    return makeRect(rect.x(), baseline(mainScreen) - (rect.y() + rect.height()), rect.width(), rect.height());
}

QRect qtRectFromNs(const Rect& rect, const QRect& mainScreen)
{
    int x = rounded(rect.minX());
    int top = baseline(mainScreen) - rounded(rect.maxY());
    // Edges are rounded, not sizes, so rectangles sharing an edge still meet: 0.4 to 10.6 becomes
    // 0 to 11, width 11, not 10.
    return QRect(x, top, rounded(rect.maxX()) - x, rounded(rect.maxY()) - rounded(rect.minY()));
}

QRect nativeRectFromQt(const QRect& rect, const QRect& screen, double devicePixelRatio)
{
    if (devicePixelRatio == 1)
        return rect;
    auto scaled = [&](int value) { return rounded(value * devicePixelRatio); };
    // With the screen at x 1920 and ratio 1.5, x 2020 becomes 1920 + 150 = 2070.
    return QRect(screen.x() + scaled(rect.x() - screen.x()), screen.y() + scaled(rect.y() - screen.y()), scaled(rect.width()),
        scaled(rect.height()));
}

}
